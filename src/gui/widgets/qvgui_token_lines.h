// Breaking a sequence of text tokens into display lines for a width: at blanks the token allows, at token
// starts, at line feeds, or inside a word wider than the line. A token that crosses a line end continues
// on the next line as a copy holding the rest of its text.
#pragma once

#include "gui/toolkit/qvgui_text_token.h"

#include <vector>

namespace irr::gui
{
class IGUIFont;
}

namespace qvgui
{

using TokenLine = std::vector<QVGUITextToken>;

// Replaces lines with the tokens broken for the width; answers the width of the widest paragraph (text
// between line feeds) measured. Without a font or a positive width, one line holds every token and
// nothing is measured.
irr::u32 breakItemLines(const std::vector<QVGUITextToken>& tokens, irr::s32 width, irr::gui::IGUIFont* font,
                        std::vector<TokenLine>& lines);

} // namespace qvgui
