/*
 * Pins how texts become numbers, flags and second counts, and how numbers and durations become
 * texts. The tests run tables of input and expected result through one function at a time. Readers
 * that report bad input are run with stderr captured, so the wording of a message, or its absence,
 * is part of what is checked. Reading and writing of durations meet in the same unit words, but
 * the readers differ in what they accept, and the tables show where. The last test changes the
 * process environment and puts it back.
 */
#include "core/number_text.h"
#include "core/numeric_locale.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sstream>

namespace
{

constexpr int32_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();
constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();

// ---- atolchk ----

struct AtolchkCase
{
    std::string text;
    int32_t expected;
    bool expectedOk;
    // Compared with everything the call writes to stderr, final newline included, so extra output
    // fails a case just as a missing message does.
    std::string expectedErr;
};

// Underscores are dropped first, then the text is read whole. A text with a dot is read as a
// floating-point number and cut toward zero, so "-3.7" gives -3 and "1.5e3" gives 1500, while
// "1e3" without a dot is refused. The flag and the message are separate: "-." is refused without a
// message, and "___" succeeds with 0 and a warning.
TEST(Atolchk, ReadsValueFlagAndDiagnostics)
{
    // The accepted range runs from -2147483648 to 4294967295. Values above 2147483647 wrap to the
    // negative number with the same bits: 4294967295 gives -1, and 4294967296 is the first one
    // refused. The range applies to the whole part, so "4_294_967_295.9" still gives -1.
    const AtolchkCase cases[] = {
        {"1_000_000", 1000000, true, ""},
        {"-42", -42, true, ""},
        {"007", 7, true, ""},
        {"3.7", 3, true, ""},
        {"-3.7", -3, true, ""},
        {"2.9", 2, true, ""},
        {"1.5e3", 1500, true, ""},
        {"1_2.5", 12, true, ""},
        {"-.", 0, false, ""},
        {"", 0, false, ""},
        {"abc", 0, false, "Error in atolchk -- not number: abc\n"},
        {"___", 0, true, "warning in atolchk --- couldn't remove '_' properly, casting: ___ got: \n"},
        // A "-" inside the digits or a doubled sign is not a number.
        {"12-3", 0, false, "Error in atolchk -- not number: 12-3\n"},
        {"--5", 0, false, "Error in atolchk -- not number: --5\n"},
        {"-", 0, false, "Error in atolchk -- not number: -\n"},
        {"1-2.5", 0, false, "Error in atolchk -- not number: 1-2.5\n"},
        {" 5", 0, false, "Error in atolchk -- not number:  5\n"},
        {"5 ", 0, false, "Error in atolchk -- not number: 5 \n"},
        {"1e3", 0, false, "Error in atolchk -- not number: 1e3\n"},
        // The 32-bit range, with unsigned values keeping their bit pattern.
        {"2147483647", kInt32Max, true, ""},
        {"-2147483648", kInt32Min, true, ""},
        {"2147483648", kInt32Min, true, ""},
        {"4294967295", -1, true, ""},
        {"4_294_967_295.9", -1, true, ""},
        {"4294967296", 0, false, "Error in atolchk -- out of range: 4294967296\n"},
        {"-2147483649", 0, false, "Error in atolchk -- out of range: -2147483649\n"},
        {"99999999999999999999999", 0, false, "Error in atolchk -- out of range: 99999999999999999999999\n"},
        {"4294967296.5", 0, false, "Error in atolchk -- out of range: 4294967296.5\n"},
        {"-2147483649.0", 0, false, "Error in atolchk -- out of range: -2147483649.0\n"},
        {"1.0e300", 0, false, "Error in atolchk -- out of range: 1.0e300\n"}};
    for (const AtolchkCase& c : cases)
    {
        SCOPED_TRACE("input \"" + c.text + "\"");
        // Starts as the opposite of the expected flag, so a call that never writes it fails the
        // check below.
        bool ok = !c.expectedOk;
        testing::internal::CaptureStderr();
        const int32_t value = atolchk(c.text.c_str(), &ok);
        // gtest allows one stderr capture at a time, so each case ends its own before the next
        // begins.
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(value, c.expected);
        EXPECT_EQ(ok, c.expectedOk);
        EXPECT_EQ(err, c.expectedErr);
    }
}

// Null gives 0 with a false flag and, unlike "abc", no message.
TEST(AtolchkLimits, NullTextIsRefusedSilently)
{
    bool ok = true;
    testing::internal::CaptureStderr();
    EXPECT_EQ(atolchk(nullptr, &ok), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(ok);
}

// Without the flag a caller can't tell a refused text from a real zero: "x" and null both give 0.
TEST(AtolchkLimits, FlagIsOptional)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(atolchk("1_5"), 15);
    EXPECT_EQ(atolchk("x"), 0);
    EXPECT_EQ(atolchk(nullptr), 0);
    // Ends the capture and drops the text; it was opened only to keep the message for "x" out of
    // the test output.
    testing::internal::GetCapturedStderr();
}

// The cut is made after the underscores are removed: 126 zeros and a 5 fill the 127 places
// exactly, even with three underscores among them. One more digit is dropped, so the text ending
// in 59 gives 5, still with a true flag. The warning quotes the whole input, but an error that
// follows quotes only the 127 characters kept.
TEST(AtolchkLimits, KeepsOnlyTheFirst127CharactersOfALongInput)
{
    struct Case
    {
        std::string text;
        int32_t expected;
        bool expectedOk;
        std::string expectedErr;
    };
    const std::string zeros126(126, '0');
    const std::string as200(200, 'a');
    const std::vector<Case> cases = {
        // Exactly 127 characters fit; underscores are not counted.
        {zeros126 + "5", 5, true, ""},
        {"_" + zeros126 + "_5_", 5, true, ""},
        {zeros126 + "59", 5, true, "warning in atolchk --- too long string input: " + zeros126 + "59\n"},
        {as200, 0, false,
         "warning in atolchk --- too long string input: " + as200 +
             "\nError in atolchk -- not number: " + std::string(127, 'a') + "\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        bool ok = !c.expectedOk;
        testing::internal::CaptureStderr();
        EXPECT_EQ(atolchk(c.text.c_str(), &ok), c.expected);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expectedErr);
        EXPECT_EQ(ok, c.expectedOk);
    }
}

// ---- atol64chk ----

TEST(Atol64chk, ReadsSixtyFourBitValuesAndReportsBadInput)
{
    // There is no flag here; bad input shows only in the value and on stderr. The reading is
    // looser than in atolchk for stray signs: "12-3" gives 12 and "--5" gives 0, both without a
    // message. It is stricter for fractions: "1.5" is refused, not cut to 1. The error quotes the
    // text after the underscores are gone, so "1_x" is reported as "1x".
    struct Case
    {
        const char* text;
        int64_t expected;
        std::string expectedErr;
    };
    // Unsigned values keep their bits here too: 18446744073709551615 has all 64 bits set and comes
    // back as -1.
    const std::vector<Case> cases = {
        {"9_000_000_000", 9000000000, ""},
        {"-9_000_000_000", -9000000000, ""},
        {"9223372036854775807", kInt64Max, ""},
        {"-9223372036854775808", kInt64Min, ""},
        {"18446744073709551615", -1, ""},
        {"12-3", 12, ""},
        {"--5", 0, ""},
        {"", 0, ""},
        {nullptr, 0, ""},
        {"1.5", 0, "Error in atol64chk -- not number: 1.5\n"},
        {"1_x", 0, "Error in atol64chk -- not number: 1x\n"},
        {"__", 0, "warning in atolchk --- couldn't remove '_' properly, casting: __ got: \n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text == nullptr ? "(null)" : c.text);
        testing::internal::CaptureStderr();
        EXPECT_EQ(atol64chk(c.text), c.expected);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expectedErr);
    }
}

// ---- ParseDoubleIgnoringUnderscores ----

TEST(ParseDoubleIgnoringUnderscores, ReadsLeadingNumberAndTellsWhetherOneWasRead)
{
    // Only the start of the text has to be a number: "3.5abc" gives 3.5 with a true flag, where
    // atolchk would refuse trailing letters. Leading blanks and an exponent without a dot are
    // accepted as well.
    struct Case
    {
        std::string text;
        double expected;
        bool expectedOk;
    };
    const std::vector<Case> cases = {
        {"1_000.5", 1000.5, true}, {"-2.25", -2.25, true}, {"1e3", 1000.0, true}, {"  7", 7.0, true},
        {"3.5abc", 3.5, true},     {"abc", 0.0, false},    {"", 0.0, false},      {"_", 0.0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        bool ok = !c.expectedOk;
        EXPECT_DOUBLE_EQ(ParseDoubleIgnoringUnderscores(c.text, &ok), c.expected);
        EXPECT_EQ(ok, c.expectedOk);
    }
    // The flag may be left out here too.
    EXPECT_DOUBLE_EQ(ParseDoubleIgnoringUnderscores("2_5"), 25.0);
}

// ---- ParseBool ----

TEST(ParseBool, ReadsWordsInAnyCaseAndNumbers)
{
    // The words yes, true, no and false count in any case. Other text is read as a whole number,
    // as the atolchk messages show, and is true unless that number is 0; "0.5" is therefore cut to
    // 0 and gives false with a true flag. "yes " with its trailing blank matches no word and is
    // refused as a number.
    struct Case
    {
        const char* text;
        bool expected;
        bool expectedOk;
        std::string expectedErr;
    };
    const std::vector<Case> cases = {
        {"YES", true, true, ""},
        {"True", true, true, ""},
        {"tRuE", true, true, ""},
        {"no", false, true, ""},
        {"FALSE", false, true, ""},
        {"0", false, true, ""},
        {"7", true, true, ""},
        {"-1", true, true, ""},
        {"0.5", false, true, ""},
        {"maybe", false, false, "Error in atolchk -- not number: maybe\n"},
        {"yes ", false, false, "Error in atolchk -- not number: yes \n"},
        {"", false, false, ""},
        {nullptr, false, false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text == nullptr ? "(null)" : c.text);
        bool ok = !c.expectedOk;
        testing::internal::CaptureStderr();
        EXPECT_EQ(ParseBool(c.text, &ok), c.expected);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expectedErr);
        EXPECT_EQ(ok, c.expectedOk);
    }
}

// ---- ParseLastSeen / ParseDurationText ----

struct SecondsCase
{
    std::wstring text;
    // Total in seconds, or kUnreadableSeconds when the text can't be read.
    int32_t expected;
};

// Each count is multiplied by its unit and added up. A "<" before or after takes 60 seconds off,
// so "< 1 hour" gives 3600 - 60 = 3540 and "<" alone gives -60. Minutes and unknown units add
// nothing, and a last count without a unit is ignored. "Online" makes the result 0 even after "3
// days", while "Offline" makes it unreadable even after "1 day".
TEST(ParseLastSeen, AddsWeeksDaysHoursAndHonoursMarks)
{
    // A count must itself fit a 32-bit integer: 2147483647 weeks is read and then saturates, while
    // 99999999999 weeks is unreadable. Saturating one below the mark keeps a huge but readable
    // time ahead of the unreadable ones in a sort. At the low end a "<" must not wrap the total
    // round to a positive number.
    const std::vector<SecondsCase> cases = {
        {L"< 1 hour", 3540},
        {L"3 days", 259200},
        {L"2 weeks 1 day", 1296000},
        {L"1 week 2 days 3 hours", 604800 + 2 * 86400 + 3 * 3600},
        {L"  1   hour ", 3600},
        {L"1 hour <", 3540},
        {L"<", -60},
        {L"", 0},
        {L"+2 hours", 7200},
        {L"-1 hour", -3600},
        {L"5 minutes", 0},
        {L"5 fortnights 1 day", 86400},
        {L"1 day 2", 86400},
        {L"Online", 0},
        {L"3 days Online", 0},
        // Unreadable counts sort last.
        {L"Offline", kUnreadableSeconds},
        {L"1.5 hours", kUnreadableSeconds},
        {L"1 day Offline", kUnreadableSeconds},
        {L"99999999999 weeks", kUnreadableSeconds},
        // Totals beyond 32 bits saturate, below the unreadable mark.
        {L"2147483647 weeks", kUnreadableSeconds - 1},
        {L"-2147483648 weeks", kInt32Min},
        {L"-2147483648 hours <", kInt32Min},
    };
    for (const SecondsCase& c : cases)
    {
        // Quotes the wide text, so that outer blanks, as in "  1   hour ", can be seen in a
        // failure.
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(ParseLastSeen(c.text), c.expected);
    }
}

// Unlike ParseLastSeen, this counts minutes and seconds, and treats "<" and "Online" as
// unreadable. Each number must come before its unit, so "minute 5" fails, but an unknown unit is
// only passed over: "3 parsecs 2 seconds" gives 2. "1 week 1 hour 0 minutes" gives 604800 + 3600 =
// 608400, the value for which FormatDuration writes that same text.
TEST(ParseDurationText, AddsAllUnitsWithoutMarks)
{
    const std::vector<SecondsCase> cases = {
        {L"1 minute 30 seconds", 90},
        {L"2 hours 0 minutes 5 seconds", 7205},
        {L"1 week 1 hour 0 minutes", 608400},
        {L"1 day 1 second", 86401},
        {L"3 parsecs 2 seconds", 2},
        {L"5", 0},
        {L"", 0},
        {L"< 1 hour", kUnreadableSeconds},
        {L"Online", kUnreadableSeconds},
        {L"minute 5", kUnreadableSeconds},
        {L"2147483647 weeks", kUnreadableSeconds - 1},
    };
    for (const SecondsCase& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(ParseDurationText(c.text), c.expected);
    }
}

TEST(ParseLastSeen, SortsUnreadableTextsLast)
{
    std::vector<std::wstring> column = {L"Offline", L"1 week", L"Online", L"Offline", L"< 1 hour", L"2 days"};
    // Comparing the parsed seconds gives a valid ordering, since equal keys compare false both
    // ways. Here the keys are 0 for "Online", then 3540, 172800, 604800, and the unreadable mark
    // twice.
    std::stable_sort(column.begin(), column.end(),
                     [](const std::wstring& a, const std::wstring& b)
                     { return ParseLastSeen(a) < ParseLastSeen(b); });
    const std::vector<std::wstring> expected = {L"Online", L"< 1 hour", L"2 days",
                                                L"1 week", L"Offline",  L"Offline"};
    EXPECT_EQ(column, expected);
}

// ---- Plain numbers ----

TEST(ToStringTwoDigits, PadsShortTextsWithZero)
{
    // The padding goes by the length of the text, not by the value: "-5" already has two
    // characters and gets no zero, and longer texts are left whole.
    const std::vector<std::pair<int32_t, std::string>> cases = {
        {5, "05"}, {0, "00"}, {12, "12"}, {123, "123"}, {-5, "-5"}, {kInt32Min, "-2147483648"},
    };
    for (const auto& [value, expected] : cases)
    {
        EXPECT_EQ(ToStringTwoDigits(value), expected) << value;
    }
    // ToString writes the bare digits, with neither padding nor grouping.
    EXPECT_EQ(ToString(-1234567), "-1234567");
    EXPECT_EQ(ToString(kInt32Max), "2147483647");
}

// The texts are those of six decimals with the trailing zeros cut down to one: 1.500000 becomes
// 1.50 and 2.000000 becomes 2.0. 0.123456 has no trailing zero and gets none, and 0.0000001 is
// already 0.000000 at six decimals, so it ends as 0.0.
TEST(FormatTrimmedDouble, ShrinksTrailingZerosToOne)
{
    const std::vector<std::pair<double, std::string>> cases = {
        {1.5, "1.50"},      {2.0, "2.0"},
        {0.25, "0.250"},    {100.0, "100.0"},
        {0.1, "0.10"},      {0.123456, "0.123456"},
        {0.0, "0.0"},       {-1.5, "-1.50"},
        {0.0000001, "0.0"}, {1e20, "100000000000000000000.0"},
    };
    for (const auto& [value, expected] : cases)
    {
        EXPECT_EQ(FormatTrimmedDouble(value), expected) << value;
    }
}

// Nine is a minimum width. "3.14" gets five blanks, "123456.78" fills the width exactly, and
// "123456789.00" runs over it uncut.
TEST(FormatFixed2Padded, PadsToNineCharacters)
{
    const std::vector<std::pair<double, std::string>> cases = {
        {3.14159, "     3.14"},        {0.0, "     0.00"}, {-2.5, "    -2.50"}, {123456.78, "123456.78"},
        {123456789.0, "123456789.00"},
    };
    for (const auto& [value, expected] : cases)
    {
        EXPECT_EQ(FormatFixed2Padded(value), expected) << value;
    }
}

// The sign is not counted as a digit, or -999 would get a comma behind its minus. kInt64Min has
// its own case because its magnitude does not fit int64_t, so simply negating it would overflow.
TEST(FormatThousands, GroupsDigitsInThrees)
{
    const std::vector<std::pair<int64_t, std::string>> cases = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {-999, "-999"},
        {-1000, "-1,000"},
        {100000, "100,000"},
        {1234567, "1,234,567"},
        {kInt64Max, "9,223,372,036,854,775,807"},
        {kInt64Min, "-9,223,372,036,854,775,808"},
    };
    for (const auto& [value, expected] : cases)
    {
        EXPECT_EQ(FormatThousands(value), expected) << value;
    }
}

