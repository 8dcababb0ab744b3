// The team page: its pages and keys, the header (tithe, level, progress), creating and leaving, the control
// menu's prompts and messages, the web page; the members (last seen, class, filters, the logon lines, the
// menu by rank and its requests); and the skills page.
#include "logic/social/team_manager.h"

#include "chat/chat.h"
#include "chat/chat_set_up.h"
#include "core/game_terms.h"
#include "game/game_status.h"
#include "logic/social/fake_social_host.h"
#include "logic/social/generic_list_selection_manager.h"
#include "managers/generic_entry_manager.h"
#include "messages/social/team_messages.h"
#include "net/bufio.h"
#include "net/framing.h"
#include "services/calendar_clock.h"
#include "services/game_state.h"
#include "support/packet_capture.h"
#include "support/platform_doubles.h"
#include "support/recording_prompts.h"
#include "support/scoped_env.h"
#include "support/window_manager_harness.h"
#include "support/wire_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// A fixed present, used both as the calendar clock and as an argument, makes every age exact. It
// fits in 32 bits, which the casts of last-seen times below depend on.
constexpr int64_t kNow = 1'800'000'000;

// Joins the row's userData and all its cells with '|'. One probe type serves the five tables,
// whose rows have different numbers of cells.
struct TableProbe : qvgui::SlotHolder
{
    void OnRows(qvgui::QVGUITable::RowList& rows)
    {
        last.clear();
        for (const auto& row : rows)
        {
            std::wstring text = row.userData.c_str();
            for (const auto& cell : row.cells)
                text += std::wstring(L"|") + cell.text.c_str();
            last.push_back(text);
        }
        // Counts rebuilds, so a test can show that a change did not emit the table again even when
        // the rows would look the same.
        ++emitted;
    }
    std::vector<std::wstring> last;
    int emitted = 0;
};

// Collects chat lines as plain text, prefixed with the channel's name, so "Team: Berserk has
// logged on." checks both the channel and the words.
struct LineProbe : sigslot::has_slots<>
{
    void OnLine(chat::ChatChannel* channel, const chat::TextTokens& tokens, int&)
    {
        std::wstring text = channel != nullptr ? channel->name + L": " : L"";
        // A line arrives in tokens, and joining them hides how the text was split.
        for (const auto& token : tokens)
            text.append(token.text.c_str(), token.text.size());
        lines.push_back(text);
    }
    std::vector<std::wstring> lines;
};

// Equality covers type and payload, so whole message sequences can be compared in one expectation.
struct Sent
{
    uint8_t type;
    std::vector<uint8_t> payload;
    bool operator==(const Sent&) const = default;
};

// Installs the team manager beside a recording prompt handler and a real list selection manager,
// because the control menu and the add-class button work through those two. Tests set the team's
// fields directly, fire window slots by name, and read the emitted values, tables, chat lines and
// packets.
class TeamManagerTest : public testing::Test
{
protected:
    TeamManagerTest()
    {
        InitTeamSkillTable();
        // Returns the clock that was in use, which the destructor restores.
        previousClock = SetCalendarClock([] { return kNow; });
        chat::ChatSetUp(nullptr);
        chat::Chat::Get()->line_added.connect(&lines, &LineProbe::OnLine);
        // Connects each table's signal to its own probe. A name with no matching signal is skipped
        // without a report, and that probe's `last` then stays empty.
        for (const auto& [name, probe] : {std::pair{TeamManager::kMembersTable, &members},
                                          {TeamManager::kSkillsTable, &skills},
                                          {TeamManager::kRecruitTeamsTable, &recruitTeams},
                                          {TeamManager::kRecruitClassesTable, &recruitClasses},
                                          {TeamManager::kRecruitMembersTable, &applicants}})
            if (auto* rows = dynamic_cast<sigslot::signal1<qvgui::QVGUITable::RowList&>*>(
                    registry.FindSignal({TeamManager::kName, std::string(name)})))
                rows->connect(probe, &TableProbe::OnRows);
        host.strings = {{"id_team_create_prompt", L"Name your team"}, {"id_team_no_skill", L"Train Leadership"},
                        {"id_teamopts_whisper", L"Whisper"}, {"id_teamopts_invite", L"Invite"},
                        {"id_teamopts_promote", L"Promote"}, {"id_teamopts_demote", L"Demote"},
                        {"id_teamopts_boot", L"Boot"}, {"id_teamopts_friend", L"Friend"}};
        // The three handlers find one another by name through this LogicManager, so they must all
        // be registered on it.
        logic.RegisterHandler(TeamManager::kName, &manager);
        logic.RegisterHandler(managers::GenericEntryManager::kName, &prompts);
        logic.RegisterHandler(GenericListSelectionManager::kName, &lists);
        previousLogic = LogicManager::SetLogicManager(&logic);
    }
    ~TeamManagerTest() override
    {
        // Runs while `logic` is still alive, so the global pointer does not outlast it. The skill
        // level and the login state below are globals as well, changed by single tests and put
        // back here for all of them.
        LogicManager::SetLogicManager(previousLogic);
        chat::ChatTearDown();
        SetCalendarClock(previousClock);
        SkillLevelRef(13) = 0;
        LoginState = kLoginStateDisconnected;
    }

