#ifndef Lumora_Knx_GenericTelegram_INCLUDED
#define Lumora_Knx_GenericTelegram_INCLUDED

#include <cstdint>
#include <vector>

namespace lumora {
namespace knx {

/// Telegram class F with the message code MC. RawPayload 1: the payload is
/// added as the last child (any bytes after F's fields are raw data); 0: a
/// derived class adds its own data formatter. CodeTest 1: isValid also
/// requires the message code MC.
template <typename F, uint8_t MC, int RawPayload, int CodeTest>
class GenericTelegram : public F
{
public:
    static constexpr uint8_t MESSAGE_CODE = MC;

    GenericTelegram()
    {
        F::setMessageCode(MC);
        if (RawPayload == 1)
            F::add(&this->_payload);
    }

    bool isValid() const override
    {
        if (CodeTest == 1 && F::getMessageCode() != MC)
            return false;
        return F::isValid();
    }
};

/// A telegram T read from received bytes at construction.
template <typename T>
class FormatterReader : public T
{
public:
    explicit FormatterReader(const std::vector<uint8_t>& bytes)
    {
        T::read(bytes);
    }
};

} // namespace knx
} // namespace lumora

#endif
