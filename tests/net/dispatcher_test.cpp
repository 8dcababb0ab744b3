/*
 * Feeds raw message types and payloads to DispatchPacket and observes the result through sent
 * packets, log lines and listeners. A message is decoded and then either handled, offered to the
 * registered listeners, or dropped with a log line. Listeners register with a process-wide
 * registry for as long as they live, so each test keeps its own as locals.
 */
#include "net/dispatcher.h"

#include "net/listener_messages.h"
#include "net/listener_registry.h"

#include "support/log_capture.h"
#include "support/packet_capture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{
std::vector<uint8_t> Bytes(std::initializer_list<uint8_t> bytes)
{
    return bytes;
}

// Claims (or only watches) the listener-only messages and records what it saw.
class ListOwner : public MsgNotifyReq
{
public:
    // Registering on construction makes the order of declaration the order in which listeners are
    // asked.
    explicit ListOwner(bool claims) : claims_(claims) { Register(); }
    bool OnMessage(SCmessage& message, BufIn& in) override
    {
        if (dynamic_cast<SCMvendlist*>(&message) == nullptr)
            return false;
        ++seen;
        // The claimer consumes the payload, so no bytes are left unread when it returns true.
        if (claims_)
            in.Skip(in.Remaining());
        return claims_;
    }
    int seen = 0;

private:
    bool claims_;
};
} // namespace

TEST(ReadIncomingPacket, PingIsAnsweredWithThePong)
{
    PacketCapture capture;
    DispatchPacket(1, Bytes({1, 0, 0, 0, 2, 0, 0, 0}));
    // The header announces 18 payload bytes of type 1, and the payload begins with the same eight
    // bytes the ping carried.
    const std::vector<std::vector<uint8_t>> expected = {
        {18, 0, 1, 1, 0, 0, 0, 2, 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
    EXPECT_EQ(capture.Packets(), expected);
}

TEST(ReadIncomingPacket, ShortOrLongPayloadDropsTheMessageWithItsText)
{
    struct Case
    {
        std::vector<uint8_t> payload;
        std::string logged;
    };
    // Seven bytes hold one four-byte value and three bytes of the next, so reading stops at byte
    // 4. Nine bytes leave one over after the eight used. Neither may produce a pong, so the length
    // has to be checked before the answer goes out.
    const Case cases[] = {
        {Bytes({1, 0, 0, 0, 2, 0, 0}), "SC_ping dropped at byte 4 of 7: Message too short!"},
        {Bytes({1, 0, 0, 0, 2, 0, 0, 0, 9}), "SC_ping too long - buffer size: 9 (8 bytes used)"},
    };
    for (const Case& c : cases)
    {
        PacketCapture capture;
        LogCapture log;
        DispatchPacket(1, c.payload);
        EXPECT_TRUE(capture.Packets().empty()) << c.logged;
        EXPECT_EQ(log.Containing(c.logged).size(), 1u) << c.logged;
    }
}

TEST(ReadIncomingPacket, TypesWithoutAClassPostOneLine)
{
    for (int type : {0, 3, 99, 157, 174, 255})
    {
        LogCapture log;
        DispatchPacket(static_cast<uint8_t>(type), {});
        const std::string line =
            "no such message (your client is probably outdated): " + std::to_string(type);
        EXPECT_EQ(log.Containing(line).size(), 1u) << type;
        // The total is checked too, so a second warning with another text would fail the test.
        EXPECT_EQ(log.Warnings().size(), 1u) << type;
    }
}

TEST(ReadIncomingPacket, ListenerOnlyMessageGoesToTheFirstClaimingListener)
{
    ListOwner watcher(false);
    ListOwner owner(true);
    ListOwner later(true);
    LogCapture log;
    DispatchPacket(28, Bytes({1, 2, 3}));
    // The watcher declines and the message moves on; the owner's claim ends the pass before the
    // later listener is asked.
    EXPECT_EQ(watcher.seen, 1);
    EXPECT_EQ(owner.seen, 1);
    EXPECT_EQ(later.seen, 0);
    EXPECT_TRUE(log.Warnings().empty());
}

TEST(ReadIncomingPacket, UnclaimedListenerOnlyMessageDoesNothing)
{
    LogCapture log;
    DispatchPacket(44, Bytes({1, 2, 3}));
    EXPECT_TRUE(log.Warnings().empty());
}

TEST(DispatchPacket, AnyExceptionIsCaughtAndLoggedWithTheName)
{
    class Throwing : public MsgNotifyReq
    {
    public:
        Throwing() { Register(); }
        bool OnMessage(SCmessage&, BufIn&) override { throw std::runtime_error("listener broke"); }
    } throwing;
    LogCapture log;
    EXPECT_NO_THROW(DispatchPacket(50, Bytes({7})));
    ASSERT_EQ(log.Containing("listener broke").size(), 1u);
    EXPECT_NE(log.Containing("listener broke")[0].find("SC_topteams"), std::string::npos);

    // The same message rebuilt from one fragment: named as itself, not as the fragment.
    const std::vector<uint8_t> fragment = {50, 1, 0, 0, 0, 7};
    // The fragment holds type 50, a four-byte length of 1 and the payload byte 7, so this single
    // piece completes the message and its listener throws inside the dispatch of type 103.
    EXPECT_NO_THROW(DispatchPacket(103, fragment));
    ASSERT_EQ(log.Containing("listener broke").size(), 2u);
    EXPECT_NE(log.Containing("listener broke")[1].find("SC_topteams"), std::string::npos)
        << log.Containing("listener broke")[1];
}
