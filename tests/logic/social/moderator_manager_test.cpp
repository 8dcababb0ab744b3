// The moderation window: the server's player list (states kept across lists), the selection and its
// fields, the mute's checks in one box, a valid mute and the refresh it leads to, the ban box and the
// selection following its player across a new list.
#include "logic/social/moderator_manager.h"

#include "messages/social/social_lists.h"
#include "net/bufio.h"
#include "net/framing.h"
#include "support/packet_capture.h"
#include "support/window_manager_harness.h"
#include "support/wire_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

struct Player
{
    std::string name;
    bool muted = false;
    std::string reason;
    int32_t seconds = 0;
};

const std::wstring kReasonError = L"The reason given must be 5 characters in length or more.\n";
const std::wstring kTimeError = L"The time needs to be in minute. No fractions will be acceptable and of course "
                                L"negative numbers will also be rejected.\n";
const std::wstring kTooLong = L"Muting can't be for more than 129600 minutes (90 days).\n";
const std::wstring kTooShort = L"Muting must be for at least 1 minutes or more.\n";

class ModeratorManagerTest : public testing::Test
{
protected:
    ModeratorManagerTest()
    {
        logic.RegisterHandler(ModeratorManager::kName, &manager);
        previousLogic = LogicManager::SetLogicManager(&logic);
    }
    ~ModeratorManagerTest() override { LogicManager::SetLogicManager(previousLogic); }

    // The server's list as its reader offers it to the listeners.
    static void Receive(const std::vector<Player>& players)
    {
        WireBytes bytes;
        bytes.I32(static_cast<int32_t>(players.size()));
        for (const Player& player : players)
        {
            bytes.Str(player.name).U8(player.muted ? 1 : 0);
            if (player.muted)
                bytes.Str(player.reason).I32(player.seconds);
        }
        const std::vector<uint8_t> payload = bytes;
        BufIn in(payload);
        SCMmoderatorplayerlist message(in);
    }
    // The two-player list: Ann muted for spam, 600 seconds; bob not.
    void TwoPlayers() { Receive({{"bob"}, {"Ann", true, "spam", 600}}); }
    std::vector<uint8_t> SentTypes() const
    {
        std::vector<uint8_t> types;
        for (const std::vector<uint8_t>& packet : capture.Packets())
            types.push_back(ReadPacketHeader(packet.data()).type);
        return types;
    }
    // Types the reason and minutes, mutes, and gives the boxes' texts.
    std::vector<std::wstring> MuteWith(const std::wstring& reason, const std::wstring& minutes)
    {
        EXPECT_TRUE(slots.Text("ChangeReason", reason));
        EXPECT_TRUE(slots.Text("ChangeTime", minutes));
        boxes.shown.clear();
        EXPECT_TRUE(slots.Fire("Mute"));
        std::vector<std::wstring> texts;
        for (const auto& [caption, text] : boxes.shown)
            texts.push_back(caption + L":" + text);
        return texts;
    }

    PacketCapture capture;
    ScriptedMessageBoxes boxes;
    qvgui::BindingRegistry registry;
    LogicManager logic;
    LogicManager* previousLogic = nullptr;
    ModeratorManager manager{registry};
    RecordingHolder values{registry, ModeratorManager::kName, ModeratorManager::Window().ValueNames()};
    SlotDriver slots{registry, manager};
};

