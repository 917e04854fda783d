#ifndef Mek_Tests_Support_AddressFieldRow_INCLUDED
#define Mek_Tests_Support_AddressFieldRow_INCLUDED

#include "support/WindowClicks.h"
#include "widgets/KnxAddressSmallWidget.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>

#include <initializer_list>

namespace mek {
namespace test {

/// The address field in a window as the link document has it: a field
/// before it, then the address, its format list, a button and one more field.
struct AddressFieldRow
{
    QWidget window;
    QLineEdit* before = new QLineEdit(&window);
    KnxAddressSmallWidget* address = new KnxAddressSmallWidget(&window);
    QComboBox* format = new QComboBox(&window);
    QPushButton* read = new QPushButton("Read Learn", &window);
    QLineEdit* after = new QLineEdit(&window);

    AddressFieldRow(int addressType, ushort start)
    {
        auto* layout = new QHBoxLayout(&window);
        for (QWidget* widget : std::initializer_list<QWidget*>{before, address, format, read, after})
            layout->addWidget(widget);
        format->addItems({"Decimal", "Hexadecimal"});
        address->setAddressType(addressType);
        address->setAddress(start);
    }

    /// Shows the window and makes it the active one; false when it did not become active.
    bool show()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowActive(&window);
    }

    QStringList parts() const
    {
        const KnxAddressEdit& edit = *address->addressEdit();
        return {edit.part(1)->text(), edit.part(2)->text(), edit.part(3)->text()};
    }

    /// Clicks part (1 to 3) in its middle through the window system, then
    /// pauses as a person does, so that the next click is one of its own.
    void clickInto(int part)
    {
        QLineEdit* editor = address->addressEdit()->part(part)->editor();
        clickThroughWindow(*editor, editor->rect().center(), 1);
        pauseBetweenClicks(800);
    }

    /// The part (1 to 3) that has the focus, 0 when the focus is outside the field.
    int focusedPart() const
    {
        for (int n = 1; n <= 3; ++n)
            if (address->addressEdit()->part(n)->hasFocus())
                return n;
        return 0;
    }

    /// The name of the widget that has the focus, for the failure texts.
    QString focusName() const
    {
        const int part = focusedPart();
        if (part != 0)
            return QString("part %1").arg(part);
        const QWidget* focus = QApplication::focusWidget();
        return focus == before ? "the field before" : focus == format ? "the format list"
            : focus == read    ? "the button"
            : focus == after   ? "the last field"
                               : "another widget";
    }
};

} // namespace test
} // namespace mek

#endif
