/*
 * Flies the player's ship by a state machine that AutopilotUpdate steps once per call. An entry
 * function such as AutopilotStart or AutopilotDock clears the old errand with AutopilotStop,
 * stores the target in the shared record and sets the state through BeginErrand; that order
 * matters, because stopping wipes the status and route. The flying steps pass a radius to
 * AutopilotSteer, which writes the ship's thrust and turn bytes and answers whether it has
 * arrived. JumpAnswered and DockReplyState carry the outcome of jump and dock requests back into
 * the steps. Losing the target switches to AP_STOPPING, which brakes before the autopilot goes
 * off.
 */
#include "game/autopilot.h"

#include "core/geometry.h"
#include "core/process_values.h"
#include "core/user_activity_stamp.h"
#include "game/game_status.h"
#include "game/targeting.h"
#include "game/universe/galaxy_route.h"
#include "game/universe/universe_info.h"
#include "model/objects/interference.h"
#include "model/objects/solar_body.h"
#include "model/objects/space_base.h"
#include "model/objects/spaceship.h"
#include "net/client_messages/client_message_hooks.h"
#include "services/event_lines.h"
#include "services/game_values.h"

#include <glog/logging.h>

#include <algorithm>
#include <cmath>

int32_t AutopilotState = AP_OFF;
bool JumpAnswered = true;
int64_t JumpRequestTime = 0;
// AutopilotDock resets it for a new errand; AutopilotDockStep asks for docking while it is
// DOCK_NONE and acts on DOCK_DONE and DOCK_REFUSED.
int32_t DockReplyState = DOCK_NONE;

