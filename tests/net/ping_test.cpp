/*
 * Checks the ping cycle by moving GameClock by hand: UpdatePing sends a request, a dispatched
 * packet of type 131 answers it, and the round trip lands in a ring of ten samples. The ring, the
 * pending time and the login state are globals, which the fixture resets before each test.
 */
#include "net/ping.h"

#include "services/game_state.h"
#include "core/process_values.h"
#include "net/client_messages/connection_messages.h"
#include "net/dispatcher.h"

#include "support/packet_capture.h"

#include <gtest/gtest.h>

namespace
{
class PingTest : public testing::Test
{
protected:
    PingTest()
    {
        ResetPingStatistics();
        PingNextSlot = 0;
        LastPingSent = 0;
        GameClock = 100000;
        // UpdatePing sends requests in this state; in the connected state it only times out a
        // pending one.
        LoginState = kLoginStateInGame;
    }
    ~PingTest() override { LoginState = kLoginStateDisconnected; }

    // Sends a request through the frame step and answers it after the given round trip.
    void RoundTrip(int64_t milliseconds)
    {
        UpdatePing();
        ASSERT_NE(PingSentAt, kNoPing);
        GameClock += milliseconds;
        DispatchPacket(131, {});
    }

    PacketCapture capture;
};
} // namespace

TEST_F(PingTest, TenAnswersFillTheRingAndTheEleventhOverwritesSlotZero)
{
    for (int i = 0; i < 10; ++i)
        RoundTrip(10 + i);
    GameClock += kPingInterval + 1; // a full ring asks again only after the interval
    RoundTrip(20);
    // The first ten trips took 10 to 19 ms, so slot 9 holds 19; the eleventh, of 20 ms, replaces
    // the 10 in slot 0.
    EXPECT_EQ(PingSamples[0], 20);
    EXPECT_EQ(PingSamples[9], 19);
    EXPECT_EQ(PingNextSlot, 1);
    EXPECT_EQ(capture.Packets().size(), 11u);
    EXPECT_EQ(capture.Packets()[0], (std::vector<uint8_t>{0, 0, CSMrping::kType}));
}

TEST_F(PingTest, AverageNeedsTwoSamplesAndIsCutTowardZero)
{
    RoundTrip(10);
    EXPECT_EQ(GetAveragePing(), 0);
    RoundTrip(21);
    // (10 + 21) / 2 is 15.5, which is cut to 15.
    EXPECT_EQ(GetAveragePing(), 15);
}

TEST_F(PingTest, AnswerWithoutARequestChangesNothing)
{
    DispatchPacket(131, {});
    EXPECT_EQ(PingNextSlot, 0);
    EXPECT_EQ(PingSamples[0], kNoPing);
}

TEST_F(PingTest, OldRequestIsDroppedAndItsLateAnswerIgnored)
{
    UpdatePing();
    GameClock += 10001;
    LoginState = kLoginStateConnected; // no new request; the pending one still times out
    UpdatePing();
    EXPECT_EQ(PingSentAt, kNoPing);
    DispatchPacket(131, {});
    EXPECT_EQ(PingSamples[0], kNoPing);
    EXPECT_EQ(capture.Packets().size(), 1u);
    LoginState = kLoginStateInGame;
    // The ring isn't full, so the next request goes out without waiting for the interval.
    UpdatePing();
    EXPECT_EQ(capture.Packets().size(), 2u);
}

TEST_F(PingTest, FullRingAsksAtMostEveryFiveSeconds)
{
    for (int i = 0; i < 10; ++i)
        RoundTrip(1);
    const size_t sent = capture.Packets().size();
    GameClock = LastPingSent + 5000;
    UpdatePing();
    EXPECT_EQ(capture.Packets().size(), sent);
    // Exactly 5000 ms after the last request is still too early; 5001 is enough.
    GameClock += 1;
    UpdatePing();
    EXPECT_EQ(capture.Packets().size(), sent + 1);
}

TEST_F(PingTest, SlotsAreThePendingTimeAndTheSamplesAsWords)
{
    // Two words for the pending time and two for each of the ten samples make 22; an unset time
    // reads as -1 in both words.
    std::array<int32_t, 22> empty;
    empty.fill(-1);
    EXPECT_EQ(PingSlots(), empty);
    PingSamples[1] = 0x100000002;
    // Sample 1 fills words 4 and 5, low half first: 0x100000002 becomes 2, then 1.
    EXPECT_EQ(PingSlots()[4], 2);
    EXPECT_EQ(PingSlots()[5], 1);
    ResetPingStatistics();
    EXPECT_EQ(PingSlots(), empty);
}
