/*
 * Checks the messages that open, keep and close a session: login, ping, character and account
 * creation, options and Steam authentication. Fixed layouts go through the table from
 * ConnectionWireCases, while messages that depend on process-wide state or on scrambling have
 * tests of their own. Those tests set globals such as GameClock, the server feature words or the
 * Steam ticket source, make the message, and then put the state back or clear it. SteamWithTicket
 * does this for Steam through its lifetime, and Unscramble lets the secure login be compared as
 * plain text.
 */
#include "net/client_messages/connection_messages.h"

#include "services/steam_services.h"
#include "core/process_values.h"
#include "net/server_globals.h"
#include "net/ping.h"
#include "wire_case.h"

namespace
{
// With no feature bit set, both login messages carry just their two strings.
const ServerFeatureWords kNoFeatures{};

// Steam running, with the ticket manager holding this ticket, while it exists.
class SteamWithTicket : public SteamTicketSource
{
public:
    // Installing this object as the source comes first, in the initializer, so the resets and the
    // ticket request that follow run with it in place. The return value is the source that was
    // active before, kept for the destructor.
    explicit SteamWithTicket(std::vector<uint8_t> ticket) : previous_(SetSteamTicketSource(this))
    {
        ResetSteamEnabledForTesting();
        SteamAuth_Manager::Instance().Reset();
        SteamAuth_Manager::Instance().RequestTicket();
        SteamAuth_Manager::Instance().OnTicket(std::move(ticket));
    }
    // Puts the earlier source back while this object still exists, so no pointer to it stays
    // behind. Clearing the manager and the Steam state afterwards keeps this ticket from leaking
    // into later cases.
    ~SteamWithTicket() override
    {
        SetSteamTicketSource(previous_);
        SteamAuth_Manager::Instance().Reset();
        ResetSteamEnabledForTesting();
    }
    bool IsRunning() const override { return true; }
    // Reports success but delivers nothing. The constructor hands the ticket over itself through
    // OnTicket.
    bool RequestTicket() override { return true; }

private:
    // Not owned; it is held only to be put back.
    SteamTicketSource* previous_;
};
// Two bits of the high word are set: 0x00800000 asks for the three version bytes and 0x80000000
// for the 32-bit build number after them.
const ServerFeatureWords kVersionAndBuild{0x80800000, 0, 0};

// Undoes the login scrambling as a server would (docs/protocol.md).
std::string Unscramble(const std::string& frame)
{
    // A frame is two decimal digits, the scrambled text, then two more decimal digits. The first
    // pair is the starting shift and the last pair is the step added per character, so a frame
    // must hold at least these four digits.
    const int a = std::stoi(frame.substr(0, 2));
    const int b = std::stoi(frame.substr(frame.size() - 2));
    std::string text = frame.substr(2, frame.size() - 4);
    for (size_t i = 0; i < text.size(); ++i)
    {
        const int c = static_cast<uint8_t>(text[i]);
        // Only the 95 printable ASCII characters are shifted. Other bytes pass through unchanged,
        // but they still count as a position, so the shift of the characters after them is not
        // affected.
        if (c >= 0x20 && c <= 0x7E)
        {
            const int shift = static_cast<int>((a + i * b) % 95);
            // The remainder of a negative number is negative in C++, so 95 is added before the
            // second remainder. With a = 5, b = 7 and i = 1 the shift is 12; '!' gives 1 - 12 =
            // -11, which becomes 84, and 0x20 + 84 is 't'.
            text[i] = static_cast<char>(0x20 + ((c - 0x20 - shift) % 95 + 95) % 95);
        }
    }
    return text;
}
} // namespace

