#ifndef Mek_Filter_PlainTextEdit_INCLUDED
#define Mek_Filter_PlainTextEdit_INCLUDED

#include <QPlainTextEdit>

namespace mek {

/// A plain text editor that reports losing the focus. GUI thread only.
class PlainTextEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit PlainTextEdit(QWidget* parent = nullptr);

signals:
    void editingFinished();

protected:
    /// Emits editingFinished, then the base handling.
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace mek

#endif
