// The number of a quantity entry, worked on in thousands groups: group 0 is the lowest three digits.
// Every operation keeps the value within 18 decimal digits (six groups), so nothing typed or stepped
// overflows.
#pragma once

#include <cstdint>
#include <string>

namespace qvgui::quantentry
{

// The groups a value may have: 0 to 5.
inline constexpr int32_t kMaxGroups = 6;
// The largest magnitude a value may reach (18 nines).
inline constexpr int64_t kQuantityLimit = 999'999'999'999'999'999;

// 10^n for n from 0 to 18; 0 outside.
int64_t PowerOfTen(int32_t n);
// a + b and a x b held within +-kQuantityLimit.
int64_t SaturatingAdd(int64_t a, int64_t b);
int64_t SaturatingMultiply(int64_t a, int64_t b);

class QuantityValue
{
public:
    enum FormatMode : int32_t
    {
        kUnpadded = 0,
        kPadAll = 1,
        kPadAllButHighest = 2,
    };

    QuantityValue() = default;
    explicit QuantityValue(int64_t value) { set(value); }

    void set(int64_t value);
    int64_t value() const { return Value; }
    // Decimal digits of the magnitude; 0 for the value 0.
    int32_t digits() const { return Digits; }
    // ceil(max(digits, 1) / 3).
    int32_t groupCount() const;
    // The three digits of group g; 0 for a group the value lacks.
    int64_t getGroup(int32_t g) const;
    // Replaces group g by n; n may exceed 999 or be negative and carries into the higher groups.
    void setGroup(int32_t g, int64_t n);
    // Takes the three digits of group g out; the higher groups move down.
    void removeGroup(int32_t g);
    std::wstring formatGroup(int32_t g, FormatMode mode) const;
    // "-1,234,005".
    std::wstring formatWithCommas() const;

private:
    int64_t Value = 0;
    int32_t Digits = 0;
};

} // namespace qvgui::quantentry
