#ifndef Mek_Widgets_KnxAddressEdit_INCLUDED
#define Mek_Widgets_KnxAddressEdit_INCLUDED

#include "widgets/AddressEdit.h"

#include <QFrame>
#include <QLabel>

namespace mek {

/// A framed field for a 16-bit KNX address in three parts: an individual
/// address area.line.device (addressType 0) or a group address main/middle/sub
/// (any other type), with keyboard navigation between the parts ("." or "/"
/// moves on, Backspace and Left at the start move back). GUI thread only.
class KnxAddressEdit : public QFrame
{
    Q_OBJECT

public:
    explicit KnxAddressEdit(QWidget* parent = nullptr);
    ~KnxAddressEdit() override;

    unsigned short address() const { return _address; }
    int addressType() const { return _addressType; }
    /// Changes the layout; clamped parts can change the address (and emit).
    void setAddressType(int type);
    /// Sets the parts' ranges and separators for the address type.
    void updateRanges();
    /// Writes the parts of the address into the three fields.
    void updateSpinBoxes();
    /// Stores address without emitting (used by the small widget).
    void storeAddress(unsigned short address) { _address = address; }
    AddressEdit* part(int n) const;

signals:
    void addressChanged(ushort address);

public slots:
    void setAddress(ushort address);
    void onValueChangedPart1(int value);
    void onValueChangedPart2(int value);
    void onValueChangedPart3(int value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onPartChanged(int part, int value);
    unsigned short compose(unsigned int p1, unsigned int p2, unsigned int p3) const;
    unsigned int partOf(unsigned short address, int part) const;
    void focusPart(int part, bool atEnd);

    AddressEdit* _parts[3];    // owned by the frame
    QLabel* _separators[2];    // owned by the frame
    unsigned short _address = 0x1101;
    int _addressType = 0;
};

} // namespace mek

#endif
