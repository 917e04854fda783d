#include "support/KnxdPortBar.h"

#include "MainWindow.h"
#include "link/LinkDialog.h"
#include "support/KnxdServer.h"
#include "support/NetworkNamespace.h"

#include "lumora/access/connection/AccessPortToolBar.h"
#include "lumora/access/connection/MultiAccessPortManager.h"
#include "widgets/IPv4Edit.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QProgressDialog>
#include <QTest>
#include <QComboBox>
#include <QSpinBox>

namespace solvane {
namespace test {

void connectPortBarToKnxd(MainWindow& window, const lumora::test::KnxdServer& knxd,
    const lumora::test::NetworkNamespace& ns)
{
    mek::AccessPortToolBar* bar = window.portToolBar();
    bar->portTypeCombo()->setCurrentIndex(bar->portTypeCombo()->findData("knx.ip.tunneling"));
    bar->portCombo()->setCurrentIndex(bar->portCombo()->findText("Custom tunneling port"));
    bar->addressEdit()->setText(QString::fromStdString(knxd.serverAddress()));
    bar->portSpinBox()->setValue(knxd.port());
    ns.keepOnlyServerAddress();
    bar->onCustomPortChanged();
    bar->connectAction()->trigger();
}

void endProgramWindow(const QPointer<MainWindow>& window, const QPointer<LinkDialog>& document)
{
    if (!window)
        return;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(widget))
            if (dialog->isVisible() && !qobject_cast<QProgressDialog*>(dialog))
                dialog->done(QDialog::Rejected);
    (void)QTest::qWaitFor([&] { return !document || !document->isStepRunning(); }, 20000);
    // As the program ends: the ports close while the window is whole.
    mek::MultiAccessPortManager::instance()->close();
    (void)QTest::qWaitFor([&] { return !document || !document->isStepRunning(); }, 20000);
    delete window.data();
}

} // namespace test
} // namespace solvane