namespace
{

constexpr int32_t kRetries = 5;
constexpr int64_t kRetryPauseMs = 3000;
constexpr int32_t kJumpTries = 5;
constexpr double kSignatureLowStart = 9999.0;
constexpr double kSignatureLowAfterJump = 99999.0;
constexpr double kInterferenceLimit = 0.3;
// Position reports: at most one per 200 ms after an input change, one per 2000 ms otherwise, one 500 ms
// after a heading snap.
constexpr int64_t kDirtySendMs = 200;
constexpr int64_t kIdleSendMs = 2000;
constexpr int64_t kSnapSendMs = 500;
// pi / 4 and pi / 16 in single precision.
constexpr double kQuarterTurn = 0.7853981852531433;
constexpr double kSixteenthTurn = 0.19634954631328583;
constexpr double kStoppedSpeed = 0.0001;
constexpr uint8_t kCoast = 0;
constexpr uint8_t kThrust = 1;
constexpr uint8_t kBrake = 2;
// -1 in an unsigned byte; the opposite turn is 1 and straight ahead is 0.
constexpr uint8_t kTurnLeft = 255;

AutopilotRecord record;

Spaceship* Ship()
{
    return dynamic_cast<Spaceship*>(GetPlayerShip());
}

void Warn(const std::string& text)
{
    // Names from the server go into the text, never into a format.
    PostEventWarning(L"%hs", text.c_str());
}

void Publish(const std::wstring& text)
{
    if (GetAutopilotHooks().publishStatus != nullptr)
        GetAutopilotHooks().publishStatus(text);
}

void TellGalaxyMapsRouteChanged()
{
    if (GetAutopilotHooks().routeChanged != nullptr)
        GetAutopilotHooks().routeChanged();
}

void SendPosition(Spaceship& ship)
{
    ship.SendPositionReport();
    record.lastSend = GameClock;
    record.positionDirty = false;
    record.nextSend = 0;
}

// Stores the steering bytes; a change is reported with the next position report.
void SetControls(Spaceship& ship, uint8_t thrust, uint8_t turn)
{
    // Without this check, steering would mark the position dirty at each step and raise the
    // reports to the 200 ms rate.
    if (ship.m_thrustState == thrust && ship.m_turnState == turn)
        return;
    ship.m_thrustState = thrust;
    ship.m_turnState = turn;
    record.positionDirty = true;
}

// The start of every errand: the errand is new, the status shows it.
void BeginErrand(int32_t state, std::string destination)
{
    // Call after AutopilotStop, which would wipe the state, destination and showStatus set here; a
    // route caller sets routeJumps first so that the status can show it.
    AutopilotState = state;
    record.statusDestination = std::move(destination);
    record.showStatus = true;
    AutopilotShowStatus();
    record.retriesLeft = kRetries;
    AutopilotShowStatus();
}

std::wstring Widen(const std::string& text)
{
    // Byte by byte, as every narrow text of the interface.
    return std::wstring(text.begin(), text.end());
}

template <class Kind> Kind* FindRegistered(int32_t id)
{
    auto found = sobs.find(id);
    return found != sobs.end() ? dynamic_cast<Kind*>(found->second) : nullptr;
}

// The status text with the route part, for a caller that holds the universe lock.
std::string StatusText(const GalaxyMap& held)
{
    std::string text = "Autopilot" + record.statusDestination;
    if (record.routeJumps <= 0)
        return text;
    // With three jumps left and a next galaxy called Vega the text reads "Autopilot: Travelling to
    // Orion. 3 jumps to go. [Vega]". For the last jump the name is left out, since the next galaxy
    // is then the destination itself.
    text += std::to_string(record.routeJumps) + (record.routeJumps <= 1 ? " jump" : " jumps") + " to go. ";
    const auto next = record.route.empty() ? held.end() : held.find(record.route.front());
    if (next == held.end())
        text += "[Unknown Galaxy]";
    else if (record.routeJumps > 1)
        text += "[" + next->second.name + "]";
    return text;
}

// A wormhole jump counts as answered once the server answered or 15 s passed without an answer (a lost
// answer would otherwise hold the route step braking for ever).
bool JumpUnderWay()
{
    if (!JumpAnswered && GameClock - JumpRequestTime >= kJumpAnswerTimeoutMs)
        JumpAnswered = true;
    return !JumpAnswered;
}

void ReportPositionWhenDue(Spaceship& ship)
{
    // AutopilotStop sets lastSend to 0, which makes this interval huge, so a new errand normally
    // reports on its first update.
    const int64_t sinceLast = GameClock - record.lastSend;
    if ((record.positionDirty && sinceLast > kDirtySendMs) || sinceLast > kIdleSendMs ||
        (record.nextSend != 0 && GameClock > record.nextSend))
        SendPosition(ship);
}

// The player's ship was replaced (its old one died): a short leg ahead of the new ship.
void RestartForNewShip(const Spaceship& ship)
{
    const double size = record.shipSize;
    record.shipId = ship.m_id;
    if (AutopilotState != AP_OFF)
    {
        // Off first, because AutopilotStart can refuse the point for interference and the old
        // errand must not carry on with the new ship.
        AutopilotState = AP_OFF;
        const auto x = static_cast<int32_t>(ship.m_x + 3 * size * FastSin(ship.m_heading));
        const auto y = static_cast<int32_t>(ship.m_y - 3 * size * FastCos(ship.m_heading));
        AutopilotStart(x, y);
        Warn("Ship dead, autopilot cancelled.");
    }
    record.shipSize = ship.m_size;
}

bool WormholeErrandStep(Spaceship& ship)
{
    const Wormhole* wormhole = FindRegistered<Wormhole>(record.targetSobId);
    if (wormhole == nullptr)
    {
        Warn("Lost track of the wormhole? Canceling autopilot");
        // Returning false with AP_STOPPING lets later updates brake the ship; returning true would
        // switch the autopilot off without braking.
        AutopilotState = AP_STOPPING;
        return false;
    }
    record.targetX = wormhole->m_ix;
    record.targetY = wormhole->m_iy;
    if (!AutopilotSteer(JumpRadius(ship, *wormhole), true))
        return false;
    if (GetAutopilotHooks().requestWormholeJump != nullptr)
        GetAutopilotHooks().requestWormholeJump(wormhole->m_id);
    return true;
}

void RetryWaitStep()
{
    // The target and route stay in the record while waiting, so restoring the state is enough to
    // resume.
    if (GameClock > record.retryDue)
    {
        AutopilotShowStatus();
        AutopilotState = record.savedState;
        return;
    }
    // Whole seconds, rounded down: 2999 ms shows as 2s. AutopilotRetry has already taken off this
    // attempt, hence the added 1.
    const int64_t seconds = (record.retryDue - GameClock) / 1000;
    const int32_t attempts = record.retriesLeft + 1;
    Publish(Widen("Autopilot Failure: retrying in " + std::to_string(seconds) + "s. " +
                  std::to_string(attempts) + (record.retriesLeft == 0 ? " Attempt left" : " Attempts left")));
}

// The wormhole toward the next galaxy of the route: the first in id order.
const Wormhole* WormholeToward(int32_t galaxyId)
{
    for (const auto& [id, object] : sobs)
        if (const auto* wormhole = dynamic_cast<const Wormhole*>(object);
            wormhole != nullptr && wormhole->m_wormholeValue == galaxyId)
            return wormhole;
    return nullptr;
}

} // namespace

