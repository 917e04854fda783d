#include "lumora/access/connection/AccessPortManager.h"

#include <QCoreApplication>
#include <QThread>

#include <memory>
#include <mutex>

namespace mek {

AccessPortManager* AccessPortManager::instance()
{
    static std::mutex mutex;
    static std::unique_ptr<AccessPortManager> manager;
    std::lock_guard<std::mutex> lock(mutex);
    if (!manager)
        manager.reset(new AccessPortManager());
    return manager.get();
}

AccessPortManager::AccessPortManager() : QObject(nullptr)
{
    registerMetaTypes();
    lumora::connector::Packet::setPropertiesEnabled(true);
    _packetConnection = packetSignal().connect([this](PacketPtr packet, int direction) { onPacket(packet, direction); });
    _eventConnection = eventSignal().connect([this](unsigned long event) { onPortEvent(event); });
    connect(this, &AccessPortManager::terminated, this, &AccessPortManager::closePort);
    // The scan may ask first, on a pool thread that has no event loop and
    // ends; the object belongs to the GUI thread all the same, so that
    // closePort runs there when the port terminates.
    QCoreApplication* application = QCoreApplication::instance();
    if (application && thread() != application->thread())
        moveToThread(application->thread());
}

AccessPortManager::~AccessPortManager()
{
    _packetConnection.disconnect();
    _eventConnection.disconnect();
}

void AccessPortManager::closePort()
{
    releasePort();
}

void AccessPortManager::onPortEvent(unsigned long event)
{
    switch (event)
    {
    case 1:
        emit opening();
        break;
    case 2:
        emit opened();
        emit opened(true);
        break;
    case 3:
        emit closing();
        break;
    case 4:
        emit closed();
        emit opened(false);
        break;
    case 5:
        emit terminated();
        break;
    default:
        break;
    }
}

void AccessPortManager::onPacket(PacketPtr packet, int direction)
{
    emit packetIndication(packet, direction);
}

} // namespace mek
