// The friends page: its set-up, the server's lists (add, update, remove, trimmed names), the search, the
// name-entry view and the row menu's rules.
#include "logic/social/friends_manager.h"

#include "logic/social/fake_social_host.h"
#include "managers/squad_manager.h"
#include "managers/team_manager.h"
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

// The rows arrive by mutable reference, so their text is copied out. Keeping the last table apart
// from the count lets a test tell "emitted again with the same rows" from "not emitted".
struct TableProbe : qvgui::SlotHolder
{
    void OnRows(qvgui::QVGUITable::RowList& rows)
    {
        last.clear();
        for (const auto& row : rows)
            last.push_back(std::wstring(row.cells[0].text.c_str()) + L"|" + row.cells[1].text.c_str());
        ++emitted;
    }
    std::vector<std::wstring> last;
    int emitted = 0;
};

// Adds nothing; the tests only set the inherited squad fields that the friends page looks up.
struct Squad final : managers::SquadManager
{
};

// Empty overrides make the interface instantiable. The row menu test needs only its inherited
// teamId and teamRank.
struct Team final : managers::TeamManager
{
    void RefreshTeamPage() override {}
    void ClearMembers() override {}
    void OnMemberStatus(int32_t, const std::string&, int16_t, int32_t, int16_t, uint8_t, const std::string&) override {}
    void SetRecruitMinLevelText(const std::wstring&) override {}
    void SetRecruitMaxLevelText(const std::wstring&) override {}
    void SetRecruitmentTeams() override {}
    void SetRecruitMembers() override {}
    void UpdateRecruitmentTeam(const RecruitTeamRecord&) override {}
    void UpdateRecruitMember(const RecruitMemberRecord&) override {}
    void FillRecruitClasses() override {}
    void SetRecruitState() override {}
};

// One record of the server's list, with the fields in the order in which Receive writes them.
struct Entry
{
    std::string name;
    uint8_t online;
    std::string status;
};

class FriendsManagerTest : public testing::Test
{
protected:
    // The table probe is connected before any test body runs, so the first emission is counted
    // too. The manager is then registered in a private LogicManager, which is installed as the
    // global one so that received messages and handler lookups find it.
    FriendsManagerTest()
    {
        auto* rows = dynamic_cast<sigslot::signal1<qvgui::QVGUITable::RowList&>*>(
            registry.FindSignal({FriendsManager::kName, std::string(FriendsManager::kTableValue)}));
        EXPECT_NE(rows, nullptr);
        if (rows != nullptr)
            rows->connect(&table, &TableProbe::OnRows);
        host.strings["id_friends_already_in_list"] = L"Already listed.";
        logic.RegisterHandler(FriendsManager::kName, &manager);
        previousLogic = LogicManager::SetLogicManager(&logic);
    }
    // Runs before the members are destroyed, so the global pointer is put back while the fixture's
    // LogicManager still exists and never dangles into the next test.
    ~FriendsManagerTest() override { LogicManager::SetLogicManager(previousLogic); }

    // The server's list, as the message reader hands it to the listeners.
    void Receive(uint8_t mode, const std::vector<Entry>& entries)
    {
        // Writes the mode, the record count and then each record. Mode 1 adds or updates and mode
        // 0 removes. Constructing SCMfriends is what delivers the list; no further call is needed.
        WireBytes bytes;
        bytes.U8(mode).I32(static_cast<int32_t>(entries.size()));
        for (const Entry& entry : entries)
            bytes.Str(entry.name).U8(entry.online).Str(entry.status);
        const std::vector<uint8_t> payload = bytes;
        BufIn in(payload);
        SCMfriends message(in);
    }
    std::vector<std::vector<uint8_t>> Sent() const { return capture.Packets(); }
    // The expected packet: a size of two bytes, low byte first, type 49, then the body. Code 0
    // carries no name, so its body is one byte and the packet is 01 00 31 00. The high size byte
    // is fixed at zero, which limits the helper to bodies of 255 bytes.
    static std::vector<uint8_t> Stalker(uint8_t code, const std::string& name)
    {
        WireBytes payload;
        payload.U8(code);
        if (code != 0)
            payload.Str(name);
        const std::vector<uint8_t> body = payload;
        std::vector<uint8_t> packet{static_cast<uint8_t>(body.size()), 0, 49};
        packet.insert(packet.end(), body.begin(), body.end());
        return packet;
    }