// Commas and the sign count toward the width: 1234 becomes "1,234", five characters, and gets
// three blanks to reach 8. A text longer than the width is kept whole, and a width of zero or less
// adds nothing.
TEST(FormatThousandsPadded, PadsOnTheLeftToTheWidth)
{
    struct Case
    {
        int width;
        int64_t value;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {8, 1234, "   1,234"}, {6, -1000, "-1,000"}, {3, 1234567, "1,234,567"}, {0, 5, "5"}, {-3, 5, "5"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(FormatThousandsPadded(c.width, c.value), c.expected) << c.width << " " << c.value;
    }
}

// The unit is picked from the value before rounding, so 999999999 is still in millions and rounds
// up to "1000.00m" instead of becoming "1.00b". Amounts below a million, and negative ones of
// whatever size, are only grouped. From 10^18 on there is no number at all.
TEST(FormatShortNumber, ScalesLargeAmounts)
{
    const std::vector<std::pair<int64_t, std::string>> cases = {
        {0, "0"},
        {999999, "999,999"},
        {1000000, "1.00m"},
        {1234567, "1.23m"},
        {999999999, "1000.00m"},
        {1000000000, "1.00b"},
        {2500000000, "2.50b"},
        {1000000000000, "1.00t"},
        {1000000000000000, "1.00q"},
        {999999999999999999, "1000.00q"},
        {1000000000000000000, "A lot!"},
        {kInt64Max, "A lot!"},
        {-1, "-1"},
        {-5000000, "-5,000,000"},
        {kInt64Min, "-9,223,372,036,854,775,808"},
    };
    for (const auto& [value, expected] : cases)
    {
        EXPECT_EQ(FormatShortNumber(value), expected) << value;
    }
}

// The last digit picks the suffix, unless the last two are 11, 12 or 13, which take "th": 21 gives
// "21st" but 111 gives "111th". The number itself is grouped.
TEST(OrdinalSuffix, PicksSuffixFromLastDigits)
{
    const std::vector<std::pair<int64_t, std::string>> cases = {
        {0, "0th"},     {1, "1st"},     {2, "2nd"},     {3, "3rd"},        {4, "4th"},
        {11, "11th"},   {12, "12th"},   {13, "13th"},   {21, "21st"},      {22, "22nd"},
        {101, "101st"}, {111, "111th"}, {113, "113th"}, {1001, "1,001st"}, {1012, "1,012th"},
    };
    for (const auto& [value, expected] : cases)
    {
        EXPECT_EQ(OrdinalSuffix(value), expected) << value;
    }
}

// ---- Durations ----

TEST(FormatDuration, WritesLongDurationText)
{
    // Once there is a day or an hour, the smaller units down to minutes are written even when
    // zero: 86400 gives "1 day 0 hours 0 minutes". Weeks do not force them, so two weeks and 30
    // seconds skips straight to the seconds. Zero seconds are left out unless nothing else is
    // written. A bare week keeps its trailing blank, so callers that compare or join these texts
    // must expect it.
    const std::vector<std::pair<int64_t, std::string>> cases = {
        {0, "0 seconds"},
        {-5, "0 seconds"},
        {kInt64Min, "0 seconds"},
        {1, "1 second"},
        {59, "59 seconds"},
        {60, "1 minute"},
        {61, "1 minute 1 second"},
        {90, "1 minute 30 seconds"},
        {120, "2 minutes"},
        {3600, "1 hour 0 minutes"},
        {7205, "2 hours 0 minutes 5 seconds"},
        {86400, "1 day 0 hours 0 minutes"},
        {2 * 86400 + 1, "2 days 0 hours 0 minutes 1 second"},
        {604800, "1 week "},
        {2 * 604800 + 30, "2 weeks 30 seconds"},
        {608400, "1 week 1 hour 0 minutes"},
        {2 * 604800 + 86400 + 3600 + 60 + 1, "2 weeks 1 day 1 hour 1 minute 1 second"},
    };
    for (const auto& [value, expected] : cases)
    {
        EXPECT_EQ(FormatDuration(value), expected) << value;
    }
}

// Part seconds are dropped, not rounded: 90999 ms is 90 seconds, where rounding would write 31
// after the minute.
TEST(FormatDurationMs, TruncatesToWholeSeconds)
{
    EXPECT_EQ(FormatDurationMs(90999), "1 minute 30 seconds");
    EXPECT_EQ(FormatDurationMs(999), "0 seconds");
    EXPECT_EQ(FormatDurationMs(-1000), "0 seconds");
}

TEST(FormatDurationShort, WritesShortDurationText)
{
    // Takes milliseconds. The minutes place decides how fine the seconds are: with 0 minutes they
    // carry tenths, even after an hour, as in 3605300; with 1 minute they are whole; from 2
    // minutes on they are left out, so 125000 gives "2 mins " with a trailing blank. "sec" stays
    // singular at 1.5.
    const std::vector<std::pair<int64_t, std::string>> cases = {
        {0, "0 secs"},
        {400, "0 secs"},
        {-1500, "0 secs"},
        {1000, "1.0 sec"},
        {1500, "1.5 sec"},
        {2500, "2.5 secs"},
        {60000, "1 min"},
        {61000, "1 min 1 sec"},
        {65000, "1 min 5 secs"},
        {125000, "2 mins "},
        {3605300, "1 hr 0 mins 5.3 secs"},
        {3661000, "1 hr 1 min 1 sec"},
        {86400000, "1 day 0 hrs 0 mins"},
        {604800000, "1 week "},
        {2 * 604800000LL + 7200000, "2 weeks 2 hrs 0 mins"},
    };
    for (const auto& [value, expected] : cases)
    {
        EXPECT_EQ(FormatDurationShort(value), expected) << value;
    }
}

// A kept text is right only if every time with the same step has the same text. The steps only fall as
// the time falls, so comparing neighbours a tenth apart covers each step's whole span.
TEST(FormatDurationShortStep, TimesWithTheSameStepHaveTheSameText)
{
    const int64_t hour = 3'600'000, day = 24 * hour, week = 7 * day;
    // The spans cross the points where the text changes its form: zero, the first minutes and
    // hours, and the starts of a day and of a week.
    const std::vector<std::pair<int64_t, int64_t>> spans = {
        {-300, 2 * hour + 120'000}, {day - 120'000, day + hour + 120'000}, {week - 120'000, week + 2 * hour}};
    for (const auto& [from, to] : spans)
    {
        std::string text = FormatDurationShort(from);
        int64_t step = FormatDurationShortStep(from);
        // The text and step for the start of the span are already held, so the walk begins one
        // tenth later.
        for (int64_t ms = from + 100; ms <= to; ms += 100)
        {
            const std::string next = FormatDurationShort(ms);
            const int64_t nextStep = FormatDurationShortStep(ms);
            // If a step could fall as time grows, the same step might come back later with another
            // text, and comparing neighbours would miss it.
            ASSERT_GE(nextStep, step) << ms;
            // Only this direction is needed: a new step may still have the old text.
            if (nextStep == step)
            {
                ASSERT_EQ(next, text) << ms;
            }
            text = next;
            step = nextStep;
        }
    }
    // Coarser than tenths where the text is: a second in the first minute, a minute beyond.
    EXPECT_EQ(FormatDurationShortStep(61'000), FormatDurationShortStep(61'900));
    EXPECT_EQ(FormatDurationShortStep(121'000), FormatDurationShortStep(179'900));
}

// ---- ReplaceAll ----

TEST(ReplaceAll, ReplacesEveryOccurrenceOnceInPlace)
{
    // The search goes on behind each replacement and never reads it again: "a" to "aa" ends after
    // three replacements in "banana", and "aa" to "a" turns "aaaa" into "aa", not "a". An empty
    // search text changes nothing.
    struct Case
    {
        std::string find;
        std::string replacement;
        std::string text;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"a", "aa", "banana", "baanaanaa"}, {"an", "", "banana", "ba"}, {"aa", "a", "aaaa", "aa"},
        {"x", "y", "banana", "banana"},     {"na", "NA", "", ""},       {"", "x", "abc", "abc"},
    };
    // Taken by value because ReplaceAll changes the text it is given, and the table is const.
    for (Case c : cases)
    {
        SCOPED_TRACE(c.find + " -> " + c.replacement + " in " + c.text);
        const std::string result = ReplaceAll(c.find, c.replacement, c.text);
        EXPECT_EQ(result, c.expected);
        // The result is both returned and left in the argument, so callers may rely on either.
        EXPECT_EQ(c.text, c.expected);
    }
}

} // namespace

