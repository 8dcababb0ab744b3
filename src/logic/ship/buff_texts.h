// The texts, colours and icons of one effect on the player's ship, shared by the active tweaks window and
// the ship statistics window.
#pragma once

#include "core/number_text.h"

#include <cstdint>
#include <string>

namespace buff_texts
{

inline constexpr uint32_t kWhite = 0xFFFFFFFF;
inline constexpr uint32_t kGood = 0xFF00FF00;
inline constexpr uint32_t kBad = 0xFFFF0000;
// The negative icon of a type lies this many entries after its positive one.
inline constexpr int32_t kNegativeIconOffset = 45;

// The effect's name; "Unknown" for a type without one. perSecond asks for the per-second wording.
std::wstring Name(int32_t type, bool perSecond);
// "+" for a positive amount, then the whole amount (percent clear; type 2 in thousandths) or the amount as
// a percentage with two decimals.
std::wstring Amount(int32_t type, float amount, bool percent);
// Whether the effect helps the player (green) or hinders it (red).
bool IsGood(int32_t type, float amount);
inline uint32_t Colour(int32_t type, float amount)
{
    return IsGood(type, amount) ? kGood : kBad;
}
// The tiny icon's sprite for the type (positive above 0, else negative); -1 where the table has none.
int32_t Icon(int32_t type, float amount);
// The time left until expiry on the game clock in the short duration format; an expired effect shows none
// left, one without end (expiry 0 or below) an empty text.
std::wstring TimeLeft(int64_t expiry, int64_t now);
// TimeLeft's text changes only when this step does; a caller may keep the text while the step stays.
inline int64_t TimeLeftStep(int64_t expiry, int64_t now)
{
    if (expiry <= 0)
        return -1;
    return FormatDurationShortStep(expiry > now ? expiry - now : 0);
}

} // namespace buff_texts
