// The station's Control page: its texts, tooltips and fractions of a player base, the frame's refresh gate,
// the base log on both clocks, the player's changes and transfers on the wire; the vendible goods read from
// the server's replies, listed by kind and name on the game clock's throttle, opening the vendor dialog,
// and the import sent as typed.
#include "logic/station/control_manager.h"

#include "logic/station/new_vendible_manager.h"
#include "logic/station/station_texts.h"
#include "logic/station/station_window.h"
#include "game/object_loop.h"
#include "messages/message_catalogue.h"
#include "model/items/item.h"
#include "net/dispatcher.h"
#include "net/server_globals.h"
#include "services/calendar_clock.h"

#include "support/log_capture.h"
#include "support/recording_prompts.h"

#include "station_test_fixture.h"

namespace
{

// The calendar time throughout these tests: a story's stored time is this value minus the age it
// arrives with, so the expected times are exact.
constexpr int64_t kNow = 1'800'000'000;
// These four are types of received messages. Sent ones are compared as bare numbers, and 28 occurs
// in both directions with different contents: a count of goods coming in, a credits transfer going
// out.
constexpr uint8_t kVendList = 28;
constexpr uint8_t kVendItem = 92;
constexpr uint8_t kStationStory = 43;
constexpr uint8_t kCredits = 14;

// Keeps the dialog names in the order they were asked for instead of opening anything, so a dialog
// asked for twice shows up twice.
class FakeControlHost final : public ControlHost
{
public:
    void ShowDialog(const std::string& dialog) override { shown.push_back(dialog); }
    std::vector<std::string> shown;
};

// The vendible rows: per row its data and cells joined by "/".
struct VendibleProbe : qvgui::SlotHolder
{
    // An emission replaces the rows kept before and raises the counter, which lets a test tell a
    // rebuild that gave the same rows from one that was held back.
    void OnRows(qvgui::QVGUITable::RowList& rows)
    {
        last.clear();
        for (const qvgui::QVGUITable::Row& row : rows)
        {
            std::wstring shown = std::wstring(row.userData.c_str()) + L":";
            for (const qvgui::QVGUITableCell& cell : row.cells)
            {
                // The slash follows each cell, the last one included, so good 7 reads "7:Gamma
                // Laser/1/3/2/".
                shown += std::wstring(cell.text.c_str()) + L"/";
                // Checked inside the probe, so a test that receives rows also checks their colour
                // without asking for it.
                EXPECT_EQ(cell.color.color, ControlManager::kVendibleColour);
            }
            last.push_back(shown);
        }
        ++emitted;
    }
    std::vector<std::wstring> last;
    int emitted = 0;
};

// Credits as the user's regional settings group them.
std::wstring Grouped(int64_t value)
{
    // Built with FormatInteger rather than written out, so the expectation follows whatever
    // separator is in force.
    return WidenBytes(FormatInteger(value, true));
}

// One plain or tagged vendible record on the wire.
WireBytes& Record(WireBytes& bytes, int16_t id, const std::string& name, uint8_t kind, int64_t price1,
                  int64_t price2)
{
    // The third price is left to the caller, because a record tagged 0 has none. Returning the
    // same bytes lets the caller chain the missing price with I64.
    return bytes.I16(id).Str(name).U8(kind).I64(price1).I64(price2);
}

// Registers the page, the recording prompts and the vendor dialog's manager under their names and
// connects the probes before a test body runs. Text values go to the recording holders; the
// vendible rows travel as a row list on their own signal, so they need a separate probe.
class ControlManagerTest : public StationTest
{
protected:
    static constexpr int32_t kUserBaseId = 701;

    ControlManagerTest()
    {
        InstallServerMessages();
        // The calendar clock is shared by the whole process, so the previous one is kept here and
        // put back by the destructor.
        previousCalendar_ = SetCalendarClock([] { return kNow; });
        logic.RegisterHandler(ControlManager::kName, &control);
        logic.RegisterHandler(managers::GenericEntryManager::kName, &prompts);
        logic.RegisterHandler(NewVendibleManager::kName, &vendor);
        // The cast gives null when the signal is missing and also when it carries another argument
        // type, so the one check below covers both.
        auto* rows = dynamic_cast<sigslot::signal1<qvgui::QVGUITable::RowList&>*>(
            registry.FindSignal({ControlManager::kName, std::string(ControlManager::kVendibleRowsValue)}));
        // A non-fatal check: googletest's ASSERT macros return from the function and cannot be
        // used in a constructor, hence the separate null test that follows.
        EXPECT_NE(rows, nullptr);
        if (rows != nullptr)
            rows->connect(&vendibles, &VendibleProbe::OnRows);
    }
    ~ControlManagerTest() override
    {
        SetCalendarClock(previousCalendar_);
        // The feature bits are global; a test that sets the owners' bit would otherwise change
        // what the next one sees.
        ServerFeaturesHigh = 0;
    }

