/*
 * Casts a camera ray through a screen position and picks the space object whose pick radius it
 * crosses. PickObjectAt keeps its candidates in one shared PickList: the first click at a place
 * builds and sorts the list, later clicks there step through it, and a hover reads it without
 * adding to it. A sole candidate or a double click goes on to OnSpaceObjectClicked, while a step
 * among several just changes the target. The selection rings made by clicks are in turn the units
 * that RtsOrderOnObject sends orders for.
 */
#include "rendering/selection/picking.h"

#include "core/process_values.h"
#include "game/game_status.h"
#include "game/targeting.h"
#include "model/objects/explosion.h"
#include "model/objects/space_object.h"
#include "model/objects/spaceship.h"
#include "net/client_messages/flight_messages.h"
#include "rendering/game_view.h"
#include "rendering/selection/selection_hooks.h"
#include "rendering/selection/target_markers.h"

#include <ICameraSceneNode.h>
#include <ISceneCollisionManager.h>
#include <ISceneManager.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

namespace
{
constexpr int64_t kListLifeMs = 2000;
constexpr int32_t kSamePlace = 30;
constexpr int64_t kDoubleClickMs = 250;
constexpr int64_t kRepeatedClickMs = 300;
// The ship-control action whose key queues orders ("mPREVIOUSMODIFIER").
constexpr int32_t kQueueModifierAction = 16;

// Gives no ray while there is no active camera, scene manager or collision manager; callers treat
// that as nothing being hit.
std::optional<irr::core::line3df> PickRay(int32_t x, int32_t y)
{
    irr::scene::ICameraSceneNode* camera = GameCamera.activeCamera;
    if (camera == nullptr || camera->getSceneManager() == nullptr ||
        camera->getSceneManager()->getSceneCollisionManager() == nullptr)
        return std::nullopt;
    return camera->getSceneManager()->getSceneCollisionManager()->getRayFromScreenCoordinates({x, y}, camera);
}

// Distance to the ray as a segment, not an endless line. For a ray from (0, 0, 0) to (0, 0, 100),
// an object at (3, 4, 50) projects inside and is 5 away; one at (3, 4, 112) projects past the end
// and is measured to the end point, giving 13.
float DistanceToRay(const SpaceObject& object, const irr::core::line3df& ray)
{
    const irr::core::vector3df p(static_cast<float>(object.m_x), static_cast<float>(object.m_y),
                                 static_cast<float>(object.m_z));
    const irr::core::vector3df s = ray.start;
    const float length = static_cast<float>(ray.getLength());
    // A ray without length has no direction; dividing by it below would spoil the result.
    if (length == 0.f)
        return (p - s).getLength();
    const irr::core::vector3df u = ray.getVector() / length;
    const float t = (p - s).dotProduct(u);
    if (t < 0.f)
        return (p - s).getLength();
    if (t > length)
        return (p - ray.end).getLength();
    return (p - (s + u * t)).getLength();
}

bool UnderRay(const SpaceObject* object, const std::optional<irr::core::line3df>& ray)
{
    return object != nullptr && ray && DistanceToRay(*object, *ray) < static_cast<float>(PickRadius(*object));
}

bool IsCredits(const SpaceObject& object)
{
    return dynamic_cast<const DebrisCredits*>(&object) != nullptr;
}

SpaceObject* Registered(int32_t id)
{
    const auto found = sobs.find(id);
    return found != sobs.end() ? found->second : nullptr;
}

bool ActionHeld(int32_t action)
{
    const auto held = selection::GetSelectionHooks().actionHeld;
    return held != nullptr && held(action);
}

// The state of the repeated clicks on one object.
struct ClickCount
{
    int32_t objectId = 0;
    int64_t time = 0;
    int32_t count = 0;
};
ClickCount clicks;

// Two spaceships match only with the same ship type name; for other objects the same target kind
// is enough.
bool Matches(const SpaceObject& a, const SpaceObject& b)
{
    if (a.TargetKind() != b.TargetKind())
        return false;
    if (a.IsSpaceship() && b.IsSpaceship())
        return static_cast<const Spaceship&>(a).m_shipTypeName ==
               static_cast<const Spaceship&>(b).m_shipTypeName;
    return true;
}

} // namespace

PickList& GetPickList()
{
    static PickList list;
    return list;
}

