#ifndef Lumora_Knx_ApplicationTelegramScaffold_INCLUDED
#define Lumora_Knx_ApplicationTelegramScaffold_INCLUDED

#include "knx/ApciClass.h"

#include <cstdint>

namespace lumora {
namespace knx {

/// An application telegram with a fixed service A on the cEMI telegram GT
/// (a GenericTelegram over cemi::Frame without raw payload): the data
/// formatter D is its last child. reset sets the APCI, the addressing and the
/// broadcast flag the service needs; beforeWrite sets the APCI again before
/// the length is computed.
template <typename GT, uint16_t A, typename D>
class ApplicationTelegramScaffold : public GT
{
public:
    static constexpr uint16_t APCI = A;

    ApplicationTelegramScaffold()
    {
        GT::add(&_data);
        reset();
    }

    void reset() override
    {
        GT::reset();
        GT::setApci(A);
        GT::setAddressType(getAddressTypeForApci(A));
        GT::setBroadcastFlag(getBroadcastFlagForApci(A));
    }

    /// Message code, every child valid and the APCI equal to A.
    bool isValid() const override
    {
        return GT::getMessageCode() == GT::MESSAGE_CODE && GT::Formatter::isValid() && GT::getApci() == A;
    }

    void beforeWrite() override
    {
        GT::setApci(A);
        GT::beforeWrite();
    }

    D& getDataFormatter() { return _data; }
    const D& getDataFormatter() const { return _data; }

private:
    D _data;
};

} // namespace knx
} // namespace lumora

#endif