    // Docks the player at a base of their own with known values.
    UserBase& DockAtUserBase()
    {
        userBase = AddRegistered<UserBase>(kUserBaseId, 0, 0);
        userBase->m_name = "Keep";
        userBase->m_credits = 1234567;
        userBase->m_baseValue = 7;
        userBase->m_userText1 = "Vexa";
        // Half of the maximum, which gives the fraction 0.5 and the text "2.50m / 5.00m" on the
        // page.
        userBase->m_shield = 2'500'000;
        userBase->m_maxShield = 5'000'000;
        // Shown as "1,234 sps": the fractional part is cut, not rounded up to 1,235.
        userBase->m_shieldRegen = 1234.9;
        userBase->m_energy = 300;
        userBase->m_maxEnergy = 1200;
        userBase->m_energyRegen = 25;
        userBase->m_cargoCapacity = 1000;
        // Deliberately different from the 64 "Workers" added by the page test, so it is visible
        // which of the two supplies the capacity.
        userBase->m_workforce = 40;
        userBase->m_workforceUsed = 10;
        userBase->m_dockingPrivs = 7;
        userBase->m_constructPrivs = 2;
        userBase->m_managePrivs = 1;
        // Zero means no team owns the base and the button offers "Make Team Base"; a value such as
        // 5 turns it into the removal.
        userBase->m_userValue = 0;
        // The ship leaves the fixture's station before it is added to the new base, so that it is
        // not listed as docked at both.
        base->RemoveDockedShip(kShipId);
        userBase->AddDockedShip(ship, true);
        dockedBaseId = kUserBaseId;
        ForgetPlayerShip();
        return *userBase;
    }
    // Needs DockAtUserBase first, because userBase is null until then.
    Item& AddBaseItem(const std::string& name, int32_t quantity, int32_t size)
    {
        auto item = std::make_unique<Item>();
        // The id follows from the number of items already held, so items that are added one after
        // another get different ids: 9000, then 9001.
        item->m_itemId = 9000 + static_cast<int32_t>(userBase->Items().size());
        item->m_name = name;
        item->m_quantity = quantity;
        item->m_size = size;
        // The reference is taken before the move, since the local pointer is empty afterwards.
        Item& added = *item;
        userBase->AddItem(std::move(item));
        return added;
    }
    std::vector<std::wstring> Emitted(const std::string& name) const { return values.Values(name); }
    static void Receive(uint8_t type, const std::vector<uint8_t>& payload) { DispatchPacket(type, payload); }

