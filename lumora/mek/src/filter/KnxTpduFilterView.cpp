/*
 * Lets the user pick one of eight fixed transport-layer expressions by radio button. The table in
 * tpduButtons() drives the view: its index links a button's object name, label and expression with
 * the widget in _buttons. setExpression() finds a button by comparing text, and expression()
 * returns the text of the checked one, so no expression is parsed here.
 */
#include "filter/KnxTpduFilterView.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QRadioButton>
#include <QVBoxLayout>

namespace mek {

namespace {

// The object name, the untranslated label and the expression of one button. The expression is both
// what the view returns and what incoming text is compared with.
struct TpduButton
{
    const char* name;
    const char* text;
    std::string expression;
};

// The order matters: the constructor lays the buttons out in it, and entry 0 is the fallback of
// setExpression(). A new entry needs a higher ButtonCount as well.
const std::array<TpduButton, KnxTpduFilterView::ButtonCount>& tpduButtons()
{
    static const std::array<TpduButton, KnxTpduFilterView::ButtonCount> buttons{{
        {"radioAllUnnumberedData", QT_TRANSLATE_NOOP("KnxTpduFilterView", "All unnumbered data packets"),
            "tpdu.data_control_flag == 0 and tpdu.numbered == 0"},
        {"radioAllNumberedData", QT_TRANSLATE_NOOP("KnxTpduFilterView", "All numbered data packets"),
            "tpdu.data_control_flag == 0 and tpdu.numbered == 1"},
        {"radioAllUnnumberedControl", QT_TRANSLATE_NOOP("KnxTpduFilterView", "All unnumbered control packets"),
            "tpdu.data_control_flag == 1 and tpdu.numbered == 0"},
        {"radioAllNumberedControl", QT_TRANSLATE_NOOP("KnxTpduFilterView", "All numbered control packets"),
            "tpdu.data_control_flag == 1 and tpdu.numbered == 1"},
        {"radioOpen", QT_TRANSLATE_NOOP("KnxTpduFilterView", "Open transport connection"),
            "tpdu.data_control_flag == 1 and tpdu.control_data == 0"},
        {"radioClose", QT_TRANSLATE_NOOP("KnxTpduFilterView", "Close transport connection"),
            "tpdu.data_control_flag == 1 and tpdu.control_data == 1"},
        {"radioAck", QT_TRANSLATE_NOOP("KnxTpduFilterView", "T-Ack"),
            "tpdu.data_control_flag == 1 and tpdu.control_data == 2"},
        {"radioNack", QT_TRANSLATE_NOOP("KnxTpduFilterView", "T-Nack"),
            "tpdu.data_control_flag == 1 and tpdu.control_data == 3"},
    }};
    return buttons;
}

} // namespace

KnxTpduFilterView::KnxTpduFilterView(QWidget* parent)
    : AbstractDetailFilterView(parent)
{
    setObjectName(QStringLiteral("KnxTpduFilterView"));
    resize(400, 300);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (int i = 0; i < ButtonCount; ++i)
    {
        const TpduButton& spec = tpduButtons()[static_cast<std::size_t>(i)];
        auto* button = new QRadioButton(this);
        button->setObjectName(QString::fromLatin1(spec.name));
        group->addButton(button);
        layout->addWidget(button);
        // clicked is sent for user clicks but not for setChecked(), so loading an expression stays
        // silent. toggled would also fire twice per choice, once for the button losing its check.
        connect(button, &QRadioButton::clicked, this, &AbstractDetailFilterView::modified);
        _buttons[static_cast<std::size_t>(i)] = button;
    }
    layout->addItem(new QSpacerItem(20, 34, QSizePolicy::Minimum, QSizePolicy::Expanding));
    // Needs _buttons to be filled, since it sets the label through each stored pointer.
    retranslateUi();
}

void KnxTpduFilterView::retranslateUi()
{
    setWindowTitle(QCoreApplication::translate("KnxTpduFilterView", "Form"));
    for (int i = 0; i < ButtonCount; ++i)
        button(i)->setText(
            QCoreApplication::translate("KnxTpduFilterView", tpduButtons()[static_cast<std::size_t>(i)].text));
}

KnxTpduFilterView::~KnxTpduFilterView() = default;

// An index out of range throws std::out_of_range. That includes negative ones, as -1 turns into a
// huge unsigned number.
const std::string& KnxTpduFilterView::buttonExpression(int i)
{
    return tpduButtons().at(static_cast<std::size_t>(i)).expression;
}

// The comparison covers spacing and term order too: writing "==1" instead of "== 1" finds no
// button, and expression() then returns the text of button 0.
void KnxTpduFilterView::setExpression(const std::string& expression)
{
    for (int i = 0; i < ButtonCount; ++i)
    {
        if (buttonExpression(i) == expression)
        {
            button(i)->setChecked(true);
            return;
        }
    }
    button(0)->setChecked(true);
}

std::string KnxTpduFilterView::expression() const
{
    // The button group is exclusive, so the first checked button found is the only one.
    for (int i = 0; i < ButtonCount; ++i)
    {
        if (button(i)->isChecked())
            return buttonExpression(i);
    }
    return std::string();
}

} // namespace mek
