// The tutorial over a small world: the player's ship at the origin (signature 2: seen within 200), an
// injected wall clock, the sounds and hints recorded through the hooks, and the CSMtarget messages sent.
#include "core/config.h"
#include "core/process_values.h"
#include "game/game_status.h"
#include "game/targeting.h"
#include "game/tutorial/tutorial.h"
#include "game/tutorial/tutorial_events.h"
#include "model/items/item.h"
#include "model/objects/solar_body.h"
#include "model/objects/space_base.h"
#include "model/objects/spaceship.h"
#include "support/packet_capture.h"
#include "support/registered_objects.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace tutorial;

namespace
{
constexpr int32_t kOwnShip = 500;
// Wall-clock time is in seconds and starts at a fixed value, so ages and display times come out
// exact. GameClock is a separate clock in milliseconds.
constexpr int64_t kStart = 1700000000;

// Read by the injected clock on each call: a test moves the tutorial's time by assigning here, and
// GameClock stays where it is.
int64_t wallNow = kStart;
// This pointer and the two others for hints and widget lead the capture-free hooks to the running
// fixture's members. They are set in SetUp and nulled in TearDown.
std::vector<std::string>* sounds = nullptr;
std::vector<std::string>* hints = nullptr;

// Takes the place of the hint box. It keeps each point it was told to show and the last
// visibility, while the layout and stacking calls are accepted without effect.
class RecordingWidget : public TutorialWidget
{
public:
    void PointAt(int32_t x, int32_t y) override { points.push_back({x, y}); }
    void Layout() override {}
    void SetVisible(bool on) override { visible = on; }
    void BringToFront() override {}

    std::vector<std::pair<int32_t, int32_t>> points;
    bool visible = false;
};
RecordingWidget* widget = nullptr;

// Each test gets the player's ship, a fixed wall clock, its own configuration and recording hooks.
// A test then registers events, moves wallNow and calls UpdateTutorial, and reads the outcome from
// CurrentTutorialEvent, the recorded sounds, hints and points, and the captured packets.
class TutorialTest : public testing::Test
{
protected:
    void SetUp() override
    {
        GameClock = 100000;
        wallNow = kStart;
        SetTutorialWallClock([] { return wallNow; });
        InstallGameStatusServices();
        // The published pointer leads to a member of the fixture. The previous one is kept so that
        // TearDown can put it back before config_ is destroyed.
        previousConfig_ = GetConfig();
        PublishConfig(&config_);
        // Setting 2 plays both the voice and the beep; the test of the setting goes through the
        // other values.
        SetSetting(2);
        sounds = &sounds_;
        hints = &hints_;
        widget = &widget_;
        TutorialHooks& hooks = GetTutorialHooks();
        hooks.playSound = [](const std::string& file) { sounds->push_back(file); };
        // Narrows each wide character to one char, which suits the plain ASCII texts compared
        // here. The mood goes in front, as in "smile: You have levelled up."
        hooks.showHint = [](const std::wstring& text, const std::string& mood)
        { hints->push_back(mood + ": " + std::string(text.begin(), text.end())); };
        hooks.widget = []() -> TutorialWidget* { return widget; };
        // The two axes get different offsets, so swapped or unconverted coordinates would show:
        // (150, 20) becomes (1150, 2020).
        hooks.worldToScreen = [](float x, float y, float, int32_t& sx, int32_t& sy)
        {
            sx = static_cast<int32_t>(x) + 1000;
            sy = static_cast<int32_t>(y) + 2000;
            return true;
        };
        ship_ = Add<Spaceship>(kOwnShip, 0, 0);
        SetPlayerShipId(kOwnShip);
    }
    void TearDown() override
    {
        // The events go while hooks, widget and configuration still stand. The hooks are then
        // removed before the pointers they dereference are nulled.
        ClearTutorialForTests();
        GetTutorialHooks() = {};
        ResetGameStatus();
        CurrentGalaxyName.clear();
        LastMissionAcceptTime = 0;
        PublishConfig(previousConfig_);
        SetTutorialWallClock(nullptr);
        sounds = hints = nullptr;
        widget = nullptr;
    }

    // Settings() gives read-only access, hence the cast. It writes to the fixture's own
    // configuration, which is already published, so the change applies at once.
    void SetSetting(int32_t tutorial) { const_cast<ClientSettings&>(config_.Settings()).tutorial = tutorial; }

    template <class Kind> Kind* Add(int32_t id, int32_t x, int32_t y, uint8_t relation = 0)
    {
        return AddRegistered<Kind>(id, x, y, relation);
    }

    // The reference is taken before the pointer is moved; moving a unique_ptr leaves the event at
    // its address. It stays valid until the events are cleared or another event is registered
    // under the same id. The mission wait is set to zero so that it does not hold back events in
    // tests about something else.
    template <class Kind, class... Args> Kind& Register(Args&&... args)
    {
        auto event = std::make_unique<Kind>(std::forward<Args>(args)...);
        Kind& kept = *event;
        event->m_missionWaitSeconds = 0;
        RegisterTutorialEvent(std::move(event));
        return kept;
    }

    // The target ids that CSMtarget reported, in order.
    std::vector<int32_t> Reported() const
    {
        // Starts at the mark that ForgetSent left, so messages of an earlier case don't count. The
        // id is read with the low byte first: 801 is 0x21, 0x03, 0, 0, or 33 + 3 * 256.
        std::vector<int32_t> ids;
        const std::vector<std::vector<uint8_t>> packets = packets_.Packets();
        for (size_t i = seen_; i < packets.size(); ++i)
            if (const std::vector<uint8_t>& packet = packets[i]; packet.size() == 7 && packet[2] == 23)
                ids.push_back(
                    static_cast<int32_t>(packet[3] | packet[4] << 8 | packet[5] << 16 | packet[6] << 24));
        return ids;
    }

