#ifndef Lumora_Knx_Formatter_INCLUDED
#define Lumora_Knx_Formatter_INCLUDED

#include "knx/AbstractFormatter.h"

#include <vector>

namespace lumora {
namespace knx {

/// A composite formatter: an ordered list of children (not owned: members of
/// the composite or objects it keeps), read and written one after the other.
/// Not copyable, so that no copy points at another object's members.
class Formatter : public AbstractFormatter
{
public:
    Formatter();
    Formatter(const Formatter&) = delete;
    Formatter& operator=(const Formatter&) = delete;
    ~Formatter() override;

    /// Sum of the children's sizes.
    int size() const override;
    /// Every child valid (true without children).
    bool isValid() const override;
    /// Each child in order on the remaining bytes, with its hooks.
    int read(const Buffer& buffer) override;
    int write(Buffer& buffer) override;

    void add(AbstractFormatter* child);
    /// Takes every occurrence of child out of the list.
    void remove(AbstractFormatter* child);

protected:
    const std::vector<AbstractFormatter*>& children() const { return _children; }

private:
    std::vector<AbstractFormatter*> _children;
};

} // namespace knx
} // namespace lumora

#endif