    // The player's team 31 ("Star Wardens", info id 77) at that rank, with its data.
    void InTeam(int32_t rank)
    {
        manager.teamId = 31;
        manager.teamLinkId = 77;
        manager.teamName = "Star Wardens";
        manager.teamRank = rank;
        // The header reads these fields: progressA is the credits, progressB the tithe as a
        // fraction (0.1234 shows as 12.34%), teamLevel the level with the progress towards the
        // next behind the point, and progressD the skill points.
        manager.progressA = 1234567;
        manager.progressB = 0.1234;
        manager.teamLevel = 12.9996;
        manager.progressD = 3;
        // In a helper, a failed ASSERT returns from the helper only; the calling test goes on and
        // fails further down.
        ASSERT_TRUE(slots.Fire("OnClickMain"));
    }
    std::vector<Sent> SentMessages() const
    {
        std::vector<Sent> sent;
        for (const std::vector<uint8_t>& packet : capture.Packets())
            sent.push_back({ReadPacketHeader(packet.data()).type,
                            std::vector<uint8_t>(packet.begin() + kPacketHeaderSize, packet.end())});
        return sent;
    }
    // Enough where only which requests went out matters and their payloads do not.
    std::vector<uint8_t> SentTypes() const
    {
        std::vector<uint8_t> types;
        for (const Sent& sent : SentMessages())
            types.push_back(sent.type);
        return types;
    }
    // All team requests share this layout and end in a 64-bit 0. Kind 2 goes with a name, as in
    // creating, (0, 2, 0, name); kind 1 goes with an id, as in promoting member 4, (2, 1, 4, "").
    // Leaving is (5, 1, 0, "").
    static Sent Team(int32_t action, int32_t kind, int32_t id, const std::string& name)
    {
        return {98, WireBytes().I32(action).I32(kind).I32(id).Str(name).I64(0)};
    }
    // Settings of the team go out as a command word, a 0 and a 64-bit value, so a tithe of 12.5%
    // is "tithe" with 1250.
    static Sent Control(const std::string& command, int64_t value)
    {
        return {35, WireBytes().Str(command).I32(0).I64(value)};
    }
    std::vector<std::wstring> Emitted(const std::string& name) const { return values.Values(name); }

    // Declared first so that it is in force before the other members are built: texts such as
    // "12.34%" should not depend on the locale of the machine.
    ScopedEnv locale{"LC_ALL", "C"};
    CalendarClock previousClock = nullptr;
    PacketCapture capture;
    qvgui::BindingRegistry registry;
    FakeSocialHost host;
    LogicManager logic;
    LogicManager* previousLogic = nullptr;
    RecordingPrompts prompts;
    LineProbe lines;
    // The registry and the host must stay above the managers, which are given them on
    // construction.
    TeamManager manager{registry, host};
    RecordingHolder values{registry, TeamManager::kName, TeamManager::Window().ValueNames()};
    SlotDriver slots{registry, manager};
    TableProbe members;
    TableProbe skills;
    TableProbe recruitTeams;
    TableProbe recruitClasses;
    TableProbe applicants;
    GenericListSelectionManager lists{registry, host};
    SlotDriver listSlots{registry, lists};
};

TEST_F(TeamManagerTest, TheStartPageFollowsLeadershipAndEnterOpensTheNameEntryAnyway)
{
    EXPECT_TRUE(values.Unbound().empty());
    // The skill level behind SkillLevelRef(13) is still 0, so the button is off and the prompt
    // asks for training.
    ASSERT_TRUE(slots.Fire("OnTeamDialogInit"));
    EXPECT_EQ(Emitted("create_team_button_enabled"), (std::vector<std::wstring>{L"false"}));
    EXPECT_EQ(Emitted("prompt_text"), (std::vector<std::wstring>{L"Train Leadership"}));
    EXPECT_EQ(Emitted("create_group_visible"), (std::vector<std::wstring>{L"false", L"true"}));
    SkillLevelRef(13) = 1;
    values.Clear();
    ASSERT_TRUE(slots.Fire("OnTeamDialogInit"));
    EXPECT_EQ(Emitted("prompt_text"), (std::vector<std::wstring>{L"Name your team"}));

    // On the start page Enter opens the name entry.
    ASSERT_TRUE(slots.Fire("TeamDialogEnterPressed"));
    EXPECT_EQ(manager.page(), TeamManager::kNameEntryPage);
    // The init asked for the welcome message (75); nothing else goes out.
    EXPECT_EQ(SentTypes(), (std::vector<uint8_t>{75, 75}));
    capture.Clear();
    // Blanks only: nothing to confirm, nothing sent.
    values.Clear();
    ASSERT_TRUE(slots.Text("TeamDialogNameEditChanged", L"  \t "));
    EXPECT_EQ(Emitted("confirm_create_button_enabled"), (std::vector<std::wstring>{L"false"}));
    // On the name entry page Enter acts as the confirm button, so a name of blanks stops here as
    // well.
    ASSERT_TRUE(slots.Fire("TeamDialogEnterPressed"));
    EXPECT_TRUE(capture.Packets().empty());
    ASSERT_TRUE(slots.Text("TeamDialogNameEditChanged", L" Star Wardens "));
    ASSERT_TRUE(slots.Fire("TeamDialogEnterPressed"));
    // The name is sent without its surrounding blanks, and the page returns to the start at once
    // rather than on an answer.
    EXPECT_EQ(SentMessages(), (std::vector<Sent>{Team(0, 2, 0, "Star Wardens")}));
    EXPECT_EQ(manager.page(), TeamManager::kStartPage);
}

