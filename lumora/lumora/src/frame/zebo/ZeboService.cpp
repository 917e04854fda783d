/*
 * Gives access to the 6-byte header and the body of one object-server service. The constructor
 * secures the header bytes that the getters and toProperties read at fixed offsets.
 */
#include "frame/zebo/ZeboService.h"

#include "frame/FieldDescription.h"

#include <string>

namespace lumora {
namespace frame {
namespace zebo {

namespace {

const uint32_t MAIN_SERVICE_OFFSET = 0;
const uint32_t SUB_SERVICE_OFFSET = 1;
const uint32_t START_ITEM_OFFSET = 2;      // 2 bytes
const uint32_t NUMBER_OF_ITEMS_OFFSET = 4; // 2 bytes

} // namespace

// The check uses this->size(), the frame's own size, because the parameter hides the method name.
// Exactly 6 bytes pass: a header without a body.
ZeboService::ZeboService(const uint8_t* data, std::size_t size, bool attach) :
    AbstractProtocolFrame(data, static_cast<uint32_t>(size), attach)
{
    if (this->size() < HEADER_SIZE)
        throw BufferTooSmallException();
}

ZeboService::~ZeboService() = default;

void ZeboService::toProperties(utility::PropertyCollection& properties) const
{
    describeFrameHeader(properties, *this, "zebo", "ZeboService");
    // The read is handed over as a lambda so that describeField runs it and a failing read affects
    // this field alone.
    describeField(properties, "main_service", [this] { return getMainService(); });
    describeField(properties, "sub_service", [this] { return getSubService(); });
    describeField(properties, "start_item", [this] { return readUInt16(*this, START_ITEM_OFFSET); });
    describeField(properties, "number_of_items", [this] { return readUInt16(*this, NUMBER_OF_ITEMS_OFFSET); });
    describeField(properties, "data", [this] { return getVector(HEADER_SIZE); });
}

// Sub service 0 is not a known code, so the frame fails isValidService until the caller sets a
// real one.
void ZeboService::initialize()
{
    AbstractProtocolFrame::initialize();
    setByte(MAIN_SERVICE_OFFSET, MAIN_SERVICE);
    setByte(SUB_SERVICE_OFFSET, 0x00);
}

uint8_t ZeboService::getMainService() const
{
    return getByte(MAIN_SERVICE_OFFSET);
}

uint8_t ZeboService::getSubService() const
{
    return getByte(SUB_SERVICE_OFFSET);
}

} // namespace zebo
} // namespace frame
} // namespace lumora
