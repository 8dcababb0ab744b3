/*
 * Builds network payloads by hand, runs them through SpaceObject::Unserialize and compares the
 * resulting fields, then checks the opposite direction with Serialize. The order of the chained
 * WireBytes calls is the byte layout under test, so adding or moving one call shifts what follows
 * it. The globals ServerFeaturesHigh and ServerFeaturesLow choose the layout and therefore have to
 * be set before the read. Flag bytes chain: bit 0x80 of the main flags announces a second flag
 * byte, and bit 0x80 of that one a third. Most reads go through ReadAll, while tests that expect
 * leftover bytes or an exception use a BufIn directly.
 */
#include "model/sob_fixture.h"
#include "net/bufio.h"
#include "support/packet_capture.h"
#include "support/thrown_text.h"
#include "support/wire_bytes.h"

#include <cmath>

namespace
{
// Reads a base block and checks that exactly the payload was consumed.
void ReadAll(SpaceObject& object, const std::vector<uint8_t>& payload)
{
    BufIn in(payload.data(), static_cast<uint32_t>(payload.size()));
    object.Unserialize(in);
    // A surplus byte shows up only here; a missing one already makes Unserialize throw.
    EXPECT_EQ(in.Remaining(), 0u);
}

using WireTest = SobTest;
} // namespace

TEST_F(WireTest, FullFormWithoutFeatureWords)
{
    // No feature bit is set in this test, so the block starts directly with the 32-bit x. The base
    // block carries no heading, which is why one is set beforehand.
    TestSob object;
    object.m_heading = 7.0;
    // Optional parts follow the flag byte in the order of their bits: 0x01 brings the two velocity
    // doubles, 0x02 the name, and 0x20 and 0x40 the parts that end up in m_link and
    // m_signatureField.
    ReadAll(object, WireBytes()
                        .I32(100)
                        .I32(-200)
                        .I16(30)
                        .F64(2.5)
                        .I32(500)
                        .U8(0x01 | 0x02 | 0x20 | 0x40)
                        .F64(0.5)
                        .F64(-0.25)
                        .Str("Rock")
                        .I32(0)
                        .F64(1.0)
                        .F64(50.0)
                        .F64(3.0)
                        .F64(400.0));
    EXPECT_EQ(object.m_ix, 100);
    EXPECT_EQ(object.m_iy, -200);
    EXPECT_EQ(object.m_x, 100.0);
    EXPECT_EQ(object.m_recvY, -200.0);
    EXPECT_EQ(object.m_size, 30);
    // One size on the wire fills both fields; a separate m_size2 comes only with the second flag
    // byte.
    EXPECT_EQ(object.m_size2, 30);
    EXPECT_EQ(object.m_signature, 2.5);
    EXPECT_EQ(object.m_mass, 500);
    EXPECT_EQ(object.m_vx, 0.5);
    EXPECT_EQ(object.m_vy, -0.25);
    EXPECT_EQ(object.GetName(), "Rock");
    ASSERT_NE(object.m_link, nullptr);
    EXPECT_EQ(object.m_link->distance, 50.0);
    ASSERT_TRUE(object.HasSignatureField());
    EXPECT_EQ(object.m_signatureField->radius, 400.0);
    EXPECT_DOUBLE_EQ(object.m_heading, 7.0 - 6.2831854820251465);
    // The target takes the heading as it was before the wrap, so the two differ by one turn after
    // this read.
    EXPECT_EQ(object.m_targetHeading, 7.0);
    EXPECT_TRUE(object.m_readComplete);
    // This payload has no byte for the field, so 8 is the value an object has without one.
    EXPECT_EQ(object.m_serverByte, 8);
}