TEST_F(TeamManagerTest, EnterAndEscapeByPage)
{
    InTeam(1);
    // `page` is both the page to start from and the index of the slot that opens it.
    struct Case
    {
        int32_t page;
        const char* key;
        int32_t after;
    };
    // The last case has to stay last: Enter on the leave page sends the leave request, and the
    // check at the end looks at the last message sent.
    const Case cases[] = {{TeamManager::kNameEntryPage, "TeamDialogEscapePressed", TeamManager::kStartPage},
                          {TeamManager::kConfirmLeavePage, "TeamDialogEscapePressed", TeamManager::kMainPage},
                          {TeamManager::kSkillsPage, "TeamDialogEscapePressed", TeamManager::kMainPage},
                          {TeamManager::kJoinPage, "TeamDialogEscapePressed", TeamManager::kStartPage},
                          {TeamManager::kMainPage, "TeamDialogEscapePressed", TeamManager::kMainPage},
                          {TeamManager::kMainPage, "TeamDialogEnterPressed", TeamManager::kMainPage},
                          {TeamManager::kSkillsPage, "TeamDialogEnterPressed", TeamManager::kSkillsPage},
                          {TeamManager::kConfirmLeavePage, "TeamDialogEnterPressed", TeamManager::kConfirmLeavePage}};
    // Indexed by the page constants, so the order here must follow their values: start, name
    // entry, main, confirm leave, join, skills.
    const char* opener[] = {"TeamDialogCancelCreateClicked", "OnNewTeam", "OnClickMain", "OnTeamLeave", "OnJoinTeam",
                            "OnClickSkills"};
    for (const Case& c : cases)
    {
        // Opens the page through its own slot and does not set it directly, so every case starts
        // from wherever the one before ended.
        ASSERT_TRUE(slots.Fire(opener[c.page]));
        ASSERT_TRUE(slots.Fire(c.key));
        EXPECT_EQ(manager.page(), c.after) << "page " << c.page << " " << c.key;
    }
    // Escape on the join list withdraws every request (124); Enter on the leave page leaves (5, 1).
    const std::vector<uint8_t> types = SentTypes();
    EXPECT_EQ(std::count(types.begin(), types.end(), 124), 1);
    EXPECT_EQ(SentMessages().back(), Team(5, 1, 0, ""));
}

TEST_F(TeamManagerTest, TheHeaderShowsTheTitheLevelAndProgress)
{
    InTeam(2);
    EXPECT_EQ(Emitted("static_teamname_text"), (std::vector<std::wstring>{L"Star Wardens"}));
    EXPECT_EQ(Emitted("static_rank_text"), (std::vector<std::wstring>{L"Councillor"}));
    EXPECT_EQ(Emitted("static_credits_text"), (std::vector<std::wstring>{L"1234567"}));
    EXPECT_EQ(Emitted("static_tithe_text"), (std::vector<std::wstring>{L"12.34%"}));
    // The level 12.9996 is cut, not rounded: 12 is shown, and the rest, 0.9996, goes to the bar.
    EXPECT_EQ(Emitted("static_team_level_text"), (std::vector<std::wstring>{L"12"}));
    EXPECT_EQ(Emitted("team_xp_bar_value"), (std::vector<std::wstring>{L"0.9996"}));
    ASSERT_EQ(Emitted("team_xp_bar_tooltip").size(), 1u);
    EXPECT_EQ(Emitted("team_xp_bar_tooltip")[0].substr(0, 3), L"999");

    // The reset: the start page, six decimals on the bar until the main page writes a bare 0.
    values.Clear();
    manager.Reset();
    EXPECT_EQ(manager.page(), TeamManager::kStartPage);
    EXPECT_EQ(Emitted("team_xp_bar_value"), (std::vector<std::wstring>{L"0.000000"}));
    EXPECT_EQ(Emitted("team_recruitment_max_lvl"), (std::vector<std::wstring>{L"99999"}));
    // A whole level leaves nothing behind the point, and the main page then writes "0" where the
    // reset wrote "0.000000".
    manager.teamLevel = 4.0;
    values.Clear();
    ASSERT_TRUE(slots.Fire("OnClickMain"));
    EXPECT_EQ(Emitted("team_xp_bar_value"), (std::vector<std::wstring>{L"0"}));
}

