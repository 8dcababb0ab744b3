/*
 * Turns plain texts into the token items that the base list box scrolls and draws. Setting an item
 * replaces its tokens by a single one and has its lines broken again. The breaking joins the
 * item's token texts, feeds them character by character to a LineBreaker and wraps each finished
 * line in one plain token. Reading the lines back relies on that shape, as it takes just the first
 * token of a line.
 */
#include "gui/widgets/lists/qvgui_list_box.h"

#include "gui/text/line_breaker.h"
#include "gui/widgets/qvgui_scroll_bar.h"

#include <IGUIFont.h>

namespace qvgui
{

QVGUIListBox::QVGUIListBox(QVGUIEnvironment* environment, IGUIElement* parent, s32 id, bool clip,
                           bool drawBack, bool drawBorder, bool moveOverSelect,
                           const irr::core::recti& rectangle)
    : beta::QVGUIListBox(environment, parent, id, rectangle, drawBack, drawBorder)
{
    setMoveOverSelect(moveOverSelect);
    // The scroll bar carries a clip flag of its own, so a list that may reach past its parent must
    // clear both.
    getScrollBar()->setNotClipped(!clip);
    setNotClipped(!clip);
    updateAbsolutePosition();
}

void QVGUIListBox::setItem(u32 index, const wchar_t* text, s32 icon)
{
    Item* item = itemAt(index);
    if (!item)
        return;
    item->tokens = {QVGUITextToken(0, text ? text : L"", irr::video::SColor(255, 255, 255, 255))};
    item->icon = icon;
    breakLines(*item);
    widenForIcon(icon);
}

std::vector<stringw> QVGUIListBox::getItemLines(u32 index) const
{
    std::vector<stringw> texts;
    // An index without an item gives an empty vector. A line without tokens still adds an empty
    // text, so positions match the display lines.
    if (const Item* item = getItem(index))
        for (const TokenLine& line : item->lines)
            texts.push_back(line.empty() ? stringw() : line.front().text);
    return texts;
}

// A carriage return (with the line feed after it) or a line feed ends a line; blanks and zero characters
// separate words. The widest line feeds the content width also without word wrap.
u32 QVGUIListBox::breakIntoLines(const Item& item, s32 width, irr::gui::IGUIFont* font,
                                 std::vector<TokenLine>& lines) const
{
    stringw text;
    for (const QVGUITextToken& token : item.tokens)
        text += token.text;
    const QVGUITextToken plain(0, L"", irr::video::SColor(255, 255, 255, 255));
    lines.clear();
    if (!font || width <= 0)
    {
        lines.push_back({plain});
        lines.back().front().text = text;
        return 0;
    }

    irr::core::array<stringw> broken;
    LineBreaker breaker(font, width, isWordWrap(), broken);
    const u32 size = text.size();
    for (u32 i = 0; i < size; ++i)
    {
        const wchar_t c = text[i];
        const bool lineBreak = c == L'\r' || c == L'\n';
        // Steps onto the line feed so that the pair ends one line, not two: in "a\r\nb" i goes
        // from 1 to 2 and endLine receives 3, the index of "b".
        if (c == L'\r' && i + 1 < size && text[i + 1] == L'\n')
            ++i;
        if (lineBreak || c == L' ' || c == 0)
        {
            breaker.placeWord();
            breaker.addBlank(lineBreak ? L' ' : c);
            if (lineBreak)
                breaker.endLine(static_cast<s32>(i) + 1);
        }
        else if (i + 1 < size)
        {
            breaker.addToWordCutting(c, static_cast<s32>(i));
        }
        else
        {
            breaker.addToWord(c, static_cast<s32>(i));
        }
    }
    breaker.finish(LineBreaker::TrailingBlanks::Kept);

    for (u32 i = 0; i < broken.size(); ++i)
    {
        lines.push_back({plain});
        lines.back().front().text = broken[i];
    }
    return breaker.widest() > 0 ? static_cast<u32>(breaker.widest()) : 0;
}

} // namespace qvgui
