#ifndef Lumora_Frame_FrameException_INCLUDED
#define Lumora_Frame_FrameException_INCLUDED

#include <Poco/Exception.h>

namespace lumora {
namespace frame {

/// Exceptions of every frame operation. The codes are fixed:
/// FrameException as given by the thrower (0x7000 for the direct uses),
/// OutOfBoundsException 0x7001, BufferTooSmallException 0x7002.
class FrameException : public Poco::Exception
{
public:
    explicit FrameException(int code = 0x7000);
    FrameException(const std::string& message, int code = 0x7000);
    FrameException(const FrameException& other);
    ~FrameException() noexcept override;
    FrameException& operator=(const FrameException& other);
    const char* name() const noexcept override;
    const char* className() const noexcept override;
    Poco::Exception* clone() const override;
    void rethrow() const override;
};

/// An offset, length, size or capacity outside the buffer ("Index is out of bounds").
class OutOfBoundsException : public FrameException
{
public:
    enum { CODE = 0x7001 };
    OutOfBoundsException();
    OutOfBoundsException(const OutOfBoundsException& other);
    ~OutOfBoundsException() noexcept override;
    const char* name() const noexcept override;
    const char* className() const noexcept override;
    Poco::Exception* clone() const override;
    void rethrow() const override;
};

/// Fewer bytes than a frame class or a copy needs ("Buffer size mismatch").
class BufferTooSmallException : public FrameException
{
public:
    enum { CODE = 0x7002 };
    BufferTooSmallException();
    BufferTooSmallException(const BufferTooSmallException& other);
    ~BufferTooSmallException() noexcept override;
    const char* name() const noexcept override;
    const char* className() const noexcept override;
    Poco::Exception* clone() const override;
    void rethrow() const override;
};

} // namespace frame
} // namespace lumora

#endif