AutopilotRecord& Autopilot()
{
    return record;
}

AutopilotHooks& GetAutopilotHooks()
{
    static AutopilotHooks hooks;
    return hooks;
}

void NoteJumpRequested()
{
    JumpAnswered = false;
    JumpRequestTime = GameClock;
}

void AutopilotUpdate()
{
    Spaceship* ship = Ship();
    if (ship == nullptr)
        return;
    // While docked an errand waits.
    if (GetDockedBase() != nullptr)
    {
        // Keeping the id current here means a ship exchanged while docked is not taken for a dead
        // one after undocking.
        record.shipId = ship->m_id;
        return;
    }
    if (ship->m_id != record.shipId)
        RestartForNewShip(*ship);
    if (AutopilotState != AP_OFF)
        ReportPositionWhenDue(*ship);

    bool done = false;
    switch (AutopilotState)
    {
    case AP_TO_POINT:
        done = AutopilotSteer(std::max(ship->m_size * 0.5, 10.0), true);
        break;
    case AP_DOCK:
        done = AutopilotDockStep();
        break;
    case AP_GALAXY_ROUTE:
        AutopilotWormholeStep();
        break;
    case AP_ROUTE_THEN_DOCK:
        // With the route used up, this step sets AP_STOPPING, and AutopilotDock then replaces it
        // with the docking errand. If the base is not registered, AutopilotDock returns early and
        // the stopping state remains.
        AutopilotWormholeStep();
        if (record.routeJumps == 0 || record.route.empty())
            AutopilotDock(record.finalBaseId, false);
        break;
    case AP_STOPPING:
        done = AutopilotBrakeToStop();
        break;
    case AP_WORMHOLE:
        done = WormholeErrandStep(*ship);
        break;
    case AP_RETRY_WAIT:
        RetryWaitStep();
        break;
    default:
        break;
    }
    if (done)
        AutopilotState = AP_OFF;
    // Also runs on updates that began with the autopilot off, so AutopilotStop has to stand
    // repeated calls.
    if (AutopilotState == AP_OFF)
        AutopilotStop();
}

bool AutopilotInterferenceOk(int32_t x, int32_t y)
{
    // Contributions add up: two objects giving 0.2 each make 0.4 and refuse the point, though
    // either alone would pass.
    double sum = 0.0;
    for (const auto& [id, object] : sobs)
        if (object != nullptr)
            sum += InterferenceAt(*object, x, y).value_or(0.0);
    if (sum > kInterferenceLimit)
    {
        Warn("Too much interference there for your autopilot.");
        return false;
    }
    return true;
}

void AutopilotShowDestinationMarker(double x, double y)
{
    AutopilotHooks& hooks = GetAutopilotHooks();
    if (record.destMarker != nullptr && hooks.releaseDestinationMarker != nullptr)
        hooks.releaseDestinationMarker(record.destMarker);
    record.destMarker = nullptr;
    if (hooks.acquireDestinationMarker != nullptr)
    {
        DestinationMarkerLook look;
        look.x = static_cast<float>(x);
        look.y = static_cast<float>(y);
        record.destMarker = hooks.acquireDestinationMarker(look);
    }
}

