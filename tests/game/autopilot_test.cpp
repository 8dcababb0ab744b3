// The autopilot against a scripted player's ship, stations and wormholes on an injected game clock: the
// errands' transitions, the flight controller's bytes, interference, retries, jump failures and the jump
// answer's timeout, docking waits, status texts and the rate of position reports.
#include "game/autopilot.h"

#include "core/process_values.h"
#include "core/user_activity_stamp.h"
#include "game/game_status.h"
#include "game/universe/universe_info.h"
#include "model/objects/solar_body.h"
#include "model/objects/space_base.h"
#include "model/objects/spaceship.h"
#include "net/framing.h"
#include "services/event_lines.h"
#include "services/game_values.h"
#include "support/event_line_capture.h"
#include "support/packet_capture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace
{

constexpr int32_t kShipId = 100;
// Message types, which stand in the third byte of a captured packet; OfType selects packets by
// them.
constexpr uint8_t kPositionReport = 245;
constexpr uint8_t kTargetMessage = 23;

// What the autopilot asked of the layers above it.
struct Requests
{
    // These members are static so that the lambdas in Install, which capture nothing, can write to
    // them. They outlive a test, so Install has to reset them before the next one counts.
    static inline std::vector<std::wstring> statusTexts;
    static inline int32_t dockRequests = 0;
    // The reply the scripted dock request leaves.
    static inline int32_t dockReply = DOCK_SENT;
    static inline std::vector<int32_t> jumps;
    // Counts every marker acquired, while liveMarkers falls again with each release. Zero live
    // markers after an errand means that each one taken was given back.
    static inline int32_t markers = 0;
    static inline int32_t liveMarkers = 0;
    static inline DestinationMarkerLook lastLook;

    static void Install()
    {
        statusTexts.clear();
        dockRequests = 0;
        dockReply = DOCK_SENT;
        jumps.clear();
        markers = liveMarkers = 0;
        AutopilotHooks& hooks = GetAutopilotHooks();
        hooks.publishStatus = [](const std::wstring& text) { statusTexts.push_back(text); };
        hooks.dockOrStartTrade = []
        {
            ++dockRequests;
            // The reply is in place as soon as the request returns. A test that writes
            // DockReplyState afterwards plays the answer that comes later.
            DockReplyState = dockReply;
        };
        hooks.requestWormholeJump = [](int32_t id)
        {
            jumps.push_back(id);
            // Puts the jump under way, as a real request would. The tests then act as the server
            // by setting JumpAnswered themselves.
            NoteJumpRequested();
        };
        hooks.acquireDestinationMarker = [](const DestinationMarkerLook& look) -> void*
        {
            ++markers;
            ++liveMarkers;
            lastLook = look;
            // The address only has to be a handle that is not null; the release hook ignores it
            // and just counts.
            return &lastLook;
        };
        hooks.releaseDestinationMarker = [](void*) { --liveMarkers; };
    }
    // Narrows each wide character to one char, so it suits only ASCII texts. "(none)" tells a
    // status never published apart from the empty text that the end of an errand publishes.
    static std::string LastStatus()
    {
        return statusTexts.empty() ? "(none)"
                                   : std::string(statusTexts.back().begin(), statusTexts.back().end());
    }
};

class AutopilotTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The clock starts far from zero, so an interval counted from a lastSend of 0 has long
        // passed and the first step of an errand may report at once.
        GameClock = 100000;
        FrameDeltaMs = 20;
        InstallGameStatusServices();
        Requests::Install();
        ship_ = Place<Spaceship>(kShipId, 0, 0);
        ship_->m_maxSpeed = 0.3;
        ship_->m_acceleration = 0.0005;
        ship_->m_turnSpeed = 0.003;
        ship_->m_size = 40;
        ship_->m_targetingRange = 1e6;
        ship_->m_dockingSpeedLimit = 0.05;
        ship_->m_heading = 0.0001;
        ship_->m_targetHeading = 0.0001;
        SetPlayerShipId(kShipId);
        ship_->MarkMotionBase();
        // A frame in which the autopilot meets the ship once, flying nothing.
        Frame();
        // Set after the frame, so that whatever it left behind is overwritten: each test begins
        // with five retries, no jump waiting for an answer and no dock reply.
        Autopilot().retriesLeft = 5;
        Autopilot().signatureLow = 9999.0;
        JumpAnswered = true;
        DockReplyState = DOCK_NONE;
        CurrentGalaxyId = 1;
    }
    void TearDown() override
    {
        // The stop comes first, while the hooks still exist to take back the marker and the
        // status. ResetGameStatus stops the autopilot again, and a stop with a pending change
        // sends a report, so the flag is cleared in between. The hooks go only after both stops.
        AutopilotStop();
        Autopilot().positionDirty = false;
        ResetGameStatus();
        GetAutopilotHooks() = {};
        galaxies.clear();
    }

    template <class Kind> Kind* Place(int32_t id, double x, double y)
    {
        auto* object = new Kind();
        object->SetId(id);
        object->m_x = x;
        object->m_y = y;
        // Integer copies of the position. The cast cuts toward zero, which loses nothing here
        // because the tests place objects at whole coordinates.
        object->m_ix = static_cast<int32_t>(x);
        object->m_iy = static_cast<int32_t>(y);
        // One owner: the player's ship sees everything placed.
        object->m_ownerId = 1;
        // The registry owns the object from here on. The returned pointer is dead after
        // RemoveSob(id, true) or after the reset in TearDown.
        addSob(object);
        return object;
    }
    Wormhole* PlaceWormhole(int32_t id, double x, double y, int32_t toGalaxy)
    {
        Wormhole* wormhole = Place<Wormhole>(id, x, y);
        // The galaxy this wormhole leads to; a route from galaxy to galaxy is flown by finding the
        // wormhole whose value is the next stop.
        wormhole->m_wormholeValue = toGalaxy;
        // The format specifier is there on purpose: the status text would come out garbled if a
        // name were ever used as a format string.
        wormhole->m_name = "Gate %s";
        return wormhole;
    }

    // One frame: the clock moves, the autopilot steers, the ship flies.
    void Frame(int64_t ms = 20)
    {
        GameClock += ms;
        ++RenderFrameCounter;
        FrameDeltaMs = ms;
        // The autopilot runs after the clock has moved and before the ship does, so the thrust and
        // turn it writes act in this same frame. The ship gets the same number of milliseconds as
        // the clock; with Frame(5000) it covers five seconds in one step.
        AutopilotUpdate();
        ship_->m_frameDelta = static_cast<uint32_t>(ms);
        ship_->Update();
    }
    // Frames until the autopilot is off (or the limit).
    int32_t FlyUntilOff(int32_t limit)
    {
        // A result equal to the limit means that the errand was still running when the loop gave
        // up, so callers compare the count with the limit they passed.
        int32_t frames = 0;
        while (AutopilotState != AP_OFF && frames < limit)
        {
            Frame();
            ++frames;
        }
        return frames;
    }

    Spaceship* ship_ = nullptr;
};

