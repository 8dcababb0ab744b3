/*
 * Sends client messages through a replaceable packet sender and checks the framed bytes, the size
 * limit and what happens when the sender throws. PacketCapture collects the packets, and
 * LogCapture collects the errors that Send logs in place of raising them.
 */
#include "net/cs_message.h"

#include "support/log_capture.h"
#include "support/packet_capture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{
class TestMessage : public CSmessage
{
public:
    explicit TestMessage(uint32_t payloadSize) : payloadSize_(payloadSize) {}
    uint8_t Type() const override { return 42; }
    void WritePayload(BufOut& out) const override
    {
        for (uint32_t i = 0; i < payloadSize_; ++i)
            out.WriteUInt8(static_cast<uint8_t>(i));
    }

private:
    uint32_t payloadSize_;
};

class FailingSender : public ClientPacketSender
{
public:
    void SendPacket(std::span<const uint8_t>) override { throw std::runtime_error("connection reset"); }
};
} // namespace

TEST(CSmessage, SendFramesTheHeaderAndPayload)
{
    PacketCapture capture;
    TestMessage(3).Send();
    CSmessage().Send();
    // The header is the payload length, low byte first, then the type: three payload bytes give 3,
    // 0, 42. The base class has type 255 and no payload.
    const std::vector<std::vector<uint8_t>> expected = {{3, 0, 42, 0, 1, 2}, {0, 0, 255}};
    EXPECT_EQ(capture.Packets(), expected);
}

TEST(CSmessage, LargestPayloadFitsAndALargerOneIsNotSent)
{
    PacketCapture capture;
    LogCapture log;
    TestMessage(0xFFFF).Send();
    // One byte more than the 16-bit length field can express.
    TestMessage(0x10000).Send();
    ASSERT_EQ(capture.Packets().size(), 1u);
    EXPECT_EQ(capture.Packets()[0][0], 0xFF);
    EXPECT_EQ(capture.Packets()[0][1], 0xFF);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("42"), std::string::npos);
}

TEST(CSmessage, SendFailureIsLoggedNotThrown)
{
    FailingSender failing;
    ClientPacketSender* previous = SetClientPacketSender(&failing);
    LogCapture log;
    EXPECT_NO_THROW(TestMessage(1).Send());
    // Restored before the assertion below can leave the test, since failing is a local object.
    SetClientPacketSender(previous);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("connection reset"), std::string::npos);
}