    // Drops no packet, it only moves the mark from which Reported reads. Call it after any setup
    // whose messages should not be counted.
    void ForgetSent() { seen_ = packets_.Packets().size(); }

    std::string Current() const { return CurrentTutorialEvent ? CurrentTutorialEvent->m_eventId : "none"; }

    Config config_;
    Config* previousConfig_ = nullptr;
    Spaceship* ship_ = nullptr;
    PacketCapture packets_;
    size_t seen_ = 0;
    std::vector<std::string> sounds_;
    std::vector<std::string> hints_;
    RecordingWidget widget_;
};

// The id also serves as the type id and is cut to 16 bits there, so keep it small. The husk takes
// over the item.
void AddItem(Husk& husk, int32_t id, int32_t kind, int32_t quantity, bool equipped)
{
    auto item = std::make_unique<Item>();
    item->m_itemId = id;
    item->m_typeId = static_cast<int16_t>(id);
    item->m_kind = kind;
    item->m_quantity = quantity;
    item->m_flags = equipped ? kItemEquipped : 0;
    husk.AddItem(std::move(item));
}

} // namespace

TEST_F(TutorialTest, PrerequisitesFollowTheirOrderOfTests)
{
    // Setting the count by hand makes the event pass as shown without firing it; "unshown" is
    // registered beside it with its count untouched.
    Event& shown = Register<HintEvent>("shown", 0, "x");
    shown.m_count = 1;
    Register<HintEvent>("unshown", 0, "x");
    // Relation 1 makes the ship hostile, and at 100 it is within the 200 that the player sees, so
    // it can serve as a target for the combat cases.
    Spaceship* enemy = Add<Spaceship>(600, 100, 0, 1);

    // Each row departs from the baseline that the loop restores, and met is the expected answer of
    // PrerequisitesMet.
    struct Case
    {
        const char* what;
        std::function<void(Event&)> arrange;
        bool met;
    };
    // The rows sit on the edges of the rules. Levels lose their fraction before they are compared:
    // 50.9 counts as 50 and passes the default highest level, 2.9 counts as 2 and misses a lowest
    // level of 3. Activity 10000 ms ago is still recent, 10001 ms is not. An upper bound can be
    // switched off, by -1 for levels and by 0 for credits. Galaxy names must match in case as
    // well.
    const Case cases[] = {
        {"defaults", [](Event&) {}, true},
        {"only docked, in space", [](Event& e) { e.m_onlyDocked = 1; }, false},
        {"not docked, docked", [](Event&) { dockedBaseId = 77; }, false},
        {"also docked, docked", [](Event& e) { e.m_notDocked = 0, dockedBaseId = 77; }, true},
        {"level 0, no lowest level", [](Event&) { PlayerCharacterLevel = 0.0; }, true},
        {"level 50.9 is 50", [](Event&) { PlayerCharacterLevel = 50.9; }, true},
        {"level 51 over 50", [](Event&) { PlayerCharacterLevel = 51.0; }, false},
        {"highest -1: none", [](Event& e) { e.m_maxLevel = -1, PlayerCharacterLevel = 51.0; }, true},
        {"level 2.9 is below 3", [](Event& e) { e.m_minLevel = 3, PlayerCharacterLevel = 2.9; }, false},
        {"credits below the lowest", [](Event& e) { e.m_minCredits = 100, PlayerCredits = 99; }, false},
        {"highest credits 0: none", [](Event& e) { e.m_maxCredits = 0, PlayerCredits = int64_t{1} << 40; },
         true},
        {"credits over the highest", [](Event& e) { e.m_maxCredits = 500, PlayerCredits = 501; }, false},
        {"skill points below", [](Event& e) { e.m_minSkillPoints = 10, PlayerSkillPoints = 9; }, false},
        {"galaxy byte-exact",
         [](Event& e) { e.m_onlyInGalaxy = "EarthForce Outpost", CurrentGalaxyName = "Earthforce Outpost"; },
         false},
        {"not in this galaxy", [](Event& e) { e.m_notInGalaxy = "A", CurrentGalaxyName = "A"; }, false},
        {"recent: 10000 ms", [](Event& e) { e.m_recentActivity = 1, ActivityTime = GameClock - 10000; },
         true},
        {"recent: 10001 ms", [](Event& e) { e.m_recentActivity = 1, ActivityTime = GameClock - 10001; },
         false},
        {"not recent: 10000 ms", [](Event& e) { e.m_noRecentActivity = 1, ActivityTime = GameClock - 10000; },
         false},
        {"not recent: never", [](Event& e) { e.m_noRecentActivity = 1; }, true},
        {"until fired, fired", [](Event& e) { e.m_untilFired = 1, FireUsed = 1; }, false},
        {"hostile ship targeted", [&](Event&) { SelectTarget(enemy, true); }, false},
        {"hostile, also in combat", [&](Event& e) { e.m_inCombatToo = 1, SelectTarget(enemy, true); }, true},
        {"after a shown event", [](Event& e) { e.m_afterEvents = {"shown"}; }, true},
        {"after an unshown event",
         [](Event& e) {
             // All the listed events must have been shown: "shown" alone would pass, as in the row
             // before, but "unshown" beside it fails the test.
             e.m_afterEvents = {"shown", "unshown"};
         },
         false},
        {"after an unknown id",
         [](Event& e) {
             // The unknown id comes first and empties the list, so "unshown" behind it is no
             // longer asked about and the test passes.
             e.m_afterEvents = {"nosuch", "unshown"};
         },
         true},
        {"not after a shown event", [](Event& e) { e.m_notAfterEvents = {"shown"}; }, false},
        {"mission wait: 29999 ms",
         [](Event& e) { e.m_missionWaitSeconds = 30, LastMissionAcceptTime = GameClock - 29999; }, false},
        {"mission wait: none since start", [](Event& e) { e.m_missionWaitSeconds = 30; }, true},
        {"item kind, none carried", [](Event& e) { e.m_itemKind = 6; }, false},
    };
    for (const Case& test : cases)
    {
        // A new probe for each row, so its changed limits are gone with it. It is never
        // registered, so the registered events stay the same two throughout.
        HintEvent event("probe", 0, "x");
        event.m_missionWaitSeconds = 0;
        // These values are global and outlast a row. Without the reset, the base id of one docked
        // row or the fired flag of another would decide the rows after it.
        dockedBaseId = 0;
        PlayerCharacterLevel = 1.0;
        PlayerCredits = 0;
        PlayerSkillPoints = 0;
        CurrentGalaxyName = "Home";
        ActivityTime = 0;
        FireUsed = 0;
        LastMissionAcceptTime = 0;
        // Drops the hostile target that a combat row left behind; true keeps the message back.
        SelectTarget(nullptr, true);
        test.arrange(event);
        EXPECT_EQ(event.PrerequisitesMet(), test.met) << test.what;
    }
    dockedBaseId = 0;

    HintEvent unknown("probe", 0, "x");
    unknown.m_missionWaitSeconds = 0;
    unknown.m_afterEvents = {"nosuch"};
    // The call matters for its side effect, so its result is dropped: testing the prerequisites
    // can change the event being tested.
    unknown.PrerequisitesMet();
    EXPECT_TRUE(unknown.m_afterEvents.empty()) << "an unknown id empties the list";
}