// Returns the payloads without the packet header, so offsets such as report[56] count from the
// first byte after it. Packets keep the order in which they were sent, which lets a test ask for
// the last report.
std::vector<std::vector<uint8_t>> OfType(const PacketCapture& capture, uint8_t type)
{
    std::vector<std::vector<uint8_t>> found;
    for (const std::vector<uint8_t>& packet : capture.Packets())
        if (packet[2] == type)
            found.emplace_back(packet.begin() + kPacketHeaderSize, packet.end());
    return found;
}

} // namespace

// Flies a whole errand with no scripted steps. The way is about 3027 units; at the top speed of
// 0.3 per millisecond that takes some 10090 ms, or about 505 frames of 20 ms, so the limit of 3000
// frames leaves ample room for speeding up, turning and braking.
TEST_F(AutopilotTest, FliesToAPointReportingThrustAndComesToRestThere)
{
    PacketCapture capture;
    AutopilotStart(3000, 400);
    ASSERT_EQ(AutopilotState, AP_TO_POINT);
    EXPECT_EQ(Requests::LastStatus(), "Autopilot");
    EXPECT_EQ(Requests::markers, 1);
    EXPECT_EQ(Requests::lastLook.x, 3000.0f);
    EXPECT_STREQ(Requests::lastLook.texture, "UI/Images/Misc/target.png");

    bool thrustReported = false;
    const int32_t frames = FlyUntilOff(3000);
    // Byte 56 of a report is the thrust state: 1 thrusts and 2 brakes. One report with a 1 is
    // enough, since coasting and braking follow later in the flight.
    for (const std::vector<uint8_t>& report : OfType(capture, kPositionReport))
        thrustReported = thrustReported || report[56] == 1;
    EXPECT_LT(frames, 3000) << "never arrived";
    EXPECT_TRUE(thrustReported);
    EXPECT_EQ(AutopilotState, AP_OFF);
    EXPECT_LT(std::hypot(ship_->m_x - 3000, ship_->m_y - 400), 20.0) << ship_->m_x << ", " << ship_->m_y;
    // Exactly zero, not merely small: braking has to end in a true standstill, or the ship would
    // creep away from the point once the autopilot is off.
    EXPECT_EQ(ship_->m_speed, 0.0);
    EXPECT_EQ(Requests::LastStatus(), "") << "the status goes with the errand";
    EXPECT_EQ(Requests::liveMarkers, 0);
    const std::vector<std::vector<uint8_t>> reports = OfType(capture, kPositionReport);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back()[56], 2) << "the last report says the ship brakes to rest";
}

