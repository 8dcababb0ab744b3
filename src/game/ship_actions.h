// The ship's own actions (steering, fire, weapon choice, dock, jump, autopilot, targeting, marks, hotkeys):
// one table run on a snapshot of the player's input that the main loop's input stage takes each frame.
#pragma once

#include "core/input_action_ids.h"

#include <array>
#include <cstdint>

class SpaceObject;

// One frame of the player's input, by action id.
struct ShipInput
{
    // The action's input is held.
    std::array<bool, input::kActionSlots> held{};
    // Its input went down this frame (released and pressed again between two frames counts).
    std::array<bool, input::kActionSlots> pressed{};
    // Its held state changed this frame, or it was pressed.
    std::array<bool, input::kActionSlots> changed{};
};

// Steps that belong to later subsystems; an empty entry is skipped.
struct KeyActionHooks
{
    // Keys type into a text (the chat's input line, or another text field has the keyboard focus): the input
    // stage rests.
    bool (*typingActive)() = nullptr;
    // Manual steering and the jump stop the autopilot.
    void (*autopilotStop)() = nullptr;
    // The docked station window's undock (the dock key while docked).
    void (*undock)() = nullptr;
    // The hyperspace-out effect around the player's ship after a jump request.
    void (*startHyperspaceOut)(SpaceObject& ship) = nullptr;
    // The galaxy-map dialog "galaxyMapDialog" is open with a galaxy chosen: its id (the autopilot key flies
    // there).
    bool (*openGalaxyMapChoice)(int32_t& galaxyId) = nullptr;
    // The weapon window shows the weapon the keys chose.
    void (*weaponSelected)(int32_t itemId) = nullptr;
    // A sound of the interface by file name ("predock.wav").
    void (*playInterfaceSound)(const char* file) = nullptr;
};
KeyActionHooks& GetKeyActionHooks();

// The ship's actions of this frame: those whose input was pressed, and once each those that read the held
// states (steering) when one of their inputs changed.
void DispatchShipActions(const ShipInput& frame);

// Docks at the nearest base in reach that allows it (or asks a ship in reach for a trade); without one
// says "Cannot dock: Not in range.".
void DockOrStartTrade();
// Reports the ship's position, asks to jump through the wormhole and starts the hyperspace-out effect.
void RequestWormholeJump(int32_t wormholeId);
// Uses the item on the hotkey (0 to 19): selects a weapon, uses or equips another item.
void UseHotkey(int32_t hotkey);
// The weapon the weapon keys act on (0: none); the item messages write it too.
int32_t& CurrentWeaponItemId();
