/*
 * Turns one frame's input snapshot into the ship's actions. DispatchShipActions walks a fixed
 * table in row order and calls a handler for each row whose input was pressed or changed; the
 * handlers look up the player's ship anew, send client messages to the server or pass on to the
 * targeting and autopilot functions. The handlers share global state: the target id, the chosen
 * weapon, the dock reply state and the flags that record which controls were used. Optional steps
 * of other subsystems run through the hooks, each tested before it is called.
 */
#include "game/ship_actions.h"

#include "game/autopilot.h"
#include "game/game_status.h"
#include "game/targeting.h"
#include "game/tutorial/tutorial.h"
#include "model/items/item.h"
#include "model/objects/solar_body.h"
#include "model/objects/space_base.h"
#include "model/objects/spaceship.h"
#include "net/client_messages/flight_messages.h"
#include "net/client_messages/item_messages.h"
#include "services/event_lines.h"
#include "services/game_values.h"

#include <glog/logging.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace
{

constexpr int32_t kWeaponKind = 1;
constexpr uint8_t kThrustForward = 1;
constexpr uint8_t kThrustBrake = 2;
constexpr uint8_t kSteerRight = 1;
constexpr uint8_t kSteerLeft = 255;

// Casting a null pointer gives null, so callers need one test for both no ship and a ship object
// of another class.
Spaceship* PlayerSpaceship()
{
    return dynamic_cast<Spaceship*>(GetPlayerShip());
}

// Thrust, brake and turn keys together make the ship's steering; a change is reported to the server.
void Steer(int32_t, const ShipInput& frame)
{
    const auto& held = frame.held;
    Spaceship* ship = PlayerSpaceship();
    if (ship == nullptr)
        return;
    const bool brake = held[input::kBrake] || held[input::kBrakeAlt];
    // Thrust wins when thrust and brake are held together.
    const uint8_t thrust = held[input::kThrust] ? kThrustForward : brake ? kThrustBrake : 0;
    const bool left = held[input::kTurnLeft];
    const bool right = held[input::kTurnRight];
    // Both turn keys held cancel out, just like neither: with left and right down, turn is 0.
    const uint8_t turn = left == right ? 0 : left ? kSteerLeft : kSteerRight;
    // The ship's own fields are the memory of what was last reported, so a change that leaves the
    // result the same, such as pressing the second brake key while the first is held, sends
    // nothing.
    if (thrust == ship->m_thrustState && turn == ship->m_turnState)
        return;
    // Only active steering stops the autopilot; letting go of the last key gives 0 and 0 and
    // leaves it running. The stop comes before the two fields are written, so the player's values
    // are the ones that remain.
    if ((thrust != 0 || turn != 0) && GetKeyActionHooks().autopilotStop)
        GetKeyActionHooks().autopilotStop();
    ship->m_thrustState = thrust;
    ship->m_turnState = turn;
    if (thrust == kThrustForward)
        ThrustUsed = 1;
    else if (thrust == kThrustBrake)
        BrakeUsed = 1;
    if (turn != 0)
        TurnUsed = 1;
    // Must follow the writes to the thrust and turn fields, so that the report is made with the
    // new steering in place.
    ship->SendPositionReport();
}

// The equipped weapons of the ship by ascending item id.
std::vector<int32_t> EquippedWeapons(const Spaceship& ship)
{
    std::vector<int32_t> weapons;
    for (const auto& item : ship.Items())
        if (item->m_kind == kWeaponKind && item->IsEquipped() && item->IsCounting())
            weapons.push_back(item->m_itemId);
    // NextWeapon searches this list with upper_bound, which needs ascending order.
    std::sort(weapons.begin(), weapons.end());
    return weapons;
}

// Stores the choice before calling the hook, so the hook already finds the new id in
// CurrentWeaponItemId.
void SelectWeapon(int32_t itemId)
{
    CurrentWeaponItemId() = itemId;
    if (GetKeyActionHooks().weaponSelected)
        GetKeyActionHooks().weaponSelected(itemId);
}

// The chosen weapon while it is still equipped, else the first equipped one (chosen from then on).
int32_t WeaponToFire(const Spaceship& ship)
{
    const std::vector<int32_t> weapons = EquippedWeapons(ship);
    // 0 tells Fire that there is nothing to shoot; the stored choice stays as it was.
    if (weapons.empty())
        return 0;
    if (std::find(weapons.begin(), weapons.end(), CurrentWeaponItemId()) == weapons.end())
        SelectWeapon(weapons.front());
    return CurrentWeaponItemId();
}

// Sends a use of one weapon item on the current target. The target id is passed on unchecked, and
// the used flag and the tutorial event are recorded only when a weapon was found.
void Fire(int32_t, const ShipInput&)
{
    Spaceship* ship = PlayerSpaceship();
    if (ship == nullptr)
        return;
    if (const int32_t weapon = WeaponToFire(*ship); weapon != 0)
    {
        CSMuseitem({{weapon, 1}}, TargetId, ship->m_id).Send();
        FireUsed = 1;
        RecordTutorialEvent(tutorial::kFireWeaponCode, TargetId, weapon, {});
    }
}

void NextWeapon(int32_t, const ShipInput&)
{
    Spaceship* ship = PlayerSpaceship();
    if (ship == nullptr)
        return;
    const std::vector<int32_t> weapons = EquippedWeapons(*ship);
    if (weapons.empty())
        return;
    // The first id above the current one, wrapping to the lowest. With weapons 4, 9 and 15, a
    // current 9 gives 15 and a current 15 gives 4; a current 10 that is no longer equipped still
    // gives 15.
    auto next = std::upper_bound(weapons.begin(), weapons.end(), CurrentWeaponItemId());
    SelectWeapon(next == weapons.end() ? weapons.front() : *next);
}

void Dock(int32_t, const ShipInput&)
{
    if (dockedBaseId != 0)
    {
        if (GetKeyActionHooks().undock)
            GetKeyActionHooks().undock();
        // Returns even when no undock hook is set, so the key never asks for docking while the
        // player is docked.
        return;
    }
    // Without a ship (the login screen, a typed "r") there is nothing to dock.
    if (PlayerSpaceship() != nullptr)
        DockOrStartTrade();
}

// The nearest wormhole the ship may jump through.
const SpaceObject* WormholeInReach(const Spaceship& ship)
{
    const SpaceObject* nearest = nullptr;
    double nearestSq = 0;
    for (const auto& [id, object] : sobs)
    {
        if (object == nullptr || !object->IsWormhole())
            continue;
        // The reach is worked out for each wormhole separately, so the nearest one may be out of
        // reach while a farther one qualifies. Squares are compared to avoid a square root.
        const double reach = JumpRadius(ship, *object);
        const double distanceSq = SobDistanceSq(ship, object);
        // nearestSq means something only once nearest is set, hence the null test first. At equal
        // distances the one visited first stays.
        if (distanceSq <= reach * reach && (nearest == nullptr || distanceSq < nearestSq))
        {
            nearest = object;
            nearestSq = distanceSq;
        }
    }
    return nearest;
}

void Jump(int32_t, const ShipInput&)
{
    Spaceship* ship = PlayerSpaceship();
    if (ship == nullptr)
        return;
    const SpaceObject* wormhole = WormholeInReach(*ship);
    if (wormhole == nullptr)
    {
        PostEventWarning(L"%hs", "Cannot jump: Not in range.");
        return;
    }
    // Reached only with a wormhole in reach, so a failed jump key leaves the autopilot running.
    if (GetKeyActionHooks().autopilotStop)
        GetKeyActionHooks().autopilotStop();
    RequestWormholeJump(wormhole->m_id);
}

// The autopilot key: to the galaxy chosen on the open galaxy map, else to the current target.
void FlyAutopilot(int32_t, const ShipInput&)
{
    // Filled by the hook when it returns true; the galaxy route is then taken without looking at
    // the ship or the target.
    int32_t galaxyId = 0;
    if (GetKeyActionHooks().openGalaxyMapChoice && GetKeyActionHooks().openGalaxyMapChoice(galaxyId))
    {
        AutopilotToGalaxy(galaxyId);
        return;
    }
    const SpaceObject* target = GetTargetSob();
    if (PlayerSpaceship() != nullptr && target != nullptr)
        AutopilotStart(target->m_x, target->m_y);
}

void Hotkey(int32_t actionId, const ShipInput&)
{
    // An action id without a hotkey gives an empty optional and is ignored.
    if (std::optional<int32_t> hotkey = input::HotkeyOfAction(actionId))
        UseHotkey(*hotkey);
}

// The targeting keys: forward, or backward while the previous modifier is held.
void CycleTargets(int32_t actionId, const ShipInput& frame)
{
    const bool back = frame.held[input::kPreviousModifier];
    switch (actionId)
    {
    case input::kNextTarget:
        back ? SelectPreviousTarget() : SelectNextTarget();
        break;
    case input::kNextOfKind:
    case input::kNextHostileOfKind:
    case input::kNextFriendlyOfKind:
    {
        // Relies on the three action ids being consecutive in the order of the case labels: the
        // difference gives 0 for no filter, 1 and 2, the values that PassesFilter in targeting.cpp
        // tests.
        const auto filter = static_cast<int8_t>(actionId - input::kNextOfKind);
        back ? SelectPreviousOfKind(filter) : SelectNextOfKind(filter);
        break;
    }
    case input::kNextShip:
        back ? CycleShipsBackward() : CycleShipsForward();
        break;
    case input::kNextTargetKind:
        back ? SelectPreviousTargetKind() : SelectNextTargetKind();
        break;
    default:
        break;
    }
}

// The mark keys tell the server how the player regards the target.
void MarkTarget(int32_t actionId, const ShipInput&)
{
    const SpaceObject* target = GetTargetSob();
    if (target == nullptr)
        return;
    const char* option = actionId == input::kMarkFriend       ? "friend"
                         : actionId == input::kMarkEnemy      ? "enemy"
                         : actionId == input::kMarkTeamFriend ? "teamfriend"
                                                              : "teamenemy";
    CSMretargetoption(target->m_ownerId, target->m_id, option).Send();
}

// The tractor key asks what the ship tractors; nothing more is asked of it.
void Tractor(int32_t, const ShipInput&)
{
    if (const Spaceship* ship = PlayerSpaceship())
        static_cast<void>(ship->TractoringObject());
}

// Also decides how often a handler runs: once per pressed row, but once per frame for all the
// changed rows that share it.
enum class Trigger
{
    // When the action's input goes down.
    Pressed,
    // When it goes down or comes up.
    Changed,
};

// The handler gets the row's action id, which lets one function serve several rows.
struct ShipActionRow
{
    int32_t actionId;
    Trigger trigger;
    void (*run)(int32_t actionId, const ShipInput& frame);
};

// Row order is run order within a frame. Fire stands before the weapon and targeting keys, so a
// shot pressed in the same frame uses the old weapon and target, while the hotkeys come later and
// use the new target. Every action id must be below input::kActionSlots, because the dispatch
// indexes the input arrays with it unchecked.
constexpr ShipActionRow kShipActions[] = {
    {input::kThrust, Trigger::Changed, &Steer},
    {input::kTurnLeft, Trigger::Changed, &Steer},
    {input::kTurnRight, Trigger::Changed, &Steer},
    {input::kBrake, Trigger::Changed, &Steer},
    {input::kBrakeAlt, Trigger::Changed, &Steer},
    {input::kFire, Trigger::Pressed, &Fire},
    {input::kNextWeapon, Trigger::Pressed, &NextWeapon},
    {input::kDock, Trigger::Pressed, &Dock},
    {input::kJump, Trigger::Pressed, &Jump},
    {input::kAutopilot, Trigger::Pressed, &FlyAutopilot},
    {input::kNextTarget, Trigger::Pressed, &CycleTargets},
    {input::kNextOfKind, Trigger::Pressed, &CycleTargets},
    {input::kNextHostileOfKind, Trigger::Pressed, &CycleTargets},
    {input::kNextFriendlyOfKind, Trigger::Pressed, &CycleTargets},
    {input::kNextShip, Trigger::Pressed, &CycleTargets},
    {input::kNextTargetKind, Trigger::Pressed, &CycleTargets},
    {input::kMarkFriend, Trigger::Pressed, &MarkTarget},
    {input::kMarkEnemy, Trigger::Pressed, &MarkTarget},
    {input::kMarkTeamFriend, Trigger::Pressed, &MarkTarget},
    {input::kMarkTeamEnemy, Trigger::Pressed, &MarkTarget},
    {input::kTractor, Trigger::Pressed, &Tractor},
    {31, Trigger::Pressed, &Hotkey},
    {32, Trigger::Pressed, &Hotkey},
    {33, Trigger::Pressed, &Hotkey},
    {34, Trigger::Pressed, &Hotkey},
    {35, Trigger::Pressed, &Hotkey},
    {36, Trigger::Pressed, &Hotkey},
    {37, Trigger::Pressed, &Hotkey},
    {38, Trigger::Pressed, &Hotkey},
    {39, Trigger::Pressed, &Hotkey},
    {40, Trigger::Pressed, &Hotkey},
    {57, Trigger::Pressed, &Hotkey},
    {58, Trigger::Pressed, &Hotkey},
    {59, Trigger::Pressed, &Hotkey},
    {60, Trigger::Pressed, &Hotkey},
    {61, Trigger::Pressed, &Hotkey},
    {62, Trigger::Pressed, &Hotkey},
    {63, Trigger::Pressed, &Hotkey},
    {64, Trigger::Pressed, &Hotkey},
    {65, Trigger::Pressed, &Hotkey},
    {66, Trigger::Pressed, &Hotkey},
};

} // namespace