TEST_F(TeamManagerTest, TheControlMenuOpensThePromptsAndSendsTheirAnswers)
{
    InTeam(1);
    // The credits the player owns appear as the last field of the GiveMoney prompt; the one for
    // TakeMoney ends in the team's own 1234567.
    PlayerCredits = 5000;
    manager.announcementText = "Welcome";
    // Entries 0 to 3 open the tithe, give, take and welcome prompts in that order. The prompt
    // names the slot that later gets the answer, such as SetTithe.
    for (const wchar_t* entry : {L"0", L"1", L"2", L"3"})
        ASSERT_TRUE(slots.Text("OnMenuTeamControl", entry));
    EXPECT_EQ(prompts.opened,
              (std::vector<std::wstring>{
                  L"Set tithe you want for your team in hundredths of a percent (i.e., 1000 = 10%):|1000|SetTithe|1|270",
                  L"How many credits to transfer to the team from your ship?|0|GiveMoney|Transfer|0|5000",
                  L"How many credits to transfer from the team to your ship?|0|TakeMoney|Transfer|0|1234567",
                  L"Set Team Welcome Message|Welcome|OnSubmitTeamLoginMessage|10|270"}));
    values.Clear();
    // Entry 4 opens no prompt but makes the recruitment dialog visible.
    ASSERT_TRUE(slots.Text("OnMenuTeamControl", L"4"));
    EXPECT_EQ(Emitted("dialog_team_recruitment_visible"), (std::vector<std::wstring>{L"true"}));
    capture.Clear();
    ASSERT_TRUE(slots.Text("SetTithe", L"1250"));
    // An answer that is no number is still sent, as 0.
    ASSERT_TRUE(slots.Text("SetTithe", L"lots"));
    ASSERT_TRUE(slots.Text("OnSubmitTeamLoginMessage", L"Fly safe"));
    // Storing a new welcome message (74) is followed by a request for the message (75), so the
    // manager gets the text from the server again.
    EXPECT_EQ(SentMessages(), (std::vector<Sent>{Control("tithe", 1250), Control("tithe", 0),
                                                  {74, WireBytes().U8(0).Str("Fly safe")}, {75, {}}}));
    // A global that the fixture's destructor does not reset, so the test does it.
    PlayerCredits = 0;
}

TEST_F(TeamManagerTest, TheWebPageAndLeaving)
{
    // Declared before the scope that makes it active, so it is destroyed after that scope has
    // ended.
    RecordingLauncher launcher;
    ScopedActiveLauncher active(launcher);
    InTeam(1);
    ASSERT_TRUE(slots.Fire("OnTeamWeb"));
    // The page address uses teamLinkId, 77, and falls back to teamId, 31, when the link id is 0.
    manager.teamLinkId = 0;
    ASSERT_TRUE(slots.Fire("OnTeamWeb"));
    EXPECT_EQ(launcher.opened, (std::vector<std::string>{"http://www.example.test/team/info/77",
                                                         "http://www.example.test/team/info/31"}));
    // Leave only from the confirmation page; the page waits for the server.
    ASSERT_TRUE(slots.Fire("TeamDialogConfirmLeaveClicked"));
    EXPECT_TRUE(capture.Packets().empty());
    ASSERT_TRUE(slots.Fire("OnTeamLeave"));
    ASSERT_TRUE(slots.Fire("TeamDialogConfirmLeaveClicked"));
    EXPECT_EQ(SentMessages(), (std::vector<Sent>{Team(5, 1, 0, "")}));
    EXPECT_EQ(manager.page(), TeamManager::kConfirmLeavePage);
}

TEST(TeamMemberTexts, LastSeenAndClass)
{
    // The last-seen field has two special values, -1 for online and 0 for offline at an unknown
    // time; other values here are points in time.
    EXPECT_EQ(TeamManager::LastSeenText(-1, kNow), L"Online");
    EXPECT_EQ(TeamManager::LastSeenText(0, kNow), L"Offline");
    // The text uses the largest whole unit and drops the rest: 8 days are "1 week", 6 days and 23
    // hours are "6 days", 17 days are "2 weeks". Under an hour no number is given.
    const std::pair<int64_t, const wchar_t*> ages[] = {
        {8 * 86400, L"1 week"}, {6 * 86400 + 23 * 3600, L"6 days"}, {59 * 60, L"< 1 hour"},
        {2 * 3600, L"2 hours"}, {17 * 86400, L"2 weeks"},           {86400, L"1 day"}};
    for (const auto& [age, text] : ages)
        EXPECT_EQ(TeamManager::LastSeenText(static_cast<int32_t>(kNow - age), kNow), text) << age;
    // A trailing " Class" is cut, except in "No Class", which would be left as "No"; a name
    // without the ending stays as it is.
    EXPECT_EQ(TeamManager::ClassText("Speed Demon Class"), L"Speed Demon");
    EXPECT_EQ(TeamManager::ClassText("No Class"), L"No Class");
    EXPECT_EQ(TeamManager::ClassText("Ace"), L"Ace");
}