TEST_F(TutorialTest, MissionAndItemPrerequisites)
{
    // Static because the hook below captures nothing and can still name it. It is filled anew at
    // each run of the test.
    static std::map<std::string, int32_t> statuses;
    statuses = {{"Done", 3}, {"Running", 2}, {"Offered", 0}};
    HintEvent event("probe", 0, "x");
    event.m_missionWaitSeconds = 0;
    event.m_status3Missions = {"Done", "Running"};
    EXPECT_TRUE(event.PrerequisitesMet()) << "without the missions window the tests pass";
    // Status 3 stands for a finished mission here and 2 for one in progress. A name missing from
    // the map gets 4, which satisfies neither list. Returning true tells the caller that the
    // status could be read.
    GetTutorialHooks().missionStatus = [](const std::string& name, int32_t& status)
    {
        status = statuses.count(name) ? statuses[name] : 4;
        return true;
    };
    // "Running" has status 2 where 3 is asked for: one unfinished mission fails the whole list,
    // even with "Done" beside it.
    EXPECT_FALSE(event.PrerequisitesMet());
    event.m_status3Missions = {"Done"};
    // Here one match is enough, the opposite of the finished list: "Offered" with 0 does not
    // count, "Running" with 2 does. With "Unknown" in its place no entry has status 2 and the test
    // fails.
    event.m_activeMissions = {"Offered", "Running"};
    EXPECT_TRUE(event.PrerequisitesMet()) << "any one in progress";
    event.m_activeMissions = {"Offered", "Unknown"};
    EXPECT_FALSE(event.PrerequisitesMet());
    event.m_activeMissions.clear();

    // Kind 1 is the weapon kind. One equipped weapon holds the event back and a second one lets it
    // through, so the test is for exactly one and not for at least one.
    event.m_avoidSingleKinds = {1};
    AddItem(*ship_, 1, 1, 1, true);
    EXPECT_FALSE(event.PrerequisitesMet()) << "exactly one equipped weapon";
    AddItem(*ship_, 2, 1, 1, true);
    EXPECT_TRUE(event.PrerequisitesMet());
    event.m_itemKind = 6;
    EXPECT_FALSE(event.PrerequisitesMet());
    // The item is carried but not equipped. That satisfies the plain demand for kind 6 and, with
    // the next flag set, the demand for an unequipped one too.
    AddItem(*ship_, 3, 6, 1, false);
    EXPECT_TRUE(event.PrerequisitesMet());
    event.m_itemUnequipped = 1;
    EXPECT_TRUE(event.PrerequisitesMet());
}

