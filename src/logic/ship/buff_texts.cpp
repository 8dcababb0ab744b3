/*
 * Turns one effect's type number, amount and expiry into the name, amount text, colour choice,
 * icon and remaining time that a window row shows. The functions keep no state.
 */
#include "logic/ship/buff_texts.h"

#include "core/number_text.h"
#include "core/wide_text_rules.h"
#include "gui/widgets/pictures/qvgui_icon_tables.h"
#include "model/objects/space_object.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace buff_texts
{

std::wstring Name(int32_t type, bool perSecond)
{
    try
    {
        return WidenBytes(SpaceObject::AuraEffectName(type, perSecond));
    }
    catch (const std::string&)
    {
        // A type this client does not know yet: the rest of the list still shows.
        return L"Unknown";
    }
}

std::wstring Amount(int32_t type, float amount, bool percent)
{
    double shown = amount;
    // The factor applies to plain amounts only: 0.5 of type 2 shows as "+500".
    if (type == 2 && !percent)
        shown *= 1000;
    std::wstring text = amount > 0 ? L"+" : L"";
    // The fraction is dropped towards zero, and a minus sign comes from the number itself: -2.9
    // gives "-2".
    if (!percent)
        return text + std::to_wstring(static_cast<int64_t>(std::trunc(shown)));
    char number[48];
    std::snprintf(number, sizeof number, "%.2f%%", shown * 100);
    return text + WidenBytes(number);
}

bool IsGood(int32_t type, float amount)
{
    // These types count as bad whatever the sign of the amount.
    if (type >= 27 && type <= 30)
        return false;
    const bool lowerIsBetter =
        type == 8 || type == 10 || type == 13 || (type >= 18 && type <= 26) || type == 31 || type == 33;
    // An amount of 0 is not good in either direction.
    return lowerIsBetter ? amount < 0 : amount > 0;
}

int32_t Icon(int32_t type, float amount)
{
    if (type < 0 || type >= kNegativeIconOffset)
        return -1;
    // With offset 45, type 3 reads entry 3 above zero and entry 48 otherwise, so a type of 45 or
    // more would run into the negative icons.
    const int32_t position = qvgui::kStatusIconsStart + type + (amount > 0 ? 0 : kNegativeIconOffset);
    if (position >= qvgui::kIconIndexTableSize)
        return -1;
    const int32_t sprite = qvgui::IconIndexTable[position];
    return sprite >= 0 ? sprite : -1;
}

std::wstring TimeLeft(int64_t expiry, int64_t now)
{
    if (expiry <= 0)
        return {};
    return WidenBytes(FormatDurationShort(std::max<int64_t>(expiry - now, 0)));
}

} // namespace buff_texts
