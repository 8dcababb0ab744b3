// The ids of the player's input actions: the key bindings (gui) name them, the ship's rules (game) act on
// them, and the input stage of the main loop reads them into one snapshot a frame.
#pragma once

#include <cstdint>
#include <optional>

namespace input
{

enum ActionId : int32_t
{
    kThrust = 0,
    kTurnLeft = 1,
    kTurnRight = 2,
    kBrake = 3,
    kBrakeAlt = 4,
    kFire = 5,
    kNextWeapon = 6,
    kDock = 7,
    kJump = 8,
    kAutopilot = 9,
    kNextTarget = 10,
    // The targeting keys; each goes the other way while the previous modifier is held.
    kNextOfKind = 11,
    kNextHostileOfKind = 12,
    kNextFriendlyOfKind = 13,
    kNextShip = 14,
    kNextTargetKind = 15,
    kPreviousModifier = 16,
    // The mark keys: the target as friend, enemy, team friend, team enemy.
    kMarkFriend = 17,
    kMarkEnemy = 18,
    kMarkTeamFriend = 19,
    kMarkTeamEnemy = 20,
    kTractor = 21,
    // Hotkeys 1 to 10 are actions 31 to 40, hotkeys 11 to 20 actions 57 to 66.
    kFirstHotkey = 31,
    kHideUi = 54,
    kFirstUpperHotkey = 57,
    // The window and camera commands of KeyCommandState, in its order, from 67 on (mHIDE_UI is 54).
    kFirstCommand = 67,
};

inline constexpr int32_t kHotkeyCount = 20;
// Action ids are below this.
inline constexpr int32_t kActionSlots = 128;

// The hotkey index (0 to 19) of an action, or none.
constexpr std::optional<int32_t> HotkeyOfAction(int32_t actionId)
{
    if (actionId >= kFirstHotkey && actionId < kFirstHotkey + 10)
        return actionId - kFirstHotkey;
    if (actionId >= kFirstUpperHotkey && actionId < kFirstUpperHotkey + 10)
        return actionId - kFirstUpperHotkey + 10;
    return std::nullopt;
}

constexpr int32_t ActionOfHotkey(int32_t hotkey)
{
    return hotkey < 10 ? kFirstHotkey + hotkey : kFirstUpperHotkey + hotkey - 10;
}

} // namespace input
