#ifndef Mek_Widgets_KnxAddressSmallWidget_INCLUDED
#define Mek_Widgets_KnxAddressSmallWidget_INCLUDED

#include "widgets/KnxAddressEdit.h"
#include "widgets/SpinBox.h"

#include <QWidget>

namespace mek {

/// A KNX address either in parts (mode 0, KnxAddressEdit visible) or as one
/// hexadecimal number (mode 1, HexSpinBox visible); both editors always hold
/// the same address and addressChanged fires once per change. GUI thread only.
class KnxAddressSmallWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KnxAddressSmallWidget(QWidget* parent = nullptr);
    ~KnxAddressSmallWidget() override;

    ushort address() const;
    int addressType() const;
    void setAddressType(int type);
    int mode() const { return _mode; }
    void setMode(int mode);

    KnxAddressEdit* addressEdit() const { return _edit; }
    HexSpinBox* hexSpinBox() const { return _hex; }

signals:
    void addressChanged(ushort address);

public slots:
    void setAddress(ushort address);
    void onDecAddressChanged(ushort address);
    void onHexAddressChanged(int value);

private:
    KnxAddressEdit* _edit;  // owned by the widget
    HexSpinBox* _hex;       // owned by the widget
    int _mode = 0;
};

} // namespace mek

#endif