    // The order matters: the manager takes the registry and the host, while the recorder and the
    // slot driver look up what the manager has put into the registry and so must follow it.
    PacketCapture capture;
    qvgui::BindingRegistry registry;
    FakeSocialHost host;
    LogicManager logic;
    LogicManager* previousLogic = nullptr;
    FriendsManager manager{registry, host};
    RecordingHolder values{registry, FriendsManager::kName, FriendsManager::Window().ValueNames()};
    SlotDriver slots{registry, manager};
    TableProbe table;
};

TEST_F(FriendsManagerTest, SetUpShowsTheEmptyMainViewThenAsksForTheList)
{
    // An empty list here shows that the recorder found a signal for every name in the window's
    // table; otherwise a missing value would go unnoticed in the other tests.
    EXPECT_TRUE(values.Unbound().empty());
    ASSERT_TRUE(slots.Fire("FriendsDialogInit"));
    // One emission with no rows: the table is emptied on screen before the server has answered.
    EXPECT_EQ(table.emitted, 1);
    EXPECT_TRUE(table.last.empty());
    EXPECT_EQ(values.Log(), (std::vector<EmittedValue>{{"main_group_show", L""},
                                                       {"add_target_button_enabled", L"false"},
                                                       {"target_static_text", L"<Target a Player>"},
                                                       {"remove_button_enabled", L"false"}}));
    // Size 1, type 0x31 (49) and code 0, the request for the list.
    EXPECT_EQ(Sent(), (std::vector<std::vector<uint8_t>>{{0x01, 0x00, 0x31, 0x00}}));
}

TEST_F(FriendsManagerTest, ListsAddUpdateAndRemoveByFoldedTrimmedNames)
{
    // A non-empty status is shown as it is, so carol reads "Away" although her online byte is 0.
    // An empty one falls back to Online or Offline by that byte.
    Receive(1, {{"Bob", 1, ""}, {"carol", 0, "Away"}});
    EXPECT_EQ(table.last, (std::vector<std::wstring>{L"Bob|Online", L"carol|Away"}));
    // The spaces and the line end around Dave are trimmed before he is stored. "BOB" matches Bob
    // without regard to case, so it updates his row and keeps the first spelling instead of adding
    // a second friend.
    Receive(1, {{"  Dave\r\n", 0, ""}, {"BOB", 0, ""}});
    EXPECT_EQ(table.last, (std::vector<std::wstring>{L"Bob|Offline", L"carol|Away", L"Dave|Offline"}));
    // Removal folds case as well, and a name that is not listed is passed over without disturbing
    // the rest of the message.
    Receive(0, {{"DAVE", 0, ""}, {"nobody", 0, ""}});
    EXPECT_EQ(table.last, (std::vector<std::wstring>{L"Bob|Offline", L"carol|Away"}));
    // A blank name is nobody.
    Receive(1, {{" \t", 1, ""}});
    EXPECT_EQ(manager.friends().size(), 2u);
    // A message of another kind goes on to the next listener.
    const std::vector<uint8_t> payload = WireBytes().I32(1).Str("x");
    BufIn in(payload);
    SCMgroupmember other(in);
    EXPECT_EQ(manager.friends().size(), 2u);
}

