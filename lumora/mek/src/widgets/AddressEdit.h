#ifndef Mek_Widgets_AddressEdit_INCLUDED
#define Mek_Widgets_AddressEdit_INCLUDED

#include <QSpinBox>

namespace mek {

/// One part field of a KnxAddressEdit; a plain spin box of its own type.
class AddressEdit : public QSpinBox
{
    Q_OBJECT

public:
    explicit AddressEdit(QWidget* parent = nullptr) : QSpinBox(parent) {}

    /// The field's line edit (for cursor and text handling of the address edit).
    QLineEdit* editor() const { return lineEdit(); }
};

} // namespace mek

#endif