// Checks Condition on its own: the events are not registered, and prerequisites, counts and
// display play no part.
TEST_F(TutorialTest, ConditionsOfTheKinds)
{
    auto* base = Add<SpaceBase>(700, 40, 0);
    // A positive signature is part of the baseline, because the first-view event refuses a station
    // whose signature is negative.
    base->m_signature = 2.0;
    auto* wormhole = Add<Wormhole>(800, 150, 0);
    auto* slave = Add<Spaceship>(900, 0, 120);
    slave->m_name = "S1 bot";
    // At 5000 the object is far beyond the 200 that the ship sees, yet it is in the registry for
    // every row.
    auto* wreck = Add<Wormhole>(950, 5000, 0);

    // arrange changes the world first, then make builds the event, then Condition is compared with
    // priority: 1 where the event applies, 0 where it does not.
    struct Case
    {
        const char* what;
        std::function<void()> arrange;
        std::function<std::unique_ptr<Event>()> make;
        int32_t priority;
    };
    const auto hint = [] { return std::make_unique<HintEvent>("e", 0, "x"); };
    // Several rows come in pairs around a limit: a station counts as near at 40 but not at 51,
    // energy as low at 50 but not at 50.1, and the ship as far away at 3001 but not at 3000, and
    // then only in the two named galaxies. A bot's name needs an S, a digit and at least one more
    // byte: "S1 bot" passes, while "S1", "Sam" and "B1 bot" fail.
    const Case cases[] = {
        {"hint: the ship exists", [] {}, hint, 1},
        {"hint: no ship", [] { SetPlayerShipId(0); }, hint, 0},
        {"near station: 40 away", [] {}, [] { return std::make_unique<FirstNearStationEvent>("e", 0, "x"); },
         1},
        {"near station: 51 away", [&] { base->SetPosition(51, 0, 0.0); },
         [] { return std::make_unique<FirstNearStationEvent>("e", 0, "x"); }, 0},
        {"first view: a wormhole within 200", [] {},
         [] { return std::make_unique<FirstViewEvent>("e", 0, SOB_WORMHOLE, "x"); }, 1},
        {"first view: a station with a negative signature", [&] { base->m_signature = -1.0; },
         [] { return std::make_unique<FirstViewEvent>("e", 0, SOB_SPACEBASE, "x"); }, 0},
        {"move toward station takes it anyway", [&] { base->m_signature = -1.0; },
         [] { return std::make_unique<MoveTowardStation>("e", 0, "x"); }, 1},
        {"bot ship: S and a digit", [] {}, [] { return std::make_unique<SlaveSeenEvent>("e", 0, "x"); }, 1},
        {"bot ship: B and a digit", [&] { slave->m_name = "B1 bot"; },
         [] { return std::make_unique<SlaveSeenEvent>("e", 0, "x"); }, 0},
        {"bot ship: S and a letter", [&] { slave->m_name = "Sam"; },
         [] { return std::make_unique<SlaveSeenEvent>("e", 0, "x"); }, 0},
        {"bot ship: two bytes", [&] { slave->m_name = "S1"; },
         [] { return std::make_unique<SlaveSeenEvent>("e", 0, "x"); }, 0},
        {"bot ship: the own ship too", [&] { slave->m_name = "x", ship_->m_name = "S9 me"; },
         [] { return std::make_unique<SlaveSeenEvent>("e", 0, "x"); }, 1},
        {"high wormhole: byte 0", [] {}, [] { return std::make_unique<HighWormholeEvent>("e", 0, "x"); }, 0},
        {"high wormhole: byte 1", [&] { wormhole->m_wormholeByte = 1; },
         [] { return std::make_unique<HighWormholeEvent>("e", 0, "x"); }, 1},
        {"high wormhole: far", [&] { wormhole->m_wormholeByte = 1, wormhole->SetPosition(191, 0, 0.0); },
         [] { return std::make_unique<HighWormholeEvent>("e", 0, "x"); }, 0},
        {"safety lock on", [] {}, [] { return std::make_unique<SafetyLock>("e", 0, "x"); }, 0},
        {"safety lock off, no ship", [] { WeaponSafetyLock = 0, SetPlayerShipId(0); },
         [] { return std::make_unique<SafetyLock>("e", 0, "x"); }, 1},
        {"out of juice: 50", [&] { ship_->m_energy = 50.0; },
         [] { return std::make_unique<OutOfJuiceEvent>("e", 0, "x"); }, 1},
        {"out of juice: 50.1", [&] { ship_->m_energy = 50.1; },
         [] { return std::make_unique<OutOfJuiceEvent>("e", 0, "x"); }, 0},
        {"manual movement: thrust only", [] { ThrustUsed = 1; },
         [] { return std::make_unique<FirstManualMovement>("e", 0, "x"); }, 1},
        {"manual movement: both", [] { ThrustUsed = TurnUsed = 1; },
         [] { return std::make_unique<FirstManualMovement>("e", 0, "x"); }, 0},
        {"decel: moving", [&] { ship_->m_vx = 0.1; },
         [] { return std::make_unique<FirstShipDecel>("e", 0, "x"); }, 1},
        {"decel: braked before", [&] { ship_->m_vx = 0.1, BrakeUsed = 1; },
         [] { return std::make_unique<FirstShipDecel>("e", 0, "x"); }, 0},
        {"target: seen", [&] { SelectTarget(wormhole, true); },
         [] { return std::make_unique<TargetEvent>("e", 0, "x"); }, 1},
        {"target named", [&] { base->m_name = "Cadet Academy", SelectTarget(base, true); },
         [] { return std::make_unique<FirstTargetNamed>("e", 0, "Cadet Academy", "x"); }, 1},
        {"target named other", [&] { base->m_name = "Cadet academy", SelectTarget(base, true); },
         [] { return std::make_unique<FirstTargetNamed>("e", 0, "Cadet Academy", "x"); }, 0},
        {"two weapons", [&] { AddItem(*ship_, 1, 1, 2, true); },
         [] { return std::make_unique<TwoWeapon>("e", 0, "x"); }, 1},
        {"unequipped weapon", [&] { AddItem(*ship_, 1, 1, 1, true), AddItem(*ship_, 2, 1, 1, false); },
         [] { return std::make_unique<UnequippedWeapon>("e", 0, "x"); }, 1},
        {"item view: must have, has none", [] {},
         [] { return std::make_unique<ItemFirstViewEvent>("e", 0, SOB_WORMHOLE, 6, true, "x"); }, 0},
        {"item view: must not have", [] {},
         [] { return std::make_unique<ItemFirstViewEvent>("e", 0, SOB_WORMHOLE, 6, false, "x"); }, 1},
        {"far from the origin outside the two galaxies",
         [&] { CurrentGalaxyName = "Elsewhere", ship_->SetPosition(3001, 0, 0.0); },
         [] { return std::make_unique<TooFarAwayEvent>("e", 0, "x"); }, 0},
        {"far from the origin in EarthForce Outpost",
         [&] { CurrentGalaxyName = "EarthForce Outpost", ship_->SetPosition(3001, 0, 0.0); },
         [] { return std::make_unique<TooFarAwayEvent>("e", 0, "x"); }, 1},
        {"3000 from the origin is not far",
         [&] { CurrentGalaxyName = "Volcom Testing Grounds", ship_->SetPosition(3000, 0, 0.0); },
         [] { return std::make_unique<TooFarAwayEvent>("e", 0, "x"); }, 0},
    };
    // Quiets the warning about the unused variable; the object does its work from the registry.
    static_cast<void>(wreck);
    for (const Case& test : cases)
    {
        // The objects are shared by all rows, so whatever a row may change is put back first. A
        // row added with a new kind of change needs its reset here as well.
        base->SetPosition(40, 0, 0.0);
        base->m_signature = 2.0;
        base->m_name.clear();
        wormhole->SetPosition(150, 0, 0.0);
        wormhole->m_wormholeByte = 0;
        slave->m_name = "S1 bot";
        ship_->m_name.clear();
        ship_->SetPosition(0, 0, 0.0);
        ship_->m_energy = 100.0;
        ship_->m_vx = 0.0;
        ship_->Clear();
        // Some rows take the player's ship away by setting the id to 0, so it is put back before
        // the target is cleared and the next row runs.
        SetPlayerShipId(kOwnShip);
        SelectTarget(nullptr, true);
        ThrustUsed = TurnUsed = BrakeUsed = 0;
        // The lock is on in the baseline; the row that expects the safety hint switches it off.
        WeaponSafetyLock = 1;
        CurrentGalaxyName.clear();
        test.arrange();
        // Built only after the world is arranged, so an event that looked at the world in its
        // constructor would see the same state as Condition.
        std::unique_ptr<Event> event = test.make();
        EXPECT_EQ(event->Condition(), test.priority) << test.what;
    }
}

