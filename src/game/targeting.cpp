/*
 * Chooses the player's target from targetableSobs and makes the choice take effect. The key
 * functions either walk the candidates in order from the current target or score them by position
 * relative to the ship's heading; both ways end in SelectTarget, which updates the target globals,
 * tells the server and runs the hooks. TargetId and TargetKindOfTarget carry the state from one
 * key press to the next, and the kind is still used after the target has left the candidates.
 */
#include "game/targeting.h"

#include "game/game_status.h"
#include "core/geometry.h"
#include "core/process_values.h"
#include "model/objects/space_base.h"
#include "net/client_messages/flight_messages.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

// GameClock value at which the forward ship key last picked by score; CycleShipsForward measures
// its time window from here.
int64_t lastShipCycleStart = 0;

namespace
{
constexpr int64_t kShipCycleMs = 3000;
constexpr double kBehindCost = 500.0;
// Kind numbers the kind keys step through: the object types and the ship kinds of every role.
constexpr int32_t kLowestKind = 1;
// Both limits are inclusive; SelectOtherKind wraps around between them.
constexpr int32_t kHighestKind = kShipTargetKind + 3;

// Applied while searching, not when the walk is built, so a current target that no longer
// qualifies can still mark the starting place.
bool Qualifies(const SpaceObject* object)
{
    return object != nullptr && object->m_id != playerShipId && object->IsTargetable() &&
           IsFriendlyToPlayer(*object) && object->m_shown;
}

// Filter 1 takes relations below 2, filter 2 takes those from 2 up, and any other value takes all:
// relation 1 passes filter 1 and fails filter 2.
bool PassesFilter(const SpaceObject& object, int8_t filter)
{
    if (filter == 1)
        return object.m_relation < 2;
    if (filter == 2)
        return object.m_relation >= 2;
    return true;
}

// Kinds that are never friend or foe: planets, moons, suns, wormholes, stations and asteroids.
bool IgnoresFilter(int32_t kind)
{
    return kind == 1 || kind == 2 || kind == 3 || kind == 8 || kind == 9 || kind == 14;
}

// The candidates in walk order: forward from the one after the start, backward from the one below it,
// each once, the start itself last. Without a start among the candidates the walk begins at the lowest
// (forward) or from below the highest (backward).
std::vector<SpaceObject*> WalkFrom(int32_t startId, bool forward)
{
    std::vector<SpaceObject*> order;
    order.reserve(targetableSobs.size());
    for (const auto& [id, object] : targetableSobs)
        order.push_back(object);
    if (!forward)
        std::reverse(order.begin(), order.end());
    auto start = std::find_if(order.begin(), order.end(),
                              [startId](const SpaceObject* object) { return object != nullptr && object->m_id == startId; });
    // With ids 3, 5, 8, 9 in map order and start 5, forward gives 8, 9, 3, 5 and backward gives 3,
    // 9, 8, 5. A start at the very end makes the rotation a no-op, which is right because it is
    // already last.
    if (start != order.end())
        std::rotate(order.begin(), start + 1, order.end());
    else if (!forward && !order.empty())
        std::rotate(order.begin(), order.begin() + 1, order.end());
    return order;
}

bool TargetIsCandidate()
{
    return TargetId != 0 && targetableSobs.contains(TargetId);
}

// Selects the first object of the walk that the test accepts; none: nothing changes.
void SelectFirst(const std::vector<SpaceObject*>& walk, const std::function<bool(const SpaceObject&)>& accept)
{
    // The start comes last in the walk, so if it is the only match it is selected again, with all
    // the effects of SelectTarget.
    for (SpaceObject* object : walk)
        if (Qualifies(object) && accept(*object))
        {
            SelectTarget(object, false);
            return;
        }
}

int8_t FilterForKind(int32_t kind, int8_t filter)
{
    return IgnoresFilter(kind) ? int8_t{0} : filter;
}

void SelectOtherKind(bool forward)
{
    const int32_t span = kHighestKind - kLowestKind + 1;
    const int32_t current = std::clamp(TargetKindOfTarget, kLowestKind - 1, kHighestKind + 1);
    // Tries up to span kinds and skips those without a qualifying object. The last step returns to
    // the starting kind when that lies in the range.
    for (int32_t step = 1; step <= span; ++step)
    {
        int32_t kind = current + (forward ? step : -step);
        // The remainder of a negative number is negative in C++, so span is added before the
        // second remainder. Forward from kHighestKind gives kLowestKind, and backward from
        // kLowestKind gives kHighestKind.
        kind = kLowestKind + ((kind - kLowestKind) % span + span) % span;
        for (const auto& [id, object] : targetableSobs)
            if (Qualifies(object) && object->TargetKind() == kind)
            {
                SelectTarget(object, false);
                return;
            }
    }
}
} // namespace

