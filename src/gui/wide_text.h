// The toolkit's one conversion between 8-bit and wide text: each wide character cut to its low 8 bits,
// each byte widened to one character with its sign extended (as the engine's strings do), no decoding.
#pragma once

#include <irrString.h>

namespace qvgui
{

irr::core::stringc narrow(const wchar_t* text);
irr::core::stringw widen(const char* text);

} // namespace qvgui
