/*
 * Compares framed client messages with the bytes expected on the wire. A frame starts with a
 * two-byte payload length, low byte first, and a type byte. The server's feature words are globals
 * that decide which version fields a logon message carries, so a test sets them before it builds
 * the message.
 */
#include "net/logon_messages.h"

#include "core/fast_random.h"
#include "net/server_globals.h"

#include <gtest/gtest.h>

namespace
{
// Sets the global feature words for one scope and zeroes them on exit, so a failed assertion can't
// leave them set for later tests.
struct FeatureWords
{
    FeatureWords(uint32_t high, uint32_t low)
    {
        ServerFeaturesHigh = high;
        ServerFeaturesLow = low;
    }
    ~FeatureWords() { ServerFeaturesHigh = ServerFeaturesLow = 0; }
};
} // namespace

TEST(LogonMessages, VersionFieldsFollowTheServersFeatureBits)
{
    struct Case
    {
        uint32_t high, low;
        std::vector<uint8_t> tail;
    };
    // The two bits of the high word act independently: 0x800000 adds three bytes, 0x80000000 adds
    // four, and both together add them in that order. The low word adds nothing, even with all its
    // bits set.
    const Case cases[] = {
        {0, 0xFFFFFFFF, {}},
        {0x800000, 0, {1, 0, 0}},
        {0x80000000, 0, {1, 0, 0, 0}},
        {0x80800000, 0, {1, 0, 0, 1, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        FeatureWords words(c.high, c.low);
        std::vector<uint8_t> expected = {0, 0, kClientTypeLogon, 'm', 'e', 0, 'p', 'w', 0};
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        // The length leaves out the three header bytes: nine bytes without a tail give 6, and
        // sixteen with both tails give 13.
        expected[0] = static_cast<uint8_t>(expected.size() - 3);
        EXPECT_EQ(FrameClientMessage(CSMlogon("me", "pw")), expected) << std::hex << c.high;
    }
}

TEST(LogonMessages, SecureLogonScramblesBothStringsAndAddsItsVersionOnAsk)
{
    FastRandomInit();
    for (uint32_t low : {0u, 0x80000000u})
    {
        FeatureWords words(0, low);
        const std::vector<uint8_t> packet = FrameClientMessage(CSMSecureLogon("pilot", "secret"));
        ASSERT_GE(packet.size(), 3u);
        EXPECT_EQ(packet[2], kClientTypeSecureLogon);
        BufIn in(packet.data() + 3, static_cast<uint32_t>(packet.size() - 3));
        const std::string login = in.ReadString();
        const std::string password = in.ReadString();
        EXPECT_EQ(login.size(), 5u + 4) << "two digits on each side of the scrambled text";
        EXPECT_EQ(password.size(), 6u + 4);
        EXPECT_EQ(password.find("secret"), std::string::npos);
        if (low != 0)
        {
            EXPECT_EQ(in.ReadInt32(), kLogonScrambleVersion);
        }
        // Nothing may be left over, so with a low word of 0 this also shows that no version was
        // appended.
        EXPECT_EQ(in.Remaining(), 0u);
    }
}

TEST(LogonMessages, RequestAndLogoutAreEmpty)
{
    EXPECT_EQ(FrameClientMessage(CSMGetServerGlobals()),
              (std::vector<uint8_t>{0, 0, kClientTypeGetServerGlobals}));
    EXPECT_EQ(FrameClientMessage(CSMlogout()), (std::vector<uint8_t>{0, 0, kClientTypeLogout}));
}