TEST_F(TutorialTest, NotificationsReadTheRecordOfTheirCodeWithinTheWindow)
{
    // A wormhole is no husk, which makes it the bad target. It also carries the exact name that
    // the specific-target row asks for, and at 100 it is too near for the far-target row.
    auto* debris = Add<Wormhole>(600, 100, 0);
    debris->m_name = "Target Dummy MK II";
    // A ship is a valid target for the bad-target row, and 400 is distance enough for the
    // far-target row.
    Add<Spaceship>(601, 400, 0);
    PlayerCharacterLevel = 1.0;

    // value is a plain number for some codes and an object id for others; age is how many seconds
    // before the present the record was made.
    struct Case
    {
        const char* what;
        int16_t code;
        int32_t value;
        int64_t age;
        std::function<std::unique_ptr<Event>()> make;
        int32_t priority;
    };
    // The window includes its last second: age 10 passes a window of 10 and age 11 does not. A
    // record of code 5 does not answer an event of code 12. For events about an object the id must
    // still resolve: 999 belongs to no object and gives 0, as does the value 0.
    const Case cases[] = {
        {"plain, within the window", 12, 0, 10,
         [] { return std::make_unique<NotificationEvent>("e", 0, 12, 10, "x"); }, 1},
        {"plain, past the window", 12, 0, 11,
         [] { return std::make_unique<NotificationEvent>("e", 0, 12, 10, "x"); }, 0},
        {"plain, other code", 5, 0, 0,
         [] { return std::make_unique<NotificationEvent>("e", 0, 12, 10, "x"); }, 0},
        {"scoop junk: 7", 6, 7, 0,
         [] { return std::make_unique<NotificationScoopJunkEvent>("e", 0, 6, 2, "x"); }, 1},
        {"scoop junk: 13", 6, 13, 0,
         [] { return std::make_unique<NotificationScoopJunkEvent>("e", 0, 6, 2, "x"); }, 0},
        {"number 13", 6, 13, 0,
         [] { return std::make_unique<NotificationNumberEvent>("e", 0, 6, 2, 13, "x"); }, 1},
        {"zero at level 1 of 1..1", 3, 0, 0,
         []
         {
             // The level limits are set on the event because Condition itself looks at them for
             // this kind: the player is at level 1, so 1..1 applies and 2..2 in the next row does
             // not.
             auto e = std::make_unique<NotificationZeroEvent>("e", 0, 3, 5, "x");
             e->m_minLevel = e->m_maxLevel = 1;
             return e;
         },
         1},
        {"zero at level 1 of 2..2", 3, 0, 0,
         []
         {
             auto e = std::make_unique<NotificationZeroEvent>("e", 0, 3, 5, "x");
             e->m_minLevel = e->m_maxLevel = 2;
             return e;
         },
         0},
        {"bad target: not a husk", 2, 600, 0,
         [] { return std::make_unique<NotificationBadTargetEvent>("e", 0, 2, 2, "x"); }, 1},
        {"bad target: a ship", 2, 601, 0,
         [] { return std::make_unique<NotificationBadTargetEvent>("e", 0, 2, 2, "x"); }, 0},
        {"bad target: gone", 2, 999, 0,
         [] { return std::make_unique<NotificationBadTargetEvent>("e", 0, 2, 2, "x"); }, 0},
        {"specific target", 2, 600, 0,
         [] {
             return std::make_unique<NotificationSpecificTargetEvent>("e", 0, 2, 3, "Target Dummy MK II",
                                                                      "x");
         },
         1},
        {"far target: 400", 2, 601, 0,
         [] { return std::make_unique<NotificationFarTargetEvent>("e", 0, 2, 2, "x"); }, 1},
        {"far target: 100", 2, 600, 0,
         [] { return std::make_unique<NotificationFarTargetEvent>("e", 0, 2, 2, "x"); }, 0},
        {"object of the record", 1, 601, 0,
         [] { return std::make_unique<NotificationSobEvent>("e", 0, 1, 60, "x"); }, 1},
        {"object of the record: value 0", 1, 0, 0,
         [] { return std::make_unique<NotificationSobEvent>("e", 0, 1, 60, "x"); }, 0},
    };
    for (const Case& test : cases)
    {
        // Leaves the record written below as the only one, so no row can be answered by the record
        // of another.
        TutorialOccurrences.clear();
        wallNow = kStart;
        // The time is stored as kStart minus the age while the clock stands at kStart, so an age
        // of 11 lies one second outside a window of 10.
        TutorialOccurrences[test.code] = {test.code, test.value, 0, "", 0, kStart - test.age, 1};
        EXPECT_EQ(test.make()->Condition(), test.priority) << test.what;
    }
}

