// Word wrap shared by the static text and the edit box: they read their text differently (line breaks,
// CR LF pairs, where lines start) and tell the breaker what each character is; the breaker measures the
// words and gathers them into lines.
#pragma once

#include <IGUIFont.h>
#include <irrArray.h>
#include <irrString.h>

namespace qvgui
{

// The width of a text drawn in a font, in pixels.
irr::s32 textWidth(irr::gui::IGUIFont* font, const irr::core::stringw& text);

class LineBreaker
{
public:
    // What happens to the blanks after the last word of the text.
    enum class TrailingBlanks
    {
        Dropped,
        Kept
    };

    // Fills lines (cleared first by the caller) and, when given, the text position where each line
    // starts. With wrap off, only line ends break lines.
    LineBreaker(irr::gui::IGUIFont* font, irr::s32 width, bool wrap,
                irr::core::array<irr::core::stringw>& lines,
                irr::core::array<irr::s32>* lineStarts = nullptr);

    // A character of the pending word, at its position in the text.
    void addToWord(wchar_t c, irr::s32 position);
    // The same, but when wrapping and the word with the character grows past the width, the line ends
    // there and the word so far starts the next one (a word wider than the line is cut).
    void addToWordCutting(wchar_t c, irr::s32 position);
    // Places the pending word, if any: after the pending blanks on the current line, or at the start of a
    // new line when wrapping and the line would grow past the width.
    void placeWord();
    // A blank after the placed words; it goes onto the line before the next word.
    void addBlank(wchar_t c) { Blanks += c; }
    // Ends the current line with its pending blanks; the next line starts at nextLineStart.
    void endLine(irr::s32 nextLineStart);
    // Moves the start of the current, still empty, line (past the LF of a CR LF pair).
    void startLineAt(irr::s32 position) { LineStart = position; }
    // Places the pending word and ends the last line.
    void finish(TrailingBlanks blanks);
    // The widest line measured so far (blanks after its last word left out); -1 before the first line.
    irr::s32 widest() const { return Widest; }

private:
    void pushLine();

    irr::gui::IGUIFont* Font;
    irr::s32 Width;
    bool Wrap;
    irr::core::array<irr::core::stringw>& Lines;
    irr::core::array<irr::s32>* LineStarts;
    irr::core::stringw Line;
    irr::core::stringw Word;
    irr::core::stringw Blanks;
    irr::s32 Length = 0;
    irr::s32 LineStart = 0;
    irr::s32 WordStart = 0;
    irr::s32 Widest = -1;
};

} // namespace qvgui