TEST_F(TeamManagerTest, MembersAreListedByTheFiltersAndAnnouncedOnce)
{
    InTeam(1);
    manager.OnMemberStatus(4, "Berserk", 3, -1, 40, 1, "Berserker Class");
    // The same report again finds the member already online, so no second logon line follows.
    manager.OnMemberStatus(4, "Berserk", 3, -1, 40, 1, "Berserker Class");
    manager.OnMemberStatus(9, "Oberon", 5, -1, 12, 0, "No Class");
    // Carl is first reported as offline for three hours, which adds him without a chat line.
    manager.OnMemberStatus(6, "Carl", 6, static_cast<int32_t>(kNow - 3 * 3600), 8, 0, "Seer Class");
    EXPECT_EQ(lines.lines, (std::vector<std::wstring>{L"Team: Berserk has logged on.", L"Team: Oberon has logged on."}));
    // Offline members are hidden at first, so Carl is missing. The cells are name, rank, level,
    // class, subscription and last seen.
    EXPECT_EQ(members.last, (std::vector<std::wstring>{L"4|Berserk|Officer|40|Berserker|Subscriber|Online",
                                                       L"9|Oberon|Soldier|12|No Class|Free-to-Play|Online"}));
    // The flag is accepted in capitals, and the table is rebuilt at once, with Carl between the
    // other two because rows go by id.
    ASSERT_TRUE(slots.Text("OnTeamMembersShowOfflineChanged", L"TRUE"));
    EXPECT_EQ(members.last.size(), 3u);
    EXPECT_EQ(members.last[1], L"6|Carl|Peon|8|Seer|Free-to-Play|3 hours");
    // The search: a case-blind substring; the same text again rebuilds nothing.
    ASSERT_TRUE(slots.Text("OnTeamMembersSearchChanged", L"ber"));
    const int built = members.emitted;
    ASSERT_TRUE(slots.Text("OnTeamMembersSearchChanged", L"BER"));
    EXPECT_EQ(members.emitted, built);
    EXPECT_EQ(members.last.size(), 2u);
    // An empty search text lifts the filter.
    ASSERT_TRUE(slots.Text("OnTeamMembersSearchChanged", L""));
    EXPECT_EQ(members.last.size(), 3u);

    // Offline without a time: the logoff line once; a negative rank removes the member without a rebuild.
    host.teamMemberStatus = false;
    manager.OnMemberStatus(9, "Oberon", 5, 0, 12, 0, "No Class");
    EXPECT_EQ(lines.lines.size(), 2u);
    // The report carried 0 for the time, so the moment it arrived is stored instead, taken from
    // the fixed clock.
    EXPECT_EQ(manager.memberSet.at(9).lastSeen, kNow);
    host.teamMemberStatus = true;
    // Chat lines are allowed again, but Oberon is already offline, so there is no change to
    // announce.
    manager.OnMemberStatus(9, "Oberon", 5, 0, 12, 0, "No Class");
    EXPECT_EQ(lines.lines.size(), 2u);
    const int before = members.emitted;
    // The member leaves the set at once, while the table on show keeps its rows until something
    // else rebuilds it.
    manager.OnMemberStatus(6, "Carl", -1, 0, 8, 0, "Seer Class");
    EXPECT_EQ(manager.memberSet.count(6), 0u);
    EXPECT_EQ(members.emitted, before);
}

TEST_F(TeamManagerTest, TheMemberMenuByRankAndItsRequests)
{
    InTeam(1);
    manager.OnMemberStatus(4, "Berserk", 3, -1, 40, 1, "Berserker Class");
    host.mouse = irr::core::position2di(12, 34);
    values.Clear();
    ASSERT_TRUE(slots.Text("OnTeamMemberRightClick", L"4"));
    // Text and data are parallel lists, and a separator has an empty data entry to keep them in
    // step: the third text, "__isseparator__", stands against the gap in "1||2". The data numbers
    // are what OnMenuTeamOpts later receives.
    EXPECT_EQ(values.Log(), (std::vector<EmittedValue>{
                                {"teammember_context_popup", L"12|34"},
                                {"teammember_context_text", L"Whisper|Invite|__isseparator__|Promote|Demote|"
                                                            L"__isseparator__|Boot|__isseparator__|Friend"},
                                {"teammember_context_data", L"0|1||2|3||4||5"}}));
    // At rank 5 promote, demote and boot disappear together with the separators between them,
    // leaving whisper, invite and friend.
    manager.teamRank = 5;
    values.Clear();
    ASSERT_TRUE(slots.Text("OnTeamMemberRightClick", L"4"));
    EXPECT_EQ(Emitted("teammember_context_data"), (std::vector<std::wstring>{L"0|1||5"}));

    capture.Clear();
    // The requests below go to the selected member, so the selection must come first.
    ASSERT_TRUE(slots.Text("OnTeamMemberSelect", L"4"));
    for (const wchar_t* entry : {L"1", L"2", L"3", L"4"})
        ASSERT_TRUE(slots.Text("OnMenuTeamOpts", entry));
    // Entry 1 is an invitation to the squad and uses the squad request, type 99. Entries 2, 3 and
    // 4 promote, demote and boot through the team request.
    EXPECT_EQ(SentMessages(), (std::vector<Sent>{{99, WireBytes().I32(1).I32(1).I32(4).Str("")},
                                                  Team(2, 1, 4, ""), Team(3, 1, 4, ""), Team(4, 1, 4, "")}));
}

