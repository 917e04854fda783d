#ifndef Lumora_Knx_Cemi_AdditionalInfo_INCLUDED
#define Lumora_Knx_Cemi_AdditionalInfo_INCLUDED

#include "knx/AbstractFormatter.h"
#include "knx/Formatter.h"
#include "knx/ByteFormatter.h"
#include "knx/SerialNumberFormatter.h"

#include <vector>

namespace lumora {
namespace knx {
namespace cemi {

/// cEMI additional information as raw bytes: length byte, then the blocks.
/// At most 255 bytes can be represented.
class AdditionalInfo : public AbstractFormatter
{
public:
    int size() const override { return static_cast<int>(data.size()) + 1; }
    bool isValid() const override { return true; }
    void reset() override { data.clear(); }
    int read(const Buffer& buffer) override;
    int write(Buffer& buffer) override;

    std::vector<uint8_t> data;
};

/// One RF additional-information block (10 bytes): type 2, length 8, RF
/// info, serial number or domain address (6), link-layer frame number.
class RfAdditionalInfo : public Formatter
{
public:
    RfAdditionalInfo();

    /// Type 2 and length 8 (the children are not asked).
    bool isValid() const override;
    void reset() override;

    std::vector<uint8_t> getSerialNumber() const { return _serialNumber.value.toVector(); }
    uint8_t getRfInfo() const { return _rfInfo.value; }
    uint8_t getFrameNumber() const { return _frameNumber.value; }

private:
    ByteFormatter _type;
    ByteFormatter _length;
    ByteFormatter _rfInfo;
    SerialNumberFormatter _serialNumber;
    ByteFormatter _frameNumber;
};

} // namespace cemi
} // namespace knx
} // namespace lumora

#endif
