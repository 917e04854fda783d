/*
 * Keeps the frame header consistent with the body behind it. setBody attaches the body and derives
 * service type and total length from it; beforeWrite derives the length again. The body must be
 * set before reset or beforeWrite, which dereference it.
 */
#include "knxnetip-formats/KnxNetIpHeader.h"

#include <Poco/Exception.h>

namespace lumora {
namespace knx {

KnxNetIpHeader::KnxNetIpHeader()
{
    add(&_headerLength);
    add(&_protocolVersion);
    add(&_serviceType);
    add(&_totalLength);
    reset();
}

KnxNetIpHeader::~KnxNetIpHeader() = default;

bool KnxNetIpHeader::isValid() const
{
    return _headerLength.value == HEADER_SIZE_10 && _protocolVersion.value == KNXNETIP_VERSION_10;
}

// The service type is left alone; the frame sets it from its body.
void KnxNetIpHeader::reset()
{
    _headerLength.value = HEADER_SIZE_10;
    _protocolVersion.value = KNXNETIP_VERSION_10;
    _totalLength.value = HEADER_SIZE_10;
}

void KnxNetIpHeader::setBodyLength(uint32_t length)
{
    // Subtracting on this side avoids a wrapped sum for a huge length, and the total still fits
    // its 16-bit field.
    if (length > 0xFFFFu - _headerLength.value)
        throw Poco::RangeException("The body length is to large.");
    _totalLength.value = static_cast<uint16_t>(_headerLength.value + length);
}

KnxNetIpBody::KnxNetIpBody(uint16_t serviceType, bool checkServiceType) :
    _serviceType(serviceType),
    _checkServiceType(checkServiceType)
{
}

KnxNetIpBody::~KnxNetIpBody() = default;

KnxNetIpFrame::KnxNetIpFrame() :
    _body(nullptr)
{
    add(&_header);
}

KnxNetIpFrame::~KnxNetIpFrame() = default;

void KnxNetIpFrame::setBody(KnxNetIpBody* body)
{
    _body = body;
    add(body);
    // Needs _body assigned and fills only header fields, leaving the body's content as it is.
    reset();
}

bool KnxNetIpFrame::isValid() const
{
    if (!Formatter::isValid())
        return false;
    return !_body->isServiceTypeChecked() || _header.getServiceType() == _body->getServiceType();
}

void KnxNetIpFrame::reset()
{
    _header.setServiceType(_body->getServiceType());
    _header.setBodyLength(static_cast<uint32_t>(_body->size()));
}

void KnxNetIpFrame::beforeWrite()
{
    // The body may have grown or shrunk since reset, for example through setData.
    _header.setBodyLength(static_cast<uint32_t>(_body->size()));
}

} // namespace knx
} // namespace lumora
