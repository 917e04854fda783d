#ifndef Lumora_Frame_FrameNameTable_INCLUDED
#define Lumora_Frame_FrameNameTable_INCLUDED

#include <cstddef>
#include <map>
#include <string>

namespace lumora {
namespace frame {

/// One row of a frame-name registry: a frame-type name as frames write it
/// under "frame.name" and its fixed id (from 1).
struct FrameNameEntry
{
    const char* name;
    int id;
};

/// Read-only map from frame-type name to id, the common part of the
/// per-protocol FrameNameRegistry classes (knx, zebo, ip, stack_rpc, usb,
/// ft12). The ids come from the caller's table; they are the case labels of
/// the field catalogues, so they are never derived from the order of names.
///
/// Built once by its registry and never changed afterwards, so lookup needs
/// no lock and may be called from any thread.
class FrameNameTable
{
public:
    FrameNameTable(const FrameNameTable&) = delete;
    FrameNameTable& operator=(const FrameNameTable&) = delete;

    /// Id of the name (exact, case-sensitive match); 0 for any name that the
    /// table does not hold, the empty name included. Throws nothing and
    /// allocates nothing.
    int lookup(const std::string& name) const noexcept;

protected:
    /// Inserts every row (any type with the members name and id). An
    /// allocation failure propagates and leaves no table behind.
    template <typename Row, std::size_t N>
    explicit FrameNameTable(const Row (&rows)[N])
    {
        for (const Row& row : rows)
            _ids.emplace(row.name, row.id);
    }
    ~FrameNameTable();

private:
    std::map<std::string, int> _ids;
};

} // namespace frame
} // namespace lumora

#endif