// Equal sizes are used as they are, unequal ones through their diagonal: 100 and 100 give 100 / 2
// + 50 = 100, and so do 60 and 80. The added 50 keeps tiny objects clickable.
int32_t PickRadius(const SpaceObject& object)
{
    const int32_t a = object.m_size;
    const int32_t b = object.m_size2;
    const int32_t s = a == b ? a : static_cast<int32_t>(std::sqrt(static_cast<double>(a * a + b * b)));
    return s / 2 + 50;
}

// Returns 0 when there is no ray, the same as a direct hit. IsUnderPickRay tells the two apart, as
// it answers false without a ray.
float DistanceToPickRay(const SpaceObject& object, int32_t x, int32_t y)
{
    const auto ray = PickRay(x, y);
    return ray ? DistanceToRay(object, *ray) : 0.f;
}

bool IsUnderPickRay(const SpaceObject* object, int32_t x, int32_t y)
{
    return object != nullptr && UnderRay(object, PickRay(x, y));
}

SpaceObject* PickObjectAt(int32_t x, int32_t y, int32_t mode)
{
    PickList& list = GetPickList();
    // The age counts from the last click, since hovering does not refresh the time.
    if (!list.entries.empty() && GameClock - list.time > kListLifeMs)
        list.entries.clear();
    // The place is compared on the world plane, so scrolling the view under a resting cursor also
    // counts as moving. A difference of 30 on an axis keeps the list, 31 clears it.
    int32_t wx = x, wy = y;
    ScreenToWorldPlane(wx, wy);
    if (!list.entries.empty() &&
        (std::abs(wx - list.worldX) > kSamePlace || std::abs(wy - list.worldY) > kSamePlace))
        list.entries.clear();
    const auto ray = PickRay(x, y);
    SpaceObject* ship = GetPlayerShip();
    SpaceObject* result = nullptr;
    bool doubleClick = false;

    if (list.entries.empty())
    {
        float best = 0.f;
        bool bestNotCredits = false;
        const SpaceBase* dockedBase = GetDockedBase();
        for (const auto& [id, object] : targetableSobs)
        {
            // The ray first: it rules out nearly every object before the dearer tests.
            if (object == nullptr || object == ship || !object->m_shown || !ray)
                continue;
            const float distance = DistanceToRay(*object, *ray);
            if (distance >= static_cast<float>(PickRadius(*object)) || !object->IsTargetable() ||
                (dockedBase != nullptr && dockedBase->HasDockedShip(object->m_id)) ||
                !IsFriendlyToPlayer(*object))
                continue;
            const bool notCredits = !IsCredits(*object);
            // Credits do not displace a best that is something else: a ship at 20 stays when
            // credits at 5 come later in the loop. Between objects of the same sort the nearer one
            // wins.
            if (result == nullptr || (distance < best && (notCredits || !bestNotCredits)))
            {
                result = object;
                best = distance;
                bestNotCredits = notCredits;
            }
            if (mode == kPickClick)
                list.entries.push_back(
                    {object->m_id, static_cast<float>(static_cast<int32_t>(distance)), 0, notCredits});
        }
        // A hover leaves the list empty, so the next click still counts as the first at this
        // place.
        if (mode != kPickClick)
            return result;
        list.worldX = wx;
        list.worldY = wy;
        list.time = GameClock;
        // Credits go first, then the nearer object. The stored distances were cut to whole
        // numbers, so 12.3 and 12.9 tie, and the stable sort keeps such ties in the order the loop
        // met them.
        std::stable_sort(list.entries.begin(), list.entries.end(),
                         [](const PickEntry& a, const PickEntry& b)
                         {
                             if (a.notCredits != b.notCredits)
                                 return !a.notCredits;
                             return a.distance < b.distance;
                         });
        list.index = 0;
    }
    else
    {
        if (mode == kPickClick)
        {
            // Objects that came under the ray since the list was built are appended unsorted, so
            // the order being stepped through is not disturbed. The player's ship can enter here,
            // but the walk below passes over it on a click.
            for (const auto& [id, object] : targetableSobs)
            {
                if (object == nullptr || (!object->IsTargetable() && object != ship) ||
                    !IsFriendlyToPlayer(*object) || !object->m_shown || object->m_removed ||
                    !UnderRay(object, ray))
                    continue;
                if (std::any_of(list.entries.begin(), list.entries.end(),
                                [&](const PickEntry& entry) { return entry.id == object->m_id; }))
                    continue;
                list.entries.push_back({object->m_id, DistanceToRay(*object, *ray),
                                        static_cast<int32_t>(object->m_size / 3 + object->m_z),
                                        !IsCredits(*object)});
            }
            // A second click within 250 ms keeps the index, so it acts on the object just picked;
            // a slower one moves on. The time has to be compared before it is refreshed below.
            if (GameClock - list.time <= kDoubleClickMs)
                doubleClick = true;
            else
                ++list.index;
            list.time = GameClock;
        }
        if (list.index >= list.entries.size())
            list.index = 0;
        const size_t count = mode == kPickClick ? list.entries.size() : 1;
        // A click tries the entries in a circle from the index, passing over objects that are gone
        // or have left the ray: with 3 entries and index 2 the order is 2, 0, 1. A hover tries the
        // current entry alone.
        for (size_t step = 0; step < count; ++step)
        {
            const size_t at = (list.index + step) % list.entries.size();
            SpaceObject* object = Registered(list.entries[at].id);
            if (object == nullptr || !UnderRay(object, ray) || (mode == kPickClick && object == ship))
                continue;
            list.index = static_cast<uint32_t>(at);
            result = object;
            break;
        }
        // None of the tried entries can be used any more, so the list is dropped and the next call
        // builds a new one.
        if (result == nullptr)
        {
            list.entries.clear();
            return nullptr;
        }
    }

    if (mode == kPickHover)
    {
        // Over the current target, the hover offers another registered entry from the list
        // instead, or the target itself if there is none.
        if (result != nullptr && result == GetTargetSob())
            for (size_t step = 0; step < list.entries.size(); ++step)
            {
                SpaceObject* object = Registered(list.entries[(list.index + step) % list.entries.size()].id);
                if (object != nullptr && object != result)
                {
                    result = object;
                    break;
                }
            }
        return result;
    }
    if (mode == kPickClick && result != nullptr)
    {
        // With several overlapping candidates a single click changes the target but leaves the
        // selection rings alone.
        if (list.entries.size() < 2 || doubleClick)
            OnSpaceObjectClicked(result);
        else
        {
            SelectTarget(result, false);
            result->m_wantedOnScreen = true;
        }
    }
    return result;
}

