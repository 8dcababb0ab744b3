// The squad page and its instance difficulty page: the server's squad and members, the pages and their
// flips, the row menu, the name entry, the commands, the link, leaving, the reset, and the difficulty texts
// and the value confirmed.
#include "logic/social/squad_manager.h"

#include "chat/chat.h"
#include "chat/chat_set_up.h"
#include "logic/social/fake_social_host.h"
#include "messages/social/social_lists.h"
#include "net/bufio.h"
#include "net/framing.h"
#include "services/game_values.h"
#include "support/packet_capture.h"
#include "support/window_manager_harness.h"
#include "support/wire_bytes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace
{

// Flattens each row to "userData:first cell|second cell", so a whole table compares as a list of
// strings. The counter tells an empty table that was emitted from one that was never emitted.
struct TableProbe : qvgui::SlotHolder
{
    void OnRows(qvgui::QVGUITable::RowList& rows)
    {
        // Each emission carries the full table, so the old rows go first and `last` holds the
        // latest state, not a history.
        last.clear();
        for (const auto& row : rows)
            last.push_back(std::wstring(row.userData.c_str()) + L":" + row.cells[0].text.c_str() + L"|" +
                           row.cells[1].text.c_str());
        ++emitted;
    }
    std::vector<std::wstring> last;
    int emitted = 0;
};

// Both signals write to one list, so a test sees the order of shows and hides as well as their
// number.
struct ChannelProbe : sigslot::has_slots<>
{
    void Shown(chat::ChatChannel* channel) { events.push_back(L"show " + channel->name); }
    void Hidden(chat::ChatChannel* channel) { events.push_back(L"hide " + channel->name); }
    std::vector<std::wstring> events;
};

// The defaulted comparison covers type and payload, so comparing two vectors of these checks the
// number, order and exact bytes of the messages at once.
struct Sent
{
    uint8_t type;
    std::vector<uint8_t> payload;
    bool operator==(const Sent&) const = default;
};

// Drives the manager from both sides: server messages are built from bytes and find it through the
// installed LogicManager, while window events are fired by slot name. Results are read back from
// the emitted values, the table probe, the channel events and the captured packets.
class SquadManagerTest : public testing::Test
{
protected:
    SquadManagerTest()
    {
        // The chat must exist before its signals can be connected in the next lines.
        chat::ChatSetUp(nullptr);
        chat::Chat::Get()->channel_shown.connect(&channels, &ChannelProbe::Shown);
        chat::Chat::Get()->channel_hidden.connect(&channels, &ChannelProbe::Hidden);
        // The cast gives null both when the signal is not registered and when it has another
        // signature. The expectation reports that, and the check after it keeps the constructor
        // from using a null pointer.
        auto* rows = dynamic_cast<sigslot::signal1<qvgui::QVGUITable::RowList&>*>(
            registry.FindSignal({SquadManager::kName, std::string(SquadManager::kTableValue)}));
        EXPECT_NE(rows, nullptr);
        if (rows != nullptr)
            rows->connect(&table, &TableProbe::OnRows);
        host.strings["id_squad_already_a_member"] = L"Already in the squad.";
        logic.RegisterHandler(SquadManager::kName, &manager);
        // The former manager is kept because this is a process-wide setting that the destructor
        // has to put back.
        previousLogic = LogicManager::SetLogicManager(&logic);
        // The same name as member 5 in JoinSquad, which makes that row the player's own in the row
        // menu test.
        PlayerCharacterName = "Ann";
    }
    // The body runs before the fixture's members are destroyed, so the global pointer has left
    // `logic` by the time `logic` goes away. The name and the chat are global too and would
    // otherwise reach the next test.
    ~SquadManagerTest() override
    {
        LogicManager::SetLogicManager(previousLogic);
        PlayerCharacterName.clear();
        chat::ChatTearDown();
    }

    // A missing `open` leaves the last byte out of the message altogether, which is not the same
    // as sending 0: the manager then treats the setting as unknown.
    static void Group(int32_t squad, int32_t leader, uint8_t leads, std::optional<uint8_t> open)
    {
        WireBytes bytes;
        bytes.I32(squad).I32(leader).U8(leads);
        if (open)
            bytes.U8(*open);
        const std::vector<uint8_t> payload = bytes;
        BufIn in(payload);
        // Constructing the message is enough to apply it; no further call is made here.
        SCMgroup message(in);
    }
    // An empty name is the server's way to remove the member with this id.
    static void Member(int32_t id, const std::string& name)
    {
        WireBytes bytes;
        bytes.I32(id).Str(name);
        const std::vector<uint8_t> payload = bytes;
        BufIn in(payload);
        SCMgroupmember message(in);
    }
    // Squad 12 led by Ann (5), with bob (7); the player leads it.
    void JoinSquad()
    {
        Group(12, 5, 1, 2);
        // The higher id arrives first, so a table that lists 5 before 7 is ordered by id and not
        // by arrival.
        Member(7, "bob");
        Member(5, "Ann");
    }
    std::vector<Sent> SentMessages() const
    {
        std::vector<Sent> sent;
        // Splits each captured packet at the fixed header size: the type comes from the header,
        // the rest is the payload.
        for (const std::vector<uint8_t>& packet : capture.Packets())
            sent.push_back({ReadPacketHeader(packet.data()).type,
                            std::vector<uint8_t>(packet.begin() + kPacketHeaderSize, packet.end())});
        return sent;
    }
    // The squad request has one layout for all its uses. Kind 1 goes with an id and kind 2 with a
    // name; creating and leaving use 0 for kind and id. Booting member 7 is (2, 1, 7, ""),
    // inviting Carl is (1, 2, 0, "Carl").
    static Sent GroupRequest(int32_t action, int32_t kind, int32_t id, const std::string& name)
    {
        return {99, WireBytes().I32(action).I32(kind).I32(id).Str(name)};
    }
    // Slash commands travel as a chat message: a byte of 3, the text and an empty second string.
    static Sent Command(const std::string& text) { return {15, WireBytes().U8(3).Str(text).Str("")}; }
    // The difficulty goes out as a whole number of hundredths, so 1.1 is sent as 110.
    static Sent Difficulty(int32_t hundredths) { return {158, WireBytes().I32(hundredths)}; }
    // Lists what was emitted under one name, in order, for tests that do not care about the values
    // around it.
    std::vector<std::wstring> Emitted(const std::string& name) const { return values.Values(name); }

    PacketCapture capture;
    // Members are built in the order they are declared, so the registry and the host must stay
    // above the manager that is given them, and the manager above the slot driver.
    qvgui::BindingRegistry registry;
    FakeSocialHost host;
    LogicManager logic;
    LogicManager* previousLogic = nullptr;
    ChannelProbe channels;
    SquadManager manager{registry, host};
    RecordingHolder values{registry, SquadManager::kName, SquadManager::Window().ValueNames()};
    SlotDriver slots{registry, manager};
    TableProbe table;
};

TEST_F(SquadManagerTest, RevealedOutOfASquadShowsAnEmptyTableAndTheCreatePage)
{
    // Checks that the names the window declares and the signals the manager registers agree,
    // before any test relies on the log.
    EXPECT_TRUE(values.Unbound().empty());
    ASSERT_TRUE(slots.Fire("SquadDialogRevealed"));
    // The table is emitted once even though it has no rows.
    EXPECT_EQ(table.emitted, 1);
    EXPECT_TRUE(table.last.empty());
    EXPECT_EQ(values.Log(), (std::vector<EmittedValue>{{"show_create_squad_group", L""}}));
    ASSERT_TRUE(slots.Fire("SquadDialogCreateClicked"));
    EXPECT_EQ(SentMessages(), (std::vector<Sent>{GroupRequest(0, 0, 0, "")}));
}

TEST_F(SquadManagerTest, TheSquadMessageOpensTheMainPageAndShowsTheSquadChannel)
{
    Group(12, 5, 1, 2);
    EXPECT_EQ(manager.page(), SquadManager::kMainPage);
    EXPECT_EQ(channels.events, (std::vector<std::wstring>{L"show Squad"}));
    // The whole log is compared, so the order counts: the combo's choices come before its index.
    // Index 2 selects the third choice, "Open to all". Boot is off because no member is selected,
    // and the target text is the placeholder because the host has no target.
    EXPECT_EQ(values.Log(), (std::vector<EmittedValue>{{"show_main_group", L""},
                                                       {"boot_button_enabled", L"false"},
                                                       {"invite_target_button_enabled", L"false"},
                                                       {"target_static_text", L"<Target a Player>"},
                                                       {"combo_squad_open_enabled", L"true"},
                                                       {"copy_squad_link_button_enabled", L"true"},
                                                       {"combo_squad_open_text", L"Invite Only|Open to Team|Open to all"},
                                                       {"combo_squad_open", L"2"}}));

    // Without the open setting's byte: not known, so neither the combo nor the link.
    values.Clear();
    Group(12, 5, 1, std::nullopt);
    EXPECT_FALSE(manager.openSettingKnown());
    EXPECT_EQ(Emitted("combo_squad_open_enabled"), (std::vector<std::wstring>{L"false"}));
    EXPECT_EQ(Emitted("copy_squad_link_button_enabled"), (std::vector<std::wstring>{L"false"}));
    // With no setting to show, the index falls back to 0 while the combo itself is disabled.
    EXPECT_EQ(Emitted("combo_squad_open"), (std::vector<std::wstring>{L"0"}));
}

TEST_F(SquadManagerTest, LosingTheSquadOnAnotherPageKeepsThePageAndEmptiesTheMembers)
{
    JoinSquad();
    // Moves off the main page first, since the point is that losing the squad does not change the
    // page the player is on.
    ASSERT_TRUE(slots.Fire("SquadDialogDifficultyMenuClicked"));
    // Joining has already recorded a show, which would otherwise stand before the hide.
    channels.events.clear();
    // A squad id of 0 means that the player is in no squad.
    Group(0, 0, 0, std::nullopt);
    EXPECT_EQ(manager.page(), SquadManager::kDifficultyPage);
    EXPECT_TRUE(manager.members.empty());
    EXPECT_TRUE(table.last.empty());
    EXPECT_EQ(channels.events, (std::vector<std::wstring>{L"hide Squad"}));
}

TEST_F(SquadManagerTest, MembersAreRowsByIdWithTheLeaderMarkedAndLeaveByAnEmptyName)
{
    JoinSquad();
    EXPECT_EQ(table.last, (std::vector<std::wstring>{L"5:Ann|Leader", L"7:bob|Member"}));

    // Selecting the leader disables the boot, another member enables it.
    values.Clear();
    // Member 5 is the leader, so the pair of values below reads false, then true.
    ASSERT_TRUE(slots.Text("SquadDialogMemberSelected", L"5"));
    ASSERT_TRUE(slots.Text("SquadDialogMemberSelected", L"7"));
    EXPECT_EQ(Emitted("boot_button_enabled"), (std::vector<std::wstring>{L"false", L"true"}));
    ASSERT_TRUE(slots.Fire("SquadDialogBootClicked"));
    EXPECT_EQ(SentMessages(), (std::vector<Sent>{GroupRequest(2, 1, 7, "")}));

    values.Clear();
    // The removed member is also the selected one, so the selection falls back to 0 and the boot
    // button goes off with it.
    Member(7, "");
    EXPECT_EQ(manager.selectedMember(), 0);
    EXPECT_EQ(Emitted("boot_button_enabled"), (std::vector<std::wstring>{L"false"}));
    EXPECT_EQ(table.last, (std::vector<std::wstring>{L"5:Ann|Leader"}));
    // A name-less member that was never there changes nothing; a renamed one keeps its row.
    Member(9, "");
    Member(5, "Annie");
    EXPECT_EQ(table.last, (std::vector<std::wstring>{L"5:Annie|Leader"}));
    // An id that is not in the squad is refused by the return value.
    EXPECT_FALSE(manager.BootMember(9));
}

TEST_F(SquadManagerTest, TheNameEntryRefusesAMemberAndInvitesATrimmedName)
{
    JoinSquad();
    ASSERT_TRUE(slots.Fire("SquadDialogInviteOtherClicked"));
    EXPECT_EQ(manager.page(), SquadManager::kNameEntryPage);
    values.Clear();
    // The check folds case, so "ANN" matches the member "Ann". The error text is the one the
    // fixture put in the host's strings.
    ASSERT_TRUE(slots.Text("SquadDialogNameEditChanged", L"ANN"));
    EXPECT_EQ(values.Log(), (std::vector<EmittedValue>{{"confirm_add_button_enabled", L"false"},
                                                       {"name_edit_error_text", L"Already in the squad."},
                                                       {"show_name_entry_group", L""}}));
    values.Clear();
    ASSERT_TRUE(slots.Text("SquadDialogNameEditChanged", L"  Carl "));
    EXPECT_EQ(manager.typedName(), L"Carl");
    EXPECT_EQ(Emitted("confirm_add_button_enabled"), (std::vector<std::wstring>{L"true"}));
    ASSERT_TRUE(slots.Fire("SquadDialogConfirmAddClicked"));
    // The request carries the trimmed name, and the page goes back to the main one without waiting
    // for an answer.
    EXPECT_EQ(SentMessages(), (std::vector<Sent>{GroupRequest(1, 2, 0, "Carl")}));
    EXPECT_EQ(manager.page(), SquadManager::kMainPage);
}

TEST_F(SquadManagerTest, TheRowMenuOnThePlayersOwnRowEnablesNothing)
{
    JoinSquad();
    // The popup's position is taken from the host's mouse, so 30 and 40 come back as "30|40"
    // below.
    host.mouse = irr::core::position2di(30, 40);
    values.Clear();
    ASSERT_TRUE(slots.Text("SquadDialogTableRightClickedData", L"5"));
    // Each value is "index|enabled". The item states are emitted before the popup, so the menu has
    // them by the time it opens.
    EXPECT_EQ(values.Log(), (std::vector<EmittedValue>{{"table_context_item_enabled", L"0|false"},
                                                       {"table_context_item_enabled", L"2|false"},
                                                       {"table_context_item_enabled", L"4|false"},
                                                       {"table_context_item_enabled", L"6|false"},
                                                       {"table_context_item_enabled", L"7|false"},
                                                       {"table_context_popup", L"30|40"}}));
    // Another member's row: the leader may boot and promote; no friends or team here.
    values.Clear();
    ASSERT_TRUE(slots.Text("SquadDialogTableRightClickedData", L"7"));
    EXPECT_EQ(Emitted("table_context_item_enabled"),
              (std::vector<std::wstring>{L"0|true", L"2|true", L"4|true", L"6|true", L"7|false"}));
    // No row was selected by a left click in this test, so the member 7 in the request comes from
    // the right click.
    ASSERT_TRUE(slots.Text("SquadDialogTableContextItemSelectedIndex", L"4"));
    EXPECT_EQ(SentMessages(), (std::vector<Sent>{GroupRequest(4, 1, 7, "")}));
}

TEST_F(SquadManagerTest, CommandsGoToTheServerOnlyInASquad)
{
    // With no squad, both the setting and the damage command are dropped.
    ASSERT_TRUE(slots.Text("SetSquadOpen", L"1"));
    ASSERT_TRUE(slots.Fire("SquadDialogShowSquadDamageClicked"));
    EXPECT_TRUE(SentMessages().empty());

    JoinSquad();
    // 1 adds "team", 2 adds "all" and 0 sends the bare command. The choice is read as a number, so
    // the text "Open to all" counts as 0 and gives the bare command too.
    for (const wchar_t* choice : {L"1", L"2", L"0", L"Open to all"})
        ASSERT_TRUE(slots.Text("SetSquadOpen", choice));
    ASSERT_TRUE(slots.Fire("SquadDialogShowSquadDamageClicked"));
    ASSERT_TRUE(slots.Fire("SquadDialogResetSquadDamageClicked"));
    EXPECT_EQ(SentMessages(), (std::vector<Sent>{Command("/squadopen team"), Command("/squadopen all"),
                                                  Command("/squadopen"), Command("/squadopen"),
                                                  Command("/showsquaddamage"), Command("/resetsquaddamage")}));
}

TEST_F(SquadManagerTest, TheLinkGoesToTheChatInput)
{
    host.chatInput = L"hi ";
    // Without a squad there is no link, and the text already typed stays as it was.
    ASSERT_TRUE(slots.Fire("SquadDialogCopyLinkClicked"));
    EXPECT_EQ(host.chatInput, L"hi ");
    Group(4711, 5, 1, 2);
    ASSERT_TRUE(slots.Fire("SquadDialogCopyLinkClicked"));
    // The link is appended to the typed text, in the form "[S" + squad id + "]".
    EXPECT_EQ(host.chatInput, L"hi [S4711]");
}

TEST_F(SquadManagerTest, LeavingAfterTheConfirmationAndTheReset)
{
    JoinSquad();
    // Slider position 10 makes the confirmed difficulty 2.0, so the return to 1.0 on leaving can
    // be seen.
    ASSERT_TRUE(slots.Text("SetSliderInstanceDiff", L"10"));
    ASSERT_TRUE(slots.Fire("SquadDialogConfirmDiffClicked"));
    // Drops the difficulty message just sent, so that only the leave request is left to compare.
    capture.Clear();
    ASSERT_TRUE(slots.Fire("SquadDialogLeaveClicked"));
    EXPECT_EQ(manager.page(), SquadManager::kConfirmLeavePage);
    ASSERT_TRUE(slots.Fire("SquadDialogCancelLeaveClicked"));
    EXPECT_EQ(manager.page(), SquadManager::kMainPage);
    ASSERT_TRUE(slots.Fire("SquadDialogLeaveClicked"));
    values.Clear();
    ASSERT_TRUE(slots.Fire("SquadDialogConfirmLeaveClicked"));
    EXPECT_EQ(SentMessages(), (std::vector<Sent>{GroupRequest(3, 0, 0, "")}));
    // The squad is cleared at once, without a message from the server. The difficulty text is
    // reset first and the create page is shown after it.
    EXPECT_EQ(values.Log(), (std::vector<EmittedValue>{{"static_instancediff_text", L"1.0"},
                                                       {"show_create_squad_group", L""}}));
    EXPECT_EQ(manager.squadId, 0);
    EXPECT_EQ(manager.confirmedDifficulty(), 1.0f);

    // The reset at login and logout: out of the squad, nothing emitted, the target and typed name kept.
    JoinSquad();
    host.target = L"Orrin";
    // The manager takes the target from the host when this slot fires, so setting host.target
    // alone would not reach it.
    ASSERT_TRUE(slots.Fire("SquadDialogTargetChanged"));
    ASSERT_TRUE(slots.Text("SquadDialogMemberSelected", L"7"));
    values.Clear();
    manager.ResetSquadState();
    EXPECT_TRUE(values.Log().empty());
    EXPECT_EQ(manager.squadId, 0);
    EXPECT_EQ(manager.leaderId, 0);
    EXPECT_FALSE(manager.IsLeader());
    EXPECT_TRUE(manager.members.empty());
    EXPECT_EQ(manager.selectedMember(), 0);
    EXPECT_EQ(manager.page(), SquadManager::kCreatePage);
    EXPECT_EQ(manager.openSetting(), 0);
    // After the reset the setting counts as known with the value 0, unlike after a squad message
    // that lacks the byte.
    EXPECT_TRUE(manager.openSettingKnown());
    EXPECT_EQ(manager.targetName(), L"Orrin");
}

TEST(SquadDifficultyText, TheBonusLinesByDifficulty)
{
    const std::wstring heading = L"Enemies in Rifts (instances) will receive the following bonuses:\n\n";
    EXPECT_EQ(DifficultyBonusText(1.0f), heading + L"No bonuses at current difficulty.\n\nLoot bonus: +0.0%");
    // The figures fit a base raised to the difficulty minus 1: 2^0.5 = 1.414 gives +41.4% for the
    // shields, 1.9^0.5 = 1.378 gives +37.8% damage and 1.2^0.5 = 1.095 gives +9.5%. The loot bonus
    // fits the square root of the difficulty: 1.5^0.5 = 1.225, so +22.5%.
    EXPECT_EQ(DifficultyBonusText(1.5f),
              heading + L"+41.4% Shield Max\n+41.4% Shield Recovery\n+37.8% Damage\n+14.0% Range\n+9.5% Tracking\n"
                        L"+9.5% Speed\n+9.5% Thrust\n+9.5% Turning\n+9.5% Projectile Velocity\n\nLoot bonus: +22.5%");
    // At 2.0 the exponent is 1, so the bases show directly as +100%, +90%, +30% and +20%.
    const std::wstring two = DifficultyBonusText(2.0f);
    for (const wchar_t* line : {L"+100.0% Shield Max\n", L"+90.0% Damage\n", L"+30.0% Range\n", L"+20.0% Tracking\n",
                                L"Loot bonus: +41.4%"})
        EXPECT_NE(two.find(line), std::wstring::npos) << line;
    // Below 1.0 the bonus turns negative: 2^-0.5 = 0.707, so -29.3%. The line is 18 characters
    // long, its newline included.
    EXPECT_EQ(DifficultyBonusText(0.5f).substr(heading.size(), 18), L"-29.3% Shield Max\n");
}

TEST_F(SquadManagerTest, TheSliderSetsThePendingDifficultyAndConfirmSendsItInHundredths)
{
    JoinSquad();
    ASSERT_TRUE(slots.Fire("SquadDialogDifficultyMenuClicked"));
    EXPECT_EQ(manager.page(), SquadManager::kDifficultyPage);
    values.Clear();
    // The position is cut to a whole number, 7, and the difficulty is 1 + 7/10 = 1.7.
    ASSERT_TRUE(slots.Text("SetSliderInstanceDiff", L"7.9"));
    EXPECT_EQ(Emitted("static_instancediff_text"), (std::vector<std::wstring>{L"1.7"}));
    EXPECT_EQ(Emitted("static_instancediff_mod_table"), (std::vector<std::wstring>{DifficultyBonusText(1.7f)}));
    // Re-applied as a slider position, the texts come again.
    ASSERT_TRUE(slots.Fire("SetSliderInstanceDiffDefault"));
    EXPECT_EQ(Emitted("static_instancediff_text"), (std::vector<std::wstring>{L"1.7", L"1.7"}));
    // Text that is no number counts as position 0, which is difficulty 1.0.
    ASSERT_TRUE(slots.Text("SetSliderInstanceDiff", L"none"));
    EXPECT_EQ(manager.pendingDifficulty(), 1.0f);

    // 2.1 as a float times 100 lies just below 210: the value sent is rounded.
    std::vector<Sent> expected;
    // Every confirm goes back to the main page and the loop does not reopen the difficulty page,
    // so the slider and confirm slots are shown to work from either page.
    for (const auto& [position, hundredths] : {std::pair{L"1", 110}, {L"3", 130}, {L"10", 200}, {L"11", 210}})
    {
        ASSERT_TRUE(slots.Text("SetSliderInstanceDiff", position));
        ASSERT_TRUE(slots.Fire("SquadDialogConfirmDiffClicked"));
        expected.push_back(Difficulty(hundredths));
        EXPECT_EQ(manager.page(), SquadManager::kMainPage);
    }
    EXPECT_EQ(SentMessages(), expected);
}

TEST_F(SquadManagerTest, CancelRestoresTheConfirmedDifficultyButNotTheBonusText)
{
    JoinSquad();
    ASSERT_TRUE(slots.Fire("SquadDialogDifficultyMenuClicked"));
    ASSERT_TRUE(slots.Text("SetSliderInstanceDiff", L"10"));
    values.Clear();
    ASSERT_TRUE(slots.Fire("SquadDialogCancelDiffClicked"));
    EXPECT_EQ(Emitted("static_instancediff_text"), (std::vector<std::wstring>{L"1.0"}));
    // Cancelling emits the number again but not the bonus text, so a window that shows both must
    // not expect the two values to arrive together here.
    EXPECT_TRUE(Emitted("static_instancediff_mod_table").empty());
    EXPECT_EQ(manager.pendingDifficulty(), 1.0f);
    EXPECT_EQ(manager.page(), SquadManager::kMainPage);
    // Neither moving the slider nor cancelling sends anything; only a confirm does.
    EXPECT_TRUE(capture.Packets().empty());
}

} // namespace