TEST_F(TutorialTest, RecordingAnOccurrenceFiresItsHintInTheSameCallAndCountsRepeats)
{
    Event& note = Register<NotificationEvent>("NOTElevelup", 1, 5, 10, "You have levelled up.");
    note.m_priority = 95;
    // No UpdateTutorial follows: the recording itself has to run the tutorial for the hint to be
    // current on the next line.
    RecordTutorialEvent(5, 7, 8, "text");
    EXPECT_EQ(Current(), "NOTElevelup");
    EXPECT_EQ(hints_, std::vector<std::string>{"smile: You have levelled up."});
    // The count is of repeats, so two recordings of code 5 leave it at 1. The record is
    // overwritten by the later one: 9 takes the place of 7.
    RecordTutorialEvent(5, 9, 0, "");
    EXPECT_EQ(TutorialOccurrences[5].count, 1);
    EXPECT_EQ(TutorialOccurrences[5].value, 9);
}

TEST_F(TutorialTest, EqualPrioritiesGoByTheBytesOfTheirIds)
{
    // Registered out of order on purpose. By bytes, digits come before capitals and capitals
    // before small letters, and a shorter id before a longer one that begins with it.
    for (const char* id : {"HINTfire2", "HINTfire", "hint", "1STwormhole"})
        Register<HintEvent>(id, 0, "x").m_priority = 80;
    // One point of priority outweighs the id: "zz" sorts last by its bytes but is shown first.
    Register<HintEvent>("zz", 0, "x").m_priority = 81;
    std::vector<std::string> order;
    for (int i = 0; i < 5; ++i)
    {
        UpdateTutorial();
        order.push_back(Current());
        // A highest count of 0 bars the event from being chosen again. This has to come before the
        // pointer is cleared, because Current() reads the id through it.
        FindTutorialEvent(Current())->m_maxCount = 0;
        // Ends the showing at once, so the next update can choose without the clock having to
        // move.
        CurrentTutorialEvent = nullptr;
    }
    EXPECT_EQ(order, (std::vector<std::string>{"zz", "1STwormhole", "HINTfire", "HINTfire2", "hint"}));
}

TEST_F(TutorialTest, AStickyHintStaysUntilAnsweredAfterItsTimeOrGoesAt76Seconds)
{
    // goneAt is the first second at which no hint is current, and countAfter shows whether the
    // showing was counted.
    struct Case
    {
        int64_t moveAt; // seconds after the showing; 0: never
        int64_t goneAt;
        int32_t countAfter;
    };
    // With a display time of 6, an answer at 10 removes the hint in that same second. An answer at
    // 3 comes early, so the hint stays until the time has passed, at 7. Without an answer it goes
    // at 76, and its count returns to 0, as if it had not been shown.
    const Case cases[] = {{10, 10, 1}, {3, 7, 1}, {0, 76, 0}};
    for (const Case& test : cases)
    {
        // Each case registers "move" anew, so the count, the last showing and the reference all
        // belong to this case.
        ClearTutorialForTests();
        wallNow = kStart;
        ship_->m_vx = 0.0;
        Event& event = Register<FirstManualMovement>("move", 0, "Let's try flying.");
        event.m_displaySeconds = 6;
        UpdateTutorial();
        ASSERT_EQ(Current(), "move");
        ASSERT_EQ(event.m_sticky, 1);
        int64_t gone = 0;
        // One update for each second, ending at the first without a current hint. The limit of 80
        // lies beyond the longest case, and a hint that never went would leave gone at 0 and fail.
        for (int64_t second = 1; second <= 80 && gone == 0; ++second)
        {
            wallNow = kStart + second;
            // Giving the ship speed is what answers this hint. A moveAt of 0 is never reached,
            // since the seconds start at 1.
            if (second == test.moveAt)
                ship_->m_vx = 1.0;
            UpdateTutorial();
            if (CurrentTutorialEvent == nullptr)
                gone = second;
        }
        EXPECT_EQ(gone, test.goneAt) << "moving at " << test.moveAt;
        EXPECT_EQ(event.m_count, test.countAfter) << "moving at " << test.moveAt;
        EXPECT_FALSE(widget_.visible);
    }
}

TEST_F(TutorialTest, RefireAndGapHoldAnEventBack)
{
    Event& a = Register<HintEvent>("a", 0, "12345678901234567890123456789");
    // Room for five showings, so it is the refire time and not the count that keeps "a" away
    // below.
    a.m_maxCount = 5;
    a.m_refireSeconds = 30;
    Event& b = Register<HintEvent>("b", 0, "x");
    b.m_gapSeconds = 10;
    UpdateTutorial();
    EXPECT_EQ(Current(), "a");
    wallNow = kStart + 3;
    UpdateTutorial();
    EXPECT_EQ(Current(), "none") << "two seconds shown, then gone";
    // "a" left the screen at 3, so only 9 of the 10 seconds that "b" demands have gone by. At 13
    // they are complete, while "a", shown at 0, still has to wait until 30.
    wallNow = kStart + 12;
    UpdateTutorial();
    EXPECT_EQ(Current(), "none") << "a waits 30 s, b 10 s after the change";
    wallNow = kStart + 13;
    UpdateTutorial();
    EXPECT_EQ(Current(), "b");
}

TEST_F(TutorialTest, TheSettingChoosesVoicesBeepsOrNothing)
{
    struct Case
    {
        int32_t setting;
        std::vector<std::string> sounds;
        bool shown;
    };
    // The voice is played before the beep and its file name gets the "tut/" folder in front. With
    // setting 1 the voice is left out, but the hint appears all the same.
    const Case cases[] = {
        {0, {}, false},
        {1, {"beeps_2.wav"}, true},
        {2, {"tut/hello.ogg", "beeps_2.wav"}, true},
    };
    for (const Case& test : cases)
    {
        ClearTutorialForTests();
        sounds_.clear();
        // The box starts out visible so that setting 0 has something to hide; otherwise its row
        // would pass without any call to the widget.
        widget_.visible = true;
        SetSetting(test.setting);
        Register<HintEvent>("hello", 0, "x").AddVoice("hello.ogg");
        UpdateTutorial();
        EXPECT_EQ(sounds_, test.sounds) << "setting " << test.setting;
        EXPECT_EQ(CurrentTutorialEvent != nullptr, test.shown) << "setting " << test.setting;
        EXPECT_EQ(widget_.visible, test.shown) << "setting 0 hides the box every frame";
    }
}