// Lower is better. Splits the offset from p to t into a part along f and a part across it, with
// the sideways part counting double; f must have length 1 for these to be distances. With p at the
// origin and f = (1, 0), t = (100, 50) scores 100 + 2 * 50 = 200.
double TargetScore(const Vec2d& p, const Vec2d& f, const Vec2d& t)
{
    const Vec2d r{t.x - p.x, t.y - p.y};
    double forward = r.x * f.x + r.y * f.y;
    const double side = std::abs(r.x * -f.y + r.y * f.x);
    // An object behind or exactly abeam pays the fixed cost plus its distance back: 100 straight
    // behind scores 500 + 100 = 600.
    if (forward <= 0)
        forward = kBehindCost - forward;
    return forward + 2 * side;
}

TargetingHooks& GetTargetingHooks()
{
    static TargetingHooks hooks;
    return hooks;
}

void SelectTarget(SpaceObject* object, bool silent)
{
    const TargetingHooks& hooks = GetTargetingHooks();
    // Must be read before TargetId changes below, since the clean-up and the order ring need the
    // old target.
    SpaceObject* previous = GetTargetSob();
    // These marks hold until UpdateObjectsBeforeRender clears them for the next frame.
    if (object != nullptr)
        object->m_wantedOnScreen = true;
    if (previous != nullptr)
    {
        previous->m_wantedOnScreen = true;
        if (previous != object && hooks.dropHiddenFloatingLabel != nullptr)
            hooks.dropHiddenFloatingLabel(*previous);
    }
    TargetData = {};
    if (previous != nullptr)
        previous->SetHiddenState(0);
    if (object == nullptr)
    {
        TargetId = 0;
        TargetKindOfTarget = 0;
        return;
    }
    if (object->m_id == playerShipId)
        return;
    // A ship docked at the player's own base cannot be a target: the target is cleared, and
    // neither the message nor the later hooks run.
    if (const SpaceBase* base = GetDockedBase(); base != nullptr && base->HasDockedShip(object->m_id))
    {
        TargetId = 0;
        TargetKindOfTarget = 0;
        return;
    }
    // Set before the hooks below: those that take no object can find the new target only in the
    // globals.
    TargetId = object->m_id;
    TargetKindOfTarget = object->TargetKind();
    if (GetSobServices().updateFloaty != nullptr)
        GetSobServices().updateFloaty(*object, true);
    if (!silent)
        CSMtarget(TargetId).Send();
    TargetData.subjectId = TargetId;
    if (hooks.playSelectionSound != nullptr)
    {
        if (object->m_relation == 1)
            hooks.playSelectionSound("UI-select-enemy-target.wav", 0.95f);
        else
            hooks.playSelectionSound("UI-select-target.wav", 0.9f);
    }
    if (hooks.releaseTargetMarkers != nullptr)
        hooks.releaseTargetMarkers();
    if (hooks.requestTargetOptions != nullptr)
        hooks.requestTargetOptions();
    if (previous != nullptr && hooks.restoreOrderRing != nullptr)
        hooks.restoreOrderRing(*previous);
}

void SelectNextTarget()
{
    SelectFirst(WalkFrom(TargetId, true), [](const SpaceObject&) { return true; });
}

