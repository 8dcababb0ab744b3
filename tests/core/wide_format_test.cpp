/*
 * Pins down how the wide formatter reads its conversions and that a malformed format adds nothing
 * to the output.
 */
#include "core/wide_format.h"

#include <gtest/gtest.h>

TEST(WideFormat, TheProgramsConventionWideStringsNarrowBytesAndPrintfNumbers)
{
    // "%s" takes a wide string, "%hs" narrow bytes (each byte one character, 0xE9 as U+00E9).
    EXPECT_EQ(WideFormat(L"%s and %hs", L"wide \u0100", "narrow \xE9"), L"wide \u0100 and narrow \u00E9");
    EXPECT_EQ(WideFormat(L"%ls|%5s|%-4s|%.2s", L"l", L"ab", L"c", L"xyz"), L"l|   ab|c   |xy");
    EXPECT_EQ(WideFormat(L"[%02d](%d) %i %u %x %lld", 7, -3, 42, 4000000000u, 255, -9000000000ll),
              L"[07](-3) 42 4000000000 ff -9000000000");
    // 2.25 is exact in binary and lies halfway, so it rounds to the even digit, 2.2.
    EXPECT_EQ(WideFormat(L"'%f' %.1f %c 100%%", 10.0, 2.25, L'z'), L"'10.000000' 2.2 z 100%");
    // The star takes the width 4 from the arguments; hh keeps the low byte, 300 - 256 = 44.
    EXPECT_EQ(WideFormat(L"%*d|%hhu", 4, 5, 300), L"   5|44");
}

TEST(WideFormat, AMalformedFormatFailsAsAWholeAndLeavesTheTextAsItWas)
{
    std::wstring out = L"kept";
    EXPECT_FALSE(AppendWideFormat(out, L" %y", 1));
    EXPECT_FALSE(AppendWideFormat(out, L" dangling %"));
    EXPECT_EQ(out, L"kept");
    EXPECT_TRUE(AppendWideFormat(out, L" %s", L"more"));
    EXPECT_EQ(out, L"kept more");
}