TEST_F(TutorialTest, AVoiceIsPickedByWeight)
{
    HintEvent event("e", 0, "x");
    event.AddVoice("a.ogg");
    event.AddVoice("b.ogg");
    int32_t firsts = 0;
    // Equal weights give about 100 picks each, with a standard deviation of about 7. Bounds of 50
    // and 150 lie seven deviations out, so chance will hardly fail the test, whereas a pick stuck
    // on one voice would.
    for (int i = 0; i < 200; ++i)
        firsts += event.PickVoice() == "a.ogg";
    EXPECT_GT(firsts, 50);
    EXPECT_LT(firsts, 150);
}

TEST_F(TutorialTest, APointingHintFollowsItsObjectAndKeepsThePlaceWhenItGoes)
{
    auto* wormhole = Add<Wormhole>(800, 150, 20);
    Register<FirstViewEvent>("view", 0, SOB_WORMHOLE, "x");
    UpdateTutorial();
    ASSERT_EQ(Current(), "view");
    ASSERT_FALSE(widget_.points.empty());
    EXPECT_EQ(widget_.points.back(), std::make_pair(1150, 2020));
    EXPECT_TRUE(widget_.visible);
    // The hint is still on display one second later, but its object can no longer be looked up.
    // The last place it pointed at has to be remembered for the box to stay at (1150, 2020).
    RemoveSob(wormhole->m_id, true);
    wallNow = kStart + 1;
    UpdateTutorial();
    EXPECT_EQ(widget_.points.back(), std::make_pair(1150, 2020));
}

// The event has a side effect besides its text: it selects a wormhole and reports it, which is why
// the messages are checked along with the showing.
TEST_F(TutorialTest, TheLoginHintTargetsTheNearestWormholeOnlyWhenNothingIsNear)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> wormholes; // x positions by id
        int32_t nearX;                                      // another object, 0 for none
        std::vector<int32_t> targeted;
        bool shown;
    };
    // In the first row the nearer wormhole has the higher id, so picking the lowest id would be
    // caught. Without a wormhole the hint is still shown but no target is sent. A ship at 799 is
    // just inside the limit of 800 and suppresses both.
    const Case cases[] = {
        {"the nearest of two", {{801, 5000}, {802, 900}}, 0, {802}, true},
        {"none known", {}, 0, {}, true},
        {"something within 800", {{801, 5000}}, 799, {}, false},
    };
    for (const Case& test : cases)
    {
        ClearTutorialForTests();
        // Clears what the last case placed but spares the object whose id is passed, the player's
        // ship that the fixture still points at.
        RemoveAllSob(kOwnShip);
        // Moves the mark after the clearing, so that Reported covers this case alone.
        ForgetSent();
        for (const auto& [id, x] : test.wormholes)
            Add<Wormhole>(id, x, 0);
        if (test.nearX != 0)
            Add<Spaceship>(700, test.nearX, 0);
        Event& event = Register<LoginTooFarAwayEvent>("HINTlogintoofarway", 2, "You look lost?");
        event.m_priority = 101;
        // Three showings would be allowed, so a count that stays at 1 below is not the work of
        // this limit.
        event.m_maxCount = 3;
        UpdateTutorial();
        EXPECT_EQ(Reported(), test.targeted) << test.what;
        EXPECT_EQ(Current() == "HINTlogintoofarway", test.shown) << test.what;
        // Evaluated once in a run: a later frame with nothing near changes nothing.
        CurrentTutorialEvent = nullptr;
        // Takes away the ship that suppressed the hint in the last row. Nothing is near any more,
        // yet the count must stay at 0, because the one evaluation is spent; the added 400 seconds
        // rule out a mere wait.
        RemoveAllSob(kOwnShip);
        wallNow += 400;
        UpdateTutorial();
        EXPECT_EQ(event.m_count, test.shown ? 1 : 0) << test.what;
        wallNow = kStart;
    }
}

TEST_F(TutorialTest, TheTutorialFilePresetsCounts)
{
    struct Case
    {
        const char* what;
        std::string xml;
        int32_t count;
    };
    // The opening of a well-formed file up to the number; the rows add the number itself and the
    // closing tags.
    const std::string wrap = "<events><e name=\"HINTnewWelcome\" instances=\"";
    // A good entry beside a nesting deep enough to overrun the parser's stack: the file is not read at all.
    std::string deep = "<events><e name=\"HINTnewWelcome\" instances=\"1\"/>";
    for (int i = 0; i < 200000; ++i)
        deep += "<a>";
    for (int i = 0; i < 200000; ++i)
        deep += "</a>";
    deep += "</events>";
    // The count is 9 before the file is read, which tells two outcomes apart: 9 means that nothing
    // was applied, 0 that the entry was found but its number was missing or unusable. 4294967297
    // is 2^32 + 1 and would turn into 1 if it were simply cut to 32 bits; 0 is expected instead.
    // Negative numbers are taken as they are.
    const Case cases[] = {
        {"a count", wrap + "3\"/></events>", 3},
        {"any element name, comments skipped",
         "<!-- c --><events><x name=\"HINTnewWelcome\" instances=\"2\"/></events>", 2},
        {"not a number", wrap + "3x\"/></events>", 0},
        {"beyond 32 bits", wrap + "4294967297\"/></events>", 0},
        {"beyond 64 bits", wrap + "99999999999999999999999\"/></events>", 0},
        {"negative", wrap + "-2\"/></events>", -2},
        {"the highest 32-bit number", wrap + "2147483647\"/></events>", 2147483647},
        {"missing instances", "<events><e name=\"HINTnewWelcome\"/></events>", 0},
        {"no events element", "<other><e name=\"HINTnewWelcome\" instances=\"3\"/></other>", 9},
        {"broken", wrap + "3\"></events>", 9},
        {"nested too deep", deep, 9},
    };
    for (const Case& test : cases)
    {
        ClearTutorialForTests();
        CreateTutorialEvents();
        // The starting count that rows with an unreadable or foreign file must leave untouched.
        FindTutorialEvent("HINTnewWelcome")->m_count = 9;
        // Each row is wrapped in a declaration and a trailing comment, so the reader has to cope
        // with both around the root element.
        PresetTutorialCounts("<?xml version=\"1.0\"?>" + test.xml + "<!-- end -->");
        EXPECT_EQ(FindTutorialEvent("HINTnewWelcome")->m_count, test.count) << test.what;
    }
    ClearTutorialForTests();
    CreateTutorialEvents();
    const size_t before = TutorialEvents.size();
    // One entry has a name that no event bears and the other has no name at all; neither may add
    // an event to the table.
    PresetTutorialCounts("<events><e name=\"nosuch\" instances=\"3\"/><e instances=\"1\"/></events>");
    EXPECT_EQ(TutorialEvents.size(), before) << "unknown names are ignored";
}

