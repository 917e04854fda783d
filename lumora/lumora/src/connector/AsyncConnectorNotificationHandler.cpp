/*
 * Decouples the threads that report packets and events from the slots that handle them. The notify
 * methods push onto the queue, and the worker calls processQueue over and over, which pops items
 * and raises the connector's signals through onSignal. Disabling first closes the entrance, then
 * drains the queue, then stops the worker, and this order lets queued items still go out.
 */
#include "connector/AsyncConnectorNotificationHandler.h"

#include "connector/Connector.h"

#include <Poco/Format.h>
#include <Poco/Logger.h>
#include <Poco/Thread.h>
#include <Poco/Timestamp.h>

#include <algorithm>

namespace lumora {
namespace connector {

namespace {

Poco::Logger& logger()
{
    static Poco::Logger& instance = Poco::Logger::get("lumora.connector.ConnectorNotificationHandler");
    return instance;
}

// Also bounds how long an idle worker takes to notice a stop, because its loop checks for one only
// between passes.
const int IDLE_WAIT_MS = 100;
const Poco::Timestamp::TimeDiff DRAIN_LIMIT_US = 1000 * 1000;

} // namespace

AsyncConnectorNotificationHandler::AsyncConnectorNotificationHandler(Connector& connector) :
    ConnectorNotificationHandler(connector),
    _worker([this] { processQueue(); }, 0, "AsyncConnectorNotificationHandler"),
    _workerManager(_worker, false, true)
{
    // processQueue waits on the queue whenever it is empty; yielding after
    // every pass would put the worker behind every other runnable thread once
    // per notification while a port receives fast.
    _worker.setYield(false);
}

AsyncConnectorNotificationHandler::~AsyncConnectorNotificationHandler()
{
    setEnabled(false);
}

void AsyncConnectorNotificationHandler::setEnabled(bool on)
{
    if (on == isEnabled())
        return;
    // Cleared before the drain, so that new notifications are turned away and the queue can run
    // empty.
    _enabled = on;
    if (on)
    {
        _workerManager.start();
        return;
    }
    drain();
    _workerManager.stop();
}

void AsyncConnectorNotificationHandler::drain()
{
    // The worker cannot empty the queue while we block it.
    if (_worker.isCurrentThread() || !_workerManager.isStarted())
        return;
    // True means that the drain is still pending; the worker clears it. It is set before the
    // request because the worker clears it only after seeing the request, so this line cannot
    // overwrite that answer.
    _drained = true;
    _drainRequested = true;
    // Once the queue is empty, stopping waits for the pass that delivers
    // the last item, so an empty queue is enough.
    Poco::Timestamp start;
    while (_drained && !_queue.empty() && !start.isElapsed(DRAIN_LIMIT_US))
        Poco::Thread::sleep(1);
    _drainRequested = false;
}

void AsyncConnectorNotificationHandler::notifyRx(const Packet::Ptr& packet)
{
    if (isEnabled())
        _queue.push(std::make_shared<PacketNotification>(packet, PacketNotification::DIRECTION_RX));
}

void AsyncConnectorNotificationHandler::notifyTx(const Packet::Ptr& packet)
{
    if (isEnabled())
        _queue.push(std::make_shared<PacketNotification>(packet, PacketNotification::DIRECTION_TX));
}

void AsyncConnectorNotificationHandler::notifyEvent(unsigned long event)
{
    if (isEnabled())
        _queue.push(std::make_shared<PacketNotification>(event));
}

std::size_t AsyncConnectorNotificationHandler::getQueueSize() const
{
    return _queue.size();
}

void AsyncConnectorNotificationHandler::onSignal(const PacketNotification& item)
{
    if (item.isEvent())
        connector().getEventSignal()(item.getEvent());
    else
        deliverPacket(item.getPacket(), item.getDirection());
}

void AsyncConnectorNotificationHandler::processQueue()
{
    // Exceptions must not leave this method: CallbackThread ends its run when the work function
    // throws, and delivery would stop.
    try
    {
        if (_queue.empty())
        {
            PacketNotification::Ptr item = _queue.waitAndPop(IDLE_WAIT_MS);
            if (item)
                onSignal(*item);
        }
        else
        {
            processBatch();
        }
    }
    catch (Poco::Exception& e)
    {
        logger().error(Poco::format("onSignal: %s", e.displayText()));
    }
    catch (...)
    {
        logger().error("onSignal: unhandled exception");
    }
    if (_drainRequested && _queue.empty())
        _drained = false;
}

void AsyncConnectorNotificationHandler::processBatch()
{
    const int batch = getBatchSize();
    int left = static_cast<int>(_queue.size());
    const int was = _queueLevel;
    const int count = std::min(left, batch);
    for (int i = 0; i < count; ++i)
    {
        --left;
        // With a batch of 100, 250 queued items and level 0, the first pass reports (200, 0) when
        // 200 are left and ends at 150. A pass covers at most batch consecutive values of left, so
        // it meets at most one multiple. A lone item leaves 0, which equals level 0 and is not
        // reported.
        if (left % batch == 0 && left != was)
        {
            logger().warning(Poco::format("Queue Signal now %d was %d", left, was));
            reportLevel(left, was);
        }
        PacketNotification::Ptr item = _queue.front();
        // Removed before delivery, so an item whose slot throws is not delivered again; the rest
        // of the batch waits for the next pass.
        _queue.pop();
        onSignal(*item);
    }
    if (_queue.empty() && was != 0)
    {
        logger().information(Poco::format("Queue Empty was %d", was));
        reportLevel(0, was);
    }
}

void AsyncConnectorNotificationHandler::reportLevel(int now, int was)
{
    notifySignal(now, was);
    _queueLevel = now;
}

} // namespace connector
} // namespace lumora
