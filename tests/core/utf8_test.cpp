/*
 * Checks the conversion between wide strings and UTF-8 in both directions against tables of input
 * and expected output, and that input which encodes no code point comes out as U+FFFD.
 */
#include "core/utf8.h"

#include <gtest/gtest.h>

TEST(WideToUtf8, EncodesEachWidthAndReplacesWhatIsNoCodePoint)
{
    struct Case
    {
        std::wstring wide;
        std::string utf8;
    };
    // The rows sit where the encoded length changes: U+07FF is the last code point of two bytes
    // and U+0800 the first of three, U+FFFF the last of three and U+10000 the first of four.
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

TEST(Utf8ToWide, DecodesWhatWideToUtf8WritesAndReplacesBrokenBytes)
{
    for (const std::wstring& text :
         {std::wstring(L""), std::wstring(L"Plasma 7"), std::wstring(L"\u00e9\u07FF\u0800"),
          std::wstring(L"\uFFFF\U00010000\U0010FFFF")})
        EXPECT_EQ(Utf8ToWide(WideToUtf8(text)), text);
    struct Case
    {
        const char* utf8;
        std::wstring wide;
    };
    // Decoding goes on at the byte after a bad one, so a broken sequence gives one U+FFFD for each
    // of its bytes and the "(" after a lone lead byte survives.
    const Case broken[] = {
        {"a\x80"
         "b",
         L"a\uFFFDb"},                                     // a lone continuation byte
        {"\xC3", L"\uFFFD"},                               // cut short at the end
        {"\xC3(", L"\uFFFD("},                             // a lead byte without its continuation
        {"\xC0\xAF", L"\uFFFD\uFFFD"},                     // overlong
        {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},           // a surrogate
        {"\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"}, // past U+10FFFF
    };
    for (const Case& c : broken)
        EXPECT_EQ(Utf8ToWide(c.utf8), c.wide) << c.utf8;
}
