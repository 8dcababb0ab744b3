/*
 * Drives a CharManager by its slots and its methods against the shipped dialogs, and compares what
 * it emits, sends and shows with the expected texts. Player data goes in through global variables.
 * It comes out as named values kept by the recording holder, table rows caught by a probe, request
 * bytes in the packet capture, and the state of the real sheet and its tabs. The manager has to
 * exist before the dialogs are loaded, since bindings are made while they are built. The last test
 * runs without dialogs, to cover a sheet that cannot be found.
 */
#include "logic/character/char_manager.h"

#include "core/config.h"
#include "game/game_status.h"
#include "gui/toolkit/qvgui_factory.h"
#include "gui/widgets/choices/qvgui_tab_control.h"
#include "logic/character/character_dialogs.h"
#include "model/items/game_data_names.h"
#include "model/items/skill_sets.h"
#include "services/account_information.h"
#include "services/game_values.h"
#include "support/packet_capture.h"
#include "support/platform_doubles.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"
#include "support/window_manager_harness.h"

#include <gmock/gmock.h>
#include <cwctype>
#include <gtest/gtest.h>

using testing::ElementsAre;

namespace
{

// Widens byte by byte without decoding: ASCII text comes out unchanged, while a UTF-8 character of
// several bytes would become several wide characters.
std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

// Keeps the skills table's rows as "id:name:level" texts.
struct TableProbe : qvgui::SlotHolder
{
    // Replaces the previous rows, so `last` holds the latest emission alone, while `emitted` keeps
    // counting over the whole test. The rows are only read here, because the layout's table
    // receives the same list afterwards.
    void OnRows(qvgui::QVGUITable::RowList& rows)
    {
        last.clear();
        for (const auto& row : rows)
            last.push_back(std::wstring(row.userData.c_str()) + L":" + row.cells[0].text.c_str() + L":" +
                           row.cells[1].text.c_str());
        ++emitted;
    }
    std::vector<std::wstring> last;
    int emitted = 0;
};

class CharManagerTest : public testing::Test
{
protected:
    // Fills the globals the sheet reads before anything is refreshed. The order of the rest
    // matters: the configuration is loaded before the host hands it out, and the probe is
    // connected before the dialogs are built.
    CharManagerTest()
    {
        config.OpenDocument(folder.File("UserConfig.xml"));
        config.Load();
        dialogs.host.config = &config;
        skillLevels.clear();
        PlayerCharacterName = "Vela Orn";
        PlayerCharacterLevel = 12.7;
        PlayerKillCount = 15320;
        Account.spacePoints = 4200;
        PlayerDeathDebt = 1.5;
        PlayerSkillPoints = 7;
        // Before the layout's table, which takes the rows over.
        auto* rows = dynamic_cast<sigslot::signal1<qvgui::QVGUITable::RowList&>*>(
            dialogs.Registry().FindSignal({CharManager::kName, std::string(CharManager::kSkillsTableValue)}));
        // Null means that no such signal is registered or that it carries another payload type, as
        // the cast fails in both cases. The guard below lets the constructor go on, so that this
        // is reported as a failed expectation.
        EXPECT_NE(rows, nullptr);
        if (rows != nullptr)
            rows->connect(&table, &TableProbe::OnRows);
        EXPECT_TRUE(dialogs.Load());
    }
    ~CharManagerTest() override
    {
        // The globals outlive the fixture, so trained skills, debt and account would otherwise
        // reach whichever test runs next in the process.
        skillLevels.clear();
        PlayerDeathDebt = 0;
        Account = {};
    }
    // Takes the expected name from the same lookup and host setting as the game data, so the tests
    // hold no skill names of their own.
    std::wstring Skill(int16_t id)
    {
        return Wide(GetSkillName(config.Settings().host, id));
    }
    irr::gui::IGUIElement* Sheet() { return dialogs.Dialog(CharManager::kDialog); }
    // Dereferences the sheet unchecked, so it may be called only once the sheet is built. The
    // result is null when the element with that id is missing or is no tab control.
    qvgui::IQVGUITabControl* Tabs()
    {
        return dynamic_cast<qvgui::IQVGUITabControl*>(Sheet()->getElementFromId(CharManager::kTabControlId));
    }

