/*
 * Keeps two editors of one 16-bit address in step while the mode decides which of them shows. A
 * change in either arrives at its slot, which emits addressChanged and then copies the value into
 * the other editor with that editor's signals blocked. setAddress writes to the visible editor and
 * relies on this path to update the hidden one.
 */
#include "widgets/KnxAddressSmallWidget.h"

#include <QHBoxLayout>
#include <QSignalBlocker>

namespace mek {

KnxAddressSmallWidget::KnxAddressSmallWidget(QWidget* parent)
    : QWidget(parent), _edit(new KnxAddressEdit(this)), _hex(new HexSpinBox(this))
{
    // setValue clamps to the range in force, so all 16 bits are allowed before the address is
    // copied in.
    _hex->setRange(0, 0xFFFF);
    _hex->setValue(_edit->address());
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_edit);
    layout->addWidget(_hex);
    connect(_edit, &KnxAddressEdit::addressChanged, this, &KnxAddressSmallWidget::onDecAddressChanged);
    connect(_hex, QOverload<int>::of(&QSpinBox::valueChanged), this, &KnxAddressSmallWidget::onHexAddressChanged);
    _edit->setVisible(_mode == 0);
    _hex->setVisible(_mode == 1);
}

KnxAddressSmallWidget::~KnxAddressSmallWidget() = default;

ushort KnxAddressSmallWidget::address() const
{
    return _mode == 1 ? static_cast<ushort>(_hex->value()) : _edit->address();
}

int KnxAddressSmallWidget::addressType() const { return _edit->addressType(); }

void KnxAddressSmallWidget::setAddressType(int type) { _edit->setAddressType(type); }

void KnxAddressSmallWidget::setMode(int mode)
{
    if (mode == _mode)
        return;
    _mode = mode;
    _edit->setVisible(_mode == 0);
    _hex->setVisible(_mode == 1);
}

void KnxAddressSmallWidget::setAddress(ushort address)
{
    if (_mode == 1)
    {
        _hex->setValue(address);
        return;
    }
    _edit->setAddress(address);
}

void KnxAddressSmallWidget::onDecAddressChanged(ushort address)
{
    emit addressChanged(address);
    QSignalBlocker block(_hex);
    _hex->setValue(address);
}

void KnxAddressSmallWidget::onHexAddressChanged(int value)
{
    const ushort address = static_cast<ushort>(value & 0xFFFF);
    emit addressChanged(address);
    // Without the block, a report from _edit would run onDecAddressChanged and emit the change
    // twice.
    QSignalBlocker block(_edit);
    if (address != _edit->address())
    {
        _edit->storeAddress(address);
        _edit->updateSpinBoxes();
    }
}

} // namespace mek
