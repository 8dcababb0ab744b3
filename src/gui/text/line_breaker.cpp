/*
 * Builds lines from three pieces: the line so far, the blanks after it and the word being
 * gathered. The caller feeds characters, calls placeWord when a word is complete, endLine at a
 * line break and finish once at the end. Finished lines leave through pushLine, which also keeps
 * the widest length.
 */
#include "gui/text/line_breaker.h"

namespace qvgui
{

irr::s32 textWidth(irr::gui::IGUIFont* font, const irr::core::stringw& text)
{
    return static_cast<irr::s32>(font->getDimension(text.c_str()).Width);
}

LineBreaker::LineBreaker(irr::gui::IGUIFont* font, irr::s32 width, bool wrap,
                         irr::core::array<irr::core::stringw>& lines, irr::core::array<irr::s32>* lineStarts)
    : Font(font), Width(width), Wrap(wrap), Lines(lines), LineStarts(lineStarts)
{
}

void LineBreaker::addToWord(wchar_t c, irr::s32 position)
{
    if (Word.empty())
        WordStart = position;
    Word += c;
}

void LineBreaker::addToWordCutting(wchar_t c, irr::s32 position)
{
    irr::core::stringw grown = Word;
    grown.append(c);
    if (Wrap && textWidth(Font, grown) > Width)
    {
        pushLine();
        LineStart = WordStart;
        Line = Word;
        Length = textWidth(Font, grown);
        Word = Blanks = L"";
    }
    addToWord(c, position);
}

void LineBreaker::placeWord()
{
    if (Word.empty())
        return;
    const irr::s32 wordWidth = textWidth(Font, Word);
    const irr::s32 blanksWidth = textWidth(Font, Blanks);
    // With a width of 100, a line at 70, blanks of 5 and a word of 30 make 105, so the word opens
    // a new line and the blanks go to neither line. A word of 25 still fits.
    if (Wrap && Length + blanksWidth + wordWidth > Width)
    {
        pushLine();
        LineStart = WordStart;
        Line = Word;
        Length = wordWidth;
    }
    else
    {
        Line += Blanks;
        Line += Word;
        Length += blanksWidth + wordWidth;
    }
    Word = L"";
    Blanks = L"";
}

void LineBreaker::endLine(irr::s32 nextLineStart)
{
    // A word still pending is joined here without a wrap test and without adding to Length, so
    // placeWord has to come first where either matters.
    Line += Blanks;
    Line += Word;
    pushLine();
    LineStart = nextLineStart;
    Line = Word = Blanks = L"";
    Length = 0;
}

void LineBreaker::finish(TrailingBlanks blanks)
{
    placeWord();
    if (blanks == TrailingBlanks::Kept)
        Line += Blanks;
    pushLine();
}

void LineBreaker::pushLine()
{
    if (Length > Widest)
        Widest = Length;
    Lines.push_back(Line);
    if (LineStarts)
        LineStarts->push_back(LineStart);
}

} // namespace qvgui
