/*
 * Pins the storage rules of Buffer and the region resizing of AbstractProtocolFrame. A buffer
 * either owns its bytes or views memory that belongs to someone else, and the tests follow which
 * of the two survives writing, copying, assigning and reserving. They also fix the limits: size
 * stays within capacity, an offset equal to the size is still valid for empty ranges and appends,
 * and a refused call leaves the content as it was.
 */
#include "frame/AbstractProtocolFrame.h"
#include "utility/PropertyCollection.h"

#include <gtest/gtest.h>

using lumora::frame::AbstractProtocolFrame;
using lumora::frame::Buffer;
using lumora::frame::BufferTooSmallException;
using lumora::frame::OutOfBoundsException;

TEST(BufferTest, outOfBoundsCarriesCodeAndName)
{
    Buffer buffer(3);
    EXPECT_EQ(0, buffer.getByte(2));
    try
    {
        buffer.getByte(3);
        FAIL();
    }
    catch (const lumora::frame::FrameException& e)
    {
        EXPECT_EQ(0x7001, e.code());
        EXPECT_STREQ("Index is out of bounds", e.name());
        EXPECT_EQ("Index is out of bounds", e.displayText());
        // The exception was caught by its base class, so this checks that clone and rethrow keep
        // the concrete type.
        std::unique_ptr<Poco::Exception> copy(e.clone());
        EXPECT_THROW(copy->rethrow(), OutOfBoundsException);
    }
    EXPECT_THROW(buffer.setByte(3, 1), OutOfBoundsException);
    EXPECT_THROW(buffer.setBits(5, 1), OutOfBoundsException);
}

TEST(BufferTest, getBufferAndPointerBounds)
{
    Buffer buffer(std::vector<uint8_t>{1, 2, 3});
    // An offset equal to the size gives an empty buffer; only 4, one past that, throws.
    Buffer end = buffer.getBuffer(3);
    EXPECT_EQ(0u, end.size());
    EXPECT_THROW(buffer.getBuffer(4), OutOfBoundsException);
    EXPECT_NO_THROW(buffer.getPointer(3, 0));
    // Without a length the pointer must have at least one byte behind it, so offset 3 fails here
    // although it passed with length 0.
    EXPECT_THROW(buffer.getPointer(3), OutOfBoundsException);
    EXPECT_THROW(buffer.getPointer(2, 2), OutOfBoundsException);
    // In 32 bits 1 + 0xFFFFFFFF is 0, which would pass a plain check of the sum against the size.
    EXPECT_THROW(buffer.getBuffer(1, 0xFFFFFFFFu), OutOfBoundsException); // no wrap-around
    EXPECT_EQ((std::vector<uint8_t>{2, 3}), buffer.getVector(1));
    EXPECT_EQ((std::vector<uint8_t>{2}), buffer.getVector(1, 1));
    // An offset past the end leaves 0 bytes, where the unsigned difference 3 - 7 would be a huge
    // number.
    EXPECT_EQ(0u, buffer.getRemaining(7));
}

TEST(BufferTest, sizeAndCapacity)
{
    EXPECT_THROW(Buffer(4, 2), OutOfBoundsException);
    Buffer buffer(2, 4);
    const uint8_t* data = buffer.getData();
    buffer.setSize(4);
    for (uint32_t i = 0; i < 4; ++i)
        buffer.setByte(i, static_cast<uint8_t>(i + 1));
    // Growing from 2 to 4 stays within the capacity, so the storage does not move and earlier
    // pointers remain valid.
    EXPECT_EQ(data, buffer.getData());
    buffer.setSize(1);
    buffer.setSize(4);
    EXPECT_EQ(4, buffer.getByte(3)); // old bytes come back into range
    EXPECT_THROW(buffer.setSize(5), OutOfBoundsException);
}

TEST(BufferTest, setBufferAppendsAndChecksSource)
{
    Buffer buffer(std::vector<uint8_t>{1, 2});
    // Offset 2 is the end of the two bytes, so the source is appended and the capacity grows to 2
    // + 2 = 4.
    buffer.setBuffer(2, Buffer(std::vector<uint8_t>{3, 4}));
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 4}), buffer.getVector());
    EXPECT_EQ(4u, buffer.capacity());
    try
    {
        // Three bytes are asked of a source that holds one; the target has room, so the error
        // concerns the source.
        buffer.setBuffer(0, 3, std::vector<uint8_t>{9});
        FAIL();
    }
    catch (const BufferTooSmallException& e)
    {
        EXPECT_EQ(0x7002, e.code());
        EXPECT_STREQ("Buffer size mismatch", e.name());
    }
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 4}), buffer.getVector());
    buffer.setBuffer(0, 0, std::vector<uint8_t>{});
    EXPECT_EQ(4u, buffer.size());
}

TEST(BufferTest, setBufferBeyondTheEndChangesNothing)
{
    Buffer buffer(std::vector<uint8_t>{1, 2});
    // Offset 3 would leave a gap after the two bytes, and the checks below show that neither size
    // nor capacity grew before the throw.
    EXPECT_THROW(buffer.setBuffer(3, std::vector<uint8_t>{9}.size(), std::vector<uint8_t>{9}), OutOfBoundsException);
    EXPECT_EQ(2u, buffer.size());
    EXPECT_EQ(2u, buffer.capacity());
    EXPECT_EQ((std::vector<uint8_t>{1, 2}), buffer.getVector());
}

