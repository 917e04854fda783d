/*
 * Turns a property value, number or text, into the 16-bit address it names, with Poco failures
 * leaving as one services exception.
 */
#include "services/AddressExtraction.h"

#include "services/ServicesException.h"
#include "utility/NumberText.h"
#include "utility/ValueText.h"

#include <string>

namespace lumora {
namespace services {

namespace {

uint16_t addressFromText(const std::string& text, bool group)
{
    // Only a lower-case "0x" counts; "0x11101" keeps its low 16 bits and becomes 0x1101.
    if (text.compare(0, 2, "0x") == 0)
        return static_cast<uint16_t>(utility::parseHexNumber64(text));
    if (text.find('/') != std::string::npos || text.find('.') != std::string::npos)
        return group ? utility::parseGroupAddress(text) : utility::parseIndividualAddress(text);
    return static_cast<uint16_t>(utility::parseInteger64(text));
}

} // namespace

uint16_t extractAddress(const Poco::Dynamic::Var& value, bool group)
{
    try
    {
        // Integers skip the text forms, and convert throws when the value does not fit, so the
        // number 65536 is refused.
        if (value.isInteger())
            return value.convert<Poco::UInt16>();
        return addressFromText(value.convert<std::string>(), group);
    }
    catch (Poco::Exception& exception)
    {
        throw ServicesException("Could not extract address: " + exception.displayText(), 0x2000);
    }
}

uint16_t extractIndividualAddress(const Poco::Dynamic::Var& value)
{
    return extractAddress(value, false);
}

} // namespace services
} // namespace lumora