TEST_F(FriendsManagerTest, SearchUpperCasesAndMatchesSubstrings)
{
    // "ar" is found inside carol and Mark but not in Bob, so the match may start anywhere in the
    // name.
    Receive(1, {{"Bob", 1, ""}, {"carol", 1, ""}, {"Mark", 1, ""}});
    ASSERT_TRUE(slots.Text("FriendsSearchChanged", L"ar"));
    EXPECT_EQ(table.last, (std::vector<std::wstring>{L"carol|Online", L"Mark|Online"}));
    // Once upper-cased, "AR" equals the search already in force, so the table must not be emitted
    // again.
    const int emitted = table.emitted;
    ASSERT_TRUE(slots.Text("FriendsSearchChanged", L"AR"));
    EXPECT_EQ(table.emitted, emitted);
    // Longer than each listed name, so nothing can match. The table held two rows before, so an
    // empty one also shows that a result without rows is still emitted.
    ASSERT_TRUE(slots.Text("FriendsSearchChanged", L"carolinexyz"));
    EXPECT_TRUE(table.last.empty());
}

TEST_F(FriendsManagerTest, TheNameEntryViewRefusesFriendsAndAddsOthers)
{
    Receive(1, {{"Bob", 1, ""}});
    ASSERT_TRUE(slots.Fire("FriendsDialogAddOtherClicked"));
    EXPECT_EQ(manager.viewMode(), 1);
    EXPECT_EQ(values.Last("name_entry_group_show"), L"");
    // Trimming and case folding make " bob " the listed Bob, so the error appears and the confirm
    // button goes off. "Eve" then has to clear the error text as well as enable the button.
    ASSERT_TRUE(slots.Text("FriendsDialogNameEditChanged", L" bob "));
    EXPECT_EQ(values.Last("name_edit_error_text"), L"Already listed.");
    EXPECT_EQ(values.Last("confirm_add_button_enabled"), L"false");
    ASSERT_TRUE(slots.Text("FriendsDialogNameEditChanged", L"Eve"));
    EXPECT_EQ(values.Last("name_edit_error_text"), L"");
    EXPECT_EQ(values.Last("confirm_add_button_enabled"), L"true");
    values.Clear();
    // One click sends the request and returns to the main view, whose show signal must come
    // exactly once.
    ASSERT_TRUE(slots.Fire("FriendsDialogConfirmAddClicked"));
    EXPECT_EQ(manager.viewMode(), 0);
    EXPECT_EQ(values.Values("main_group_show").size(), 1u);
    EXPECT_EQ(Sent(), (std::vector<std::vector<uint8_t>>{Stalker(1, "Eve")}));
    // The server's "eve" is matched to the typed "Eve" without regard to case, and that clears the
    // typed name. She is now listed, which is why "EVE" is refused below.
    Receive(1, {{"eve", 1, ""}});
    EXPECT_EQ(manager.typedName(), L"");
    // Adding a listed friend or an empty name sends nothing.
    EXPECT_FALSE(manager.AddFriend(L"EVE"));
    EXPECT_FALSE(manager.AddFriend(L""));
    EXPECT_EQ(Sent().size(), 1u);
}

TEST_F(FriendsManagerTest, RemovingTheSelectedFriendClearsTheSelection)
{
    Receive(1, {{"Bob", 1, ""}, {"Dave", 1, ""}});
    // The table reports a selection by name, and a listed name enables the remove button.
    ASSERT_TRUE(slots.Text("FriendsDialogTableSelectedData", L"Dave"));
    EXPECT_EQ(values.Last("remove_button_enabled"), L"true");
    ASSERT_TRUE(slots.Fire("FriendsDialogRemoveClicked"));
    EXPECT_EQ(Sent(), (std::vector<std::vector<uint8_t>>{Stalker(2, "Dave")}));
    // The server's message differs in case from the selected "Dave" but must still clear the
    // selection, or the remove button would stay enabled for somebody no longer listed.
    Receive(0, {{"dave", 0, ""}});
    EXPECT_EQ(manager.selectedName(), L"");
    EXPECT_EQ(values.Last("remove_button_enabled"), L"false");
    // He is not in the list any more, so the call reports failure.
    EXPECT_FALSE(manager.RemoveFriend(L"Dave"));
}