    // Declared ahead of the manager that is given it: members are built in declaration order and
    // destroyed in reverse.
    FakeControlHost host;
    ControlManager control{registry, host};
    RecordingPrompts prompts;
    NewVendibleManager vendor{registry};
    RecordingHolder values{registry, ControlManager::kName, ControlManager::Window().ValueNames()};
    RecordingHolder vendorValues{registry, NewVendibleManager::kName, NewVendibleManager::Window().ValueNames()};
    SlotDriver slots{registry, control};
    VendibleProbe vendibles;
    UserBase* userBase = nullptr;

private:
    CalendarClock previousCalendar_ = nullptr;
};

// ---- The page.

TEST_F(ControlManagerTest, ThePageShowsThePlayerBaseTextsTooltipsAndFractions)
{
    DockAtUserBase();
    // Must be set before the page opens; the owner's name is filled in only with this bit, as the
    // third owner text "Vexa" shows.
    ServerFeaturesHigh = ControlManager::kOwnerFeature;
    AddBaseItem("Ore", 5, 30);
    // Together with the ore this fills 5 x 30 + 64 x 1 = 214 of 1,000 units, so 786 are free and
    // the fraction is 0.214.
    AddBaseItem("Workers", 64, 1);
    ASSERT_TRUE(slots.Fire("OnInitProps"));
    // Each entry lists all texts a value emitted during the one call, in order, so a superfluous
    // or missing emission fails as well as a wrong last text.
    const std::pair<const char*, std::vector<std::wstring>> expected[] = {
        {"static_owner_text", {L"N/A", L"N/A", L"Vexa"}},
        {"static_creds_text", {Grouped(1234567), Grouped(1234567)}},
        // The plain first shields text is replaced by the refresh in the same call.
        {"static_shields_text", {L"2.5e+06", L"2.50m / 5.00m"}},
        {"static_shields_tooltip", {L"1,234 sps"}},
        {"controlShieldsFraction", {L"0.000000", L"0.5"}},
        {"static_tech_text", {L"7"}},
        {"combo_dockingprivs_text", {L"Me|Director|Councillor|Officer|Operator|Soldier|Peon|Anyone"}},
        {"combo_constructprivs_text", {L"Me|Director|Councillor|Officer|Operator|Soldier|Peon"}},
        {"static_juice_text", {L"300 / 1,200"}},
        {"static_juice_tooltip", {L"25 eps"}},
        {"controlJuiceFraction", {L"0.000000", L"0.25"}},
        {"static_internalspace_text", {L"214 / 1,000"}},
        {"static_internalspace_tooltip", {L"786 free"}},
        {"controlInternalspaceFraction", {L"0.000000", L"0.214"}},
        // The workforce capacity comes from the "Workers" item.
        {"static_workforce_text", {L"10 / 64"}},
        {"static_workforce_tooltip", {L"54 free"}},
        {"controlWorkforceFraction", {L"0.000000", L"0.15625"}},
        {"combo_dockingprivs_selected", {L"7"}},
        {"combo_manageprivs_selected", {L"1"}},
        {"combo_constructprivs_selected", {L"2"}},
        {"button_teambase_text", {L"Make Team Base"}},
    };
    for (const auto& [name, texts] : expected)
        EXPECT_EQ(Emitted(name), texts) << name;
    // The refresh writes the item's quantity into the base itself, replacing the 40 set at
    // docking. With 10 in use that leaves 54 free and a fraction of 10 / 64 = 0.15625.
    EXPECT_EQ(userBase->m_workforce, 64);
    EXPECT_TRUE(values.Unbound().empty());
}

TEST_F(ControlManagerTest, EmptyCapacitiesDivideByOneAndAMissingWorkersItemKeepsTheCapacity)
{
    UserBase& user = DockAtUserBase();
    // A maximum of 0 is replaced by 1 in the division, so the fraction becomes the plain amount:
    // 2,500,000 / 1 appears as 2.5e+06.
    user.m_maxShield = 0;
    user.m_maxEnergy = 0;
    // No item was added here, so the used space is 0 and the fraction 0 / 1 stays 0.
    user.m_cargoCapacity = 0;
    user.m_workforce = 0;
    // With no "Workers" item the stored capacity of 0 is kept and shown as it is, "3 / 0", while
    // the fraction divides by 1 and gives 3.
    user.m_workforceUsed = 3;
    user.m_userValue = 5;
    ASSERT_TRUE(slots.Fire("OnInitProps"));
    EXPECT_EQ(values.Last("controlShieldsFraction"), L"2.5e+06");
    EXPECT_EQ(values.Last("controlJuiceFraction"), L"300");
    EXPECT_EQ(values.Last("controlInternalspaceFraction"), L"0");
    EXPECT_EQ(values.Last("controlWorkforceFraction"), L"3");
    EXPECT_EQ(values.Last("static_workforce_text"), L"3 / 0");
    EXPECT_EQ(values.Last("button_teambase_text"), L"Remove Team Ownership");
    // Without the owners' feature bit the owner stays unknown.
    EXPECT_EQ(values.Last("static_owner_text"), L"N/A");
}

TEST_F(ControlManagerTest, AStationNotOwnedByPlayersShowsOnlyItsHullValues)
{
    // This is the fixture's ordinary station: DockAtUserBase was not called, so there is no player
    // base to read ranks or workforce from.
    base->m_credits = 50;
    ASSERT_TRUE(slots.Fire("OnInitProps"));
    EXPECT_EQ(values.Last("static_creds_text"), L"50");
    EXPECT_EQ(values.Last("static_owner_text"), L"N/A");
    // Checks that the value was not emitted at all, which differs from being emitted with an empty
    // text.
    EXPECT_TRUE(Emitted("static_workforce_text").empty());
    EXPECT_TRUE(Emitted("combo_dockingprivs_selected").empty());
}

TEST_F(ControlManagerTest, TheFrameRefreshesOnlyAfterThePageWasShownAndTheBaseHadNews)
{
    DockAtUserBase();
    // The slot exists and answers, but before OnInitProps it must leave the page untouched.
    ASSERT_TRUE(slots.Fire("RefreshControl"));
    EXPECT_TRUE(values.Log().empty());
    ASSERT_TRUE(slots.Fire("OnInitProps"));
    // Drops what the opening emitted, so the next check sees the frame's own output.
    values.Clear();
    ASSERT_TRUE(slots.Fire("RefreshControl"));
    EXPECT_TRUE(values.Log().empty());
    // The base's news opens the gate for good.
    Receive(kCredits, WireBytes().I64(99).I32(kUserBaseId));
    // The same 99 is expected from both frames: the first refresh does not use up the news, and an
    // unchanged amount is still emitted.
    for (int frame = 0; frame < 2; ++frame)
        ASSERT_TRUE(slots.Fire("RefreshControl"));
    EXPECT_EQ(Emitted("static_creds_text"), (std::vector<std::wstring>{L"99", L"99"}));
}

// ---- The base log.

TEST_F(ControlManagerTest, TheBaseLogListsRecentStoriesFirstEachNewestFirst)
{
    control.ReadStationStory("old", 30);
    control.ReadStationStory("fresh", 29);
    // The bar separates cells and rows in the table text, so one inside a story has to be
    // replaced; it comes out as the letter l in "AlB".
    control.ReadStationStory("A|B", 75);
    // 7507 seconds are 125 x 60 + 7 and shown as "125:07", because minutes are not carried over
    // into hours.
    control.ReadStationStory("ancient", 7507);
    // Has the same age as "fresh" and arrives later; it must be listed after it, so equal times
    // keep their order of arrival.
    control.ReadStationStory("fresh too", 29);
    // The limit lies between the ages used: 29 seconds counts as recent, 30 already as older.
    ASSERT_EQ(control.RecentStory().size(), 2u);
    control.RefreshBaseLog();
    EXPECT_EQ(values.Last("table_baselog_text"), L"00:29|fresh   |00:29|fresh too   |00:30|old   |01:15|AlB   |"
                                                 L"125:07|ancient   |");
    // Within a second of game clock the log stays as it is.
    control.ReadStationStory("later", 1);
    GameClock += ControlManager::kBaseLogInterval - 1;
    control.RefreshBaseLog();
    EXPECT_EQ(Emitted("table_baselog_text").size(), 1u);
    // Now the full interval has passed since the last emission, and the story read in between may
    // appear.
    GameClock += 1;
    control.RefreshBaseLog();
    EXPECT_EQ(Emitted("table_baselog_text").size(), 2u);
    // Undocking forgets the stories and leaves the shown log.
    control.ClearVendorLists();
    // Moves past the interval so that the throttle cannot be what keeps the log quiet; the emptied
    // story lists are.
    GameClock += ControlManager::kBaseLogInterval;
    control.RefreshBaseLog();
    EXPECT_EQ(Emitted("table_baselog_text").size(), 2u);
}

TEST_F(ControlManagerTest, TheRecentStoryKeepsItsFiftyNewestAtARebuild)
{
    // The remainder keeps the ages below 30, so all 60 stories land in the recent list and none in
    // the older one.
    for (int32_t age = 0; age < 60; ++age)
        control.ReadStationStory("s" + std::to_string(age), age % 30);
    // Reading does not trim the list; the limit is applied when the log is rebuilt.
    EXPECT_EQ(control.RecentStory().size(), 60u);
    control.RefreshBaseLog();
    // Ages 0 to 24, each present twice, make up the 50 stories that stay, so the oldest one left
    // is 24 seconds old.
    ASSERT_EQ(control.RecentStory().size(), ControlManager::kRecentStories);
    EXPECT_EQ(control.RecentStory().front().time, kNow);
    // Ages 0 to 29 come twice; the 50 newest end with ages 24 (both) and 25 (one of two).
    EXPECT_EQ(control.RecentStory().back().time, kNow - 24);
}

TEST_F(ControlManagerTest, TheClientsHooksForgetTheStoriesAtLogoutAndCarryAHeldBackListOut)
{
    InstallStationWindowHooks();
    // One story below and one above the 30 second limit, so that both lists have something to lose
    // at logout.
    control.ReadStationStory("Raid repelled", 12);
    control.ReadStationStory("Founded", 4000);
    ResetGameStatus();
    EXPECT_TRUE(control.RecentStory().empty());
    EXPECT_TRUE(control.OlderStory().empty());
    // Puts the clock a whole interval past zero, so the first rebuild runs at once and the second,
    // at the same clock, is held back.
    GameClock = ControlManager::kVendibleRebuildInterval;
    control.RebuildVendibleList(false);
    control.RebuildVendibleList(false);
    ASSERT_EQ(vendibles.emitted, 1);
    // Calls the hook directly in place of a frame. The held-back rebuild is still pending, so one
    // more emission must follow.
    GetObjectLoopHooks().vendibleRebuild();
    EXPECT_EQ(vendibles.emitted, 2);
}

TEST_F(ControlManagerTest, AStoryArrivesThroughItsServerMessageAndACutOneAddsNothing)
{
    // The payload is the text followed by the age in seconds as four bytes.
    Receive(kStationStory, WireBytes().Str("Raid repelled").I32(12));
    // Two bytes where the age needs four: the text was readable, yet the story must not be kept.
    Receive(kStationStory, WireBytes().Str("Half").U16(1));
    ASSERT_EQ(control.RecentStory().size(), 1u);
    EXPECT_EQ(control.RecentStory().front().text, "Raid repelled");
    EXPECT_EQ(control.RecentStory().front().time, kNow - 12);
}

// ---- The player's changes.

TEST_F(ControlManagerTest, ChangesAndTransfersGoOutAsTheBaseMessages)
{
    DockAtUserBase();
    // Becomes the upper limit of the prompt toward the base; the prompt toward the ship takes its
    // limit from the base's 1,234,567 instead.
    PlayerCredits = 800;
    struct Case
    {
        const char* what;
        std::function<void()> act;
        std::vector<StationMessage> sent;
    };
    // All these changes share one message: base id, a code for what changes, then the new value as
    // text, even when it is a rank.
    const auto change = [](uint8_t code, const std::string& text) {
        return StationMessage{25, WireBytes().I32(kUserBaseId).U8(code).Str(text)};
    };
    // Ranks are parsed leniently: leading blanks, a plus sign and trailing letters are accepted,
    // text without digits gives 0, and a negative number sends nothing. A transfer's sign gives
    // its direction, -500 toward the base and 500 toward the ship, and an answer other than the 1
    // used here, such as 2, cancels it.
    const Case cases[] = {
        {"rename, low byte of each character", [&] { slots.Text("SetName", L"Keep\u0141"); },
         {change(0, "Keep\x41")}},
        {"description", [&] { slots.Text("SetDescription", L"Quiet harbor"); }, {change(1, "Quiet harbor")}},
        {"docking rank", [&] { slots.Text("OnSelchangeDockingPrivs", L" 7"); }, {change(2, "7")}},
        {"construction rank without digits", [&] { slots.Text("OnSelchangeConstructPrivs", L"x"); },
         {change(3, "0")}},
        {"management rank", [&] { slots.Text("OnSelchangeManagePrivs", L"+4th"); }, {change(4, "4")}},
        {"negative rank", [&] { slots.Text("OnSelchangeManagePrivs", L"-1"); }, {}},
        {"make team base", [&] { slots.Fire("OnTeamBase"); }, {change(5, "1")}},
        {"remove team ownership",
         [&]
         {
             // The value stays 5 for the cases that follow, so the "make team base" case has to
             // come before this one.
             userBase->m_userValue = 5;
             slots.Fire("OnTeamBase");
         },
         {change(5, "0")}},
        {"credits to base", [&] { control.TransferToBase(1, 500); },
         {{28, WireBytes().I32(0).I32(kUserBaseId).I64(-500)}}},
        {"credits to ship", [&] { control.TransferFromBase(1, 500); },
         {{28, WireBytes().I32(0).I32(kUserBaseId).I64(500)}}},
        {"cancelled transfer", [&] { control.TransferToBase(2, 500); }, {}},
    };
    for (const Case& c : cases)
    {
        // Cleared before the action, so an empty expected list proves that this case sent nothing.
        ClearSent();
        c.act();
        EXPECT_EQ(Sent(), c.sent) << c.what;
    }
    // The prompts ask with the base's name and the limits of each side.
    ASSERT_TRUE(slots.Fire("OnSetName"));
    ASSERT_TRUE(slots.Fire("OnXferMoney"));
    ASSERT_TRUE(slots.Fire("OnXferFromBase"));
    EXPECT_EQ(prompts.opened,
              (std::vector<std::wstring>{L"Set name:|Keep|SetName|1|270",
                                         L"How many credits to transfer to base?|0|XferMoney|Transfer|0|800",
                                         L"How many credits to transfer to ship?|0|XferFromBase|Transfer|0|1234567"}));
    // The player's credits are global as well and would otherwise reach the next test.
    PlayerCredits = 0;
}

TEST_F(ControlManagerTest, UndockedNothingIsAskedOrSent)
{
    // Without a docked base the slots still exist and can be fired; they have to return quietly.
    dockedBaseId = 0;
    for (const char* slot : {"OnSetName", "OnSetDescription", "OnTeamBase", "OnInitProps", "RefreshControl"})
        ASSERT_TRUE(slots.Fire(slot)) << slot;
    ASSERT_TRUE(slots.Text("SetName", L"x"));
    ASSERT_TRUE(slots.Text("OnSelchangeDockingPrivs", L"3"));
    // The answer 1 confirms the transfer, so it is the missing base that stops the message, not a
    // cancelled prompt.
    control.TransferToBase(1, 5);
    EXPECT_TRUE(Sent().empty());
    // Has to stand before OnXferFromBase, which does open a prompt even here.
    EXPECT_TRUE(prompts.opened.empty());
    // The credits prompt toward the base still opens; the one toward the ship offers nothing.
    ASSERT_TRUE(slots.Fire("OnXferFromBase"));
    EXPECT_EQ(prompts.opened,
              std::vector<std::wstring>{L"How many credits to transfer to ship?|0|XferFromBase|Transfer|0|0"});
}

// ---- The vendible goods.

TEST_F(ControlManagerTest, VendibleRecordsReadPlainThenTaggedAndACutRecordIsDropped)
{
    // Created before the messages arrive, so that the warning about the cut record is caught.
    LogCapture log;
    control.RequestVendibles();
    // One request goes out as two messages, in this order.
    EXPECT_EQ(SentTypes(), (std::vector<uint8_t>{26, 78}));
    EXPECT_TRUE(control.Loading());
    // One plain record and nothing after it.
    WireBytes single;
    Record(single, 10, "Iron Ore", 0, 5, 6).I64(7);
    Receive(kVendItem, single);
    // A plain first record followed by tagged ones: tag 1 carries the third price, tag 0 none; the last one
    // is cut inside its second price.
    WireBytes many;
    Record(many, 20, "Laser", 1, 100, 200).I64(300);
    // The tag byte is written while the first argument is evaluated, so it precedes the record's
    // id on the wire.
    Record(many.U8(0), 21, "Shield Mk I", 2, 40, 50);
    Record(many.U8(1), 22, "X", 4, 1, 2).I64(3);
    Record(many.U8(1), 23, "Cutoff", 4, 1, 2);
    std::vector<uint8_t> cut = many;
    // Removes half of the eight bytes of the last second price, so good 23 starts properly but
    // cannot be read to its end.
    cut.resize(cut.size() - 4);
    Receive(kVendItem, cut);
    // Good 10 from the first message is still there beside 20, 21 and 22: a further message adds
    // to the list instead of replacing it.
    EXPECT_EQ(control.Vendibles().size(), 4u);
    EXPECT_EQ(control.Vendibles().count(23), 0u);
    EXPECT_EQ(log.Warnings().size(), 1u);
    const managers::VendibleRecord& shield = control.Vendibles().at(21);
    EXPECT_EQ(shield.price3, 0);
    // A missing third price is stored as 0 and shown as "N/A".
    EXPECT_EQ(shield.price3Text, L"N/A");
    EXPECT_EQ(shield.kindName, L"Shield");
    EXPECT_EQ(control.Vendibles().at(10).price3Text, L"7");
    // A look-up of an unknown good keeps a default record, never listed.
    EXPECT_EQ(control.Vendible(99).id, -1);
    EXPECT_EQ(control.Vendible(99).kind, 255);
}

TEST_F(ControlManagerTest, TheLoadingMarkCountsTheGoodsSinceTheRequest)
{
    WireBytes one;
    Record(one, 1, "Ore", 0, 1, 1).I64(1);
    WireBytes two;
    Record(two, 2, "Gem", 0, 1, 1).I64(1);
    Receive(kVendItem, one);
    Receive(kVendItem, two);
    // The goods of an earlier request do not count for the next one.
    control.RequestVendibles();
    Receive(kVendList, WireBytes().I16(2));
    EXPECT_TRUE(control.Loading());
    // The same two goods arrive again and count toward the new request, although they were
    // received before it.
    Receive(kVendItem, one);
    EXPECT_TRUE(control.Loading());
    Receive(kVendItem, two);
    EXPECT_FALSE(control.Loading());
    // Goods before their count keep the mark; a count already reached clears it at once; a cut count
    // changes nothing.
    control.RequestVendibles();
    Receive(kVendItem, one);
    Receive(kVendItem, two);
    EXPECT_TRUE(control.Loading());
    // One byte where the count needs two; had it been taken as 2, the mark would already be gone.
    Receive(kVendList, WireBytes().U8(2));
    EXPECT_TRUE(control.Loading());
    Receive(kVendList, WireBytes().I16(2));
    EXPECT_FALSE(control.Loading());
}

TEST_F(ControlManagerTest, TheListShowsTheChosenKindAndSearchSortedByName)
{
    GameClock = ControlManager::kVendibleRebuildInterval;
    control.RequestVendibles();
    WireBytes goods;
    // Cells are name, first, third, second price, and a price of 0 is shown as "N/A": 10, 20 and 0
    // become "10/N/A/20".
    Record(goods, 5, "beta drive", 4, 10, 20).I64(0);
    Record(goods.U8(1), 6, "Alpha Drive", 4, 0, 25).I64(30);
    Record(goods.U8(1), 7, "Gamma Laser", 1, 1, 2).I64(3);
    // Counts toward the four announced goods, though its one-letter name keeps it out of the rows.
    Record(goods.U8(1), 8, "Q", 1, 1, 2).I64(3);
    Receive(kVendItem, goods);
    Receive(kVendList, WireBytes().I16(4));
    EXPECT_EQ(values.Last("vendible_loading_color"), L"00000000");
    // Byte order: capitals first; the one-letter name is never listed.
    EXPECT_EQ(vendibles.last, (std::vector<std::wstring>{L"6:Alpha Drive/N/A/30/25/", L"7:Gamma Laser/1/3/2/",
                                                         L"5:beta drive/10/N/A/20/"}));
    // The tab number is the kind plus one, since tab 0 stands for all goods: "5" selects kind 4,
    // the engines. The search ignores case.
    const std::pair<std::wstring, std::wstring> filters[] = {{L"5", L"VendibleTabChanged"}, {L"dRiV", L"VendibleSearchChanged"}};
    for (const auto& [text, slot] : filters)
    {
        // Without this step the change would be held back by the throttle and the probe would keep
        // the earlier rows.
        GameClock += ControlManager::kVendibleRebuildInterval;
        ASSERT_TRUE(slots.Text(std::string(slot.begin(), slot.end()), text));
    }
    EXPECT_EQ(vendibles.last, (std::vector<std::wstring>{L"6:Alpha Drive/N/A/30/25/", L"5:beta drive/10/N/A/20/"}));
    GameClock += ControlManager::kVendibleRebuildInterval;
    // Both filters apply together: the laser matches the text but is kind 1, while the chosen tab
    // still asks for kind 4.
    ASSERT_TRUE(slots.Text("VendibleSearchChanged", L"LASER"));
    EXPECT_TRUE(vendibles.last.empty());
    GameClock += ControlManager::kVendibleRebuildInterval;
    // Leaving the kind open keeps the search text, so "LASER" now finds its one good.
    ASSERT_TRUE(slots.Text("VendibleTabChanged", L"0"));
    EXPECT_EQ(vendibles.last, std::vector<std::wstring>{L"7:Gamma Laser/1/3/2/"});
}

TEST_F(ControlManagerTest, RebuildsAreHeldBackAndTheFrameCarriesTheLastOneOut)
{
    GameClock = ControlManager::kVendibleRebuildInterval;
    control.RebuildVendibleList(false);
    ASSERT_EQ(vendibles.emitted, 1);
    // Asked again at once: held back; the frame carries it out within its window.
    GameClock += 500;
    control.RebuildVendibleList(false);
    EXPECT_EQ(vendibles.emitted, 1);
    control.FrameRebuildCheck();
    EXPECT_EQ(vendibles.emitted, 2);
    // Nothing is pending any more, so a further frame emits nothing.
    control.FrameRebuildCheck();
    EXPECT_EQ(vendibles.emitted, 2);
    // Held back past the window: it waits, and runs once the interval is over.
    GameClock += ControlManager::kVendibleFrameWindow;
    control.RebuildVendibleList(false);
    control.FrameRebuildCheck();
    EXPECT_EQ(vendibles.emitted, 2);
    EXPECT_TRUE(control.RebuildPending());
    // Brings the clock to exactly one interval after the second rebuild, as the frame window has
    // already been added once.
    GameClock += ControlManager::kVendibleRebuildInterval - ControlManager::kVendibleFrameWindow;
    control.FrameRebuildCheck();
    EXPECT_EQ(vendibles.emitted, 3);
    EXPECT_FALSE(control.RebuildPending());
}

TEST_F(ControlManagerTest, TheTabRowNamesEveryKindWithItsIcon)
{
    ASSERT_TRUE(slots.Fire("InitSelectVendible"));
    const std::wstring names = L"All|Commodity|Weapon|Shield|Ship|Engine|Item|Scoop|Tractor|Station|Energy|Radar|"
                               L"Cloak|Drone|Augmenter|";
    EXPECT_EQ(values.Last("tab_vendible_text"), names);
    EXPECT_EQ(values.Last("tab_vendible_tooltips"), names);
    // The first icon belongs to the "All" tab, which has no kind of its own, and is 0.
    const std::wstring icons = values.Last("tab_vendible_icons");
    EXPECT_EQ(icons.substr(0, 2), L"0|");
    EXPECT_EQ(std::count(icons.begin(), icons.end(), L'|'), 15);
    // Opening the selection also asks the server for the goods, with the same two messages as a
    // direct request.
    EXPECT_EQ(SentTypes(), (std::vector<uint8_t>{26, 78}));
    ASSERT_TRUE(slots.Fire("OnAddTradeGood"));
    EXPECT_EQ(host.shown, std::vector<std::string>{"selectVendibleDialog"});
}

TEST_F(ControlManagerTest, ADoubleClickOpensTheVendorDialogWithSuggestedPrices)
{
    WireBytes goods;
    // Without a third price the second one, 999, is suggested for buying, and the selling price is
    // set a little above it, at 1,048.
    Record(goods, 30, "Salvage", 0, 1, 999).I64(0);
    // With a third price, that one is suggested for buying and the second for selling: 700 and
    // 1,000.
    Record(goods.U8(1), 31, "Cargo Pod", 5, 1, 1000).I64(700);
    Receive(kVendItem, goods);
    ASSERT_TRUE(slots.Text("DoubleClickVendibleList", L"30"));
    EXPECT_EQ(vendorValues.Last("edit_buy_text"), L"999");
    EXPECT_EQ(vendorValues.Last("edit_sell_text"), L"1,048");
    ASSERT_TRUE(slots.Text("DoubleClickVendibleList", L"31"));
    EXPECT_EQ(vendorValues.Last("edit_buy_text"), L"700");
    EXPECT_EQ(vendorValues.Last("edit_sell_text"), L"1,000");
    EXPECT_EQ(vendorValues.Last("edit_buymax_text"), L"100");
    EXPECT_EQ(host.shown, (std::vector<std::string>{"newVendibleDialog", "newVendibleDialog"}));
    // The dialog's OK sends the good's vendor values.
    ClearSent();
    // A driver of its own is needed, because slots drives the Control page and not the vendor
    // dialog.
    ASSERT_TRUE(SlotDriver(registry, vendor).Fire("VendibleOk"));
    EXPECT_EQ(Sent(), (std::vector<StationMessage>{{27, WireBytes().I16(31).I64(700).I64(1000).I32(100).I32(0).I32(0)}}));
    // No digits, or 0: nothing.
    ASSERT_TRUE(slots.Text("DoubleClickVendibleList", L"none"));
    // Still the two dialogs from before: a row text without a number must not open one for a
    // default record.
    EXPECT_EQ(host.shown.size(), 2u);
}

TEST_F(ControlManagerTest, ImportAndExportPassTheTextThrough)
{
    ASSERT_TRUE(slots.Fire("vendibleImportClicked"));
    EXPECT_EQ(prompts.opened,
              std::vector<std::wstring>{L"Paste the data to import in this box then press ok.||ImportData|15|700"});
    // The second line starts with a character above one byte; its low byte goes out, so 0x142
    // becomes 0x42.
    ASSERT_TRUE(slots.Text("ImportData", L"a,1\n\u0142,2\n"));
    ASSERT_TRUE(slots.Fire("vendibleExportClicked"));
    // Import carries the pasted text, line breaks included; export is a request with an empty
    // payload.
    EXPECT_EQ(Sent(), (std::vector<StationMessage>{{114, WireBytes().Str("a,1\n\x42,2\n")}, {113, {}}}));
}

} // namespace
