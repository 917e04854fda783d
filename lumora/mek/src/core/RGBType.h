#ifndef Mek_Core_RGBType_INCLUDED
#define Mek_Core_RGBType_INCLUDED

#include <Poco/Dynamic/VarHolder.h>
#include <Poco/Exception.h>

#include <string>
#include <typeinfo>

namespace mek {

/// A colour as a dynamic value holds it: three bytes, no alpha.
struct RGBType
{
    unsigned char red = 0;
    unsigned char green = 0;
    unsigned char blue = 0;
};

/// "red , green, blue" in decimal (the blank before the first comma is part
/// of the stored form).
std::string rgbText(const RGBType& colour);

} // namespace mek

namespace Poco {
namespace Dynamic {

/// The dynamic-value holder of a colour: converts to text only; every other
/// conversion raises Poco::BadCastException "RGBType -> <target>".
template <>
class VarHolderImpl<mek::RGBType> : public VarHolder
{
public:
    explicit VarHolderImpl(const mek::RGBType& value) : _value(value) {}
    ~VarHolderImpl() override = default;

    const std::type_info& type() const override { return typeid(mek::RGBType); }

    void convert(Int8&) const override { throw BadCastException("RGBType -> Int8"); }
    void convert(Int16&) const override { throw BadCastException("RGBType -> Int16"); }
    void convert(Int32&) const override { throw BadCastException("RGBType -> Int32"); }
    void convert(Int64&) const override { throw BadCastException("RGBType -> Int64"); }
    void convert(UInt8&) const override { throw BadCastException("RGBType -> UInt8"); }
    void convert(UInt16&) const override { throw BadCastException("RGBType -> UInt16"); }
    void convert(UInt32&) const override { throw BadCastException("RGBType -> UInt32"); }
    void convert(UInt64&) const override { throw BadCastException("RGBType -> UInt64"); }
#ifdef POCO_INT64_IS_LONG
    void convert(long long&) const override { throw BadCastException("RGBType -> Int64"); }
    void convert(unsigned long long&) const override { throw BadCastException("RGBType -> UInt64"); }
#endif
    void convert(bool&) const override { throw BadCastException("RGBType -> bool"); }
    void convert(float&) const override { throw BadCastException("RGBType -> float"); }
    void convert(double&) const override { throw BadCastException("RGBType -> double"); }
    void convert(char&) const override { throw BadCastException("RGBType -> char"); }
    void convert(DateTime&) const override { throw BadCastException("RGBType -> DateTime"); }
    void convert(LocalDateTime&) const override { throw BadCastException("RGBType -> LocalDateTime"); }
    void convert(Timestamp&) const override { throw BadCastException("RGBType -> Timestamp"); }
    void convert(std::string& value) const override { value = mek::rgbText(_value); }

    VarHolder* clone(Placeholder<VarHolder>* holder = nullptr) const override
    {
        return cloneHolder(holder, _value);
    }

    const mek::RGBType& value() const { return _value; }

private:
    mek::RGBType _value;
};

} // namespace Dynamic
} // namespace Poco

#endif
