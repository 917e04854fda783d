#ifndef Solvane_Link_SecurityDeviceItem_INCLUDED
#define Solvane_Link_SecurityDeviceItem_INCLUDED

#include "gateway/SecureDeviceData.h"

#include "core/TreeItem.h"

#include <string>

/// A child row of a secure sensor channel: per link column, the SLF ("SLF"),
/// rolling code ("RLC") or key ("Key") of the reference model's secure
/// device whose EnOcean id is that link.
class SecurityDeviceItem : public mek::TreeItem
{
public:
    static const std::string TYPE;

    explicit SecurityDeviceItem(std::string kind);
    ~SecurityDeviceItem() override;

    bool isEditable(int column) const override;
    bool isError(int column) const override;
    QVariant data(int column) const override;
    /// The SLF as an integer, RLC and key as lists of byte integers.
    QVariant editData(int column) const override;

    const std::string& kind() const { return _kind; }
    /// The secure device of the column's link; empty when the channel is not
    /// secure, has no such slot or no device matches.
    SecureDeviceData::Ptr secureDevice(int column) const;
    /// Stores the value into that device, in place (no model signal).
    bool setData(int column, const QVariant& value);

private:
    std::string _kind;
};

#endif