// The user's numeric locale: the environment's when the system has it, the classic one (no grouping) when the
// environment names a locale that is missing.
TEST(UserNumericLocale, FallsBackToTheClassicLocaleForAMissingOne)
{
    const char* kept = std::getenv("LC_ALL");
    // Copied at once, because a later setenv may invalidate the pointer from getenv. The optional
    // keeps an unset variable apart from one that is set but empty.
    const std::optional<std::string> previous = kept ? std::optional<std::string>(kept) : std::nullopt;
    // LC_ALL overrides the other locale variables, so setting it alone decides which locale the
    // environment names. The number goes through a new stream each time, so no earlier locale can
    // linger.
    auto grouped = [](const char* name)
    {
        setenv("LC_ALL", name, 1);
        std::ostringstream out;
        out.imbue(UserNumericLocale());
        out << int64_t{1234567};
        return out.str();
    };
    EXPECT_EQ(grouped("xx_NOWHERE.UTF-8"), "1234567");
    EXPECT_EQ(grouped("C"), "1234567");
    // LC_ALL is still "C" here, left so by the call above.
    EXPECT_EQ(UserNumericLocale().name(), "C");
    // The environment belongs to the whole process, so later tests need the old value back, or the
    // variable gone if it was not set.
    if (previous)
        setenv("LC_ALL", previous->c_str(), 1);
    else
        unsetenv("LC_ALL");
}