// Checks single steering decisions without moving the ship. Thrust is 0 for coasting, 1 for thrust
// and 2 for braking. Turn is 1 for a growing heading and 255, which is -1 in a byte, for a
// shrinking one: from pi / 2 the short way to bearing 0 is down, so 255; from 3 * pi / 2 it is up
// to a full circle, so 1.
TEST_F(AutopilotTest, SteeringBytesFollowTheRules)
{
    struct Case
    {
        const char* name;
        // The straight-ahead cases use 0.0001 rather than 0. When the course points straight back,
        // as in the overshoot case, the two ways round would otherwise be equally long; from
        // 0.0001 the way up to pi is a hair shorter, which agrees with the expected turn of 1.
        double heading;
        double vx, vy;
        int32_t targetX;
        double radius;
        // A precise approach must end at rest, while one that is not precise may fly through the
        // point. The same position and speed, 150 units away at 0.3, therefore brake in the first
        // mode and coast in the second.
        bool precise;
        uint8_t thrust;
        uint8_t turn;
        // The expected return value. Being inside the radius is not enough for a precise approach:
        // at distance 5 with a speed of 0.01 the answer is still false.
        bool arrived;
    } cases[] = {
        {"at rest, facing the target far away: full thrust", 0.0001, 0, 0, 5000, 20, true, 1, 0, false},
        {"facing away: turn without thrust", std::numbers::pi / 2, 0, 0, 5000, 20, true, 0, 255, false},
        {"facing away on the other side", 3 * std::numbers::pi / 2, 0, 0, 5000, 20, true, 0, 1, false},
        {"fast and close: brake, and turn to the lead against the overshoot", 0.0001, 0.3, 0, 150, 20, true,
         2, 1, false},
        {"at full speed on course, flying through: coast", 0.0001, 0.3, 0, 150, 20, false, 0, 0, false},
        {"moving off course below full speed: thrust", 0.0001, 0.2, 0.02, 5000, 20, false, 1, 0, false},
        {"at the point and at rest: arrived", 0.0001, 0, 0, 5, 20, true, 2, 0, true},
        {"at the point still moving: brake", 0.0001, 0.01, 0, 5, 20, true, 2, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ship_->m_x = ship_->m_y = 0;
        ship_->m_heading = c.heading;
        ship_->m_vx = c.vx;
        ship_->m_vy = c.vy;
        // The ship keeps its speed apart from the velocity components, so both must be set to
        // agree before the steering reads them.
        ship_->m_speed = std::hypot(c.vx, c.vy);
        // The bytes are cleared for each case; otherwise a 2 left by an earlier case could pass
        // for the answer of this one.
        ship_->m_thrustState = 0;
        ship_->m_turnState = 0;
        Autopilot().targetX = c.targetX;
        Autopilot().targetY = 0;
        EXPECT_EQ(AutopilotSteer(c.radius, c.precise), c.arrived);
        EXPECT_EQ(ship_->m_thrustState, c.thrust);
        EXPECT_EQ(ship_->m_turnState, c.turn);
    }
}

// An error of 0.01 against bearing 0 is not turned away with the turn byte. The heading itself is
// set to the course, the target heading follows it, and the next report is put 500 ms ahead.
TEST_F(AutopilotTest, ASmallHeadingErrorSnapsOntoTheCourseAndSchedulesAReport)
{
    ship_->m_heading = 0.01;
    ship_->m_vx = 0.2;
    ship_->m_speed = 0.2;
    Autopilot().targetX = 5000;
    Autopilot().targetY = 0;
    // Cleared first, so that the value checked at the end can only come from this steering call.
    Autopilot().nextSend = 0;
    AutopilotSteer(20, false);
    EXPECT_EQ(ship_->m_turnState, 0);
    EXPECT_NEAR(ship_->m_heading, 0.0, 1e-12);
    EXPECT_EQ(ship_->m_targetHeading, ship_->m_heading);
    EXPECT_EQ(Autopilot().nextSend, GameClock + 500);
}

// Reads the report's fields back from the raw payload: thrust at byte 56, the heading goal flag at
// 58 and the heading as a double from 59. The first report is sent with the steering alone, the
// second after a heading goal has been set on the ship.
TEST_F(AutopilotTest, AReportCarriesTheSteeringTheAutopilotLeft)
{
    PacketCapture capture;
    ship_->m_heading = 0.01;
    Autopilot().targetX = 5000;
    Autopilot().targetY = 300;
    AutopilotSteer(20, false);
    ship_->SendPositionReport();
    // With this flag set, the report marks byte 58 and carries the goal heading in the place of
    // the target heading.
    ship_->m_markerFlags |= Spaceship::kHeadingGoal;
    ship_->m_goalHeading = 1.25;
    ship_->SendPositionReport();
    const std::vector<std::vector<uint8_t>> reports = OfType(capture, kPositionReport);
    ASSERT_EQ(reports.size(), 2u);
    const auto targetHeading = [](const std::vector<uint8_t>& report)
    {
        double value = 0;
        // Copied out because offset 59 is not aligned for a double, so reading it through a cast
        // pointer would be undefined.
        std::memcpy(&value, report.data() + 59, sizeof value);
        return value;
    };
    EXPECT_EQ(reports[0][56], 1) << "thrust";
    EXPECT_EQ(reports[0][58], 0) << "no heading goal";
    EXPECT_EQ(targetHeading(reports[0]), ship_->m_targetHeading);
    // The bearing is about -0.06, since headings grow against the y axis and the target lies at
    // positive y. From 0.01 the error is about 0.07, which still snaps instead of turning.
    EXPECT_NEAR(ship_->m_targetHeading, std::atan2(-300, 5000), 1e-12) << "snapped onto the bearing";
    EXPECT_EQ(reports[1][58], 1);
    EXPECT_EQ(targetHeading(reports[1]), 1.25);
}

TEST_F(AutopilotTest, EveryStartStampsTheUserActivity)
{
    // The process id keeps test runs that go on at the same time from sharing one stamp.
    const std::string name = platform::PerUserSharedMemoryName("QV_TEST_" + std::to_string(getpid()) + "_autopilot");
    UserActivityStamp& stamp = TheUserActivityStamp();
    ASSERT_TRUE(stamp.Open(name));
    galaxies[1].name = "Home";
    Place<SpaceBase>(61, 300, 0);
    const Wormhole* wormhole = PlaceWormhole(60, 2000, 0, 7);
    // Plain function pointers cannot capture, so the wormhole is handed to each of them although
    // only one start uses it. The errands start one on top of the other, with no stop in between.
    // Galaxy 1 is the current one, so even a start with an empty route must stamp.
    const std::pair<const char*, void (*)(const Wormhole&)> starts[] = {
        {"point", [](const Wormhole&) { AutopilotStart(100, 100); }},
        {"wormhole", [](const Wormhole& w) { AutopilotToObject(w); }},
        {"station", [](const Wormhole&) { AutopilotDock(61, true); }},
        {"galaxy", [](const Wormhole&) { AutopilotToGalaxy(1); }},
    };
    for (const auto& [what, start] : starts)
    {
        SCOPED_TRACE(what);
        // A value this low is below any stamp a start can leave, so a larger one proves that the
        // start wrote it.
        stamp.Write(1);
        start(*wormhole);
        EXPECT_GT(stamp.Read(), 1u);
    }
    // Named shared memory can outlive the process that made it, so the name is removed here.
    platform::SharedMemory::Remove(name);
}

// A field's strength falls off evenly from its centre to its radius, and the fields at a point add
// up. A point is refused only when the sum is greater than 0.3, so 0.3 itself passes.
TEST_F(AutopilotTest, InterferenceOfExactly03PassesAndAnyMoreRefusesKeepingTheErrand)
{
    EventLineCapture events;
    AutopilotStart(1000, 0);
    ASSERT_EQ(AutopilotState, AP_TO_POINT);
    SpaceObject* jammer = Place<SpaceObject>(50, 5000, 0);
    jammer->m_interference = std::make_unique<InterferenceField>();
    jammer->m_interference->radius = 400;

    jammer->m_interference->strength = 0.3;
    EXPECT_TRUE(AutopilotInterferenceOk(5000, 0)) << "the sum at the centre is the strength";
    EXPECT_TRUE(events.lines.empty());

    jammer->m_interference->strength = 0.3000001;
    // The refused start must change nothing: state and target stay those of the errand to 1000,
    // and one line tells the player.
    AutopilotStart(5000, 0);
    EXPECT_EQ(AutopilotState, AP_TO_POINT);
    EXPECT_EQ(Autopilot().targetX, 1000) << "the errand before goes on";
    ASSERT_EQ(events.lines.size(), 1u);
    EXPECT_EQ(events.Narrow()[0], "Too much interference there for your autopilot.");
    // Outside the radius it fades to nothing; two fields add up.
    EXPECT_TRUE(AutopilotInterferenceOk(5400, 0));
    EXPECT_TRUE(AutopilotInterferenceOk(5200, 0)) << "half the strength at half the radius";
    SpaceObject* second = Place<SpaceObject>(51, 5400, 0);
    second->m_interference = std::make_unique<InterferenceField>();
    second->m_interference->radius = 400;
    second->m_interference->strength = 0.3000001;
    // The point lies 200 from both centres, half of each radius, so each field gives 0.15000005.
    // Either one alone passes, but the sum of 0.3000001 is over the limit.
    EXPECT_FALSE(AutopilotInterferenceOk(5200, 0));
}

// Each takeover uses up one retry and pauses the errand for 3000 ms, after which the same errand
// goes on. Resuming does not refill the count, so the five retries are spent across the whole
// errand.
TEST_F(AutopilotTest, RetriesPauseFiveTimesWithACountdownThenStop)
{
    AutopilotRetry();
    EXPECT_EQ(AutopilotState, AP_OFF) << "nothing to retry";
    AutopilotStart(5000, 0);
    for (int32_t pause = 1; pause <= 5; ++pause)
    {
        SCOPED_TRACE(pause);
        AutopilotRetry();
        ASSERT_EQ(AutopilotState, AP_RETRY_WAIT);
        // Something that holds the ship may call this again and again during one pause; only the
        // first call may cost a retry.
        AutopilotRetry();
        EXPECT_EQ(Autopilot().retriesLeft, 5 - pause) << "a second takeover while waiting counts nothing";
        Frame(1500);
        // The text counts the attempt being waited for, so it shows one more than retriesLeft: 5
        // in the first pause, when 4 are left, and 1 in the fifth, when none is. With 1500 ms to
        // go, the countdown shows whole seconds, cut down to 1.
        const std::string left = pause == 5 ? "1 Attempt left" : std::to_string(6 - pause) + " Attempts left";
        EXPECT_EQ(Requests::LastStatus(), "Autopilot Failure: retrying in 1s. " + left);
        Frame(1500);
        EXPECT_EQ(AutopilotState, AP_RETRY_WAIT) << "not past the due time yet";
        // The two frames before add up to exactly 3000 ms, which still counts as waiting; the
        // errand resumes at 3001.
        Frame(1);
        EXPECT_EQ(AutopilotState, AP_TO_POINT) << "resumed";
        EXPECT_EQ(Requests::LastStatus(), "Autopilot");
    }
    AutopilotRetry();
    EXPECT_EQ(AutopilotState, AP_OFF) << "the sixth takeover stops it";
}

TEST_F(AutopilotTest, TheShipsTurnTakenOverByABuffRetries)
{
    InstallAutopilotServices();
    AutopilotStart(5000, 0);
    // The constant is unsigned and 64 bits wide because a shift by 61 would overflow an int.
    ship_->m_buffMasks[0] = 1ull << 61; // forced turn
    Frame();
    EXPECT_EQ(AutopilotState, AP_RETRY_WAIT);
}

// The kind of object decides the errand: a wormhole is jumped through, a station is docked at, and
// anything else is a point to fly to. Each new errand here replaces the one that is running.
TEST_F(AutopilotTest, ObjectsPickTheirErrand)
{
    EventLineCapture events;
    PacketCapture capture;
    Wormhole* wormhole = PlaceWormhole(60, 2000, 0, 7);
    AutopilotToObject(*wormhole);
    EXPECT_EQ(AutopilotState, AP_WORMHOLE);
    EXPECT_EQ(Requests::LastStatus(), "Autopilot: Jumping through Gate %s") << "a name is never a format";

    SpaceBase* station = Place<SpaceBase>(61, 3000, 0);
    station->m_name = "Port";
    AutopilotToObject(*station);
    EXPECT_EQ(AutopilotState, AP_DOCK);
    EXPECT_EQ(Autopilot().targetSobId, 61);
    EXPECT_EQ(Requests::LastStatus(), "Autopilot: Docking into Port. ");
    // The capture has been running since before the wormhole errand, so a count of one also shows
    // that the wormhole was not made the target.
    EXPECT_EQ(OfType(capture, kTargetMessage).size(), 1u) << "the station becomes the target";
    EXPECT_EQ(TargetId, 61);

    SpaceObject* rock = Place<SpaceObject>(62, -700, 300);
    GoToSpaceObject(rock);
    EXPECT_EQ(AutopilotState, AP_TO_POINT);
    EXPECT_EQ(Autopilot().targetX, -700);
    EXPECT_EQ(Autopilot().targetY, 300);
    // A null object is ignored, and the errand to the rock goes on.
    GoToSpaceObject(nullptr);
    EXPECT_EQ(AutopilotState, AP_TO_POINT);

    // A station the player does not see; an id not registered changes nothing.
    station->m_suppressed = true;
    // A station that is registered but not visible ends the running errand and tells the player.
    // An unknown id, tried further down, leaves the errand as it was.
    AutopilotDock(61, true);
    EXPECT_EQ(AutopilotState, AP_OFF);
    EXPECT_EQ(events.Narrow().back(), "No such destination detected.");
    // The errand before has been stopped, so a new one is needed to show that the unknown id
    // leaves it alone.
    AutopilotStart(100, 0);
    AutopilotDock(999, true);
    EXPECT_EQ(AutopilotState, AP_TO_POINT);
}

// The station lies where the ship rests, so the first frame already asks. The hook leaves
// DOCK_SENT; the test then puts in the case's reply, and the second frame acts on it. Asked and
// sent keep the errand waiting, done ends it, and a refusal brakes the ship to rest.
TEST_F(AutopilotTest, DockingAsksOnceAndWaitsForTheAnswer)
{
    EventLineCapture events;
    Place<SpaceBase>(61, 0, 0);
    struct Case
    {
        int32_t reply;
        int32_t state;
    } cases[] = {
        {DOCK_ASKED, AP_DOCK}, {DOCK_SENT, AP_DOCK}, {DOCK_DONE, AP_OFF}, {DOCK_REFUSED, AP_STOPPING}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reply);
        Requests::dockRequests = 0;
        Requests::dockReply = DOCK_SENT;
        AutopilotDock(61, true);
        ASSERT_EQ(AutopilotState, AP_DOCK);
        Frame();
        EXPECT_EQ(Requests::dockRequests, 1) << "at the station and at rest";
        EXPECT_EQ(AutopilotState, AP_DOCK);
        DockReplyState = c.reply;
        Frame();
        EXPECT_EQ(AutopilotState, c.state);
        EXPECT_EQ(Requests::dockRequests, 1) << "asked once";
    }
    EXPECT_EQ(events.Narrow().back(), "Unable to dock. Canceling autopilot");

    AutopilotDock(61, true);
    // The errand holds the station's id and looks it up again, so a deleted station is noticed on
    // the next frame.
    RemoveSob(61, true);
    Frame();
    EXPECT_EQ(AutopilotState, AP_STOPPING);
    EXPECT_EQ(events.Narrow().back(), "Lost track of the station to dock in. Canceling autopilot");
}

