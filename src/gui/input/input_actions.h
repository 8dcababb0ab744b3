// The input actions the player can bind (their ids: core/input_action_ids.h): their names in the settings
// file, their display names and their default keys (docs/input-actions.md lists them for players and
// maintainers).
#pragma once

#include "core/input_action_ids.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace input
{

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
