// The fixed name tables of the game data (character classes, damage types, ship size classes, level titles),
// the shared "Unnamed" text, and a periodic timer on the game clock.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

extern const std::array<std::string, 10> CharacterClassNames;
extern const std::array<const char*, 39> LevelTitles;
// The display name of an item without a name of its own.
extern const std::string UnnamedText;

// Ids 0 to 8 give their class; any other id "Undefined".
const std::string& CharacterClassName(int32_t classId);
// Other values give "Unknown".
const char* DamageTypeName(int32_t damageType);
// Throws std::out_of_range ("Illegal Class in item") for values outside 0 to 10.
const char* ShipSizeClassName(int32_t sizeClass);
// The title of a level value: "Over 9000!" above 9000, "zado-like" from 10000. A negative value (or not a
// number) gets the lowest title.
std::string FormatLevelNumber(double level);
std::string FormatLevelNumber(int32_t level);

// Counts the whole periods of the game clock since its last due point, without drifting.
struct PeriodicTimer
{
    int64_t period = 0;
    bool paused = false;
    // 0: due at once.
    int64_t last = 0;
    bool started = false;

    // The periods elapsed (0 while not due, stopped or paused); the owner does its work when it is not 0.
    int32_t Elapsed();
};