// The ship first has to fly 1500 units and come to rest; then it asks for one jump and the errand
// ends, without waiting for the answer as a galaxy route does.
TEST_F(AutopilotTest, AWormholeErrandJumpsOnceThereAndAtRest)
{
    EventLineCapture events;
    PlaceWormhole(60, 1500, 0, 7);
    AutopilotToObject(*sobs.at(60));
    FlyUntilOff(2000);
    EXPECT_EQ(AutopilotState, AP_OFF);
    EXPECT_EQ(Requests::jumps, std::vector<int32_t>{60});
    EXPECT_LT(ship_->m_speed, 0.0001);

    AutopilotToObject(*sobs.at(60));
    // Removed before any frame runs: the ship already rests at the wormhole, so a frame in between
    // would have asked for the jump.
    RemoveSob(60, true);
    Frame();
    EXPECT_EQ(AutopilotState, AP_STOPPING);
    EXPECT_EQ(events.Narrow().back(), "Lost track of the wormhole? Canceling autopilot");
}

// An answer that leaves CurrentGalaxyId unchanged counts as a failed jump. The first five failures
// each write a line, numbered 0 to 4, and ask again; the sixth cancels. That makes six requests
// and six lines in all.
TEST_F(AutopilotTest, FailedJumpsCountToFourThenCancel)
{
    EventLineCapture events;
    galaxies[1].links = {2};
    galaxies[2].name = "Far %n";
    PlaceWormhole(60, 50, 0, 2); // within reach at once
    AutopilotToGalaxy(2);
    ASSERT_EQ(AutopilotState, AP_GALAXY_ROUTE);
    EXPECT_EQ(Requests::LastStatus(), "Autopilot: Travelling to Far %n. 1 jump to go. ");

    for (int32_t attempt = 0; attempt < 6; ++attempt)
    {
        // From the second round on, this one frame both judges the failed jump and asks for the
        // next, since the ship is still within reach of the wormhole.
        Frame();
        ASSERT_EQ(Requests::jumps.size(), static_cast<size_t>(attempt + 1));
        Frame();
        EXPECT_EQ(Requests::jumps.size(), static_cast<size_t>(attempt + 1))
            << "no second request while under way";
        JumpAnswered = true; // the server answers; the galaxy stays the same
    }
    // Judges the sixth failure, which writes the cancelling line in place of another request.
    Frame();
    std::vector<std::string> expected;
    for (int32_t shown = 0; shown <= 4; ++shown)
        expected.push_back("Jump was unsuccessful, retrying..." + std::to_string(shown) + " / 4 .");
    expected.push_back("Unable to jump to the destination galaxy. Cancelling autopilot");
    EXPECT_EQ(events.Narrow(), expected);
    EXPECT_EQ(AutopilotState, AP_STOPPING);
}

