/*
 * Keeps a transport data telegram and its exchangeable PDU in step. Writing takes APCI, short data
 * bits and length from the PDU; reading hands short data bits back to it. The matching PDU has to
 * be set before reading, as it is the child that takes the data.
 */
#include "knx/emi2/GenericTDataFrame.h"

#include "frame/knx/ShortApci.h"

namespace lumora {
namespace knx {
namespace emi2 {

GenericTDataFrame::GenericTDataFrame()
{
    add(&_controlField);
    add(&_source);
    add(&_destination);
    add(&_atNpciLength);
    add(&_tpciApci);
    setApdu(std::make_shared<Abstract_A_PDU>());
}

GenericTDataFrame::~GenericTDataFrame()
{
    remove(_apdu.get());
}

bool GenericTDataFrame::isValid() const
{
    // A telegram received for another service fails here, since its APCI differs from the PDU's.
    return BaseTelegramFormatter::isValid() && _apdu && _tpciApci.getApci() == _apdu->getApci();
}

void GenericTDataFrame::reset()
{
    BaseTelegramFormatter::reset();
    if (!_apdu)
        return;
    _tpciApci.setApci(_apdu->getApci());
    if (frame::knx::isShortApci(_apdu->getApci()))
        _tpciApci.setApciData(_apdu->apciData);
}

void GenericTDataFrame::afterRead()
{
    BaseTelegramFormatter::afterRead();
    if (_apdu && frame::knx::isShortApci(_tpciApci.getApci()))
        _apdu->apciData = _tpciApci.getApciData();
}

void GenericTDataFrame::beforeWrite()
{
    BaseTelegramFormatter::beforeWrite();
    if (_apdu)
    {
        _tpciApci.setApci(_apdu->getApci());
        if (frame::knx::isShortApci(_apdu->getApci()))
            _tpciApci.setApciData(_apdu->apciData);
    }
    // A PDU with 3 data bytes gives length 4; no PDU gives 1.
    _atNpciLength.length = static_cast<uint8_t>(((_apdu ? _apdu->size() : 0) + 1) & 0x0F);
}

void GenericTDataFrame::setApdu(const std::shared_ptr<Abstract_A_PDU>& apdu)
{
    remove(_apdu.get());
    // The APCI field keeps its old value until reset or beforeWrite copies the new one.
    _apdu = apdu;
    if (_apdu)
        add(_apdu.get());
}

} // namespace emi2
} // namespace knx
} // namespace lumora