TEST_F(TutorialTest, TheTableMakes75EventsAndTheLoginHintCanBePresetAway)
{
    CreateTutorialEvents();
    EXPECT_EQ(TutorialEvents.size(), 75u);
    int32_t onlyDocked = 0;
    int32_t bothPlaces = 0;
    for (const auto& [id, event] : TutorialEvents)
    {
        // The flag is 0 or 1, so the sum is the number of events limited to docked players. The
        // next line counts those limited to neither place.
        onlyDocked += event->m_onlyDocked;
        bothPlaces += event->m_onlyDocked == 0 && event->m_notDocked == 0;
        EXPECT_LT(event->m_lastFire, 1) << id;
        if (const auto* note = dynamic_cast<const NotificationEvent*>(event.get()))
        {
            // Compares two truth values, so it checks both directions: the event with this id has
            // the code, and no other notification has it.
            EXPECT_EQ(note->m_code == kSuperItemCode, id == "NOTEbadtargetsuper") << id;
        }
    }
    EXPECT_EQ(onlyDocked, 1) << "only the early-docked hint";
    EXPECT_EQ(bothPlaces, 1) << "only the level-up note";
    // Events are kept by id, so the size stays at 75. References to the replaced event must not be
    // used after this.
    Register<HintEvent>("target", 0, "again");
    EXPECT_EQ(TutorialEvents.size(), 75u);
    EXPECT_EQ(FindTutorialEvent("target")->m_hintText, "again") << "a second registration replaces the first";
    EXPECT_EQ(FindTutorialEvent("HINTlogintoofarway")->m_priority, 101);
    EXPECT_EQ(FindTutorialEvent("NOTEbadtarget0")->m_displaySeconds, 11);
    EXPECT_EQ(FindTutorialEvent("HINTdecelB")->m_displaySeconds, 6);
    EXPECT_NE(FindTutorialEvent("ucanmake2ubase")->m_hintText.find("If you had skill in "),
              std::string::npos);

    // Far from everything with a wormhole known: the login hint wins; preset to 3 it never shows.
    Add<Wormhole>(801, 5000, 0);
    GameClock = 31000;
    UpdateTutorial();
    EXPECT_EQ(Current(), "HINTlogintoofarway");
    EXPECT_EQ(Reported(), std::vector<int32_t>{801});

    ClearTutorialForTests();
    ForgetSent();
    CreateTutorialEvents();
    // The counts are set after the events are created, since entries for names not yet in the
    // table are ignored.
    PresetTutorialCounts("<events><event name=\"HINTlogintoofarway\" instances=\"3\"/></events>");
    UpdateTutorial();
    // Some other event may be current; what counts is that the login hint neither shows nor sends
    // its target.
    EXPECT_NE(Current(), "HINTlogintoofarway");
    EXPECT_TRUE(Reported().empty());
}

TEST_F(TutorialTest, TheResetForgetsEveryShowingAndTheMissionMessagesAnswerTheirKinds)
{
    Event& accepted = Register<FirstAcceptedMissionEvent>("accepted", 0, "x");
    UpdateTutorial();
    ASSERT_EQ(Current(), "accepted");
    // Set by hand so that the answers below have something to clear. The message for completed
    // missions must leave it alone, and the one for accepted missions must clear it.
    accepted.m_sticky = 1;
    AnswerCompletedMissionHint();
    EXPECT_EQ(accepted.m_sticky, 1);
    AnswerAcceptedMissionHint();
    EXPECT_EQ(accepted.m_sticky, 0);
    // The reset also forgets what the player has already tried, so hints about firing and flying
    // can apply again.
    FireUsed = ThrustUsed = 1;
    ResetTutorial();
    EXPECT_EQ(Current(), "none");
    EXPECT_EQ(accepted.m_count, 0);
    EXPECT_EQ(accepted.m_lastFire, 0);
    EXPECT_EQ(FireUsed + ThrustUsed, 0);
}

TEST_F(TutorialTest, FirstSaleAppliesOncePerSale)
{
    Event& sale = Register<FirstSellEvent>("sale", 0, "x");
    EXPECT_EQ(sale.Condition(), 0);
    ItemSold = 1;
    // Asking uses up the sale: the first call gives 1 and the next one 0, with no showing in
    // between. Code that calls Condition merely to look would lose the hint.
    EXPECT_EQ(sale.Condition(), 1);
    EXPECT_EQ(sale.Condition(), 0);
}