// A lost answer must not hold the route forever. After the time limit the jump is judged as if it
// had been answered, and with the galaxy unchanged that is a failure.
TEST_F(AutopilotTest, AJumpUnansweredFor15SecondsCountsAsAnswered)
{
    EventLineCapture events;
    galaxies[1].links = {2};
    PlaceWormhole(60, 50, 0, 2);
    AutopilotToGalaxy(2);
    Frame();
    ASSERT_EQ(Requests::jumps.size(), 1u);
    ASSERT_FALSE(JumpAnswered);
    Frame(14000);
    EXPECT_EQ(Requests::jumps.size(), 1u) << "still waiting";
    // Together with the 14000 ms before, exactly 15000 have passed since the request, and that is
    // already enough.
    Frame(1000);
    EXPECT_EQ(Requests::jumps.size(), 2u) << "judged a failure and asked again";
    // The repeated jump restarts the time limit from its own request.
    EXPECT_EQ(JumpRequestTime, GameClock);
    EXPECT_EQ(events.Narrow().back(), "Jump was unsuccessful, retrying...0 / 4 .");
}

// The route from galaxy 1 runs through 2 to 3. Both wormholes lie within reach of the resting
// ship, so the jumps follow without any flight between them.
TEST_F(AutopilotTest, ASuccessfulJumpAdvancesTheRouteToTheEnd)
{
    galaxies[1].links = {2};
    galaxies[2].links = {3};
    galaxies[2].name = "Middle";
    galaxies[3].name = "End";
    PlaceWormhole(60, 50, 0, 2);
    AutopilotToGalaxy(3);
    EXPECT_EQ(Requests::LastStatus(), "Autopilot: Travelling to End. 2 jumps to go. [Middle]");
    Frame();
    ASSERT_EQ(Requests::jumps.size(), 1u);
    // The server moves the ship to galaxy 2 with a new wormhole.
    CurrentGalaxyId = 2;
    // The old wormhole belongs to the galaxy just left; the next step has to be found among the
    // objects of the new one.
    RemoveSob(60, true);
    PlaceWormhole(61, 0, 60, 3);
    // Lowered so that the refill to five after a successful jump can be seen.
    Autopilot().retriesLeft = 2;
    JumpAnswered = true;
    // This single frame does it all: it takes galaxy 2 off the route, refills the retries, finds
    // the wormhole to 3 and asks for the jump.
    Frame();
    EXPECT_EQ(Autopilot().route, std::list<int32_t>{3});
    EXPECT_EQ(Autopilot().retriesLeft, 5);
    EXPECT_EQ(Requests::jumps, (std::vector<int32_t>{60, 61}));
    EXPECT_EQ(Requests::LastStatus(), "Autopilot: Travelling to End. 1 jump to go. ");
    CurrentGalaxyId = 3;
    JumpAnswered = true;
    Frame();
    EXPECT_EQ(AutopilotState, AP_STOPPING) << "the route is complete";
}