void AutopilotStart(double x, double y)
{
    const auto ix = static_cast<int32_t>(x);
    const auto iy = static_cast<int32_t>(y);
    // Checked before AutopilotStop, so a refused point leaves the running errand untouched.
    if (!AutopilotInterferenceOk(ix, iy))
        return;
    TheUserActivityStamp().WriteNow();
    AutopilotStop();
    record.targetX = ix;
    record.targetY = iy;
    if (Ship() == nullptr)
        return;
    BeginErrand(AP_TO_POINT, "");
    AutopilotShowDestinationMarker(x, y);
}

void AutopilotToWormhole(const SpaceObject& wormhole)
{
    TheUserActivityStamp().WriteNow();
    const auto ix = static_cast<int32_t>(wormhole.m_x);
    const auto iy = static_cast<int32_t>(wormhole.m_y);
    if (!AutopilotInterferenceOk(ix, iy))
        return;
    const int32_t wormholeId = wormhole.m_id;
    const std::string name = wormhole.GetName();
    AutopilotStop();
    record.targetX = ix;
    record.targetY = iy;
    if (Ship() == nullptr)
        return;
    record.targetSobId = wormholeId;
    BeginErrand(AP_WORMHOLE, ": Jumping through " + name);
    AutopilotShowDestinationMarker(ix, iy);
}

void AutopilotDock(int32_t baseId, bool checkInterference)
{
    // An unknown id leaves the running errand alone, whereas the checks after AutopilotStop fail
    // with the old errand already ended.
    auto entry = sobs.find(baseId);
    if (entry == sobs.end())
        return;
    TheUserActivityStamp().WriteNow();
    DockReplyState = DOCK_NONE;
    AutopilotStop();
    SpaceObject* station = entry->second;
    if (station == nullptr || !IsFriendlyToPlayer(*station) ||
        (checkInterference && !AutopilotInterferenceOk(station->m_ix, station->m_iy)))
    {
        Warn("No such destination detected.");
        return;
    }
    record.targetSobId = baseId;
    SelectTarget(station, false);
    BeginErrand(AP_DOCK, ": Docking into " + station->GetName() + ". ");
}

bool AutopilotDockStep()
{
    Spaceship* ship = Ship();
    const SpaceBase* base = FindRegistered<SpaceBase>(record.targetSobId);
    if (base == nullptr)
    {
        Warn("Lost track of the station to dock in. Canceling autopilot");
        AutopilotState = AP_STOPPING;
        return false;
    }
    if (ship == nullptr)
        return false;
    record.targetX = base->m_ix;
    record.targetY = base->m_iy;
    const double reach = CollisionRadius(*ship, *base, false);
    // AutopilotSteer asks for a standstill, which a moving station may not allow. So being within
    // reach at a velocity relative to the station no higher than the docking limit also counts: a
    // ship at 6 beside a station at 5 in the same direction has a relative speed of 1 and passes a
    // limit of 2.
    if (!AutopilotSteer(reach, true))
    {
        // Close enough and slow enough against the station's own motion docks too.
        if (SobDistanceSq(*ship, base) > reach * reach)
            return false;
        const Vec2d own = SobVelocity(*ship);
        const Vec2d station = SobObservedVelocity(*base);
        const Vec2d relative{own.x - station.x, own.y - station.y};
        const double limit = ship->m_dockingSpeedLimit;
        if (relative.x * relative.x + relative.y * relative.y > limit * limit)
            return false;
    }
    if (DockReplyState == DOCK_NONE && GetAutopilotHooks().dockOrStartTrade != nullptr)
        GetAutopilotHooks().dockOrStartTrade();
    if (DockReplyState == DOCK_DONE)
        return true;
    if (DockReplyState == DOCK_REFUSED)
    {
        Warn("Unable to dock. Canceling autopilot");
        AutopilotState = AP_STOPPING;
    }
    return false;
}