TEST(BufferTest, viewWritesThroughOwnedCopyDoesNot)
{
    uint8_t bytes[] = {1, 2, 3};
    // With true the buffer works on the caller's array, which must outlive it; with false it takes
    // its own copy.
    Buffer view(bytes, 3, true);
    Buffer copy(bytes, 3, false);
    view.setByte(0, 9);
    copy.setByte(1, 9);
    EXPECT_EQ(9, bytes[0]);
    EXPECT_EQ(2, bytes[1]);
    EXPECT_FALSE(view.isOwned());
    EXPECT_TRUE(copy.isOwned());

    // A copy of a view is a second view of the same bytes, while a copy of an owning buffer gets
    // its own storage of the same capacity.
    Buffer viewCopy(view);
    EXPECT_EQ(view.getData(), viewCopy.getData());
    Buffer ownedCopy(copy);
    EXPECT_NE(copy.getData(), ownedCopy.getData());
    EXPECT_EQ(copy.capacity(), ownedCopy.capacity());

    Buffer assigned(5);
    // Assignment takes over the view as well: the five owned bytes are given up and later writes
    // reach the array.
    assigned = view;
    EXPECT_EQ(bytes, assigned.getData());
    assigned.setByte(2, 7);
    EXPECT_EQ(7, bytes[2]);
}

TEST(BufferTest, reserveDetachesView)
{
    uint8_t bytes[] = {1, 2};
    Buffer view(bytes, 2, true);
    EXPECT_THROW(view.reserve(1), OutOfBoundsException);
    view.reserve(2);
    EXPECT_FALSE(view.isOwned());
    // Reserving 2 was already met and kept the view. The array cannot grow to 8, so the bytes move
    // into owned storage and writes no longer reach it.
    view.reserve(8);
    EXPECT_TRUE(view.isOwned());
    EXPECT_EQ(8u, view.capacity());
    view.setByte(0, 5);
    EXPECT_EQ(1, bytes[0]);
    EXPECT_EQ(5, view.getByte(0));
}

TEST(BufferTest, assignIntoViewKeepsViewing)
{
    uint8_t bytes[] = {0, 0, 0, 0};
    Buffer view(bytes, 4, true);
    const uint8_t source[] = {7, 8};
    view.assign(source, 2, 2);
    EXPECT_FALSE(view.isOwned());
    EXPECT_EQ(2u, view.size());
    EXPECT_EQ(7, bytes[0]);
}

TEST(BufferTest, assignShorterOwnedFrameToLongerOne)
{
    Buffer target(std::vector<uint8_t>{1, 2, 3, 4});
    Buffer source(std::vector<uint8_t>{7, 8});
    target = source;
    EXPECT_EQ((std::vector<uint8_t>{7, 8}), target.getVector());
    // The size follows the source, 2, but the target keeps its larger storage of 4.
    EXPECT_EQ(4u, target.capacity());
}

TEST(BufferTest, takeVectorAndString)
{
    Buffer buffer(10);
    buffer.setByte(9, 1);
    // Taking the vector hands the bytes over and leaves the buffer null, the same state as one
    // made from an empty vector.
    std::vector<uint8_t> bytes = buffer.takeVector();
    EXPECT_EQ(10u, bytes.size());
    EXPECT_EQ(1, bytes[9]);
    EXPECT_TRUE(buffer.isNull());
    EXPECT_TRUE(Buffer(std::vector<uint8_t>{}).isNull());

    Buffer text(std::vector<uint8_t>{0x41, 0x42, 0x00, 0x43});
    // The text ends at the zero byte, so 0x43 is left out although the length of 4 covers it.
    EXPECT_EQ("AB", text.getString(0, 4));
}

TEST(BufferTest, resizeRegionMovesTail)
{
    std::vector<uint8_t> bytes(23);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i);
    AbstractProtocolFrame frame(bytes);
    // The ten bytes at offset 9 become two: the size is 23 - 10 + 2 = 15, and the tail moves from
    // offset 19 to 11.
    EXPECT_TRUE(frame.resizeRegion(9, 10, 2));
    EXPECT_EQ(15u, frame.size());
    EXPECT_EQ((std::vector<uint8_t>{19, 20, 21, 22}), frame.getVector(11));
    // Equal old and new lengths change nothing, which the return value reports as false.
    EXPECT_FALSE(frame.resizeRegion(9, 2, 2));
    // The size would be 15 - 2 + 20 = 33, beyond the capacity of 23.
    EXPECT_THROW(frame.resizeRegion(9, 2, 20), OutOfBoundsException);

    AbstractProtocolFrame grow(std::vector<uint8_t>{1, 2, 3});
    // Growing a region needs the room beforehand: 3 - 1 + 3 = 5 fits into 6, and the last byte
    // moves from index 2 to 4.
    grow.reserve(6);
    EXPECT_TRUE(grow.resizeRegion(1, 1, 3));
    EXPECT_EQ(5u, grow.size());
    EXPECT_EQ(3, grow.getByte(4));
}

TEST(BufferTest, toPropertiesOfEmptyBuffer)
{
    lumora::utility::PropertyCollection properties;
    Buffer().toProperties(properties);
    // An empty buffer still writes both keys, so readers find an empty byte vector instead of a
    // missing value.
    EXPECT_TRUE(properties.getProperty("frame.data").extract<std::vector<uint8_t>>().empty());
    EXPECT_EQ(0u, properties.getProperty("frame.size").extract<uint32_t>());
}
