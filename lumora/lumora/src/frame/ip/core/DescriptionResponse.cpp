/*
 * Reports two consecutive DIBs of a description response; the second is placed behind the first
 * instead of at a fixed offset.
 */
#include "frame/ip/core/DescriptionResponse.h"

#include "utility/PropertyCollection.h"

namespace lumora {
namespace frame {
namespace ip {

DescriptionResponse::DescriptionResponse(const uint8_t* data, uint32_t size, bool copy) :
    ServiceFrame(data, size, copy)
{
}

void DescriptionResponse::toProperties(utility::PropertyCollection& properties) const
{
    describeService(properties, "DescriptionResponse",
        {{BodyField::DIB, "device_hardware", 0}, {BodyField::DIB, "supported_service_families", BodyField::BEHIND}});
    // Further DIBs stay in "frame.data" only.
    properties.setProperty("other_device_information", std::string("Not Supported"));
}

bool DescriptionResponse::isBodyValid()
{
    // Only the service type decides here; the DIBs are not examined, so true says nothing about
    // their being readable.
    return hasServiceType(SERVICE_TYPE);
}

} // namespace ip
} // namespace frame
} // namespace lumora
