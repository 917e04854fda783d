// Starts the program: identity, interface language, splash screen, main window.
#include "LanguageManager.h"
#include "MainWindow.h"

#include "core/AboutDialog.h"
#include "core/MetaTypes.h"

#include <QApplication>
#include <QSplashScreen>
#include <QThread>

int main(int argc, char** argv)
{
    // Registers the compiled-in images, which has to happen before the splash picture is loaded
    // from ":/images".
    Q_INIT_RESOURCE(SolvaneTool);
    mek::registerMetaTypes();
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName("Solvane Tool");
    QCoreApplication::setApplicationVersion("22.0.0");
    QCoreApplication::setOrganizationName("Dravenhol");
    QCoreApplication::setOrganizationDomain("dravenhol.com");

    // Comes before the first tr() below, because a text already translated would keep its former
    // language.
    LanguageManager::instance()->languageFromSettings();

    const QPixmap pixmap = mek::splashPixmap(":/images/splash.png");
    QSplashScreen splash(pixmap);
    splash.show();
    splash.showMessage(QObject::tr("Loading ..."), Qt::AlignBottom | Qt::AlignRight, Qt::black);
    // The event loop does not run yet, so the splash gets painted by handling events here.
    app.processEvents();

    MainWindow window;
    app.processEvents();
    QThread::msleep(1200);
    window.show();
    splash.finish(&window);
    return app.exec();
}
