#ifndef Solvane_Link_SecurityChannelItem_INCLUDED
#define Solvane_Link_SecurityChannelItem_INCLUDED

#include "core/TreeItem.h"

#include <string>

/// A child row of a secure actuator channel: the channel's rolling code
/// ("RLC") or key ("Key") in the first link column.
class SecurityChannelItem : public mek::TreeItem
{
public:
    static const std::string TYPE;

    explicit SecurityChannelItem(std::string kind);
    ~SecurityChannelItem() override;

    bool isEditable(int column) const override;
    bool isError(int column) const override;
    QVariant data(int column) const override;
    QVariant editData(int column) const override;

    const std::string& kind() const { return _kind; }
    /// Replaces the kind's bytes of the secure reference channel (column 6).
    bool setData(int column, const QVariant& value);

private:
    std::string _kind;
};

#endif