TEST_F(TeamManagerTest, TheSkillsPageAndTraining)
{
    InTeam(2);
    manager.teamSkillLevels[1] = 4;
    manager.teamSkillLevels[3] = 7;
    // Training before any selection sends nothing.
    ASSERT_TRUE(slots.Fire("OnTeamSkillTrain"));
    EXPECT_TRUE(capture.Packets().empty());
    values.Clear();
    ASSERT_TRUE(slots.Fire("OnClickSkills"));
    ASSERT_EQ(skills.last.size(), 15u);
    // The fourth cell grows with the level and fits 20 * (level + 1) for this skill: 100 at level
    // 4 and, further down, 20 at level 0. Skill 3 at level 7 fits 1 * (7 + 1) = 8, and its last
    // cell is empty.
    EXPECT_EQ(skills.last[1], L"1|Leadership|4|100|5");
    EXPECT_EQ(skills.last[3], L"3|Galactic Control|7|8|");
    EXPECT_EQ(Emitted("team_skill_train_button_show"), (std::vector<std::wstring>{L"true"}));
    // The points shown are progressD, set to 3 by InTeam.
    EXPECT_EQ(Emitted("static_team_skill_points_text"), (std::vector<std::wstring>{L"3"}));
    manager.teamSkillLevels[1] = 0;
    ASSERT_TRUE(slots.Fire("OnClickSkills"));
    EXPECT_EQ(skills.last[1], L"1|Leadership|0|20|5");

    ASSERT_TRUE(slots.Text("OnTeamSkillSelect", L"1"));
    // Only the latest description counts, as opening the page may have emitted others before it.
    EXPECT_EQ(Emitted("team_skill_description").back(),
              L"Expand your leadership.\nGain 1 additional councillor slot per level");
    ASSERT_TRUE(slots.Fire("OnTeamSkillTrain"));
    // Training sends the selected skill's id as a 16-bit number and nothing else.
    EXPECT_EQ(SentMessages(), (std::vector<Sent>{{134, WireBytes().I16(1)}}));
    // An Officer has no train button.
    manager.teamRank = 3;
    values.Clear();
    ASSERT_TRUE(slots.Fire("OnClickSkills"));
    EXPECT_EQ(Emitted("team_skill_train_button_show"), (std::vector<std::wstring>{L"false"}));
}

// The recruiting teams as the server lists them: Wolves (pending) and Ravens.
std::vector<uint8_t> RecruitingTeams(bool withWolves)
{
    WireBytes bytes;
    // The count must match the records that follow, since the message is read by it.
    bytes.U32(withWolves ? 2 : 1);
    // A record is the pending flag, the team's id and name, the lowest and highest level, then the
    // number of classes and their ids. Here 2 and 7 are shown as Seer and Berserker.
    if (withWolves)
        bytes.U8(1).I32(8).Str("Wolves").I32(5).I32(40).U32(2).I32(2).I32(7);
    // Edge values: a lowest level of -1 is shown unsigned, as 4294967295, and the class id 12,
    // which belongs to no class, as "Undefined".
    bytes.U8(0).I32(9).Str("Ravens").I32(-1).I32(99999).U32(1).I32(12);
    return bytes;
}

