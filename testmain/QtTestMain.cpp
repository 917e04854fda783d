// Entry point of the Qt libraries' test executables: GoogleTest runs inside a
// QApplication, so widgets, timers and queued signals work in every test.
// Settings go to a temporary folder so that no test touches the user's.
// The process runs in a network of its own (loopback only) where it has the
// privilege, so that nothing a test sends can leave the machine.
#include "support/NetworkNamespace.h"

#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#if defined(__SANITIZE_THREAD__)
// Qt comes uninstrumented from the distribution, and its QMutex works on
// futexes and atomics the thread checker never sees. So every hand-over Qt
// guards with its own locks looks like a race: the copy of a queued signal's
// arguments made on the emitting thread and freed on the receiver's thread,
// the argument type list a connection builds on first queued use, the
// connection lists an emitting thread tidies while another thread connects,
// a pool thread's wait condition and thread list freed after it finished.
// Only Qt's side of these hand-overs is named (the thread checker matches
// either stack of a report), so races in our own code still show.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:QMetaType::create\n"
           "race:QMetaType::destroy\n"
           "race:QCoreApplication::removePostedEvents\n"
           "race:QCoreApplicationPrivate::sendPostedEvents\n"
           "race:QObjectPrivate::Connection::~Connection\n"
           "race:QObjectPrivate::ConnectionData::deleteOrphaned\n"
           "race:QWaitCondition::~QWaitCondition\n"
           "race:QThreadPoolPrivate::reset\n";
}
#endif

int main(int argc, char** argv)
{
    // First, while this is the only thread: Qt and the tests start others.
    if (!lumora::test::isolateTestProcess())
        return 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settingsDir;
    qputenv("XDG_CONFIG_HOME", settingsDir.path().toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName("SolvaneTest");
    QCoreApplication::setApplicationName("SolvaneToolTests");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