void AutopilotToGalaxy(int32_t galaxyId)
{
    TheUserActivityStamp().WriteNow();
    // One shared hold for the whole operation; the helpers below run inside it.
    ReadLockedGalaxies held;
    AutopilotStop();
    const std::vector<int32_t> route = FindGalaxyRouteIn(held.get(), CurrentGalaxyId, galaxyId, true);
    record.route.assign(route.begin(), route.end());
    TellGalaxyMapsRouteChanged();
    const auto galaxy = held.get().find(galaxyId);
    const std::string name = galaxy != held.get().end() ? galaxy->second.name : "Unknown Galaxy";
    if (record.route.empty() || galaxyId == 0)
    {
        LOG(INFO) << "Failed to find a path to galaxy ID: " << galaxyId;
        Warn("No apparent route to " + name + ".");
        return;
    }
    if (VLOG_IS_ON(2))
        for (int32_t step : record.route)
            LOG(INFO) << "Path to " << galaxyId << " through " << step;
    // The first entry is the galaxy the ship is in. Dropping it leaves the galaxies still to be
    // reached: 7, 12, 30 becomes 12, 30, which is two jumps, and the front is the goal of the next
    // one.
    record.route.pop_front();
    record.targetX = 0;
    record.targetY = 0;
    record.targetSobId = 0;
    record.jumpAttempts = 0;
    record.jumpRequested = false;
    record.routeJumps = static_cast<int32_t>(record.route.size());
    BeginErrand(AP_GALAXY_ROUTE, ": Travelling to " + name + ". ");
}

// One step works in a fixed order: wait for an open jump request, judge its result, find the
// wormhole, steer, then request the next jump. It returns false on all paths; the errand ends by a
// change of state instead.
bool AutopilotWormholeStep()
{
    Spaceship* ship = Ship();
    if (JumpUnderWay())
    {
        AutopilotBrakeToStop();
        return false;
    }
    // The jump is judged by its effect: it succeeded if the current galaxy is now the front of the
    // route.
    if (record.jumpRequested)
    {
        record.jumpRequested = false;
        if (!record.route.empty() && CurrentGalaxyId == record.route.front())
        {
            record.route.pop_front();
            record.retriesLeft = kRetries;
            record.jumpAttempts = 0;
            record.targetSobId = 0;
            // AutopilotSteer keeps a running minimum in this field, so a high value starts it
            // afresh in the new galaxy.
            record.signatureLow = kSignatureLowAfterJump;
        }
        else if (++record.jumpAttempts > kJumpTries)
        {
            Warn("Unable to jump to the destination galaxy. Cancelling autopilot");
            AutopilotState = AP_STOPPING;
            return false;
        }
        else
        {
            // The first failure reads 0 / 4 and the fifth 4 / 4; the sixth cancels the route
            // above.
            Warn("Jump was unsuccessful, retrying..." + std::to_string(record.jumpAttempts - 1) + " / 4 .");
        }
    }
    // The last jump of a route, and a step that failed three times, stop exactly at the wormhole.
    const bool precise = record.route.size() <= 1 || record.jumpAttempts > 2;
    const Wormhole* wormhole = nullptr;
    if (record.targetSobId == 0)
    {
        if (record.route.empty())
        {
            AutopilotState = AP_STOPPING;
            return false;
        }
        wormhole = WormholeToward(record.route.front());
        if (wormhole == nullptr)
        {
            Warn("Unable to find a wormhole to pilot to. Canceling autopilot");
            AutopilotState = AP_STOPPING;
            return false;
        }
        record.targetSobId = wormhole->m_id;
    }
    else if ((wormhole = FindRegistered<Wormhole>(record.targetSobId)) == nullptr)
    {
        Warn("Lost track of the wormhole to pilot to. Canceling autopilot");
        AutopilotState = AP_STOPPING;
        return false;
    }
    record.routeJumps = static_cast<int32_t>(record.route.size());
    AutopilotShowStatus();
    if (ship == nullptr)
        return false;
    record.targetX = wormhole->m_ix;
    record.targetY = wormhole->m_iy;
    const double reach = JumpRadius(*ship, *wormhole);
    // The answer is not needed, because the jump is requested by distance alone, whatever the
    // speed; on intermediate jumps the ship can therefore go through without stopping.
    AutopilotSteer(reach, precise);
    // The squared distance is cut to a whole number first: with reach squared at 100.5, a value of
    // 100.9 becomes 100 and still counts as inside.
    if (reach * reach > static_cast<double>(static_cast<int64_t>(SobDistanceSq(*ship, wormhole))))
    {
        const int32_t wormholeId = record.targetSobId;
        SendPosition(*ship);
        if (GetAutopilotHooks().requestWormholeJump != nullptr)
            GetAutopilotHooks().requestWormholeJump(wormholeId);
        record.jumpRequested = true;
    }
    return false;
}

