#ifndef Mek_Tests_Support_WindowClicks_INCLUDED
#define Mek_Tests_Support_WindowClicks_INCLUDED

#include <QPoint>

class QWidget;

namespace mek {
namespace test {

/// Left clicks at pos in widget, one right after the other, through the
/// widget's window as the window system delivers them: the window gives
/// each press to the widget under the mouse (an editor, once one has opened
/// there) and makes a press that follows the one before at once a double
/// click. A click made after these starts a sequence of its own. The
/// window must be shown.
void clickThroughWindow(QWidget& widget, QPoint pos, int clicks);

/// The pause a person makes after clicks made by clickThroughWindow: the
/// next click comes ms milliseconds after the last one by the clock of the
/// window system's events (no time is waited), so that it is counted as the
/// window system counts it then.
void pauseBetweenClicks(int ms);

} // namespace test
} // namespace mek

#endif
