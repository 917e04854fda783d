#ifndef Mek_Filter_AbstractDetailFilterView_INCLUDED
#define Mek_Filter_AbstractDetailFilterView_INCLUDED

#include "utility/PropertyCollection.h"

#include <QWidget>

#include <string>

namespace mek {

/// Base of the detail editors of the filter list: a widget that shows one
/// filter row's expression in a form that suits its filter type and turns
/// what the user does into a new expression. The holder (DetailFilterView)
/// restores the row's text with setExpression once, right after creating the
/// editor, and saves expression() after every modified(). No editor lets a
/// parse error out of setExpression: a text it cannot read leaves it as it
/// was. On a language change every editor sets its form's texts again
/// (retranslateUi), keeping what the user chose. GUI thread only.
class AbstractDetailFilterView : public QWidget
{
    Q_OBJECT

public:
    explicit AbstractDetailFilterView(QWidget* parent = nullptr);
    ~AbstractDetailFilterView() override;

    /// Shows the expression in the editor's widgets. The base does nothing.
    virtual void setExpression(const std::string& expression);
    /// The expression the widgets stand for. The base returns an empty text.
    virtual std::string expression() const;
    /// The properties of the telegram selected in the page. The base ignores them.
    virtual void setTelegramProperties(const lumora::utility::PropertyCollection& properties);
    /// Makes the editor read-only (internal filters). The base does nothing.
    virtual void setReadOnly(bool readOnly);

signals:
    /// The widgets changed in a way that may change the expression.
    void modified();

protected:
    /// Calls retranslateUi on QEvent::LanguageChange, after QWidget's handling.
    void changeEvent(QEvent* event) override;
    /// Sets the form's own texts in the installed language; the editors call
    /// it once their form is built. The base has no texts.
    virtual void retranslateUi();
};

} // namespace mek

#endif