// Leaves the thrust and turn bytes, the target and the retry count as they are; slowing down is
// the work of AP_STOPPING.
void AutopilotStop()
{
    record.showStatus = false;
    AutopilotShowStatus();
    if (record.destMarker != nullptr && GetAutopilotHooks().releaseDestinationMarker != nullptr)
        GetAutopilotHooks().releaseDestinationMarker(record.destMarker);
    record.destMarker = nullptr;
    record.routeJumps = 0;
    AutopilotState = AP_OFF;
    record.route.clear();
    record.statusDestination.clear();
    // ReportPositionWhenDue does not run while the autopilot is off, so a pending change has to go
    // out now.
    if (record.positionDirty)
    {
        record.positionDirty = false;
        // The server learns the last thrust and turn.
        if (Spaceship* ship = Ship())
            ship->SendPositionReport();
    }
    record.lastSend = 0;
    TellGalaxyMapsRouteChanged();
}

void AutopilotRetry()
{
    // Ignoring a call during the wait keeps savedState from becoming AP_RETRY_WAIT, which would
    // restore itself without end.
    if (AutopilotState == AP_OFF || AutopilotState == AP_RETRY_WAIT)
        return;
    // Five failures lead to a pause each; the sixth stops the autopilot, unless a successful jump
    // has refilled the count in between.
    if (record.retriesLeft <= 0)
    {
        AutopilotStop();
        return;
    }
    record.savedState = AutopilotState;
    AutopilotState = AP_RETRY_WAIT;
    record.retryDue = GameClock + kRetryPauseMs;
    --record.retriesLeft;
}

void AutopilotShowStatus()
{
    if (!record.showStatus)
    {
        Publish(L"");
        return;
    }
    ReadLockedGalaxies held;
    Publish(Widen(StatusText(held.get())));
}

void AutopilotStatusText()
{
    // Empties the route and nothing more: no text is published, and routeJumps keeps its value.
    record.route.clear();
}

bool AutopilotBrakeToStop()
{
    Spaceship* ship = Ship();
    if (ship == nullptr)
        return false;
    uint8_t thrust = kBrake;
    if (ship->m_speed > -kStoppedSpeed && ship->m_speed < kStoppedSpeed)
    {
        ship->m_speed = 0;
        thrust = kCoast;
    }
    SetControls(*ship, thrust, 0);
    return thrust == kCoast;
}

