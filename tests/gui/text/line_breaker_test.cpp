/*
 * Feeds short texts to the line breaker one character at a time and compares the lines it makes
 * and the index at which each starts. Break plays the caller's part: characters gather into a
 * word, a blank or newline first places that word, and finish flushes the rest before the output
 * arrays are read.
 */
#include "gui/text/line_breaker.h"

#include "gui/widget_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using qvgui::LineBreaker;

namespace
{
struct Broken
{
    std::vector<std::wstring> lines;
    std::vector<irr::s32> starts;
    bool operator==(const Broken&) const = default;
};

// Feeds a text the plain way: blanks between words, '\n' ends a line.
Broken Break(const std::wstring& text, bool wrap, LineBreaker::TrailingBlanks blanks)
{
    FixedWidthFont font; // 8 pixels a character: 40 pixels hold five
    irr::core::array<irr::core::stringw> lines;
    irr::core::array<irr::s32> starts;
    LineBreaker breaker(&font, 40, wrap, lines, &starts);
    for (irr::s32 i = 0; i < static_cast<irr::s32>(text.size()); ++i)
    {
        const wchar_t c = text[static_cast<size_t>(i)];
        if (c == L' ' || c == L'\n')
        {
            breaker.placeWord();
            breaker.addBlank(L' ');
            // The newline has also gone in as a blank, so the first line of the third case is "ab
            // " and the next starts behind it, at index 3.
            if (c == L'\n')
                breaker.endLine(i + 1);
        }
        else
            breaker.addToWord(c, i);
    }
    breaker.finish(blanks);
    Broken broken;
    for (irr::u32 i = 0; i < lines.size(); ++i)
    {
        broken.lines.push_back(lines[i].c_str());
        broken.starts.push_back(starts[i]);
    }
    return broken;
}
} // namespace

TEST(LineBreaker, WrapsAtTheWidthAndRecordsWhereEachLineStarts)
{
    using enum LineBreaker::TrailingBlanks;
    // "ab cd" is five characters, exactly 40 pixels, so it fits; ef would pass the width and
    // starts a line at index 6. Kept and Dropped bear on the blanks at the text's end.
    const struct
    {
        std::wstring text;
        bool wrap;
        LineBreaker::TrailingBlanks blanks;
        Broken expected;
    } cases[] = {
        {L"ab cd ef", true, Kept, {{L"ab cd", L"ef"}, {0, 6}}},
        {L"ab cd ef", false, Kept, {{L"ab cd ef"}, {0}}},
        {L"ab\ncd", true, Kept, {{L"ab ", L"cd"}, {0, 3}}},
        {L"ab  ", true, Kept, {{L"ab  "}, {0}}},
        {L"ab  ", true, Dropped, {{L"ab"}, {0}}},
        // A first word wider than the line stands alone after an empty line.
        {L"abcdefg hi", true, Kept, {{L"", L"abcdefg", L"hi"}, {0, 0, 8}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Break(c.text, c.wrap, c.blanks), c.expected) << std::string(c.text.begin(), c.text.end());
}