void SelectPreviousTarget()
{
    SelectFirst(WalkFrom(TargetIsCandidate() ? TargetId : 0, false), [](const SpaceObject&) { return true; });
}

// Nearest means the lowest TargetScore, so an object ahead can win over a closer one behind.
// Without a match the target stays as it is.
void SelectNearestOfKind(int32_t kind, const SpaceObject* skip, int8_t filter)
{
    const SpaceObject* ship = GetPlayerShip();
    if (ship == nullptr)
        return;
    const Vec2d p{ship->m_x, ship->m_y};
    // The y part is negated to turn the heading into a direction in the coordinates of m_x and
    // m_y.
    const Vec2d f{FastCos(ship->m_heading), -FastSin(ship->m_heading)};
    SpaceObject* best = nullptr;
    double bestScore = 0.0;
    for (const auto& [id, object] : targetableSobs)
    {
        if (object == skip || !Qualifies(object) || object->TargetKind() != kind || !PassesFilter(*object, filter))
            continue;
        const double score = TargetScore(p, f, {object->m_x, object->m_y});
        if (best == nullptr || score < bestScore)
        {
            best = object;
            bestScore = score;
        }
    }
    if (best != nullptr)
        SelectTarget(best, false);
}

void CycleShipsForward()
{
    // The candidate test comes first because indexing a map with an absent id would insert an
    // empty entry.
    const SpaceObject* target = TargetIsCandidate() ? targetableSobs[TargetId] : nullptr;
    if (target == nullptr || target->TargetKind() != kShipTargetKind)
    {
        TargetId = 0;
        SelectNearestOfKind(kShipTargetKind, nullptr, 0);
        lastShipCycleStart = GameClock;
        return;
    }
    // After a start at 10000, presses up to 13000 walk on through the ships and one at 13001 picks
    // by score again, leaving out the current target. Walking does not renew the start time.
    if (GameClock - lastShipCycleStart > kShipCycleMs)
    {
        SelectNearestOfKind(kShipTargetKind, target, 0);
        lastShipCycleStart = GameClock;
        return;
    }
    SelectFirst(WalkFrom(TargetId, true),
                [](const SpaceObject& object) { return object.TargetKind() == kShipTargetKind; });
}

// Has no time window: it walks backward on every press and leaves lastShipCycleStart alone.
void CycleShipsBackward()
{
    SelectFirst(WalkFrom(TargetIsCandidate() ? TargetId : 0, false),
                [](const SpaceObject& object) { return object.TargetKind() == kShipTargetKind; });
}

void SelectNextOfKind(int8_t filter)
{
    const int32_t kind = TargetKindOfTarget;
    filter = FilterForKind(kind, filter);
    // Once the target has left the candidates there is no place to walk from, so the remembered
    // kind is searched by score instead.
    if (!TargetIsCandidate())
    {
        SelectNearestOfKind(kind, nullptr, filter);
        return;
    }
    SelectFirst(WalkFrom(TargetId, true), [kind, filter](const SpaceObject& object)
                { return object.TargetKind() == kind && PassesFilter(object, filter); });
}

void SelectPreviousOfKind(int8_t filter)
{
    const int32_t kind = TargetKindOfTarget;
    filter = FilterForKind(kind, filter);
    SelectFirst(WalkFrom(TargetIsCandidate() ? TargetId : 0, false), [kind, filter](const SpaceObject& object)
                { return object.TargetKind() == kind && PassesFilter(object, filter); });
}

void SelectNextTargetKind()
{
    SelectOtherKind(true);
}

void SelectPreviousTargetKind()
{
    SelectOtherKind(false);
}

// Only looks up and selects nothing. Unlike Qualifies it tests neither IsTargetable nor for the
// player's own ship; null means no match.
SpaceObject* FindVisibleTargetOfKind(int32_t kind)
{
    for (const auto& [id, object] : targetableSobs)
        if (object != nullptr && IsFriendlyToPlayer(*object) && object->m_shown && object->TargetKind() == kind)
            return object;
    return nullptr;
}