    ScopedEnv locale{"LC_ALL", std::string("C")};
    TempFolder folder;
    FixedDesktop desktop{platform::ScreenRect{0, 0, 1920, 1040}};
    MemoryCredentialStore credentials;
    // Holds pointers to the desktop and the credential store, which must therefore be declared
    // above it to be built earlier and destroyed later.
    Config config{ConfigPlatform{&desktop, &credentials, std::chrono::milliseconds(0)}};
    PacketCapture packets;
    CharacterDialogs dialogs;
    // The initialisers from here to the driver call into `dialogs`, and the driver takes the
    // manager as well, so these members have to stay in this order.
    CharManager manager{dialogs.Registry(), dialogs.host};
    RecordingHolder values{dialogs.Registry(), CharManager::kName, CharManager::Window().ValueNames()};
    SlotDriver driver{dialogs.Registry(), manager};
    TableProbe table;
};

TEST_F(CharManagerTest, RefreshAllShowsTheSheetAndAsksForTheDebtAndTheSlots)
{
    EXPECT_TRUE(values.Unbound().empty());
    skillLevels = {{3, 2}};
    ASSERT_TRUE(driver.Fire("RefreshAll"));
    EXPECT_EQ(values.Last("static_name_text"), L"Vela Orn");
    // The number in brackets is the level cut to a whole number, not rounded: 12.7 gives 12.
    EXPECT_EQ(values.Last("static_level_text"), Wide(FormatLevelNumber(12.7)) + L" (12)");
    EXPECT_EQ(values.Last("static_kills_text"), L"15320");
    EXPECT_EQ(values.Last("static_spacepoints_text"), L"4200");
    // The debt is shown in thousandths: 1.5 reads 1500.
    EXPECT_EQ(values.Last("static_deathdebt_text"), L"1500");
    EXPECT_EQ(values.Last("static_skillpoints_text"), L"7");
    EXPECT_EQ(values.Last("static_skilldesc_text"), L"Select a skill to view it's description");
    EXPECT_EQ(table.last, (std::vector<std::wstring>{L"3:" + Skill(3) + L":2"}));
    // Each request is its three-byte header alone: an empty payload's length, then the type.
    EXPECT_EQ(packets.Packets(), (std::vector<std::vector<uint8_t>>{{0, 0, 145}, {0, 0, 148}}));

    // SetKills sends the death debt too. A debt of zero has to replace the 1500 left by the
    // refresh with an empty text, and a negative one is treated as no debt.
    for (const double debt : {0.0, -2.0})
    {
        PlayerDeathDebt = debt;
        manager.SetKills();
        EXPECT_EQ(values.Last("static_deathdebt_text"), L"") << debt;
    }
    manager.ShowLevel(40.2); // the server's level report
    EXPECT_EQ(values.Last("static_level_text"), Wide(FormatLevelNumber(40.2)) + L" (40)");
}

TEST_F(CharManagerTest, TheSkillPointDebtOrCreditAndItsTooltip)
{
    // The sign chooses the wording and the amount is shown without it, in groups of three digits.
    // INT32_MIN is the edge case: its magnitude, 2147483648, does not fit in 32 signed bits, so it
    // has to be taken in a wider type. The lists are compared in order: a zero amount empties both
    // texts before hiding the line, any other amount shows the line first.
    const struct
    {
        int32_t amount;
        std::vector<EmittedValue> emitted;
    } cases[] = {
        {0,
         {{"static_skillpointdebt_text", L""},
          {"static_skillpointdebt_tooltip", L""},
          {"static_skillpointdebt_visible", L"false"}}},
        {-5,
         {{"static_skillpointdebt_visible", L"true"},
          {"static_skillpointdebt_text", L"Skill Point Debt: 5"},
          {"static_skillpointdebt_tooltip", L"You will receive 4 skill points per level until your debt is paid."}}},
        {1234567,
         {{"static_skillpointdebt_visible", L"true"},
          {"static_skillpointdebt_text", L"Skill Point Credit: 1,234,567"},
          {"static_skillpointdebt_tooltip",
           L"You will receive 6 skill points per level until your credit is reimbursed."}}},
        {INT32_MIN,
         {{"static_skillpointdebt_visible", L"true"},
          {"static_skillpointdebt_text", L"Skill Point Debt: 2,147,483,648"},
          {"static_skillpointdebt_tooltip", L"You will receive 4 skill points per level until your debt is paid."}}},
    };
    for (const auto& c : cases)
    {
        values.Clear();
        manager.SetSkillPointDebt(c.amount);
        EXPECT_EQ(values.Log(), c.emitted) << c.amount;
    }
}

TEST_F(CharManagerTest, TheSevenSlotPairsInTheirOrder)
{
    using managers::OwnershipSlot;
    // Each pair is the total, then the number in use. The totals all differ, so a value read from
    // the wrong entry would show. The values are not sent in array order: the base slots come
    // first and are the fourth entry, {5, 2}, giving 2/5 and 0.4. The sixth entry has a total of
    // zero, for which the fraction must be 0 instead of a division by zero.
    manager.ownershipSlots = {OwnershipSlot{4, 1}, OwnershipSlot{2, 0}, OwnershipSlot{3, 0}, OwnershipSlot{5, 2},
                              OwnershipSlot{1, 1}, OwnershipSlot{0, 0}, OwnershipSlot{8, 3}};
    manager.SetOwnershipSlots();
    EXPECT_EQ(values.Log(), (std::vector<EmittedValue>{
                                {"static_base_slot_fraction", L"0.400000"},
                                {"static_base_slot_text", L"2/5"},
                                {"static_account_base_slot_fraction", L"1.000000"},
                                {"static_account_base_slot_text", L"You are using 1 of 1 account base slots"},
                                {"static_combat_slave_slot_fraction", L"0.250000"},
                                {"static_combat_slave_slot_text", L"1/4"},
                                {"static_wild_slave_slot_fraction", L"0.000000"},
                                {"static_wild_slave_slot_text", L"You are using 0 of 3 wild bot slots"},
                                {"static_showwildslave", L"false"},
                                {"static_trade_slave_slot_fraction", L"0.000000"},
                                {"static_trade_slave_slot_text", L"0/2"},
                                {"static_perma_drone_slot_fraction", L"0.000000"},
                                {"static_perma_drone_slot_text", L"0/0"},
                                {"static_ship_slot_fraction", L"0.375000"},
                                {"static_ship_slot_text", L"3/8"},
                            }));
    // One wild slot in use is enough to show the line; with a total of 3 and none in use it was
    // hidden above.
    manager.ownershipSlots[managers::kWildSlaveSlots].inUse = 1;
    manager.SetOwnershipSlots();
    EXPECT_EQ(values.Values("static_showwildslave").back(), L"true");
}

TEST_F(CharManagerTest, TheSkillsTableListsTrainedSkillsAndFiltersByTheSearch)
{
    // Id -4 is left out although it has a level, and id 2 because its level is 0. The other three
    // come out by ascending id, whatever order they are written in here.
    skillLevels = {{-4, 3}, {2, 0}, {7, 1}, {1, 5}, {30000, 2}};
    manager.SetSkills();
    EXPECT_EQ(table.last, (std::vector<std::wstring>{L"1:" + Skill(1) + L":5", L"7:" + Skill(7) + L":1",
                                                     L"30000:" + Skill(30000) + L":2"}));
    // The search is upper-cased on both sides and matched anywhere in the name.
    const std::wstring name = Skill(7);
    // Guards the substring below, which starts at the second character and would throw on an empty
    // name. Starting there also makes the search text miss the beginning of the name.
    ASSERT_GE(name.size(), 3u);
    std::wstring lower = name.substr(1, 3);
    for (wchar_t& c : lower)
        c = static_cast<wchar_t>(std::towlower(c));
    ASSERT_TRUE(driver.Text("CharacterTableSkillsSearchChanged", lower));
    // Other skill names may hold the same letters, so the row is looked for among the results
    // rather than expected alone.
    EXPECT_THAT(table.last, testing::Contains(L"7:" + name + L":1"));
    // A rebuild with the same search would give equal rows, so only the number of emissions can
    // tell whether one took place.
    const int rebuilt = table.emitted;
    ASSERT_TRUE(driver.Text("CharacterTableSkillsSearchChanged", lower)); // the same text: no rebuild
    EXPECT_EQ(table.emitted, rebuilt);
    ASSERT_TRUE(driver.Text("CharacterTableSkillsSearchChanged", L"no skill is called this"));
    EXPECT_TRUE(table.last.empty());

    ASSERT_TRUE(driver.Text("SetSkillDescription", L"7"));
    EXPECT_EQ(values.Last("static_skilldesc_text"), Wide(GetSkillDescription(config.Settings().host, 7)));
    // Text that is no number is read as id 0, so the description of skill 0 is shown and the slot
    // still succeeds.
    ASSERT_TRUE(driver.Text("SetSkillDescription", L"not a number"));
    EXPECT_EQ(values.Last("static_skilldesc_text"), Wide(GetSkillDescription(config.Settings().host, 0)));
}

TEST_F(CharManagerTest, EachTabNamesItsPageAndAClickedTabShowsIt)
{
    ASSERT_NE(Tabs(), nullptr);
    // Starts from the avatar page, so that the click below has a page to replace.
    manager.ResetToAvatarTab();
    ASSERT_TRUE(driver.Fire("MarkVisible")); // the sheet revealed
    ASSERT_NE(Tabs()->getTab(3), nullptr);
    // The tab's data is the very text a click passes to OpenTabPage, so it is read from the layout
    // and handed on unchanged.
    const irr::core::stringw missions = Tabs()->getTab(3)->getData();
    EXPECT_EQ(missions, irr::core::stringw(CharManager::kMissionsTab));
    EXPECT_TRUE(Tabs()->getTab(1)->getData().empty()); // a tab without a page of its own
    ASSERT_TRUE(driver.Text("OpenTabPage", missions.c_str()));
    EXPECT_EQ(manager.currentTab, missions);
    // The page's dialog is built when its tab is opened, and the avatar page's dialog is not kept
    // beside it.
    EXPECT_NE(dialogs.Dialog("missionViewerDialog"), nullptr);
    EXPECT_EQ(dialogs.Dialog("avatarDialog"), nullptr);
    ASSERT_TRUE(driver.Text("OpenTabPage", L"")); // nothing to show: the page stays
    EXPECT_EQ(manager.currentTab, missions);
}

TEST_F(CharManagerTest, TheMissionsKeyOpensClosesAndSwitchesAndTheResetLeavesTheAvatarTab)
{
    ASSERT_NE(Sheet(), nullptr);
    ASSERT_NE(Tabs(), nullptr);
    // Hidden: shown on the missions tab.
    manager.ToggleMissions();
    // The visible value is sent once, although the same call also selects the tab.
    EXPECT_EQ(values.Values("dialog_character_visible"), std::vector<std::wstring>{L"true"});
    EXPECT_TRUE(manager.visible); // the sheet reported itself shown
    EXPECT_EQ(manager.currentTab, irr::core::stringw(CharManager::kMissionsTab));
    EXPECT_EQ(Tabs()->getActiveTab(), 3);
    // Shown on the missions tab: hidden.
    manager.ToggleMissions();
    EXPECT_FALSE(Sheet()->isVisible());
    EXPECT_FALSE(manager.visible);
    // Shown on another tab: switched, left shown.
    Sheet()->setVisible(true);
    ASSERT_TRUE(driver.Fire("ForceClassSkillTab"));
    EXPECT_EQ(Tabs()->getActiveTab(), 4);
    // Cleared so that the empty log below proves that switching tabs sends no visibility change.
    values.Clear();
    manager.ToggleMissions();
    EXPECT_TRUE(values.Log().empty());
    EXPECT_EQ(Tabs()->getActiveTab(), 3);
    EXPECT_TRUE(Sheet()->isVisible());

    // Leaving another tab does three things together: it selects the first tab, brings up the
    // avatar page and hides the sheet.
    manager.ResetToAvatarTab();
    EXPECT_EQ(manager.currentTab, irr::core::stringw(CharManager::kAvatarTab));
    EXPECT_EQ(Tabs()->getActiveTab(), 0);
    EXPECT_FALSE(Sheet()->isVisible());
    EXPECT_NE(dialogs.Dialog("avatarDialog"), nullptr);
    // Already on the avatar tab: nothing changes, not even a shown sheet.
    Sheet()->setVisible(true);
    values.Clear();
    manager.ResetToAvatarTab();
    EXPECT_TRUE(values.Log().empty());
    EXPECT_TRUE(Sheet()->isVisible());
}

// The host is given no dialogs, so there is no sheet to reset. The current tab has to stay as it
// was: a reset that finds the avatar tab already current does nothing, so recording it here would
// make a later reset skip its work.
TEST(CharManagerWithoutItsSheet, TheResetLogsAndKeepsTheTab)
{
    FakeCharacterHost host;
    qvgui::BindingRegistry registry;
    CharManager manager{registry, host};
    manager.currentTab = L"classSkillsDialog";
    manager.ResetToAvatarTab();
    EXPECT_EQ(manager.currentTab, irr::core::stringw(L"classSkillsDialog"));
}

} // namespace