void OnSpaceObjectClicked(SpaceObject* object)
{
    if (object == nullptr)
        return;
    // Measured from the previous click, not the first: clicks at 0, 250 and 500 ms count to 3. A
    // negative gap, from a clock that went back, starts again at 1.
    const int64_t since = GameClock - clicks.time;
    if (clicks.objectId == object->m_id && since >= 0 && since <= kRepeatedClickMs)
        ++clicks.count;
    else
        clicks.count = 1;
    clicks.objectId = object->m_id;
    clicks.time = GameClock;

    SpaceObject* ship = GetPlayerShip();
    const bool own = object != ship && IsOwnUnit(*object, ship);
    if (clicks.count == 1)
    {
        SelectTarget(object, false);
        if (!own)
            return;
        if (ActionHeld(kQueueModifierAction))
            ToggleSelectionRing(object);
        else if (FindTargetMarker(object->m_id) == nullptr || SelectionRings().size() > 1)
        {
            // Reached unless the unit already holds the only ring, in which case its markers are
            // left as they are.
            EraseAllSelectionRings();
            AddSelectionRing(object);
        }
        return;
    }
    // Repeated clicks: every own unit in view that matches the clicked one joins the selection.
    if (!own)
        return;
    // The clicked unit matches itself, which is harmless because AddSelectionRing returns an
    // existing ring instead of adding a second.
    for (const auto& [id, candidate] : targetableSobs)
        if (candidate != nullptr && candidate != ship && candidate->IsTargetable() && candidate->m_shown &&
            IsFriendlyToPlayer(*candidate) && IsOwnUnit(*candidate, ship) && Matches(*candidate, *object))
            AddSelectionRing(candidate);
}

bool RtsOrderOnObject(const SpaceObject* object)
{
    if (object == nullptr)
        return false;
    // Rings can outlast their objects, so ids no longer in the registry are left out of the order.
    std::set<int32_t> units;
    for (const SelectionRing& ring : SelectionRings())
        if (Registered(ring.objectId) != nullptr)
            units.insert(ring.objectId);
    if (units.empty())
        return false;
    if (ActionHeld(kQueueModifierAction))
        CSMrtsQueuedwithsob(std::move(units), object->m_id).Send();
    else
        CSMrtsNormalwithsob(std::move(units), object->m_id).Send();
    return true;
}

