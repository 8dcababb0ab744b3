// The toolkit's one conversion between 8-bit and wide text: each wide character cut to its low 8 bits,
// each byte widened to one character with its sign extended (as the engine's strings do), no decoding.
// core/wide_text_rules.h sets these rules beside the client's other ones. Also how slot texts are cut into
// pieces and read as numbers.
#pragma once

#include <SColor.h>
#include <irrString.h>

#include <string>
#include <vector>

namespace qvgui
{

irr::core::stringc narrow(const wchar_t* text);
// narrow as a standard string; a null text gives an empty one.
std::string narrowed(const wchar_t* text);
irr::core::stringw widen(const char* text);

// The text cut at every separator; empty pieces count (a trailing separator gives an empty last piece).
// An empty text has no piece.
std::vector<irr::core::stringw> splitPieces(const irr::core::stringw& text, wchar_t separator);
// Leading blanks, an optional sign and decimal digits, up to the first other character; 0 when nothing
// is readable. Values past the 32-bit range give its nearest end.
irr::s32 readInteger(const irr::core::stringw& text);
// Leading blanks and a decimal number (sign, digits, point, exponent), up to the first other character;
// 0 when nothing is readable.
irr::f32 readDecimal(const irr::core::stringw& text);
// "red,green,blue" in decimal as an opaque colour; false (and the colour untouched) with fewer than three
// pieces.
bool readDecimalRgb(const irr::core::stringw& text, irr::video::SColor& color);
// Leading blanks, an optional "0x" and hexadecimal digits, up to the first other character; 0 when
// nothing is readable. Colours given as text (ARGB) are read this way.
irr::u32 readHexNumber(const irr::core::stringw& text);

} // namespace qvgui
