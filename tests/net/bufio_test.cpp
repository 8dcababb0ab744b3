/*
 * Checks the byte reader and writer of the network code: byte order and widths, the behaviour at
 * the end of a buffer, and how strings are ended. A failing read throws, and ThrownText turns the
 * exception into a text to compare. A write that does not fit is dropped and raises a flag
 * instead. The round trip joins both sides by reading values back in the order they were written.
 */
#include "net/bufio.h"

#include "support/thrown_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

TEST(BufIn, ReadsLittleEndianValuesAtTheirWidth)
{
    // The numbers take 1 + 1 + 2 + 4 + 4 + 8 + 8 = 28 bytes; "hi" with its zero and the lone zero
    // of an empty string complete the 32.
    const uint8_t bytes[] = {0x01, 0xFE, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0x78, 0x56, 0x34,
                             0x12, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 0,    0,
                             0,    0,    0,    0,    0xF8, 0x3F, 'h',  'i',  0,    0};
    BufIn in(bytes, sizeof bytes);
    EXPECT_EQ(in.ReadUInt8(), 1);
    EXPECT_EQ(in.ReadInt8(), -2);
    EXPECT_EQ(in.ReadUInt16(), 0x1234);
    EXPECT_EQ(in.ReadInt32(), -1);
    EXPECT_EQ(in.ReadUInt32(), 0x12345678u);
    EXPECT_EQ(in.ReadUInt64(), 0x1122334455667788u);
    EXPECT_EQ(in.ReadDouble(), 1.5);
    EXPECT_EQ(in.ReadString(), "hi");
    EXPECT_EQ(in.ReadString(), "");
    EXPECT_EQ(in.Remaining(), 0u);
}

TEST(BufIn, ReadPastTheEndThrowsAndLeavesThePositionAlone)
{
    const uint8_t bytes[] = {1, 2, 3};
    struct Case
    {
        const char* name;
        std::function<void(BufIn&)> read;
        const char* text;
    };
    const Case cases[] = {
        {"int32 over 3 bytes", [](BufIn& in) { in.ReadInt32(); }, kMessageTooShort},
        {"double", [](BufIn& in) { in.ReadDouble(); }, kMessageTooShort},
        {"int64", [](BufIn& in) { in.ReadInt64(); }, kMessageTooShort},
        {"bytes", [](BufIn& in) { in.ReadBytes(4); }, kMessageTooShort},
        {"string without zero", [](BufIn& in) { in.ReadString(); }, kStringNotTerminated},
    };
    for (const Case& c : cases)
    {
        BufIn in(bytes, sizeof bytes);
        // Moves the position to 1, so that a failed read which reset it to 0 would be noticed. Two
        // bytes remain, fewer than any numeric case needs, and neither is a zero.
        in.ReadUInt8();
        EXPECT_EQ(ThrownText([&] { c.read(in); }), c.text) << c.name;
        EXPECT_EQ(in.Position(), 1u) << c.name;
    }
    // A reader without a buffer acts as an empty one and fails with the same texts.
    BufIn empty;
    EXPECT_EQ(ThrownText([&] { empty.ReadUInt8(); }), kMessageTooShort);
    EXPECT_EQ(ThrownText([&] { empty.ReadString(); }), kStringNotTerminated);
}

TEST(BufIn, StringWhoseZeroIsTheLastByteIsRead)
{
    const uint8_t bytes[] = {'a', 'b', 0};
    // The zero is in memory but outside the given size, so the search must stop at the size and
    // not at the first zero.
    BufIn in(bytes, 2);
    EXPECT_EQ(ThrownText([&] { in.ReadString(); }), kStringNotTerminated) << "the zero lies beyond the size";
    BufIn whole(bytes, 3);
    EXPECT_EQ(whole.ReadString(), "ab");
}

TEST(BufOut, WritesWhatBufInReads)
{
    BufOut out;
    out.WriteUInt8(200);
    out.WriteInt16(-3);
    out.WriteInt32(std::numeric_limits<int32_t>::min());
    out.WriteInt64(-5);
    out.WriteDouble(-0.25);
    out.WriteString("text");
    BufIn in(out.Bytes());
    EXPECT_EQ(in.ReadUInt8(), 200);
    EXPECT_EQ(in.ReadInt16(), -3);
    EXPECT_EQ(in.ReadInt32(), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(in.ReadInt64(), -5);
    EXPECT_EQ(in.ReadDouble(), -0.25);
    EXPECT_EQ(in.ReadString(), "text");
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_FALSE(out.Overflowed());
    // Requested counts the bytes asked for, Length those stored; they agree as long as nothing is
    // refused.
    EXPECT_EQ(out.Requested(), out.Length());
}

TEST(BufOut, AppendThatReachesTheCapacityIsRefusedWhole)
{
    // An append is taken only if the new length stays below the capacity, so these eight bytes
    // hold seven at most.
    uint8_t storage[8] = {};
    BufOut out(storage, sizeof storage);
    out.WriteInt32(0x01020304);
    out.WriteUInt16(0xAAAA); // 6 < 8: fits
    EXPECT_FALSE(out.Overflowed());
    out.WriteUInt16(0xBBBB); // 8 is not below 8
    EXPECT_TRUE(out.Overflowed());
    EXPECT_EQ(out.Length(), 6u);
    EXPECT_EQ(out.Requested(), 8u);
    out.WriteUInt8(7); // 7 < 8 fits even after an overflow
    EXPECT_EQ(out.Length(), 7u);
    out.WriteString(""); // the zero alone: 8, refused
    EXPECT_EQ(out.Length(), 7u);
    // Refused appends count as well: 4 + 2 + 2 + 1 + 1 = 10 requested, of which 7 are stored.
    EXPECT_EQ(out.Requested(), 10u);
    EXPECT_EQ(storage[6], 7);
    out.Clear();
    EXPECT_FALSE(out.Overflowed());
    EXPECT_EQ(out.Requested(), 0u);
}

TEST(BufOut, StringStopsAtAnEmbeddedZeroAsTheReaderWould)
{
    BufOut out;
    // The explicit length keeps the inner zero; built from the literal alone, the string would
    // already end at "ab".
    out.WriteString(std::string("ab\0cd", 5));
    const std::vector<uint8_t> expected = {'a', 'b', 0};
    EXPECT_EQ(std::vector<uint8_t>(out.Bytes().begin(), out.Bytes().end()), expected);
}

TEST(BufOut, DefaultCapacityHoldsTheLargestPayload)
{
    BufOut out;
    // 65535 bytes fit and one more does not. As the length must stay below the capacity, the
    // default capacity is exactly 65536.
    std::vector<uint8_t> big(0xFFFF, 1);
    out.WriteBytes(big);
    EXPECT_FALSE(out.Overflowed());
    out.WriteUInt8(1);
    EXPECT_TRUE(out.Overflowed());
    EXPECT_EQ(out.Length(), 0xFFFFu);
}
