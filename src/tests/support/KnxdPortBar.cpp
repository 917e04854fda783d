#include "support/KnxdPortBar.h"

#include "MainWindow.h"
#include "support/KnxdServer.h"
#include "support/NetworkNamespace.h"

#include "lumora/access/connection/AccessPortToolBar.h"
#include "widgets/IPv4Edit.h"

#include <QAction>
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

} // namespace test
} // namespace solvane
