#include "core/utf8.h"

#include <gtest/gtest.h>

TEST(WideToUtf8, EncodesEachWidthAndReplacesWhatIsNoCodePoint)
{
    struct Case
    {
        std::wstring wide;
        std::string utf8;
    };
    const Case cases[] = {
        {L"", ""},
        {L"Plasma 7", "Plasma 7"},
        {L"\u00e9", "\xC3\xA9"},
        {L"\u07FF\u0800", "\xDF\xBF\xE0\xA0\x80"},
        {L"\uFFFF\U00010000", "\xEF\xBF\xBF\xF0\x90\x80\x80"},
        {L"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
        {std::wstring{wchar_t(0xDC00), L'a'}, "\xEF\xBF\xBD"
                                              "a"},
        {std::wstring{wchar_t(0x110000)}, "\xEF\xBF\xBD"},
    };
    for (const Case& utf8Case : cases)
        EXPECT_EQ(WideToUtf8(utf8Case.wide), utf8Case.utf8);
}