// Chooses turn and thrust for one frame toward record.targetX and targetY and answers arrival.
// With precise, arrival means standing still within the radius; otherwise being inside it at any
// speed is enough. Angles are in radians with y growing downward, hence the negated y in the
// trigonometry below.
bool AutopilotSteer(double radius, bool precise)
{
    Spaceship* ship = Ship();
    if (ship == nullptr)
        return false;
    record.signatureLow = std::min(record.signatureLow, ship->m_signature * 100);
    const bool lowDetection = ship->m_fieldDampening > 0 && record.signatureLow < 100;
    const int64_t now = GameClock;

    const double x = ship->m_x;
    const double y = ship->m_y;
    const double tx = record.targetX;
    const double ty = record.targetY;
    const Vec2d d{tx - x, ty - y};
    const double dist = std::hypot(d.x, d.y);
    const Vec2d v{ship->m_vx, ship->m_vy};
    const double velocity = std::hypot(v.x, v.y);
    const Vec2d u = velocity == 0 ? Vec2d{1.0, 0.0} : Vec2d{v.x / velocity, v.y / velocity};
    const Vec2d p{x - tx, y - ty};
    const double along = p.x * u.x + p.y * u.y;
    // How far the ship would pass beside the target on its present course: at (-100, 30) from it
    // and moving along x, along is -100 and lat is 30.
    double lat = std::hypot(p.x - u.x * along, p.y - u.y * along);
    const double speed = ship->m_speed;
    const double maxSpeed = ship->m_maxSpeed;
    const double acceleration = ship->m_acceleration;
    // Braking is planned with 0.4 of the acceleration: speed 2 and acceleration 0.5 give decel
    // 0.2, a braking distance of 10 and a stop time of 10.
    const double decel = acceleration * 0.4;
    const double brakeDist = speed * speed * 0.5 / decel;
    const double stopTime = speed / decel;
    const double bearing = std::atan2(-d.y, d.x);
    const double velAngle = std::atan2(-v.y, v.x);
    double velErr = AngleDifference(bearing, velAngle);
    // The angle one frame can turn, with the frame counted as at least 30 ms; a smaller heading
    // error is snapped instead of turned.
    const double maxTurn = static_cast<double>(std::max<int64_t>(FrameDeltaMs, 30)) * ship->m_turnSpeed;
    const double heading = ship->m_heading;
    const double hv = std::cos(heading) * v.x - std::sin(heading) * v.y;
    double desired = bearing;
    double headErr = AngleDifference(bearing, heading);
    Vec2d aim = d;
    // True when braking now would end at least one radius beyond the target.
    const bool overshooting = precise && brakeDist - dist >= radius;

    // Lead: aim where the target will be relative to the ship's drift.
    if (speed > maxSpeed * 0.1 && (lat > radius || overshooting))
    {
        // Share of the flight time used as lead: acceleration 0.0002 gives 0.6, and 0.0004 or more
        // gives the floor of 0.2.
        const double k = std::clamp(1 - acceleration * 2000, 0.2, 1.0);
        // The lead can be raised to the time needed to cover the sideways miss from rest (lat 50
        // and acceleration 0.01 give 100), and when overshooting to the full stopping time.
        double t = k / speed * dist;
        if (std::fabs(velErr) < kQuarterTurn)
            t = std::max(t, std::sqrt(2 * lat / acceleration));
        if (overshooting)
            t = std::max(t, stopTime);
        aim = {d.x - v.x * t, d.y - v.y * t};
        // An aim point within 5 units gives no steady direction, so the plain bearing stays.
        if (aim.x * aim.x + aim.y * aim.y > 25)
        {
            desired = std::atan2(-aim.y, aim.x);
            headErr = AngleDifference(desired, heading);
        }
    }

    // Where the ship comes to rest if it brakes now.
    double sx = x;
    double sy = y;
    if (precise)
    {
        sx = x + brakeDist * std::cos(velAngle);
        sy = y - brakeDist * std::sin(velAngle);
    }

    uint8_t turn = 0;
    const bool closeEnough =
        dist <= radius && (!precise || (sx - tx) * (sx - tx) + (sy - ty) * (sy - ty) <= radius * radius);
    if (closeEnough)
        turn = 0;
    else if (std::fabs(headErr) > maxTurn)
        turn = headErr > 0 ? 1 : kTurnLeft;
    else if (std::fabs(headErr) > 0.001)
    {
        // Snap onto the course; the server hears of it soon.
        if (record.nextSend < now)
            record.nextSend = now + kSnapSendMs;
        ship->m_heading = desired;
        ship->m_targetHeading = desired;
        // With at most 0.05 rad of drift left, the velocity is turned onto the bearing at
        // unchanged speed. Zeroing velErr and lat keeps the thrust choice below from correcting a
        // drift that is gone.
        if (desired == bearing && std::fabs(velErr) <= 0.05 && speed < maxSpeed * 1.001 && hv > 0)
        {
            ship->m_vx = speed * std::cos(bearing);
            ship->m_vy = -speed * std::sin(bearing);
            velErr = 0;
            lat = 0;
        }
        ship->MarkMotionBase();
    }

    const double towardAim = v.x * aim.x + v.y * aim.y;
    // The first match wins, so braking for the target outranks cruising. While overshooting with
    // the nose against the motion, thrust itself slows the ship. Near top speed the drift
    // threshold is 0.005 when already thrusting and 0.01 otherwise, which keeps the engine from
    // flickering on and off.
    uint8_t thrust = kCoast;
    if (overshooting && hv < 0)
        thrust = kThrust;
    else if (precise && brakeDist * 1.0001 >= dist)
        thrust = kBrake;
    else if (towardAim < 0 && std::fabs(headErr) > kQuarterTurn)
        thrust = kBrake;
    else if (precise && dist <= radius)
        thrust = kBrake;
    else if (std::fabs(headErr) >= kQuarterTurn)
        thrust = kCoast;
    else if (speed < maxSpeed * 0.999)
        thrust = kThrust;
    else if (towardAim < 0)
        thrust = kThrust;
    else if (speed < maxSpeed * 1.05 && !lowDetection &&
             std::fabs(velErr) > (ship->m_thrustState == kThrust ? 0.005 : 0.01))
        thrust = kThrust;
    else if ((speed > maxSpeed || lowDetection) && std::fabs(velErr) > kSixteenthTurn && lat > radius)
        thrust = kThrust;

    bool arrived = dist < radius;
    if (arrived && precise)
    {
        arrived = speed <= kStoppedSpeed;
        if (arrived)
            ship->m_speed = 0;
    }
    SetControls(*ship, thrust, turn);
    return arrived;
}