TEST_F(ModeratorManagerTest, TheListShowsEveryPlayerEverListedWithTheLastState)
{
    EXPECT_TRUE(values.Unbound().empty());
    TwoPlayers();
    EXPECT_EQ(values.Values("table_loggedplayers_text"), (std::vector<std::wstring>{L"Ann|Muted|bob|Normal|"}));
    EXPECT_EQ(manager.playerNames(), (std::vector<std::string>{"Ann", "bob"}));
    values.Clear();
    ASSERT_TRUE(slots.Text("PlayerSelectedChange", L"0"));
    EXPECT_EQ(values.Log(), (std::vector<EmittedValue>{{"edit_reason_text", L"spam"}, {"edit_time_text", L"10"}}));
    values.Clear();
    ASSERT_TRUE(slots.Text("PlayerSelectedChange", L"1"));
    EXPECT_EQ(values.Log(), (std::vector<EmittedValue>{{"edit_reason_text", L""}, {"edit_time_text", L""}}));

    // Minutes truncate toward zero; a list without bob still shows bob as he was.
    ASSERT_TRUE(slots.Fire("RefreshModerator"));
    Receive({{"Ann", true, "x", 59}, {"Cy", true, "y", -61}});
    EXPECT_EQ(manager.players().at("Ann").minutes, 0);
    EXPECT_EQ(manager.players().at("Cy").minutes, -1);
    EXPECT_EQ(values.Values("table_loggedplayers_text").back(), L"Ann|Muted|Cy|Muted|bob|Normal|");

    // A short or unterminated list is refused; what it read stays, the table does not change.
    const size_t emitted = values.Values("table_loggedplayers_text").size();
    const std::vector<uint8_t> noFlag = WireBytes().I32(2).Str("Dee").U8(1).Str("z").I32(0).Str("Eve");
    EXPECT_THROW({ BufIn in(noFlag); SCMmoderatorplayerlist message(in); }, std::string);
    const std::vector<uint8_t> unterminated = WireBytes().I32(5).U8('F');
    EXPECT_THROW({ BufIn in(unterminated); SCMmoderatorplayerlist message(in); }, std::string);
    const std::vector<uint8_t> countOnly = WireBytes().I32(2'000'000'000);
    EXPECT_THROW({ BufIn in(countOnly); SCMmoderatorplayerlist message(in); }, std::string);
    EXPECT_EQ(values.Values("table_loggedplayers_text").size(), emitted);
    EXPECT_EQ(manager.players().count("Dee"), 1u);

    // Another message goes on to the next listener.
    const std::vector<uint8_t> other = WireBytes().I32(1);
    BufIn in(other);
    SCMtowableships towing(in);
    EXPECT_EQ(values.Values("table_loggedplayers_text").size(), emitted);
}

TEST_F(ModeratorManagerTest, EveryProblemOfAMuteIsListedInOneBoxAndNothingIsSent)
{
    TwoPlayers();
    ASSERT_TRUE(slots.Text("PlayerSelectedChange", L"1"));
    const std::wstring box = L"Moderation error:";
    struct Case
    {
        const wchar_t* reason;
        const wchar_t* minutes;
        std::wstring expected;
    };
    const Case cases[] = {
        {L"abc", L"10", kReasonError},
        {L"abc", L"x", kReasonError + kTimeError},
        {L"abc", L"0", kReasonError},
        {L"spamming", L"1.5", kTimeError},
        {L"spamming", L"-5", kTimeError},
        {L"spamming", L"10 ", kTimeError},
        {L"spamming", L"129601", kTooLong},
        {L"spamming", L"99999999999999999999", kTooLong},
        {L"spamming", L"", kTooShort},
        {L"spamming", L"000", kTooShort},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(MuteWith(cases[i].reason, cases[i].minutes), (std::vector<std::wstring>{box + cases[i].expected}))
            << "case " << i;
    EXPECT_TRUE(capture.Packets().empty());
    // The largest duration is accepted.
    EXPECT_TRUE(MuteWith(L"spamming", L"129600").empty());
}

TEST_F(ModeratorManagerTest, AValidMuteSendsAndAsksForTheListAgain)
{
    TwoPlayers();
    ASSERT_TRUE(slots.Text("PlayerSelectedChange", L"0"));
    values.Clear();
    EXPECT_TRUE(MuteWith(L"spamming", L"30").empty());
    ASSERT_EQ(capture.Packets().size(), 2u);
    EXPECT_EQ(capture.Payloads()[0], (std::vector<uint8_t>(WireBytes().Str("Ann").I32(30).Str("spamming"))));
    EXPECT_EQ(SentTypes(), (std::vector<uint8_t>{71, 77}));
    EXPECT_EQ(values.Log(), (std::vector<EmittedValue>{
                                {"edit_reason_text", L""}, {"edit_time_text", L""}, {"table_loggedplayers_text", L""}}));
    // The fields were emptied: a second mute before any typing only lists problems.
    EXPECT_EQ(MuteWith(L"", L"").size(), 0u) << "no list yet: no selection to mute";

    // Out-of-range selections mute nothing, without a box.
    TwoPlayers();
    ASSERT_TRUE(slots.Text("PlayerSelectedChange", L"5"));
    EXPECT_EQ(manager.selectedIndex(), 5);
    capture.Clear();
    EXPECT_TRUE(MuteWith(L"spamming", L"30").empty());
    EXPECT_TRUE(capture.Packets().empty());

    // The ban button only explains itself.
    boxes.shown.clear();
    ASSERT_TRUE(slots.Fire("Ban"));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first, L"");
    EXPECT_TRUE(capture.Packets().empty());
}

TEST_F(ModeratorManagerTest, TheSelectionFollowsItsPlayerAcrossARefresh)
{
    TwoPlayers();
    ASSERT_TRUE(slots.Text("PlayerSelectedChange", L"1"));
    ASSERT_TRUE(slots.Fire("RefreshModerator"));
    // Abe sorts before bob: bob's row moves down, and the mute still goes to bob.
    Receive({{"Abe"}, {"bob"}});
    EXPECT_EQ(manager.selectedIndex(), 2);
    capture.Clear();
    EXPECT_TRUE(MuteWith(L"spamming", L"30").empty());
    ASSERT_FALSE(capture.Packets().empty());
    EXPECT_EQ(capture.Payloads()[0], (std::vector<uint8_t>(WireBytes().Str("bob").I32(30).Str("spamming"))));
}

} // namespace