std::vector<WireCase> ConnectionWireCases()
{
    // The pong payload is 18 bytes: the two arguments as four bytes each, low byte first, then a
    // ten-byte tail that starts with 0x40.
    return {
        One("pong echoes the ping and adds the fixed tail", [] { CSMpong(1, 2).Send(); }, 1,
            {1, 0, 0, 0, 2, 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
        One(
            "logon without features", [] { CSMlogon("pilot", "secret", kNoFeatures).Send(); }, 241,
            WireBytes().Str("pilot").Str("secret")),
        One(
            "logon with version bytes",
            [] {
                // Only the version bit is set, so three bytes follow the strings and no build
                // number.
                CSMlogon("a", "b", {0x00800000, 0, 0}).Send();
            },
            241, WireBytes().Str("a").Str("b").U8(1).U8(0).U8(0)),
        One(
            "logon with version and build; the low word adds nothing",
            [] {
                // The same low-word bit adds a scramble revision to the secure login, so this row
                // makes sure that the plain login ignores it.
                CSMlogon("a", "b", {0x80800000, 0x80000000, 0}).Send();
            },
            241, WireBytes().Str("a").Str("b").U8(1).U8(0).U8(0).U32(kClientBuild)),
        One("logout", [] { CSMlogout().Send(); }, 243, {}),
        One("server globals request", [] { CSMGetServerGlobals().Send(); }, 240, {}),
        One("ping request", [] { CSMrping().Send(); }, 244, {}),
        One(
            "select character", [] { CSMselectcharacter(-7).Send(); }, 56, WireBytes().I32(-7)),
        One(
            "create character", [] { CSMcharactercreate("Vega", 2, 3).Send(); }, 57,
            WireBytes().Str("Vega").U8(2).U8(3)),
        One(
            "create account outside Steam", [] { CSMcreateaccount("l", "p", "e@x", 0, {}).Send(); }, 87,
            WireBytes().Str("l").Str("p").Str("e@x").U64(0).Str("")),
        One(
            "create account with a Steam ticket in upper-case hex",
            [] {
                // Ticket bytes become two hex digits each with leading zeros kept, so three bytes
                // give the six characters 0AFF00. The 64-bit Steam id stands before that text.
                CSMcreateaccount("l", "p", "e", 0x0110000100000001, {0x0A, 0xFF, 0x00}).Send();
            },
            87, WireBytes().Str("l").Str("p").Str("e").U64(0x0110000100000001).Str("0AFF00")),
        One("refer", [] { CSMrefer().Send(); }, 89, {}),
        One(
            "options in ascending key order, no count",
            [] {
                // The keys are passed in the opposite order to show that the message sorts them.
                // As no count is written, a reader has to take pairs until the payload ends.
                CSMoptions({{"showtrade", "1"}, {"generalautorepair", "true"}}).Send();
            },
            108, WireBytes().Str("generalautorepair").Str("true").Str("showtrade").Str("1")),
        One(
            "Steam auth carries the held ticket",
            []
            {
                // The ticket holder lives inside the lambda, so the ticket is there while the
                // message is made and sent and is gone before the next row runs.
                SteamWithTicket steam({0x0A, 0xFF, 0x00});
                CSMSteamAuth().Send();
            },
            151, WireBytes().Str("0AFF00")),
        One("skill set stamp, low word first", [] { CSMdoINeedSkillInfos(0x0000000200000001).Send(); }, 163,
            {1, 0, 0, 0, 2, 0, 0, 0}),
    };
}

TEST(ConnectionMessages, WireLayout)
{
    ExpectWire(ConnectionWireCases());
}

// Covers two ways of having no ticket: no test source installed, and a source whose ticket is
// empty. Both still send the message, with an empty string as its body, instead of dropping it.
TEST(ConnectionMessages, SteamAuthWithoutATicketSendsAnEmptyText)
{
    ResetSteamEnabledForTesting();
    ExpectWire({One(
        "Steam off", [] { CSMSteamAuth().Send(); }, 151, WireBytes().Str(""))});
    ExpectWire({One(
        "Steam on, no ticket yet",
        []
        {
            SteamWithTicket steam({});
            CSMSteamAuth().Send();
        },
        151, WireBytes().Str(""))});
}

// The scrambled bytes are not compared directly. Both strings are read back and unscrambled with
// the digits they carry, so the test does not depend on which digits were chosen.
TEST(ConnectionMessages, SecureLogonScramblesBothStringsAndAddsTheAskedFields)
{
    struct Case
    {
        ServerFeatureWords features;
        std::vector<uint8_t> tail;
    };
    // Expected bytes after the two strings: none, then 3 + 4 = 7 for version and build, then 4 for
    // the scramble revision, which the top bit of the low word asks for without needing any
    // high-word bit.
    const std::vector<Case> cases = {
        {kNoFeatures, {}},
        {kVersionAndBuild, WireBytes().U8(1).U8(0).U8(0).U32(kClientBuild)},
        {{0, 0x80000000, 0}, WireBytes().U32(kLoginScrambleRevision)},
    };
    for (const Case& secureCase : cases)
    {
        PacketCapture capture;
        CSMSecureLogon("Pilot Name", "pass word!", secureCase.features).Send();
        const std::vector<std::vector<uint8_t>> payloads = capture.Payloads();
        // Must stop the test on failure, because the lines below index the first packet and
        // payload.
        ASSERT_EQ(payloads.size(), 1u);
        // The type number is the third byte of the raw packet; the payloads used below come
        // without that header.
        EXPECT_EQ(capture.Packets()[0][2], CSMSecureLogon::kType);
        BufIn in(payloads[0].data(), static_cast<uint32_t>(payloads[0].size()));
        const std::string login = in.ReadString();
        const std::string password = in.ReadString();
        EXPECT_EQ(Unscramble(login), "Pilot Name");
        EXPECT_EQ(Unscramble(password), "pass word!");
        EXPECT_EQ(login.find("Pilot"), std::string::npos);
        // Comparing all that is left after the strings also catches surplus bytes, not just wrong
        // ones.
        const std::span<const uint8_t> rest = in.Rest();
        EXPECT_EQ(std::vector<uint8_t>(rest.begin(), rest.end()), secureCase.tail);
    }
}

// The time is taken when the message is constructed, so this test never calls Send. The clock
// value is too large for 32 bits, which would expose a narrowed copy.
TEST(ConnectionMessages, MakingAPingRequestStartsTheRoundTrip)
{
    const int64_t savedClock = GameClock;
    const int64_t savedSentAt = PingSentAt;
    GameClock = 123456789012;
    CSMrping request;
    EXPECT_EQ(PingSentAt, 123456789012);
    GameClock = savedClock;
    PingSentAt = savedSentAt;
}

TEST(ConnectionMessages, LogonTakesTheLastGlobalsFeatureWordsWhenNotGiven)
{
    // The words must be set before the messages are made, since the two-argument constructors take
    // their features from these globals.
    ServerFeaturesHigh = 0x80800000;
    ServerFeaturesLow = 0x80000000;
    PacketCapture capture;
    CSMlogon("me", "pw").Send();
    CSMSecureLogon("me", "pw").Send();
    ServerFeaturesHigh = 0;
    ServerFeaturesLow = 0;
    const std::vector<std::vector<uint8_t>> payloads = capture.Payloads();
    ASSERT_EQ(payloads.size(), 2u);
    // Build and revision are written as literal ones, not as kClientBuild and
    // kLoginScrambleRevision, so changing either constant makes this test fail.
    EXPECT_EQ(payloads[0], std::vector<uint8_t>(WireBytes().Str("me").Str("pw").U8(1).U8(0).U8(0).U32(1)));
    const std::vector<uint8_t> secureTail = WireBytes().U8(1).U8(0).U8(0).U32(1).U32(1);
    // Guards the backward comparison below, which reads 3 + 4 + 4 = 11 bytes from the end of the
    // payload. Working from the end skips the scrambled strings in front.
    ASSERT_GT(payloads[1].size(), secureTail.size());
    EXPECT_TRUE(std::equal(secureTail.rbegin(), secureTail.rend(), payloads[1].rbegin()));
}
