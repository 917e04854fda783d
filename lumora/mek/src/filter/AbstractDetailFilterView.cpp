#include "filter/AbstractDetailFilterView.h"

namespace mek {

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

} // namespace mek