// A route can fail at the start, when no chain of links leads to the goal, or in flight, when the
// link exists but no wormhole for it is found. The first turns the autopilot off, the second
// brakes the ship to rest.
TEST_F(AutopilotTest, RoutesThatCannotBeFlown)
{
    EventLineCapture events;
    galaxies[5].name = "Island";
    AutopilotStart(100, 0);
    AutopilotToGalaxy(5);
    EXPECT_EQ(AutopilotState, AP_OFF) << "the errand before is stopped";
    AutopilotToGalaxy(0);
    AutopilotToGalaxy(6);
    EXPECT_EQ(events.Narrow(), (std::vector<std::string>{"No apparent route to Island.",
                                                      "No apparent route to Unknown Galaxy.",
                                                      "No apparent route to Unknown Galaxy."}));

    // To the current galaxy: an empty route, then the ship brakes to rest.
    AutopilotToGalaxy(1);
    EXPECT_EQ(AutopilotState, AP_GALAXY_ROUTE);
    Frame();
    EXPECT_EQ(AutopilotState, AP_STOPPING);

    // No wormhole leads on.
    galaxies[1].links = {2};
    // The link alone is enough to start; the lack of a wormhole shows only on the first frame.
    AutopilotToGalaxy(2);
    Frame();
    EXPECT_EQ(AutopilotState, AP_STOPPING);
    EXPECT_EQ(events.Narrow().back(), "Unable to find a wormhole to pilot to. Canceling autopilot");
    Frame();
    EXPECT_EQ(AutopilotState, AP_OFF) << "at rest";
    EXPECT_EQ(Requests::LastStatus(), "");
}

