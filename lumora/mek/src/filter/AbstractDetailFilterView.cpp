/*
 * Supplies do-nothing defaults for the virtual methods of the detail editors, so that an editor
 * overrides what it needs, and turns Qt's language change event into a call of retranslateUi.
 */
#include "filter/AbstractDetailFilterView.h"

#include <QEvent>

namespace mek {

// Does not call retranslateUi, since a virtual call made here would not reach a subclass's
// override.
AbstractDetailFilterView::AbstractDetailFilterView(QWidget* parent)
    : QWidget(parent)
{
}

AbstractDetailFilterView::~AbstractDetailFilterView() = default;

void AbstractDetailFilterView::setExpression(const std::string&)
{
}

std::string AbstractDetailFilterView::expression() const
{
    return std::string();
}

void AbstractDetailFilterView::setTelegramProperties(const lumora::utility::PropertyCollection&)
{
}

void AbstractDetailFilterView::setReadOnly(bool)
{
}

void AbstractDetailFilterView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
}

void AbstractDetailFilterView::retranslateUi()
{
}

} // namespace mek
