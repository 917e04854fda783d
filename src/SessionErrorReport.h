#ifndef Solvane_SessionErrorReport_INCLUDED
#define Solvane_SessionErrorReport_INCLUDED

// How the operations that talk to a gateway (the link document's steps, the
// Base ID dialog, the learn-mode display) show their errors: one information
// box titled "Exception" with one Ok button, parented to the window that ran
// the operation. Texts are translated in the context "LanguageTranslation".
//
//   no answer from the gateway      "The remote device did not respond. Please check the individual address"
//   the gateway refused             "The remote device rejected the request"
//   the connection dropped          nothing is shown
//   any other SDK exception         its display text
//   any other standard exception    its what() text
//   anything else                   "Unknown Exception"
//
// One box at a time: while another box is open, the report waits until it
// has been answered (mek::BoxQueue), and the operation goes on meanwhile.
// GUI thread only.

#include <Poco/Exception.h>

#include <exception>
#include <functional>

class QWidget;

void reportNoResponse(QWidget* parent);
void reportRejected(QWidget* parent);
void reportException(QWidget* parent, const Poco::Exception& exception);
void reportStdException(QWidget* parent, const std::exception& exception);

/// Shows the exception being handled (call inside a catch block) as the
/// table above says.
void reportCurrentException(QWidget* parent);

/// Runs operation; an exception it throws is reported for parent. True when
/// the operation ended without exception.
bool runReported(QWidget* parent, const std::function<void()>& operation);

#endif
