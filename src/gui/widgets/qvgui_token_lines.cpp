/*
 * Breaks a token sequence into display lines in two passes. The first numbers the characters of
 * all tokens as one run, measures them with the font and records the numbers at which new lines
 * begin. The second walks the tokens again with the same numbering and hands them out to the
 * lines, cutting copies where a break falls inside a token. Both passes must count characters
 * alike, line feeds included, or the cuts land in the wrong place.
 */
#include "gui/widgets/qvgui_token_lines.h"

#include <IGUIFont.h>

#include <algorithm>
#include <optional>

namespace qvgui
{

namespace
{

irr::u32 widthOf(irr::gui::IGUIFont* font, const irr::core::stringw& text)
{
    return font->getDimension(text.c_str()).Width;
}

// The character numbers at which new lines begin, and the widest paragraph.
std::vector<irr::u32> findBreaks(const std::vector<QVGUITextToken>& tokens, irr::s32 width,
                                 irr::gui::IGUIFont* font, irr::u32& natural)
{
    std::vector<irr::u32> breaks;
    irr::core::stringw line;
    irr::core::stringw paragraph;
    // The last place a line may break after.
    std::optional<irr::u32> candidate;
    irr::u32 j = 0;
    for (std::size_t t = 0; t < tokens.size(); ++t)
    {
        const QVGUITextToken& token = tokens[t];
        // A token's start is a break candidate that keeps its first character on the line.
        if (t > 0)
            candidate = j;
        for (irr::u32 i = 0; i < token.text.size(); ++i, ++j)
        {
            const wchar_t ch = token.text[i];
            if (ch == L'\n')
            {
                // The line feed stays the last character of the line it ends, so the next line
                // begins one number later.
                breaks.push_back(j + 1);
                line = L"";
                natural = std::max(natural, widthOf(font, paragraph));
                paragraph = L"";
                candidate.reset();
                continue;
            }
            if (ch == L' ' && token.noWrap == 0)
                candidate = j;
            paragraph.append(ch);
            line.append(ch);
            if (static_cast<irr::s32>(widthOf(font, line)) > width)
            {
                // With room for four characters, "ab cd" overflows at d (number 4) while the blank
                // at 2 is the candidate: the new line begins at 3 and "cd" is carried over as its
                // measured text. Without a candidate the overflowing character itself begins the
                // line.
                breaks.push_back(candidate ? *candidate + 1 : j);
                if (candidate && *candidate < j)
                    line = line.subString(line.size() - (j - *candidate), j - *candidate);
                else
                    line = L"";
                candidate.reset();
            }
        }
    }
    if (!paragraph.empty())
        natural = std::max(natural, widthOf(font, paragraph));
    return breaks;
}

} // namespace

irr::u32 breakItemLines(const std::vector<QVGUITextToken>& tokens, irr::s32 width, irr::gui::IGUIFont* font,
                        std::vector<TokenLine>& lines)
{
    lines.clear();
    if (!font || width <= 0)
    {
        lines.emplace_back(tokens);
        return 0;
    }
    irr::u32 natural = 0;
    const std::vector<irr::u32> breaks = findBreaks(tokens, width, font, natural);

    lines.emplace_back();
    std::size_t next = 0;
    irr::u32 s = 0;
    for (const QVGUITextToken& token : tokens)
    {
        const irr::u32 n = token.text.size();
        if (next >= breaks.size() || s + n < breaks[next])
        {
            lines.back().push_back(token);
        }
        else if (s + n == breaks[next])
        {
            lines.back().push_back(token);
            lines.emplace_back();
            ++next;
        }
        else
        {
            // Every break inside the token cuts it; each piece after the first starts a line.
            irr::u32 from = 0;
            bool first = true;
            while (next < breaks.size() && breaks[next] < s + n)
            {
                // A break equal to s, left over from a token cut earlier or recorded twice, gives
                // cut 0: an empty copy stays on the current line and the text goes on to the next.
                const irr::u32 cut = std::max(breaks[next], s) - s;
                QVGUITextToken piece = token;
                piece.text = cut > from ? token.text.subString(from, cut - from) : irr::core::stringw();
                if (!first)
                    lines.emplace_back();
                lines.back().push_back(piece);
                from = std::max(from, cut);
                first = false;
                ++next;
            }
            QVGUITextToken rest = token;
            rest.text = token.text.subString(from, n - from);
            lines.emplace_back();
            lines.back().push_back(rest);
        }
        s += n;
    }
    for (TokenLine& line : lines)
    {
        // A break at the very end of the last token can leave an empty line here, and an empty
        // token list does too.
        if (line.empty())
            continue;
        irr::core::stringw& text = line.back().text;
        irr::core::stringw cleaned;
        for (irr::u32 i = 0; i < text.size(); ++i)
            if (text[i] != L'\r' && text[i] != L'\n')
                cleaned.append(text[i]);
        text = cleaned;
    }
    return natural;
}

} // namespace qvgui
