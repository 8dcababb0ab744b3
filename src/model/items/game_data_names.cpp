/*
 * Turns class, damage, size and level numbers into display text, and counts the periods a timer
 * has passed. Numbers outside a table are treated differently: classes and damage types get a
 * fallback name, while size classes throw. The timer does not use the tables; it measures by
 * GameClock and moves its own last mark, so one call to Elapsed affects what the next returns.
 */
#include "model/items/game_data_names.h"

#include "core/process_values.h"
#include "core/saturating_cast.h"

#include <algorithm>
#include <cmath>

const std::array<std::string, 10> CharacterClassNames = {
    "No Class",      "Speed Demon", "Seer",      "Fleet Commander", "Gunner",
    "Shield Monkey", "Engineer",    "Berserker", "Ranger",          "Undefined"};

const std::array<const char*, 39> LevelTitles = {
    "Pathetic",  "Poor",       "Harmless",    "Mostly Harmless", "Mediocre",  "Middling",     "Decent",
    "Fair",      "Reasonable", "Respectable", "Shodan",          "Competent", "Champ",        "Dastardly",
    "Fearsome",  "Ferocious",  "Dangerous",   "Deadly",          "Meijin",    "Master",       "Destroyer",
    "Conqueror", "Maestro",    "Elite",       "Titan",           "Olympian",  "Juggernaut",   "Goliath",
    "Colossal",  "Ludicrous",  "Imperial",    "Spartan",         "Supreme",   "Exterminator", "Annihilator",
    "Marauder",  "Legendary",  "Divine",      "Demigod"};

const std::string UnnamedText = "Unnamed";

namespace
{
constexpr std::array<const char*, 10> kDamageTypeNames = {
    "Physical", "Energy",    "Beam",         "Heat", "Mining",
    "Surgical", "Radiation", "Transference", "True", "Transference(h)"};

constexpr std::array<const char*, 11> kShipSizeClassNames = {"None",
                                                             "Light Fighter",
                                                             "Heavy Fighter",
                                                             "Heavy Fighter or Support Freighter",
                                                             "Freighter",
                                                             "Capital Ship",
                                                             "Station",
                                                             "Organic",
                                                             "Industrial Freighter",
                                                             "Support Freighter",
                                                             "Automated"};

constexpr uint32_t kLastNamedClass = 8;
constexpr size_t kUndefinedClass = 9;
} // namespace

const std::string& CharacterClassName(int32_t classId)
{
    // The cast turns a negative id into a huge index, so one comparison covers both ends: -1
    // becomes 4294967295, is above 8 and gives "Undefined".
    const uint32_t index = static_cast<uint32_t>(classId);
    return CharacterClassNames[index <= kLastNamedClass ? index : kUndefinedClass];
}

const char* DamageTypeName(int32_t damageType)
{
    if (damageType < 0 || damageType >= static_cast<int32_t>(kDamageTypeNames.size()))
        return "Unknown";
    return kDamageTypeNames[damageType];
}

const char* ShipSizeClassName(int32_t sizeClass)
{
    // Unlike the damage names there is no fallback here, so a caller must be ready for the
    // exception.
    if (sizeClass < 0 || sizeClass >= static_cast<int32_t>(kShipSizeClassNames.size()))
        throw std::out_of_range("Illegal Class in item");
    return kShipSizeClassNames[sizeClass];
}

std::string FormatLevelNumber(double level)
{
    const double whole = std::floor(level);
    // The larger bound is tested first, or the next test would catch these levels too. Fractions
    // are already gone: 9000.5 counts as 9000 and still gets a title.
    if (whole >= 10000)
        return "zado-like";
    if (whole > 9000)
        return "Over 9000!";
    // Written as a negation so that NaN, which fails every comparison, also gets the first title.
    if (!(whole > 0))
        return LevelTitles[0];
    // The power squeezes levels 1 to 9000 into the table: 100 gives 6.3, so index 6, "Decent";
    // 9000 gives 38.1, so index 38, the last title.
    const int64_t index = SaturatingCast<int64_t>(std::floor(std::pow(whole, 0.4)));
    return LevelTitles[std::min<int64_t>(index, LevelTitles.size() - 1)];
}

std::string FormatLevelNumber(int32_t level)
{
    return FormatLevelNumber(static_cast<double>(level));
}

int32_t PeriodicTimer::Elapsed()
{
    if (!started || paused)
        return 0;
    const int64_t now = GameClock;
    // A last of 0 means no period has been counted yet, so the first running call skips the wait
    // and reports one period.
    if (last != 0 && now < last + period)
        return 0;
    int64_t periods = 1;
    int64_t excess = last != 0 ? now - last - period : 0;
    // With period 100, last 1000 and now 1350, the excess is 250: two more periods make 3, and 50
    // is left over. An excess of exactly one period is not counted here but stays for the next
    // call.
    if (period > 0 && excess > period)
    {
        periods += excess / period;
        excess %= period;
    }
    excess = std::max<int64_t>(excess, 0);
    // Setting last back by the leftover keeps the rhythm: in the example it becomes 1300, so the
    // next period ends at 1400 and not at 1450.
    last = now - excess;
    return SaturatingCast<int32_t>(static_cast<double>(periods));
}
