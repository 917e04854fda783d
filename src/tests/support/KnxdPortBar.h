#ifndef Solvane_Tests_Support_KnxdPortBar_INCLUDED
#define Solvane_Tests_Support_KnxdPortBar_INCLUDED

#include <QPointer>

class LinkDialog;
class MainWindow;
class QAction;
class QMdiArea;
class QWidget;

#include <QStringList>

#include <cstdint>

namespace lumora {
namespace test {
class KnxdBusWatch;
class KnxdServer;
class NetworkNamespace;
} // namespace test
} // namespace lumora

namespace solvane {
namespace test {

/// The keep-alive period of the session tests' documents: short, so that a
/// lost gateway is noticed soon, and still long enough for the gateway
/// (through knxd) to answer each keep-alive well within it.
constexpr int TEST_KEEP_ALIVE_INTERVAL_MS = 1000;

/// How long a session takes at most to notice a gateway that went: the
/// keep-alive period, the wait for the answer, and a margin.
constexpr int LOSS_NOTICE_WAIT_MS = 25000;

/// The program's main window as a person finds it after its start, its
/// link documents' sessions kept alive every keepAliveIntervalMs: placed,
/// shown and active with its first document, once the port bar's scan at
/// start has ended. Null, with the test's failure added, when it does not
/// come so; the caller owns it.
MainWindow* startMainWindow(int keepAliveIntervalMs);

/// Chooses the main window's custom tunnelling port, gives it knxd's
/// address and presses Connect, as a person does. The bar describes the
/// server first, from the host's first interface: ns then keeps only the
/// server's address on it. Call after the bar's first scan (which closes
/// the open ports).
void connectPortBarToKnxd(MainWindow& window, const lumora::test::KnxdServer& knxd,
    const lumora::test::NetworkNamespace& ns);

/// The window's first document (the one it starts with), once the port
/// bar is connected to knxd (connectPortBarToKnxd) and the document's remote
/// control is open on that port. Null, with the test's failure added, when
/// it does not come so.
LinkDialog* firstDocumentOnKnxd(MainWindow& window, const lumora::test::KnxdServer& knxd,
    const lumora::test::NetworkNamespace& ns);

/// Ends what a test left of the program without further checks: closes the
/// dialogs still open, lets document's steps end, closes the ports while
/// the window is whole (as the program ends) and deletes the window.
/// The tool button that shows action (to click it as a person does), or null.
QWidget* toolButtonOf(QAction* action);

/// The person types address into document, clicks Start and waits for the
/// session to be in remote mode and its steps and what follows them to have ended (a fatal
/// failure, naming the boxes seen, when it does not come).
void startSession(LinkDialog& document, uint16_t address, const QStringList& boxesSeen);

/// How many times the bus carried the gateway's remote command (with its
/// parameter) to address, as watch saw it.
int remoteCommandsTo(const lumora::test::KnxdBusWatch& watch, uint16_t address, uint8_t command, uint8_t parameter);

/// The document a person sees in the tabbed area: the one of the current
/// tab (while a box is in front, the main window is inactive and its area
/// has no active sub-window, but its tab bar still shows one).
QWidget* shownDocument(const QMdiArea& area);

void endProgramWindow(const QPointer<MainWindow>& window, const QPointer<LinkDialog>& document);

} // namespace test
} // namespace solvane

#endif