void AutopilotToObject(const SpaceObject& object)
{
    // Other objects are taken by their present position and are not followed if they move.
    if (object.IsWormhole())
        AutopilotToWormhole(object);
    else if (object.IsSpaceBase() || object.IsUserBase())
        AutopilotDock(object.m_id, true);
    else
        AutopilotStart(object.m_x, object.m_y);
}

void GoToSpaceObject(const SpaceObject* object)
{
    if (object == nullptr)
        return;
    // A selected group takes the order in place of the player's ship.
    if (GetAutopilotHooks().orderSelectedUnits != nullptr && GetAutopilotHooks().orderSelectedUnits(*object))
        return;
    AutopilotToObject(*object);
}

void AutopilotAvoidGalaxy(int32_t galaxyId, bool byTeam)
{
    {
        // The write lock ends with this block, before the hook runs. Both sets work as toggles:
        // erase returns 0 for a missing id, which is then inserted, so a second call undoes the
        // first.
        WriteLockedGalaxies held;
        if (!byTeam)
        {
            if (AvoidedGalaxies.erase(galaxyId) == 0)
                AvoidedGalaxies.insert(galaxyId);
        }
        else if (auto galaxy = held.get().find(galaxyId); galaxy != held.get().end())
        {
            const int32_t team = galaxy->second.owningTeamId;
            if (AvoidedTeams.erase(team) == 0)
                AvoidedTeams.insert(team);
        }
    }
    ForgetGalaxyRouteLength();
    if (GetAutopilotHooks().avoidSetsChanged != nullptr)
        GetAutopilotHooks().avoidSetsChanged();
}

void InstallAutopilotServices()
{
    // The jumpRequested entry lets NoteJumpRequested clear JumpAnswered; without that the route
    // step would judge a jump without waiting for the answer.
    GetSobServices().autopilotRetry = &AutopilotRetry;
    GetClientMessageHooks().jumpRequested = &NoteJumpRequested;
    GetUniverseHooks().avoidGalaxy = &AutopilotAvoidGalaxy;
}