TEST_F(FriendsManagerTest, TheRowMenuEnablesInvitationsByTheLookups)
{
    host.mouse = irr::core::position2di(321, 123);
    Receive(1, {{"Ann", 1, ""}});
    ASSERT_TRUE(slots.Text("FriendsDialogTableSelectedData", L"Ann"));
    values.Clear();
    // The slot's payload plays no part: the menu works on the selected Ann and opens at the
    // cursor. Both invitations are off because no squad or team manager is registered yet.
    ASSERT_TRUE(slots.Text("FriendsDialogTableRightClickedData", L"ignored"));
    EXPECT_EQ(values.Values("table_context_item_enabled"), (std::vector<std::wstring>{L"3|false", L"4|false"}));
    EXPECT_EQ(values.Last("table_context_popup"), L"321|123");

    // These live only in this test, while the LogicManager belongs to the fixture and outlives
    // them. They are therefore unregistered at the end, before they go out of scope.
    Squad squad;
    Team team;
    logic.RegisterHandler(managers::SquadManager::kName, &squad);
    logic.RegisterHandler(managers::TeamManager::kName, &team);
    // A squad with the leader flag set allows entry 3, and a team with rank 3 allows entry 4.
    squad.squadId = 4;
    squad.leaderFlag = 1;
    team.teamId = 8;
    team.teamRank = 3;
    values.Clear();
    ASSERT_TRUE(slots.Text("FriendsDialogTableRightClickedData", L""));
    EXPECT_EQ(values.Values("table_context_item_enabled"), (std::vector<std::wstring>{L"3|true", L"4|true"}));
    // A member already, or a rank without the right.
    squad.members[1] = {1, L"ANN"};
    // The two items now go off for different reasons: entry 3 because "ANN" in the squad is Ann in
    // another case, entry 4 because rank 4 lacks the right that rank 3 had.
    team.teamRank = 4;
    values.Clear();
    ASSERT_TRUE(slots.Text("FriendsDialogTableRightClickedData", L""));
    EXPECT_EQ(values.Values("table_context_item_enabled"), (std::vector<std::wstring>{L"3|false", L"4|false"}));

    // Entries 2 and 7 do nothing; 3 sends nothing for a member; 4 invites a non-member into the team.
    for (const wchar_t* entry : {L"2", L"7", L"3", L"4"})
        ASSERT_TRUE(slots.Text("FriendsDialogTableContextItemSelectedIndex", entry));
    // Checked with ASSERT because the next line reads the first packet, which must exist. With the
    // other three entries silent, that packet belongs to entry 4.
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(ReadPacketHeader(Sent()[0].data()).type, 98);
    logic.UnregisterHandler(managers::SquadManager::kName, &squad);
    logic.UnregisterHandler(managers::TeamManager::kName, &team);
}

TEST_F(FriendsManagerTest, TheTargetFollowsOnlyWhileVisibleAndOnlyPlayers)
{
    host.target = L"Pilot";
    // Pilot is targeted, but the dialog has not been revealed, so the name must not reach the
    // text.
    ASSERT_TRUE(slots.Fire("FriendsDialogTargetChanged"));
    EXPECT_EQ(values.Last("target_static_text"), L"<none>");
    ASSERT_TRUE(slots.Fire("FriendsDialogRevealed"));
    // Revealing alone is not relied on: the target signal is fired again, and now the name is
    // taken.
    ASSERT_TRUE(slots.Fire("FriendsDialogTargetChanged"));
    EXPECT_EQ(values.Last("target_static_text"), L"Pilot");
    EXPECT_EQ(values.Last("add_target_button_enabled"), L"true");
    // Targeting something else keeps the last player.
    host.target.reset();
    // The host reports no player, so the stored name stays. The add click then uses that stored
    // name and not the host's current target, which is why Pilot is still sent.
    ASSERT_TRUE(slots.Fire("FriendsDialogTargetChanged"));
    ASSERT_TRUE(slots.Fire("FriendsDialogAddTargetClicked"));
    EXPECT_EQ(Sent(), (std::vector<std::vector<uint8_t>>{Stalker(1, "Pilot")}));
}

} // namespace
