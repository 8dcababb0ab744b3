/*
 * Does the arithmetic on the number as groups of three digits. Each change ends in set(), which
 * clamps the value and counts its digits again, so the value and the digit count always agree; the
 * group methods read both.
 */
#include "hud/quantity_value.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace qvgui::quantentry
{

int64_t PowerOfTen(int32_t n)
{
    if (n < 0 || n > 18)
        return 0;
    int64_t power = 1;
    for (int32_t i = 0; i < n; ++i)
        power *= 10;
    return power;
}

int64_t SaturatingAdd(int64_t a, int64_t b)
{
    int64_t sum = 0;
    // On overflow sum holds the wrapped result, so b's sign picks the limit: only a b of the same
    // sign as a can overflow.
    if (__builtin_add_overflow(a, b, &sum))
        sum = b > 0 ? kQuantityLimit : -kQuantityLimit;
    return std::clamp(sum, -kQuantityLimit, kQuantityLimit);
}

int64_t SaturatingMultiply(int64_t a, int64_t b)
{
    int64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product))
        product = (a < 0) != (b < 0) ? -kQuantityLimit : kQuantityLimit;
    return std::clamp(product, -kQuantityLimit, kQuantityLimit);
}

void QuantityValue::set(int64_t value)
{
    Value = std::clamp(value, -kQuantityLimit, kQuantityLimit);
    Digits = 0;
    for (int64_t rest = Value < 0 ? -Value : Value; rest != 0; rest /= 10)
        ++Digits;
}

int32_t QuantityValue::groupCount() const
{
    return (std::max(Digits, 1) + 2) / 3;
}

int64_t QuantityValue::getGroup(int32_t g) const
{
    if (g < 0 || g >= groupCount())
        return 0;
    const int64_t magnitude = Value < 0 ? -Value : Value;
    return magnitude / PowerOfTen(3 * g) % 1000;
}

// Cuts the old digits out and adds n x 1000^g, so larger values carry: group 1 of 1,234,005 set to
// 1000 gives 1,000,005 + 1,000,000 = 2,000,005.
void QuantityValue::setGroup(int32_t g, int64_t n)
{
    if (g < 0 || g >= kMaxGroups)
        return;
    const int64_t above = PowerOfTen(3 * g + 3);
    const int64_t below = PowerOfTen(3 * g);
    // Limits n first so that n * below cannot overflow.
    n = std::clamp<int64_t>(n, -kQuantityLimit / below, kQuantityLimit / below);
    set(SaturatingAdd(Value - Value % above + Value % below, n * below));
}

// Taking group 1 out of 1,234,005 gives 1,000,000 / 1000 + 5 = 1,005.
void QuantityValue::removeGroup(int32_t g)
{
    if (g < 0 || g >= kMaxGroups)
        return;
    const int64_t above = PowerOfTen(3 * g + 3);
    const int64_t below = PowerOfTen(3 * g);
    set((Value - Value % above) / 1000 + Value % below);
}

std::wstring QuantityValue::formatGroup(int32_t g, FormatMode mode) const
{
    std::wstring text = std::to_wstring(getGroup(g));
    const bool pad = mode == kPadAll || (mode == kPadAllButHighest && g != groupCount() - 1);
    if (pad && text.size() < 3)
        text.insert(0, 3 - text.size(), L'0');
    return text;
}

std::wstring QuantityValue::formatWithCommas() const
{
    std::wstring text = Value < 0 ? L"-" : L"";
    for (int32_t g = groupCount() - 1; g >= 0; --g)
    {
        text += formatGroup(g, kPadAllButHighest);
        if (g > 0)
            text += L',';
    }
    return text;
}

} // namespace qvgui::quantentry
