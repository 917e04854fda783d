#ifndef Lumora_Frame_KnxNetIp_DIB_INCLUDED
#define Lumora_Frame_KnxNetIp_DIB_INCLUDED

#include "frame/AbstractProtocolFrame.h"

#include <vector>

namespace lumora {
namespace frame {
namespace knxnetip {

/// KNXnet/IP description information block: structure length (the whole
/// DIB), description type code, structure length - 2 bytes of data. Base of
/// the typed DIBs. Protocol path: accessors throw OutOfBoundsException
/// (0x7001) for bytes that are not there.
class DIB : public AbstractProtocolFrame
{
public:
    /// Description type codes of KNXnet/IP.
    enum TypeCode : uint8_t
    {
        DEVICE_INFO = 1,
        SUPP_SVC_FAMILIES = 2,
        SECURED_SERVICES = 6,
        TUNNELLING_INFO = 7,
        EXTENDED_DEVICE_INFO = 8
    };
    enum { MINIMUM_SIZE = 2 };

    /// Over given bytes (view when attach is true); BufferTooSmallException
    /// (0x7002) below 2 bytes.
    DIB(const uint8_t* data, uint32_t size, bool attach);

    uint8_t getStructureLength() const;
    uint8_t getDescriptionTypeCode() const;
    /// Bytes 2 up to the structure length; OutOfBoundsException when the
    /// length is below 2 or passes the size.
    std::vector<uint8_t> getDescriptionData() const;
    void setStructureLength(uint8_t length);
    void setDescriptionTypeCode(uint8_t typeCode);

    /// Monitoring path: "frame.protocol" "knxnetip", "frame.name" "DIB",
    /// "structure_length", "description_type_code", "description_data"
    /// (each "---" when unreadable).
    void toProperties(utility::PropertyCollection& properties) const override;
    /// Structure length 2; other bytes unchanged.
    void initialize() override;

protected:
    /// As the public constructor, with the subclass's larger minimum.
    DIB(const uint8_t* data, uint32_t size, bool attach, uint32_t minimumSize);
    /// DIB's description with frame.name replaced by name.
    void describeAs(utility::PropertyCollection& properties, const char* name) const;
    /// Rebuilds entries from the bytes between offset fixedLength and the
    /// structure length, width bytes each, every entry a view of this DIB's
    /// bytes; a trailing part short of a whole entry is ignored. The list is
    /// cleared first and stays empty on failure: OutOfBoundsException when
    /// the structure length passes the size, BufferTooSmallException when it
    /// is below fixedLength.
    template <typename Entry>
    void readEntries(std::vector<Entry>& entries, uint32_t fixedLength, uint32_t width) const;
};

// inlines

template <typename Entry>
void DIB::readEntries(std::vector<Entry>& entries, uint32_t fixedLength, uint32_t width) const
{
    entries.clear();
    const uint32_t length = getStructureLength();
    if (length < fixedLength)
        throw BufferTooSmallException();
    const Buffer data = getBuffer(fixedLength, length - fixedLength);
    for (uint32_t offset = 0; data.size() - offset >= width; offset += width)
        entries.emplace_back(data.getData() + offset, width, true);
}

} // namespace knxnetip
} // namespace frame
} // namespace lumora

#endif
