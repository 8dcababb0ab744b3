#include "core/wide_text_rules.h"

#include <gtest/gtest.h>

// One byte above ASCII tells the rules apart: shown from a server text, read by the toolkit, and logged.
TEST(WideText, TheRulesDifferOnlyAboveAscii)
{
    const std::string bytes = "a\xe9";
    EXPECT_EQ(WidenBytes(bytes), (std::wstring{L'a', static_cast<wchar_t>(0xe9)}));
    EXPECT_EQ(WidenSignExtended('a'), L'a');
    EXPECT_EQ(WidenSignExtended('\xe9'), static_cast<wchar_t>(-0x17));
    EXPECT_EQ(NarrowToLowByte(WidenSignExtended('\xe9')), '\xe9');
    EXPECT_EQ(NarrowToLowByte(static_cast<wchar_t>(0x1e9)), '\xe9');
    EXPECT_EQ(NarrowForLog(WidenBytes(bytes)), "a?");
    EXPECT_EQ(NarrowForLog(L"plain text 0-9"), "plain text 0-9");
}