// The one shared set of hooks, created empty on the first call; the reference is writable so that
// subsystems can fill in their entries.
KeyActionHooks& GetKeyActionHooks()
{
    static KeyActionHooks hooks;
    return hooks;
}

// Writing through this reference changes the choice without the weaponSelected hook; SelectWeapon
// does both.
int32_t& CurrentWeaponItemId()
{
    return SelectedWeaponItemId;
}

void DispatchShipActions(const ShipInput& frame)
{
    // A handler of changes reads every held state itself: it runs once a frame however many of its
    // actions changed.
    std::vector<void (*)(int32_t, const ShipInput&)> ranOnChange;
    for (const ShipActionRow& row : kShipActions)
    {
        const auto slot = static_cast<size_t>(row.actionId);
        if (row.trigger == Trigger::Pressed)
        {
            if (frame.pressed[slot])
            {
                MarkTutorialActivity();
                row.run(row.actionId, frame);
            }
            continue;
        }
        // If thrust and turn left change together, the thrust row runs Steer and the turn row
        // finds it in the list and is skipped.
        if (!frame.changed[slot] ||
            std::find(ranOnChange.begin(), ranOnChange.end(), row.run) != ranOnChange.end())
            continue;
        ranOnChange.push_back(row.run);
        MarkTutorialActivity();
        row.run(row.actionId, frame);
    }
}

