// Help (F1) where no program opens PDF files, and the program's end right
// after it, on the program as main builds it (the main window, its port bar
// connected to knxd in a network namespace of the test's own, a simulated
// gateway as a further tunnel client of the same knxd). The document was
// read from the gateway and stopped by the person: it has changes. The
// desktop's launcher (an "xdg-open" first on the path) runs until the save
// question is open, then ends with the status of a launcher that found no
// viewer (3). The person pressed F1, and Alt+F4 0.2 s later.
//
// The keys are real X key events (xdotool) on a display with a window
// manager, which reach the window the window system has active, and Alt+F4
// is the window manager's close: the test runs under Xvfb with openbox
// (src/tests/e2e/UnderWindowManager.sh) and is skipped elsewhere.
//
// What a person expects: one box at a time. The save question is answered
// first (the launcher's end does not put the "Help" box over it); then the
// "Help" box comes, and the program ends (Discard) or stays (Cancel) as the
// question was answered.

#include "MainWindow.h"

#include "gateway/RemoteControl.h"
#include "link/LinkDialog.h"
#include "link/LinkDialogForm.h"
#include "support/KnxdPortBar.h"
#include "support/KnxdServer.h"
#include "support/LinkFixture.h"
#include "support/Person.h"
#include "support/TunnelGateway.h"
#include "support/WindowSystemInput.h"

#include "core/MdiArea.h"
#include "lumora/access/connection/MultiAccessPortManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <chrono>
#include <iostream>
#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace {

using solvane::test::Person;
using solvane::test::xKey;

enum class Answer
{
    Discard,
    Cancel,
};

std::string answerName(Answer answer)
{
    return answer == Answer::Discard ? "Discard" : "Cancel";
}

void PrintTo(Answer answer, std::ostream* out)
{
    *out << answerName(answer);
}

class ManualBoxAfterTheQuestion : public lumora::test::KnxdTest, public ::testing::WithParamInterface<Answer>
{
protected:
    void SetUp() override
    {
        if (!solvane::test::underWindowManager())
            GTEST_SKIP() << "needs an X display with a window manager and xdotool (UnderWindowManager.sh)";
        KnxdTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(desktop.isValid());
        writeLauncher();
        _path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(desktop.path()) + ":" + _path);
        gateway = std::make_unique<ravo2::test::TunnelGateway>(knxd().serverAddress(), knxd().port());
        person = std::make_unique<Person>();
        window = solvane::test::startMainWindow(solvane::test::TEST_KEEP_ALIVE_INTERVAL_MS);
        ASSERT_TRUE(window);
        document = solvane::test::firstDocumentOnKnxd(*window, knxd(), netns());
        ASSERT_TRUE(document);
        ASSERT_NO_FATAL_FAILURE(solvane::test::startSession(*document, gateway->address(), person->boxes));
        solvane::test::postClick(document->form().stopSession);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !document->remoteControl()->isRemoteMode() && !document->isStepRunning(); }, 20000));
        ASSERT_TRUE(document->isModified());
        person->boxes.clear();
        person->timeline.clear();
    }

    void TearDown() override
    {
        releaseLauncher();
        if (!_path.isNull())
            qputenv("PATH", _path);
        solvane::test::endProgramWindow(window, document);
        person.reset();
        mek::MultiAccessPortManager::instance()->close();
        gateway.reset();
        KnxdTest::TearDown();
    }

    /// The launcher as a desktop without a PDF viewer has it: it runs until
    /// told to end (bounded), then fails with 3.
    void writeLauncher()
    {
        QFile script(desktop.filePath("xdg-open"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n"
                     "PATH=/usr/bin:/bin\n"
                     "here=$(dirname \"$0\")\n"
                     "touch \"$here/started\"\n"
                     "i=0\n"
                     "while [ ! -e \"$here/go\" ] && [ $i -lt 2000 ]; do sleep 0.01; i=$((i + 1)); done\n"
                     "exit 3\n");
        script.close();
        ASSERT_TRUE(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
    }

    void releaseLauncher()
    {
        QFile go(desktop.filePath("go"));
        go.open(QIODevice::WriteOnly);
    }

    bool launcherStarted() const { return QFile::exists(desktop.filePath("started")); }

    /// True while the window watches a launcher that has not ended.
    bool launcherRuns() const
    {
        if (!window)
            return false;
        for (QProcess* process : window->findChildren<QProcess*>())
            if (process->state() != QProcess::NotRunning)
                return true;
        return false;
    }

    static bool isSaveQuestion(const QMessageBox* box)
    {
        return box->text().startsWith("The document has been modified.");
    }

    QTemporaryDir desktop;
    std::unique_ptr<ravo2::test::TunnelGateway> gateway;
    std::unique_ptr<Person> person;
    QPointer<MainWindow> window;
    QPointer<LinkDialog> document;

private:
    QByteArray _path;
};

TEST_P(ManualBoxAfterTheQuestion, comesOnceTheQuestionIsAnswered)
{
    const bool discards = GetParam() == Answer::Discard;
    // The question runs an event loop of its own: the person, who looks from
    // a timer, reads it until the launcher, let go once the question is
    // open, has ended.
    person->waitsWith = [this](QMessageBox* box) {
        if (!isSaveQuestion(box))
            return false;
        releaseLauncher();
        return launcherRuns();
    };
    person->chooses = [discards](QMessageBox* box) -> QAbstractButton* {
        return isSaveQuestion(box) ? box->button(discards ? QMessageBox::Discard : QMessageBox::Cancel) : nullptr;
    };
    const QString manual = MainWindow::manualPath(window->language());
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, 5000));

    ASSERT_TRUE(xKey("F1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return launcherStarted(); }, 10000)) << "F1 started no launcher";
    QTest::qWait(200);
    ASSERT_TRUE(xKey("alt+F4"));

    // The program ends, or comes to rest after a Cancel, with both boxes seen.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            if (!window || !window->isVisible())
                return true;
            return !discards && person->boxes.size() >= 2 && !QApplication::activeModalWidget() && !launcherRuns();
        },
        30000))
        << "the program did not end or come to rest: " << person->timeline.join("; ").toStdString();
    QGuiApplication::primaryScreen()->grabWindow(0).save(solvane::test::screenshotPath(
        QString("manual-box-after-the-question-%1.png").arg(QString::fromStdString(answerName(GetParam())))));
    std::cout << "seen: " << person->timeline.join("; ").replace('\n', ' ').toStdString() << std::endl;

    EXPECT_EQ(1, person->mostBoxesAtOnce) << "two boxes were open at once";
    ASSERT_EQ(2, person->boxes.size()) << person->boxes.join("; ").toStdString();
    EXPECT_TRUE(person->boxes[0].contains("|The document has been modified.")) << person->boxes[0].toStdString();
    EXPECT_EQ("Help|The manual could not be opened. Open it with a PDF viewer:\n" + QDir::toNativeSeparators(manual),
        person->boxes[1]);
    if (discards)
    {
        EXPECT_TRUE(!window || !window->isVisible()) << "the program did not end";
        EXPECT_FALSE(document) << "the document was not closed";
    }
    else
    {
        ASSERT_TRUE(window && window->isVisible()) << "the program ended";
        ASSERT_TRUE(document) << "the document was closed";
        EXPECT_TRUE(document->isModified());
        EXPECT_FALSE(document->isClosing());
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, ManualBoxAfterTheQuestion, ::testing::Values(Answer::Discard, Answer::Cancel),
    [](const ::testing::TestParamInfo<Answer>& info) { return answerName(info.param); });

} // namespace
