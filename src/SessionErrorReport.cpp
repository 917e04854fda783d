#include "SessionErrorReport.h"

#include "core/BoxQueue.h"
#include "core/ExceptionMessage.h"
#include "services/ServicesException.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>

namespace {

void showInformation(QWidget* parent, const QString& text)
{
    // At once, unless another box is open (a question of another document,
    // a loss told): then once it has been answered, never over it.
    const QPointer<QWidget> owner(parent);
    mek::BoxQueue::post(parent ? static_cast<QObject*>(parent) : qApp, [owner, text] {
        QMessageBox::information(owner, QCoreApplication::translate("LanguageTranslation", "Exception"), text,
            QMessageBox::Ok);
    });
}

} // namespace

void reportNoResponse(QWidget* parent)
{
    showInformation(parent, QCoreApplication::translate("LanguageTranslation",
                                "The remote device did not respond. Please check the individual address"));
}

void reportRejected(QWidget* parent)
{
    showInformation(parent, QCoreApplication::translate("LanguageTranslation", "The remote device rejected the request"));
}

void reportException(QWidget* parent, const Poco::Exception& exception)
{
    showInformation(parent, QCoreApplication::translate("LanguageTranslation", exception.displayText().c_str()));
}

void reportStdException(QWidget* parent, const std::exception& exception)
{
    showInformation(parent, QCoreApplication::translate("LanguageTranslation", exception.what()));
}

void reportCurrentException(QWidget* parent)
{
    try
    {
        throw;
    }
    // A missing answer comes as a negative confirmation on a bus that
    // acknowledges, or as a response timeout where the interface confirms
    // every frame (KNXnet/IP servers do): both mean the gateway is silent.
    catch (const lumora::services::NoResponseFromDeviceException&)
    {
        reportNoResponse(parent);
    }
    catch (const lumora::services::NegativeResponseException&)
    {
        mek::logCaught("solvane.SessionErrorReport", "A session step on a closed interface", Poco::Message::PRIO_DEBUG);
        reportRejected(parent);
    }
    catch (const lumora::services::DisconnectedException&)
    {
    }
    catch (const Poco::Exception& exception)
    {
        reportException(parent, exception);
    }
    catch (const std::exception& exception)
    {
        reportStdException(parent, exception);
    }
    catch (...)
    {
        showInformation(parent, QCoreApplication::translate("LanguageTranslation", "Unknown Exception"));
    }
}

bool runReported(QWidget* parent, const std::function<void()>& operation)
{
    try
    {
        operation();
        return true;
    }
    catch (...)
    {
        reportCurrentException(parent);
    }
    return false;
}