TEST_F(AutopilotTest, StatusTextNamesTheNextGalaxyOnlyWhenMoreThanOneJumpIsLeft)
{
    AutopilotRecord& state = Autopilot();
    galaxies[4].name = "Next";
    struct Case
    {
        int32_t jumps;
        std::list<int32_t> route;
        const char* text;
    } cases[] = {
        {0, {4}, "Autopilot: Travelling to X. "},
        {1, {4}, "Autopilot: Travelling to X. 1 jump to go. "},
        {3, {4}, "Autopilot: Travelling to X. 3 jumps to go. [Next]"},
        {1, {9}, "Autopilot: Travelling to X. 1 jump to go. [Unknown Galaxy]"},
        {2, {}, "Autopilot: Travelling to X. 2 jumps to go. [Unknown Galaxy]"},
    };
    for (const Case& c : cases)
    {
        state.showStatus = true;
        state.statusDestination = ": Travelling to X. ";
        state.routeJumps = c.jumps;
        state.route = c.route;
        AutopilotShowStatus();
        EXPECT_EQ(Requests::LastStatus(), c.text);
    }
    // Turning the status off still publishes, namely an empty text, so an old line does not stay
    // on the screen.
    state.showStatus = false;
    AutopilotShowStatus();
    EXPECT_EQ(Requests::LastStatus(), "");
}