// The reply state goes from DOCK_ASKED to DOCK_SENT when a request goes out, or to DOCK_REFUSED
// when no partner is found.
void DockOrStartTrade()
{
    DockReplyState = DOCK_ASKED;
    Spaceship* ship = PlayerSpaceship();
    const SpaceObject* partner = nullptr;
    if (ship != nullptr)
    {
        // Bases by distance, nearest first; a base that refuses is passed over.
        std::multimap<double, SpaceBase*> bases;
        for (const auto& [id, object] : sobs)
            if (auto* base = dynamic_cast<SpaceBase*>(object))
            {
                // The reach depends on both the ship and the base, so it is computed per base. The
                // multimap is keyed by squared distance, which keeps the order of the true
                // distances and holds bases at equal distance side by side.
                const double reach = CollisionRadius(*ship, *base, true);
                const double distanceSq = SobDistanceSq(*ship, base);
                if (distanceSq <= reach * reach)
                    bases.emplace(distanceSq, base);
            }
        for (const auto& [distanceSq, base] : bases)
        {
            std::string reason;
            if (base->AllowsDocking(ship, reason))
            {
                partner = base;
                break;
            }
            if (!reason.empty())
                PostEventWarning(L"%hs", reason.c_str());
        }
        // Without a base: the targeted ship in reach is asked for a trade.
        if (partner == nullptr)
            if (const SpaceObject* target = GetTargetSob();
                target != nullptr && target != ship && target->IsSpaceship())
            {
                const double reach = CollisionRadius(*ship, *target, true);
                if (SobDistanceSq(*ship, target) <= reach * reach)
                    partner = target;
            }
    }
    if (partner == nullptr)
    {
        PostEventWarning(L"%hs", "Cannot dock: Not in range.");
        DockReplyState = DOCK_REFUSED;
        return;
    }
    if (GetKeyActionHooks().playInterfaceSound)
        GetKeyActionHooks().playInterfaceSound("predock.wav");
    // A partner is only ever set when there is a ship, so the pointer is valid here. The position
    // goes out ahead of the request.
    ship->SendPositionReport();
    DockReplyState = DOCK_SENT;
    // A spaceship can only come from the target branch, anything else is a base from the list.
    if (partner->IsSpaceship())
        CSMstarttrade(partner->m_id).Send();
    else
        CSMdock(partner->m_id).Send();
}

