// The input actions the player can bind: one table of action ids, their names in the settings file, their
// display names and their default keys (docs/input-actions.md lists it for players and maintainers).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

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
// The hotkey index (0 to 19) of an action, or none.
std::optional<int32_t> HotkeyOfAction(int32_t actionId);
int32_t ActionOfHotkey(int32_t hotkey);

struct ActionInfo
{
    int32_t id;
    // The name in the settings file ("mTHRUST").
    std::string_view configName;
    // What the key-binding window shows.
    std::wstring_view displayName;
    // The default key (the engine's key code, Windows virtual-key values); 0: none.
    int32_t defaultKey;
};

// Every action, by ascending id.
std::span<const ActionInfo> Actions();
const ActionInfo* FindAction(int32_t id);
const ActionInfo* FindActionByName(std::string_view configName);

// The 20 commands of KeyCommandState in their order.
inline constexpr int32_t kCommandCount = 20;
std::span<const std::string_view, kCommandCount> CommandNames();
// The action of a command (by its index in CommandNames).
int32_t ActionOfCommand(int32_t command);

} // namespace input
