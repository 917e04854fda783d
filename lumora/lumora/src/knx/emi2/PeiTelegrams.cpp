/*
 * Builds three PEI telegrams around fixed message codes. Each constructor adds its fields, if it
 * has them, and then calls reset to set the code. After a read, isValid rejects a telegram that
 * arrived with a different code.
 */
#include "knx/emi2/PeiTelegrams.h"

namespace lumora {
namespace knx {
namespace emi2 {

namespace {

const uint8_t PEI_IDENTIFY_REQ = 0xA7;
const uint8_t PEI_IDENTIFY_CON = 0xA8;
const uint8_t PEI_SWITCH_REQ = 0xA9;

} // namespace

PEI_Identify_Req::PEI_Identify_Req()
{
    reset();
}

void PEI_Identify_Req::reset()
{
    setMessageCode(PEI_IDENTIFY_REQ);
}

bool PEI_Identify_Req::isValid() const
{
    return getMessageCode() == PEI_IDENTIFY_REQ && BaseTelegramFormatter::isValid();
}

PEI_Identify_Con::PEI_Identify_Con()
{
    add(&_individualAddress);
    add(&_serialNumber);
    reset();
}

void PEI_Identify_Con::reset()
{
    // Only the code is set; an address and serial number already read stay as they are.
    setMessageCode(PEI_IDENTIFY_CON);
}

bool PEI_Identify_Con::isValid() const
{
    return getMessageCode() == PEI_IDENTIFY_CON && BaseTelegramFormatter::isValid();
}

PEI_Switch_Req::PEI_Switch_Req()
{
    // Added in index order, so _bytes[0] goes out first after the message code.
    for (ByteFormatter& byte : _bytes)
        add(&byte);
    reset();
}

void PEI_Switch_Req::reset()
{
    setMessageCode(PEI_SWITCH_REQ);
}

bool PEI_Switch_Req::isValid() const
{
    return getMessageCode() == PEI_SWITCH_REQ && BaseTelegramFormatter::isValid();
}

void PEI_Switch_Req::setLinkLayer()
{
    // Differs from bus-monitor mode only in the first byte, 0x00 against 0x80.
    setBytes({0x00, 0x18, 0x34, 0x56, 0x78, 0x0A});
}

void PEI_Switch_Req::setBusmonitor()
{
    setBytes({0x80, 0x18, 0x34, 0x56, 0x78, 0x0A});
}

void PEI_Switch_Req::setBytes(const std::array<uint8_t, 6>& bytes)
{
    for (std::size_t i = 0; i < bytes.size(); ++i)
        _bytes[i].value = bytes[i];
}

} // namespace emi2
} // namespace knx
} // namespace lumora