TEST_F(WireTest, CompactPositionBlocks)
{
    // This bit selects the compact form, which opens with a format byte F that sets the width of
    // the fields behind it.
    ServerFeaturesHigh = 0x80;
    struct Case
    {
        const char* name;
        std::vector<uint8_t> payload;
        int32_t x, y, size, mass;
    };
    // In F, 0x02 widens x, 0x04 widens y and 0x08 makes the size a signed 16-bit number instead of
    // an unsigned byte. The bits 0x30 choose the mass: none, a byte (0x10), an unsigned 16-bit
    // number (0x20) or a signed 32-bit one (0x30). For example 0x18 means narrow coordinates, a
    // 16-bit size and a byte mass, here 1, 2, -3 and 9.
    const Case cases[] = {
        // F = 0: 16-bit coordinates, a byte size, no mass (it keeps 100): ten bytes and the main flags.
        {"smallest", WireBytes().U8(0x00).I16(-5).I16(7).U8(200).U32(0x40000000).U8(0), -5, 7, 200, 100},
        {"wide coordinates", WireBytes().U8(0x06).I32(-70000).I32(70000).U8(1).U32(0).U8(0), -70000, 70000, 1,
         100},
        {"16-bit size, byte mass", WireBytes().U8(0x18).I16(1).I16(2).I16(-3).U32(0).U8(9).U8(0), 1, 2, -3,
         9},
        {"16-bit mass", WireBytes().U8(0x20).I16(1).I16(2).U8(3).U32(0).U16(60000).U8(0), 1, 2, 3, 60000},
        {"32-bit mass", WireBytes().U8(0x30).I16(1).I16(2).U8(3).U32(0).I32(-4).U8(0), 1, 2, 3, -4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestSob object;
        ReadAll(object, c.payload);
        EXPECT_EQ(object.m_ix, c.x);
        EXPECT_EQ(object.m_iy, c.y);
        EXPECT_EQ(object.m_size, c.size);
        EXPECT_EQ(object.m_mass, c.mass);
    }
}

TEST_F(WireTest, CompactVelocityAndScale)
{
    ServerFeaturesHigh = 0x80;
    // Builds the part up to the main flags. It widens y for bit 0x4 but writes no mass and only a
    // byte size, so f must leave 0x02, 0x08 and 0x30 clear or the payload no longer matches its
    // format byte.
    const auto block = [](uint8_t f)
    {
        WireBytes bytes;
        bytes.U8(f).I16(0);
        (f & 0x4) != 0 ? bytes.I32(0) : bytes.I16(0);
        return bytes.U8(1).U32(0);
    };
    // One object serves all three reads, so the last one also shows that a scale of 0.5 from the
    // read before does not survive.
    TestSob object;
    // f32 velocity; scale form 0x80: an f32 plus 1.
    const float half = 0.5f;
    uint32_t halfBits;
    std::memcpy(&halfBits, &half, 4);
    // Main flags 0x81 mean velocity plus a second flag byte; that byte's 0x80 leads to the third,
    // whose 0x01 announces the scale. The scale is 0.5 + 1 = 1.5.
    ReadAll(object, block(0x80).U8(0x81).U32(halfBits).U32(halfBits).U8(0x80).U8(0x01).U32(halfBits));
    EXPECT_EQ(object.m_vx, 0.5);
    EXPECT_EQ(object.m_scale, 1.5);
    // Form 0x40: a signed byte in hundredths.
    ReadAll(object, block(0x40).U8(0x80).U8(0x80).U8(0x01).I8(-50));
    // The byte is an offset from 1 as well: -50 / 100 + 1 = 0.5.
    EXPECT_DOUBLE_EQ(object.m_scale, 0.5);
    // 0x84 (bit 0x4 is the 32-bit y): no scale bytes, scale 1.
    ReadAll(object, block(0x84).U8(0x80).U8(0x80).U8(0x01));
    EXPECT_EQ(object.m_scale, 1.0);
}

TEST_F(WireTest, SecondFeatureWordAddsBytes)
{
    // Together the two bits add a signed byte in front of x and an unsigned byte between the mass
    // and the main flags. If either were not consumed, the fields behind it would shift.
    ServerFeaturesLow = 0x800000 | 0x10000000;
    TestSob object;
    ReadAll(object, WireBytes().I8(-3).I32(1).I32(2).I16(3).F64(1.0).I32(4).U8(77).U8(0));
    EXPECT_EQ(object.m_serverSignedByte, -3);
    EXPECT_EQ(object.m_serverByte, 77);
    EXPECT_EQ(object.m_ix, 1);
}

TEST_F(WireTest, ExtendedAndFurtherFlags)
{
    TestSob object;
    // In the second flag byte 0x1 brings m_size2, 0x2 the interference data, 0x4 the owner, 0x8
    // the buff masks and 0x10 z with its speed. The bits 0x20 there and 0x04 and 0x10 in the third
    // byte have no data of their own; they only switch states.
    ReadAll(object, WireBytes()
                        .I32(0)
                        .I32(0)
                        .I16(10)
                        .F64(1.0)
                        .I32(1)
                        .U8(0x80)
                        .U8(0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x20 | 0x80)
                        .I16(25)
                        .F64(0.5)
                        .F64(300.0)
                        .U32(0xFF00FF00)
                        .I32(42)
                        .U64(0x80000000FFFFFFFEull)
                        .F64(12.0)
                        .F64(0.25)
                        .U8(0x01 | 0x04 | 0x10)
                        .F64(2.0));
    EXPECT_EQ(object.m_size2, 25);
    ASSERT_NE(object.m_interference, nullptr);
    EXPECT_EQ(object.m_interference->colour, 0xFF00FF00u);
    EXPECT_EQ(object.m_ownerId, 42);
    // Without the wide-mask bit the two halves are sign-extended.
    EXPECT_EQ(object.m_buffMasks[0], 0xFFFFFFFFFFFFFFFEull);
    // The low half 0xFFFFFFFE goes to mask 0 and the high half 0x80000000 to mask 1. Both are
    // negative as 32-bit numbers, so ones fill the upper 32 bits.
    EXPECT_EQ(object.m_buffMasks[1], 0xFFFFFFFF80000000ull);
    EXPECT_EQ(object.m_z, 12.0);
    EXPECT_EQ(object.m_baseZ, 12.0);
    EXPECT_EQ(object.m_vz, 0.25);
    EXPECT_TRUE(object.m_fixedFlag);
    EXPECT_EQ(object.m_scale, 2.0);
    EXPECT_FALSE(object.IsTargetable());
    EXPECT_TRUE(object.HasStateFlag8());
    EXPECT_FALSE(object.HasStateFlag4());
}

TEST_F(WireTest, LocallyDrivenObjectsKeepTheirMotion)
{
    TestSob object;
    object.SetPosition(5, 6, 0.0);
    object.m_vx = 0.1;
    object.m_locallyDriven = true;
    // The clock moves on before the read so that the check of m_baseTime can tell a time stamped
    // by the read from an older one.
    GameClock += 50;
    ReadAll(
        object,
        WireBytes().I32(100).I32(200).I16(1).F64(1.0).I32(1).U8(0x81).F64(9.0).F64(9.0).U8(0x10).F64(3.0).F64(
            4.0));
    // The read still consumes position, velocity and z but leaves the object's own values alone.
    // The server's position is kept apart in m_recvX.
    EXPECT_EQ(object.m_ix, 5);
    EXPECT_EQ(object.m_vx, 0.1);
    EXPECT_EQ(object.m_z, 0.0);
    EXPECT_EQ(object.m_recvX, 100.0);
    EXPECT_EQ(object.m_baseTime, GameClock);
}

TEST_F(WireTest, TextBlockLengths)
{
    // The text hangs on bit 0x02 of the third flag byte, so two 0x80 bytes lead up to it. It is a
    // length word followed by bare characters, without a terminator.
    const auto withText = [](int32_t length, const std::vector<uint8_t>& rest)
    {
        std::vector<uint8_t> bytes =
            WireBytes().I32(0).I32(0).I16(0).F64(0).I32(0).U8(0x80).U8(0x80).U8(0x02).I32(length);
        bytes.insert(bytes.end(), rest.begin(), rest.end());
        return bytes;
    };
    TestSob object;
    ReadAll(object, withText(3, {'a', 'b', 'c'}));
    EXPECT_EQ(object.Text(), "abc");
    // Zero and negative lengths consume the length word and keep the earlier text; they do not
    // clear it.
    for (int32_t length : {0, -5})
    {
        ReadAll(object, withText(length, {}));
        EXPECT_EQ(object.Text(), "abc");
    }
    // Longer than what remains: only the length word is consumed.
    std::vector<uint8_t> payload = withText(1000, {'x'});
    // ReadAll would fail here, because the one character is meant to stay unread.
    BufIn in(payload.data(), static_cast<uint32_t>(payload.size()));
    object.Unserialize(in);
    EXPECT_EQ(in.Remaining(), 1u);
    EXPECT_EQ(object.Text(), "abc");
}

TEST_F(WireTest, ShortPayloadsFailCleanly)
{
    const std::vector<uint8_t> full =
        WireBytes().I32(1).I32(2).I16(3).F64(1.0).I32(4).U8(0x03).F64(1).F64(2).Str("name");
    // "name" takes five bytes with its terminator. The payload is 44 bytes long, so the name
    // starts at 39: cuts at 0 to 38 hit a fixed-size field, and cuts at 39 to 43 leave a string
    // without its end.
    const std::size_t nameStart = full.size() - 5;
    for (std::size_t length = 0; length < full.size(); ++length)
    {
        TestSob object;
        BufIn in(full.data(), static_cast<uint32_t>(length));
        EXPECT_EQ(ThrownText([&] { object.Unserialize(in); }),
                  length >= nameStart ? kStringNotTerminated : kMessageTooShort)
            << length;
    }
}

TEST_F(WireTest, UnknownVisageIsRequested)
{
    // The capture has to exist before the read, since the request goes out from within
    // Unserialize.
    PacketCapture capture;
    TestSob object;
    object.SetId(77);
    ReadAll(object, WireBytes().I32(0).I32(0).I16(0).F64(0).I32(0).U8(0x10).I32(1234));
    ASSERT_EQ(capture.Payloads().size(), 1u);
    // The request names the visage first and then the object that needs it, which is why the
    // object gets an id above.
    EXPECT_EQ(capture.Payloads()[0], std::vector<uint8_t>(WireBytes().I32(1234).I32(77)));
    EXPECT_EQ(object.GetVisage(), nullptr);
}

TEST_F(WireTest, HeadingIsBroughtIntoOneTurn)
{
    // One turn is 2 pi rounded to a float. 7.0 becomes about 0.7168 and -0.5 about 5.7832, but
    // 1500 goes to 0 and not to its remainder: a heading that far out is dropped, not reduced.
    const std::pair<double, double> cases[] = {
        {7.0, 7.0 - 6.2831854820251465}, {-0.5, -0.5 + 6.2831854820251465}, {1500.0, 0.0}};
    for (auto [heading, expected] : cases)
    {
        TestSob object;
        object.m_heading = heading;
        ReadAll(object, WireBytes().I32(0).I32(0).I16(0).F64(0).I32(0).U8(0));
        EXPECT_DOUBLE_EQ(object.m_heading, expected) << heading;
    }
}

TEST_F(WireTest, WriterAlwaysWritesTheFullForm)
{
    // Feature bits that change what Unserialize expects are set on purpose; the output must come
    // out in the wide form all the same.
    ServerFeaturesHigh = 0x80;
    ServerFeaturesLow = 0x800000 | 0x10000000;
    TestSob object;
    object.SetId(9);
    object.SetPosition(-70000, 12, 0.0);
    object.m_size = 40;
    object.m_size2 = 41;
    object.m_signature = 3.5;
    object.m_mass = 250;
    object.m_vx = 0.25;
    object.m_name = "Hulk";
    object.m_z = 2.0;
    object.m_stateFlags |= SpaceObject::kStateFlag4;
    object.m_scale = 1.5;
    BufOut out;
    object.Serialize(out);
    // Unlike the payloads read above, the output carries the id before x. Velocity and z are
    // written as pairs, so vy and the z speed appear as 0.0 beside their non-zero partners. The
    // third flag byte holds 0x01 for the scale and 0x08 for kStateFlag4.
    const std::vector<uint8_t> expected = WireBytes()
                                              .U8(0)
                                              .I32(9)
                                              .I32(-70000)
                                              .I32(12)
                                              .I16(40)
                                              .F64(3.5)
                                              .I32(250)
                                              .U8(0x01 | 0x02 | 0x80)
                                              .F64(0.25)
                                              .F64(0.0)
                                              .Str("Hulk")
                                              .U8(0x01 | 0x10 | 0x80)
                                              .I16(41)
                                              .F64(2.0)
                                              .F64(0.0)
                                              .U8(0x01 | 0x08)
                                              .F64(1.5);
    EXPECT_EQ(std::vector<uint8_t>(out.Bytes().begin(), out.Bytes().end()), expected);
}

TEST_F(WireTest, TypeNames)
{
    EXPECT_STREQ(SpaceObject::SobTypeName(4), "SOB_SPACESHIP");
    EXPECT_STREQ(SpaceObject::SobTypeName(32), "SOB_BEACHHEAD");
    // Numbers without a name, whether a gap in the range, above it or negative, must give the
    // fallback text and not index past a table.
    for (int32_t type : {29, 40, -1})
        EXPECT_STREQ(SpaceObject::SobTypeName(type), "SOB_BAD_TYPE") << type;
    // Different types share one wire number, so the mapping cannot be reversed.
    EXPECT_EQ(WireSobType(26), 8);
    EXPECT_EQ(WireSobType(33), 8);
    EXPECT_EQ(WireSobType(31), 2);
}