TEST_F(AutopilotTest, PositionReportsFollowTheirRates)
{
    PacketCapture capture;
    // Far away and never at full speed: the ship thrusts straight on, its inputs unchanged.
    ship_->m_maxSpeed = 100;
    // At this rate the top speed of 100 would take a million milliseconds, while the test runs for
    // a little over two seconds. The thrust therefore never changes by itself and cannot cause
    // extra reports.
    ship_->m_acceleration = 0.0001;
    AutopilotStart(100000, 0);
    const auto reports = [&] { return OfType(capture, kPositionReport).size(); };
    Frame();
    EXPECT_EQ(reports(), 1u) << "the first step reports at once (nothing sent since the stop)";
    EXPECT_TRUE(Autopilot().positionDirty) << "then the thrust went on";
    // A changed input waits 200 ms.
    int64_t sent = Autopilot().lastSend;
    // The saved copy is compared because a new report moves lastSend. In 20 ms frames the count
    // must still be 1 at exactly 200 ms, and the report goes out at 220.
    while (GameClock - sent <= 200)
    {
        EXPECT_EQ(reports(), 1u);
        Frame();
    }
    EXPECT_EQ(reports(), 2u);
    // Nothing changes: one report per 2000 ms.
    sent = Autopilot().lastSend;
    // The same pattern with nothing changed: still silent at 2000 ms, sent at 2020.
    while (GameClock - sent <= 2000)
    {
        EXPECT_EQ(reports(), 2u);
        Frame();
    }
    EXPECT_EQ(reports(), 3u);
    // A stop reports a pending change at once.
    Autopilot().positionDirty = true;
    AutopilotStop();
    EXPECT_EQ(reports(), 4u);
    // Back at zero, so the first step of the next errand reports without waiting.
    EXPECT_EQ(Autopilot().lastSend, 0);
    // No change is pending any more, so a second stop sends nothing.
    AutopilotStop();
    EXPECT_EQ(reports(), 4u);
}

// The autopilot remembers the ship it flies. A different one in flight means the old one is lost
// and ends the errand; a different one while docked is a change of ship and does not.
TEST_F(AutopilotTest, ANewShipCancelsWithAShortLegAheadAndDockingPausesEverything)
{
    EventLineCapture events;
    AutopilotStart(5000, 0);
    Spaceship* next = Place<Spaceship>(kShipId + 1, 1000, 1000);
    next->m_heading = 0.0001;
    next->m_size = 10;
    SetPlayerShipId(kShipId + 1);
    // Frame moves ship_, so it has to follow the player's ship.
    ship_ = next;
    Frame();
    EXPECT_EQ(events.Narrow(), std::vector<std::string>{"Ship dead, autopilot cancelled."});
    EXPECT_EQ(AutopilotState, AP_TO_POINT);
    // Three lengths of the old ship (40) along the table's sine and cosine.
    EXPECT_EQ(Autopilot().targetX, 1000);
    // Three times the old size of 40 is 120, and 1000 less 120 is 880. The new ship's size of 10
    // is taken over only after that.
    EXPECT_EQ(Autopilot().targetY, 880);
    EXPECT_EQ(Autopilot().shipSize, 10);

    // Docked, a new ship is only remembered; the errand waits.
    SpaceBase* base = Place<SpaceBase>(70, 0, 0);
    Spaceship* docked = Place<Spaceship>(kShipId + 2, 0, 0);
    base->AddDockedShip(docked, false);
    dockedBaseId = 70;
    SetPlayerShipId(kShipId + 2);
    ship_ = docked;
    // Five seconds pass while docked; the errand neither advances nor ends, but the new ship's id
    // is noted.
    Frame(5000);
    EXPECT_EQ(AutopilotState, AP_TO_POINT);
    EXPECT_EQ(Autopilot().shipId, kShipId + 2);
    EXPECT_EQ(events.lines.size(), 1u);
    // The id noted while docked matches the ship that leaves, so no second line is written.
    dockedBaseId = 0;
    Frame();
    EXPECT_EQ(events.lines.size(), 1u) << "a ship got while docked is no replacement";
}

TEST_F(AutopilotTest, ResetGameStatusStopsTheAutopilot)
{
    AutopilotStart(5000, 0);
    ResetGameStatus();
    EXPECT_EQ(AutopilotState, AP_OFF);
    EXPECT_EQ(Requests::LastStatus(), "");
}