TEST_F(TeamManagerTest, TheJoinListMarksPendingRequestsAndSendsTheChoices)
{
    // Opening the join page asks the server for the list (125).
    ASSERT_TRUE(slots.Fire("OnJoinTeam"));
    EXPECT_EQ(SentTypes(), (std::vector<uint8_t>{125}));
    capture.Clear();
    {
        const std::vector<uint8_t> list = RecruitingTeams(true);
        BufIn in(list);
        SCMTeamRecruitmentTeamList message(in);
        // These messages take effect in Action, not on construction as the squad's do.
        message.Action();
    }
    EXPECT_EQ(recruitTeams.last, (std::vector<std::wstring>{L"8|Wolves[Pending Request]|5|40|Seer, Berserker",
                                                            L"9|Ravens|4294967295|99999|Undefined"}));
    values.Clear();
    // Wolves has a request pending, so cancelling is offered in place of joining.
    ASSERT_TRUE(slots.Text("OnTeamRecruitmentTeamSelect", L"8"));
    EXPECT_EQ(Emitted("button_team_recruitment_join_visible"), (std::vector<std::wstring>{L"false"}));
    EXPECT_EQ(Emitted("button_team_recruitment_cancel_join_visible"), (std::vector<std::wstring>{L"true"}));
    ASSERT_TRUE(slots.Fire("OnTeamRecruitmentTeamCancelJoin"));
    ASSERT_TRUE(slots.Fire("OnTeamRecruitmentTeamJoin"));
    ASSERT_TRUE(slots.Fire("OnTeamRecruitmentTeamRefresh"));
    // Cancelling and joining are the same message, told apart by the first byte, 0 or 1, in front
    // of the team's id.
    EXPECT_EQ(SentMessages(), (std::vector<Sent>{{123, WireBytes().U8(0).I32(8)},
                                                 {123, WireBytes().U8(1).I32(8)},
                                                 {125, {}}}));

    // A list without the selected team clears the selection: join shows again.
    values.Clear();
    {
        const std::vector<uint8_t> list = RecruitingTeams(false);
        BufIn in(list);
        SCMTeamRecruitmentTeamList message(in);
        message.Action();
    }
    EXPECT_EQ(manager.selectedRecruitTeamId, -1);
    EXPECT_EQ(Emitted("button_team_recruitment_join_visible"), (std::vector<std::wstring>{L"true"}));
    EXPECT_EQ(Emitted("button_team_recruitment_cancel_join_visible"), (std::vector<std::wstring>{L"false"}));
    capture.Clear();
    // With the selection at -1 there is no team to ask, so the click sends nothing.
    ASSERT_TRUE(slots.Fire("OnTeamRecruitmentTeamJoin"));
    EXPECT_TRUE(capture.Packets().empty());

    // Away from the join page nothing goes out; cancelling there withdraws every request.
    ASSERT_TRUE(slots.Text("OnTeamRecruitmentTeamSelect", L"9"));
    ASSERT_TRUE(slots.Fire("OnTeamRecruitmentTeamCancel"));
    EXPECT_EQ(SentTypes(), (std::vector<uint8_t>{124}));
    EXPECT_EQ(manager.page(), TeamManager::kStartPage);
    capture.Clear();
    // The player is back on the start page, where the four slots are accepted but check the page
    // and send nothing.
    for (const char* slot : {"OnTeamRecruitmentTeamJoin", "OnTeamRecruitmentTeamCancelJoin",
                             "OnTeamRecruitmentTeamRefresh", "OnTeamRecruitmentTeamCancel"})
        ASSERT_TRUE(slots.Fire(slot));
    EXPECT_TRUE(capture.Packets().empty());
}