// Makes no range check of its own: Jump has already chosen a wormhole in reach, and other callers
// must do the same.
void RequestWormholeJump(int32_t wormholeId)
{
    Spaceship* ship = PlayerSpaceship();
    if (ship == nullptr)
        return;
    ship->SendPositionReport();
    CSMjump(wormholeId).Send();
    if (GetKeyActionHooks().startHyperspaceOut)
        GetKeyActionHooks().startHyperspaceOut(*ship);
}

void UseHotkey(int32_t hotkey)
{
    Spaceship* ship = PlayerSpaceship();
    if (ship == nullptr)
        return;
    const HotkeySlot& slot = GetHotkeySlot(hotkey);
    if (slot.itemTypeId == 0)
    {
        // Hotkeys count from 0 but are shown from 1: hotkey 0 reads "Hotkey 1 is not assigned."
        const std::string text = "Hotkey " + std::to_string(hotkey + 1) + " is not assigned.";
        PostEventWarning(L"%hs", text.c_str());
        return;
    }
    // Tries the exact item first; if that one is gone, another item of the same type takes its
    // place.
    Item* item = ship->FindItem(slot.itemId);
    if (item == nullptr)
        item = ship->FindItemByType(static_cast<int16_t>(slot.itemTypeId));
    if (item == nullptr)
    {
        // The name comes from the server: it is put into the text, never used as a format.
        const std::string text = "You don't seem to have a " + slot.name + " any more.";
        PostEventWarning(L"%hs", text.c_str());
        return;
    }
    // Tested before IsUsable, so a weapon's hotkey only selects it and never fires it.
    if (item->m_kind == kWeaponKind)
    {
        SelectWeapon(item->m_itemId);
        return;
    }
    // An item that can be used is used, even if it could also be equipped. The equip message
    // toggles: -1 for an equipped item, 1 for one that is not.
    if (item->IsUsable())
        CSMuseitem({{item->m_itemId, 1}}, TargetId, ship->m_id).Send();
    else if (item->m_equippable != 0)
        CSMequip(0, {{item->m_itemId, item->IsEquipped() ? -1 : 1}}).Send();
    // After the use: a hint that targets something must not change what the item was used on.
    if (item->GetName() == tutorial::kSuperItemName)
        RecordTutorialEvent(tutorial::kSuperItemCode, TargetId, 0, item->GetName());
}
