/*
 * Converts numbers to display text and reads such text back. The integer parsers first strip "_"
 * into a bounded copy, then check its shape before converting; failures give 0, a line on
 * std::cerr and, where the caller passed one, a flag. The two duration parsers share one loop over
 * counts and units and differ only in their unit table and special marks. The formatters build on
 * each other: grouping serves the padded, short and ordinal forms, and both duration texts share
 * their leading parts.
 */
#include "core/number_text.h"

#include "core/printf_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <sstream>

#include <boost/lexical_cast/try_lexical_convert.hpp>

namespace
{

// The copy without "_" lives in a fixed buffer of this size (terminator included).
constexpr std::size_t kCopyBufferSize = 128;

// Lets each parser take an optional flag without testing for null itself.
void SetFlag(bool* flag, bool value)
{
    if (flag != nullptr)
    {
        *flag = value;
    }
}

// Compares against the ASCII range, so the result does not depend on the C locale as isdigit may.
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Copies text without its "_" characters. Returns false, after a warning, when nothing is left.
bool CopyWithoutUnderscores(const char* text, std::string& copy)
{
    for (const char* p = text; *p != '\0'; ++p)
    {
        if (*p == '_')
        {
            continue;
        }
        // At most 127 characters are kept; the rest is dropped with a warning, and the shortened
        // copy is still parsed.
        if (copy.size() == kCopyBufferSize - 1)
        {
            std::cerr << "warning in atolchk --- too long string input: " << text << '\n';
            break;
        }
        copy.push_back(*p);
    }
    if (copy.empty())
    {
        std::cerr << "warning in atolchk --- couldn't remove '_' properly, casting: " << text
                  << " got: " << copy << '\n';
        return false;
    }
    return true;
}

int32_t NotNumber(const std::string& copy, bool* ok)
{
    std::cerr << "Error in atolchk -- not number: " << copy << '\n';
    SetFlag(ok, false);
    return 0;
}

int32_t OutOfRange(const std::string& copy, bool* ok)
{
    std::cerr << "Error in atolchk -- out of range: " << copy << '\n';
    SetFlag(ok, false);
    return 0;
}

// Values from INT32_MIN up to UINT32_MAX are accepted; those above INT32_MAX keep their 32-bit pattern, since
// colours are stored as unsigned decimal numbers.
bool InInt32PatternRange(int64_t value)
{
    // The comparison is done in 64 bits, where both limits fit: -2147483648 and 4294967295 pass,
    // 4294967296 does not.
    return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<uint32_t>::max();
}

// Expects a value that passed InInt32PatternRange. 4294967295 becomes -1, and negative values come
// back unchanged.
int32_t AsInt32Pattern(int64_t value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

// One unit word in both its forms, matched exactly and with case, and its length in seconds.
struct DurationUnit
{
    const wchar_t* singular;
    const wchar_t* plural;
    int64_t seconds;
};

// Minutes and seconds are absent, so a last-seen text that names them parses, but they add
// nothing.
constexpr DurationUnit kLastSeenUnits[] = {
    {L"week", L"weeks", 604800},
    {L"day", L"days", 86400},
    {L"hour", L"hours", 3600},
};

constexpr DurationUnit kDurationUnits[] = {
    {L"week", L"weeks", 604800}, {L"day", L"days", 86400},   {L"hour", L"hours", 3600},
    {L"minute", L"minutes", 60}, {L"second", L"seconds", 1},
};

// Reads alternating counts and units. With lastSeenMarks, "Online" ends the parse with 0 and "<" takes a
// minute off the total.
template <std::size_t N>
int32_t SumCountsAndUnits(const std::wstring& text, const DurationUnit (&units)[N], bool lastSeenMarks)
{
    // Far beyond any 32-bit result, and far enough from the 64-bit limits that one more addition cannot
    // overflow.
    constexpr int64_t kTotalLimit = int64_t{1} << 62;

    int64_t total = 0;
    bool lessThan = false;
    bool expectNumber = true;
    int32_t count = 0;
    std::size_t pos = 0;
    while ((pos = text.find_first_not_of(L' ', pos)) != std::wstring::npos)
    {
        // For the last piece end is npos; substr then takes the rest, and the next search from
        // npos ends the loop.
        const std::size_t end = text.find(L' ', pos);
        const std::wstring piece = text.substr(pos, end - pos);
        pos = end;

        // Wins over anything already summed, so an online row sorts as zero seconds ago.
        if (lastSeenMarks && piece == L"Online")
        {
            return 0;
        }
        // Does not touch expectNumber, so the mark may stand before a count without shifting the
        // count and unit rhythm.
        if (lastSeenMarks && piece == L"<")
        {
            lessThan = true;
            continue;
        }
        if (expectNumber)
        {
            // The whole piece must be a 32-bit integer: "Offline" or "3h" makes the entire text
            // unreadable, not just this part.
            if (!boost::conversion::try_lexical_convert(piece, count))
            {
                return kUnreadableSeconds;
            }
            expectNumber = false;
            continue;
        }
        // A word missing from the table drops its count without an error: with the last-seen units
        // "3 hours 20 minutes" gives 10800.
        for (const DurationUnit& unit : units)
        {
            if (piece == unit.singular || piece == unit.plural)
            {
                // The product is computed in 64 bits, as unit.seconds is int64_t. Clamping after
                // each addition keeps a long run of large counts from overflowing.
                total = std::clamp(total + count * unit.seconds, -kTotalLimit, kTotalLimit);
                break;
            }
        }
        expectNumber = true;
    }
    // "< 1 hour" becomes 3600 - 60 = 3540 and so sorts just ahead of "1 hour".
    if (lessThan)
    {
        total -= 60;
    }
    // Readable texts stay strictly below the unreadable mark.
    return static_cast<int32_t>(
        std::clamp<int64_t>(total, std::numeric_limits<int32_t>::min(), kUnreadableSeconds - 1));
}

// Appends count, the unit and its plural "s" where the long and short duration texts share the shape
// "<count> <unit>[s]".
void AppendCount(std::string& text, int64_t count, const char* unit)
{
    text += std::to_string(count);
    text += ' ';
    text += unit;
    if (count != 1)
    {
        text += 's';
    }
}

} // namespace

// Reads a whole number, or a decimal whose fraction is cut off: "1_000" gives 1000, "12.9" gives
// 12, "4294967295" gives -1. Null, empty, malformed and out-of-range text gives 0, so a caller
// that must tell these from a real zero needs ok.
int32_t atolchk(const char* text, bool* ok)
{
    SetFlag(ok, true);
    if (text == nullptr || *text == '\0')
    {
        SetFlag(ok, false);
        return 0;
    }
    std::string copy;
    if (!CopyWithoutUnderscores(text, copy))
    {
        return 0;
    }

    // A "-" counts only as the first character; anywhere else it ends the number.
    std::size_t pos = copy[0] == '-' ? 1 : 0;
    const std::size_t digitsStart = pos;
    while (pos < copy.size() && IsDigit(copy[pos]))
    {
        ++pos;
    }

    // Requires at least one digit, so a lone "-" falls through to NotNumber.
    if (pos == copy.size() && pos > digitsStart)
    {
        int64_t value = 0;
        // Conversion goes through 64 bits so that unsigned 32-bit values fit; longer digit runs
        // come back as an error instead of wrapping.
        const auto [end, error] = std::from_chars(copy.data(), copy.data() + copy.size(), value);
        (void)end;
        if (error != std::errc() || !InInt32PatternRange(value))
        {
            return OutOfRange(copy, ok);
        }
        return AsInt32Pattern(value);
    }

    // Reached when the leading digits, possibly none, stop at a "."; ".5" therefore counts as a
    // decimal and gives 0.
    if (pos < copy.size() && copy[pos] == '.')
    {
        bool read = false;
        const double value = std::trunc(ParseDoubleIgnoringUnderscores(copy, &read));
        SetFlag(ok, read);
        // Written as a negated range test so that NaN is refused too.
        if (!(value >= static_cast<double>(std::numeric_limits<int32_t>::min()) &&
              value <= static_cast<double>(std::numeric_limits<uint32_t>::max())))
        {
            return OutOfRange(copy, ok);
        }
        // The cast to int64_t is defined only because the range test above has already refused
        // larger values.
        return AsInt32Pattern(static_cast<int64_t>(value));
    }

    return NotNumber(copy, ok);
}

int64_t atol64chk(const char* text)
{
    if (text == nullptr || *text == '\0')
    {
        return 0;
    }
    std::string copy;
    if (!CopyWithoutUnderscores(text, copy))
    {
        return 0;
    }
    // This admits "-" at any place, but extraction from the stream stops at one behind the digits,
    // so "12-3" reads as 12.
    if (!std::all_of(copy.begin(), copy.end(), [](char c) { return c == '-' || IsDigit(c); }))
    {
        std::cerr << "Error in atol64chk -- not number: " << copy << '\n';
        return 0;
    }
    std::istringstream in(copy);
    if (copy[0] == '-')
    {
        int64_t value = 0;
        in >> value;
        return value;
    }
    // Text without a sign is read as unsigned, so values above INT64_MAX keep their 64-bit
    // pattern: 18446744073709551615 becomes -1.
    uint64_t value = 0;
    in >> value;
    return static_cast<int64_t>(value);
}

// Reads the longest number at the start and ignores what follows, so "1_0.5x" gives 10.5. Without
// a number at the start it gives 0.0 and clears ok.
double ParseDoubleIgnoringUnderscores(const std::string& text, bool* ok)
{
    std::string copy;
    copy.reserve(text.size());
    std::copy_if(text.begin(), text.end(), std::back_inserter(copy), [](char c) { return c != '_'; });
    double value = 0.0;
    const bool read = std::sscanf(copy.c_str(), "%lf", &value) == 1;
    SetFlag(ok, read);
    return read ? value : 0.0;
}

// Accepts yes, true, no and false in any ASCII case. Other text, null included, goes to atolchk,
// where any non-zero number means true and ok reports whether it could be read.
bool ParseBool(const char* text, bool* ok)
{
    if (text != nullptr)
    {
        std::string lowered(text);
        for (char& c : lowered)
        {
            if (c >= 'A' && c <= 'Z')
            {
                c = static_cast<char>(c - 'A' + 'a');
            }
        }
        if (lowered == "yes" || lowered == "true")
        {
            SetFlag(ok, true);
            return true;
        }
        if (lowered == "no" || lowered == "false")
        {
            SetFlag(ok, true);
            return false;
        }
    }
    return atolchk(text, ok) != 0;
}

int32_t ParseLastSeen(const std::wstring& text)
{
    return SumCountsAndUnits(text, kLastSeenUnits, true);
}

int32_t ParseDurationText(const std::wstring& text)
{
    return SumCountsAndUnits(text, kDurationUnits, false);
}

std::string ToString(int32_t value)
{
    return std::to_string(value);
}

// Pads to two characters, not two digits: 7 gives "07", while -5 already has two and stays "-5".
std::string ToStringTwoDigits(int32_t value)
{
    std::string text = ToString(value);
    while (text.size() < 2)
    {
        text.insert(text.begin(), '0');
    }
    return text;
}

std::string FormatTrimmedDouble(double value)
{
    std::string text = PrintfText("%lf", value);
    // A zero goes only while another zero stands before it, so one zero survives: 2 gives "2.0"
    // and 1.5 gives "1.50".
    while (text.size() > 1 && text[text.size() - 1] == '0' && text[text.size() - 2] == '0')
    {
        text.pop_back();
    }
    return text;
}

// Right-aligns in nine characters: 12.5 becomes four spaces and "12.50". Longer texts are not cut.
std::string FormatFixed2Padded(double value)
{
    std::string text = PrintfText("%.*lf", 2, value);
    if (text.size() < 9)
    {
        text.insert(0, 9 - text.size(), ' ');
    }
    return text;
}

std::string FormatThousands(int64_t value)
{
    // Unsigned negation, so that INT64_MIN has a magnitude too.
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    const std::string digits = std::to_string(magnitude);
    std::string text;
    text.reserve(digits.size() + digits.size() / 3 + 1);
    if (value < 0)
    {
        text += '-';
    }
    for (std::size_t i = 0; i < digits.size(); ++i)
    {
        // A comma goes where the digits still to come form whole groups of three: 1234567 gets one
        // before the 2 and one before the 5. The i > 0 test prevents a leading comma for lengths
        // such as 6.
        if (i > 0 && (digits.size() - i) % 3 == 0)
        {
            text += ',';
        }
        text += digits[i];
    }
    return text;
}

std::string FormatThousandsPadded(int width, int64_t value)
{
    std::string text = FormatThousands(value);
    // Width is tested for being positive first, because a negative one would turn into a huge
    // size_t. Width 8 with 1234 gives three spaces and "1,234".
    if (width > 0 && text.size() < static_cast<std::size_t>(width))
    {
        text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    }
    return text;
}

std::string FormatShortNumber(int64_t value)
{
    // Zero, negatives and amounts below a million are written in full.
    if (value < 1'000'000)
    {
        return FormatThousands(value);
    }
    struct Scale
    {
        int64_t upTo;
        double factor;
        const char* letter;
    };
    // Ordered by rising limit, as the loop takes the first row that fits: 1500000 gives "1.50m".
    // Values beyond the last row get the fixed text.
    static constexpr Scale kScales[] = {
        {999'999'999, 1e-6, "m"},
        {999'999'999'999, 1e-9, "b"},
        {999'999'999'999'999, 1e-12, "t"},
        {999'999'999'999'999'999, 1e-15, "q"},
    };
    for (const Scale& scale : kScales)
    {
        if (value <= scale.upTo)
        {
            return PrintfText("%.2f%s", static_cast<double>(value) * scale.factor, scale.letter);
        }
    }
    return "A lot!";
}

std::string OrdinalSuffix(int64_t value)
{
    const char* suffix = "th";
    const int64_t lastTwo = value % 100;
    // 11, 12 and 13 keep "th" although they end in 1, 2 and 3: 111 gives "111th", 121 gives
    // "121st". Negative values have negative remainders and also keep "th".
    if (lastTwo != 11 && lastTwo != 12 && lastTwo != 13)
    {
        switch (value % 10)
        {
        case 1:
            suffix = "st";
            break;
        case 2:
            suffix = "nd";
            break;
        case 3:
            suffix = "rd";
            break;
        default:
            break;
        }
    }
    return FormatThousands(value) + suffix;
}

namespace
{

struct DurationWords
{
    const char* week;
    const char* day;
    const char* hour;
    const char* minute;
};

// The week, day, hour and minute parts that both duration texts share. After a day part the hours always
// follow, and after any larger part the minutes; the minutes end with a space when seconds follow.
std::string LeadingDurationParts(int64_t w, int64_t d, int64_t h, int64_t m, int64_t s,
                                 const DurationWords& words)
{
    std::string text;
    if (w > 0)
    {
        AppendCount(text, w, words.week);
        text += ' ';
    }
    if (d > 0)
    {
        AppendCount(text, d, words.day);
        text += ' ';
    }
    if (d > 0 || h > 0)
    {
        AppendCount(text, h, words.hour);
        text += ' ';
    }
    if (d > 0 || h > 0 || m > 0)
    {
        AppendCount(text, m, words.minute);
        if (s > 0)
        {
            text += ' ';
        }
    }
    return text;
}

} // namespace

// Splits the total so that only the weeks are unbounded: 90061 gives "1 day 1 hour 1 minute 1
// second". A negative total has no positive part and reads "0 seconds".
std::string FormatDuration(int64_t seconds)
{
    const int64_t s = seconds % 60;
    const int64_t m = (seconds / 60) % 60;
    const int64_t h = (seconds / 3600) % 24;
    const int64_t d = (seconds / 86400) % 7;
    const int64_t w = seconds / 604800;

    std::string text = LeadingDurationParts(w, d, h, m, s, {"week", "day", "hour", "minute"});
    if (s > 0)
    {
        AppendCount(text, s, "second");
    }
    if (text.empty())
    {
        text = "0 seconds";
    }
    return text;
}

std::string FormatDurationMs(int64_t milliseconds)
{
    return FormatDuration(milliseconds / 1000);
}

std::string FormatDurationShort(int64_t milliseconds)
{
    const int64_t t = (milliseconds / 100) % 10;
    const int64_t s = (milliseconds / 1000) % 60;
    const int64_t m = (milliseconds / 60000) % 60;
    const int64_t h = (milliseconds / 3'600'000) % 24;
    const int64_t d = (milliseconds / 86'400'000) % 7;
    const int64_t w = milliseconds / 604'800'000;

    std::string text = LeadingDurationParts(w, d, h, m, s, {"week", "day", "hr", "min"});
    // Seconds get a tenth while the minutes part is 0, none while it is 1, and are left out beyond
    // that: 5300 gives "5.3 secs", 65300 gives "1 min 5 secs".
    if (s > 0 && m == 0)
    {
        text += std::to_string(s) + "." + std::to_string(t) + " sec";
        if (s != 1)
        {
            text += 's';
        }
    }
    else if (s > 0 && m == 1)
    {
        AppendCount(text, s, "sec");
    }
    if (text.empty())
    {
        text = "0 secs";
    }
    return text;
}

// The cases mirror the seconds rule in FormatDurationShort and must change with it. Results are in
// tenths: 65300 ms gives 650, and 125000 ms gives 1200 + 10 = 1210.
int64_t FormatDurationShortStep(int64_t milliseconds)
{
    const int64_t tenths = std::max<int64_t>(milliseconds, 0) / 100;
    const int64_t minutes = tenths / 600;
    switch (minutes % 60)
    {
    case 0:
        return tenths;
    case 1:
        return tenths / 10 * 10;
    default:
        // Past the first minute the seconds show only as the space after the minutes.
        return minutes * 600 + (tenths % 600 >= 10 ? 10 : 0);
    }
}

std::string ReplaceAll(const std::string& find, const std::string& replacement, std::string& text)
{
    // An empty find would match forever at the same place.
    if (find.empty())
    {
        return text;
    }
    std::size_t pos = 0;
    while ((pos = text.find(find, pos)) != std::string::npos)
    {
        text.replace(pos, find.size(), replacement);
        // Skipping the inserted text also guarantees an end: replacing "a" with "aa" would
        // otherwise go on forever.
        pos += replacement.size();
    }
    return text;
}
