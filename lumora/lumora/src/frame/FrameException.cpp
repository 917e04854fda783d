/*
 * Implements the frame exceptions on top of Poco::Exception. Each class repeats the same set of
 * overrides, so that an exception handled through a base reference still reports, copies and
 * throws its own type.
 */
#include "frame/FrameException.h"

#include <typeinfo>

namespace lumora {
namespace frame {

FrameException::FrameException(int code) :
    Poco::Exception(code)
{
}

FrameException::FrameException(const std::string& message, int code) :
    Poco::Exception(message, code)
{
}

FrameException::FrameException(const FrameException& other) = default;
FrameException::~FrameException() noexcept = default;
FrameException& FrameException::operator=(const FrameException& other) = default;

const char* FrameException::name() const noexcept
{
    return "lumoraFrame exception";
}

const char* FrameException::className() const noexcept
{
    // Since the class is polymorphic, typeid gives the dynamic type; the text itself depends on
    // the compiler.
    return typeid(*this).name();
}

// The caller owns the returned copy. A subclass without its own override would be cut down to a
// FrameException here.
Poco::Exception* FrameException::clone() const
{
    return new FrameException(*this);
}

void FrameException::rethrow() const
{
    // Throws a copy of the static type of *this, which is why each subclass overrides rethrow as
    // well.
    throw *this;
}

// Passes only the code and no message; the readable text comes from name().
OutOfBoundsException::OutOfBoundsException() :
    FrameException(CODE)
{
}

OutOfBoundsException::OutOfBoundsException(const OutOfBoundsException& other) = default;
OutOfBoundsException::~OutOfBoundsException() noexcept = default;

const char* OutOfBoundsException::name() const noexcept
{
    return "Index is out of bounds";
}

const char* OutOfBoundsException::className() const noexcept
{
    return typeid(*this).name();
}

Poco::Exception* OutOfBoundsException::clone() const
{
    return new OutOfBoundsException(*this);
}

void OutOfBoundsException::rethrow() const
{
    throw *this;
}

BufferTooSmallException::BufferTooSmallException() :
    FrameException(CODE)
{
}

BufferTooSmallException::BufferTooSmallException(const BufferTooSmallException& other) = default;
BufferTooSmallException::~BufferTooSmallException() noexcept = default;

const char* BufferTooSmallException::name() const noexcept
{
    return "Buffer size mismatch";
}

const char* BufferTooSmallException::className() const noexcept
{
    return typeid(*this).name();
}

Poco::Exception* BufferTooSmallException::clone() const
{
    return new BufferTooSmallException(*this);
}

void BufferTooSmallException::rethrow() const
{
    throw *this;
}

} // namespace frame
} // namespace lumora