TEST_F(TeamManagerTest, TheRecruitmentNoticeCollectsSortedClassesAndStartsAndStops)
{
    // Set before the dialog opens, as the recruitment slots are tested here in the in-game state;
    // the destructor resets it.
    LoginState = kLoginStateInGame;
    values.Clear();
    ASSERT_TRUE(slots.Fire("OnTeamRecruitmentDialogInit"));
    EXPECT_EQ(SentTypes(), (std::vector<uint8_t>{126}));
    // Until the server answers the request (126), the dialog shows its no-information part and
    // hides the other two.
    EXPECT_EQ(values.Log(), (std::vector<EmittedValue>{{"dialog_team_recruitment_no_info_visible", L"true"},
                                                       {"dialog_team_recruitment_post_visible", L"false"},
                                                       {"dialog_team_recruitment_members_visible", L"false"}}));
    // The value is a '|'-separated list whose second field is the visibility. A 1 there sends 1; a
    // 0, or no second field at all, sends 0.
    for (const auto& [value, flag] : {std::pair{L"teamRecruitmentDialog|1|0|0|4|4", 1}, {L"teamRecruitmentDialog|0", 0},
                                      {L"teamRecruitmentDialog", 0}})
    {
        capture.Clear();
        ASSERT_TRUE(slots.Text("OnTeamRecruitmentDialogVisibilityChanged", value));
        EXPECT_EQ(SentMessages(), (std::vector<Sent>{{127, WireBytes().U8(static_cast<uint8_t>(flag))}}));
    }

    // Seer twice, then Speed Demon and Gunner: one of each, in class order; a name of no class adds No Class.
    for (const wchar_t* name : {L"Seer", L"Seer", L"Speed Demon", L"Gunner"})
        ASSERT_TRUE(slots.Text("OnTeamRecruitmentClassAddType", name));
    // The ids are kept sorted and without duplicates, whatever the order of the clicks: Speed
    // Demon is 1, Seer 2 and Gunner 4.
    EXPECT_EQ(manager.recruitClassIds, (std::vector<int32_t>{1, 2, 4}));
    EXPECT_EQ(recruitClasses.last, (std::vector<std::wstring>{L"1|Speed Demon", L"2|Seer", L"4|Gunner"}));
    // The add button offers the classes still missing, and the choice comes back to the team.
    ASSERT_TRUE(slots.Fire("OnTeamRecruitmentClassAdd"));
    EXPECT_EQ(lists.listKey(), "teamrecruitmentclass");
    EXPECT_EQ(lists.choices(), (std::vector<std::string>{"No Class", "Fleet Commander", "Shield Monkey", "Engineer",
                                                         "Berserker", "Ranger"}));
    // The 4 is a position in the offered list, not a class id: counting from 0 it is Berserker,
    // whose id 7 is then added.
    ASSERT_TRUE(listSlots.Text("ChooseListSelection", L"4"));
    EXPECT_EQ(manager.recruitClassIds, (std::vector<int32_t>{1, 2, 4, 7}));
    // The unknown name becomes id 0, No Class, which sorts to the front.
    ASSERT_TRUE(slots.Text("OnTeamRecruitmentClassAddType", L"Wizard"));
    EXPECT_EQ(manager.recruitClassIds.front(), 0);

    // Removing needs a selection, and clears it.
    ASSERT_TRUE(slots.Fire("OnTeamRecruitmentClassRemove"));
    EXPECT_EQ(manager.recruitClassIds.size(), 5u);
    ASSERT_TRUE(slots.Text("OnTeamRecruitmentClassSelect", L"2"));
    ASSERT_TRUE(slots.Fire("OnTeamRecruitmentClassRemove"));
    // Class 2 is removed and the selection returns to -1, so a second click would remove nothing.
    EXPECT_EQ(manager.recruitClassIds, (std::vector<int32_t>{0, 1, 4, 7}));
    EXPECT_EQ(manager.selectedRecruitClass(), -1);

    capture.Clear();
    ASSERT_TRUE(slots.Text("OnTeamRecruitmentMinLvlChanged", L"12"));
    // Text that is no number becomes a highest level of 0, which is sent as such below.
    ASSERT_TRUE(slots.Text("OnTeamRecruitmentMaxLvlChanged", L"lots"));
    ASSERT_TRUE(slots.Fire("OnTeamRecruitmentStart"));
    ASSERT_TRUE(slots.Fire("OnTeamRecruitmentStop"));
    EXPECT_EQ(SentMessages(),
              (std::vector<Sent>{{128, WireBytes().I32(12).I32(0).I32(4).I32(0).I32(1).I32(4).I32(7)}, {129, {}}}));
    EXPECT_EQ(manager.recruitState, 0);

    // With all nine classes the add button opens nothing.
    for (const wchar_t* name : {L"Seer", L"Fleet Commander", L"Shield Monkey", L"Engineer", L"Ranger"})
        ASSERT_TRUE(slots.Text("OnTeamRecruitmentClassAddType", name));
    ASSERT_EQ(manager.recruitClassIds.size(), 9u);
    // The list manager keeps its last choices, so comparing them before and after shows whether it
    // was opened again.
    const std::vector<std::string> before = lists.choices();
    ASSERT_TRUE(slots.Fire("OnTeamRecruitmentClassAdd"));
    EXPECT_EQ(lists.choices(), before);
}

TEST_F(TeamManagerTest, ApplicantsAreAcceptedOrRejectedOnlyWhileRecruiting)
{
    // One applicant: id, name, level, then the number of classes and the class ids, where 8 is
    // Ranger. This local hides the fixture's probe of the same name, so the probe is reached
    // through `this` below.
    const std::vector<uint8_t> applicants = WireBytes().U32(1).I32(44).Str("Nova").I32(17).U32(1).I32(8);
    {
        BufIn in(applicants);
        SCMTeamRecruitmentMembersList message(in);
        message.Action();
    }
    EXPECT_EQ(this->applicants.last, (std::vector<std::wstring>{L"44|Nova|17|Ranger"}));
    ASSERT_TRUE(slots.Text("OnTeamRecruitmentMembersSelect", L"44"));
    // An applicant is selected, but recruitState is still 0, so the click sends nothing.
    ASSERT_TRUE(slots.Fire("OnTeamRecruitmentMembersAccept"));
    EXPECT_TRUE(capture.Packets().empty());
    // Set directly to stand for a running recruitment; the same click now goes out.
    manager.recruitState = 2;
    ASSERT_TRUE(slots.Fire("OnTeamRecruitmentMembersAccept"));
    ASSERT_TRUE(slots.Fire("OnTeamRecruitmentMembersReject"));
    // Accepting keeps the selection, as the reject that follows still names applicant 44.
    EXPECT_EQ(SentMessages(), (std::vector<Sent>{{130, WireBytes().I32(44)}, {131, WireBytes().I32(44)}}));
    // The level fields start again at 0 and 99999 after a reset.
    values.Clear();
    // The reset also drops the selected applicant, so its id becomes -1.
    manager.Reset();
    EXPECT_EQ(Emitted("team_recruitment_min_lvl"), (std::vector<std::wstring>{L"0"}));
    EXPECT_EQ(Emitted("team_recruitment_max_lvl"), (std::vector<std::wstring>{L"99999"}));
    EXPECT_EQ(manager.selectedRecruitMemberId, -1);
}

} // namespace
