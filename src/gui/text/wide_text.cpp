/*
 * Converts text character by character through the rules in core/wide_text_rules.h, cuts it at
 * separators and reads numbers from it. The number readers take what they can from the start of
 * the text and report no error, so a caller cannot tell an unreadable text from a zero.
 * readInteger and readDecimalRgb share one reader and thus one clamping rule.
 */
#include "gui/text/wide_text.h"

#include "core/wide_text_rules.h"

#include <algorithm>
#include <cwchar>
#include <limits>
#include <sstream>

namespace qvgui
{

irr::core::stringc narrow(const wchar_t* text)
{
    irr::core::stringc out;
    if (!text)
        return out;
    for (; *text; ++text)
        out.append(NarrowToLowByte(*text));
    return out;
}

std::string narrowed(const wchar_t* text)
{
    return narrow(text).c_str();
}

irr::core::stringw widen(const char* text)
{
    irr::core::stringw out;
    if (!text)
        return out;
    // Sign extension leaves the low 8 bits as they were, so narrow gives back the bytes widened
    // here.
    for (; *text; ++text)
        out.append(WidenSignExtended(*text));
    return out;
}

std::vector<irr::core::stringw> splitPieces(const irr::core::stringw& text, wchar_t separator)
{
    std::vector<irr::core::stringw> pieces;
    if (text.empty())
        return pieces;
    irr::core::stringw piece;
    for (irr::u32 i = 0; i < text.size(); ++i)
    {
        if (text[i] == separator)
        {
            pieces.push_back(piece);
            piece = L"";
        }
        else
            piece.append(text[i]);
    }
    // The last piece has no separator after it, so it is added here: "a,,b," gives "a", "", "b"
    // and "".
    pieces.push_back(piece);
    return pieces;
}

irr::f32 readDecimal(const irr::core::stringw& text)
{
    // The decimal point is the one of the current C locale, as wcstof reads it.
    return std::wcstof(text.c_str(), nullptr);
}

namespace
{

irr::s32 readIntegerAt(const wchar_t* text)
{
    const long value = std::wcstol(text, nullptr, 10);
    // Where long has 64 bits, a plain cast would turn 4294967296 into 0; the clamp gives
    // 2147483647.
    return static_cast<irr::s32>(
        std::clamp<long>(value, std::numeric_limits<irr::s32>::min(), std::numeric_limits<irr::s32>::max()));
}

} // namespace

// The ',' pieces are read in place: the number a piece starts with cannot run on past its ',', so the
// colour is the one the split pieces give, without a piece allocated.
bool readDecimalRgb(const irr::core::stringw& text, irr::video::SColor& color)
{
    const wchar_t* const begin = text.c_str();
    const wchar_t* const end = begin + text.size();
    const wchar_t* const firstEnd = std::find(begin, end, L',');
    if (firstEnd == end)
        return false;
    const wchar_t* const secondEnd = std::find(firstEnd + 1, end, L',');
    if (secondEnd == end)
        return false;
    // Written only once both commas are found, which keeps the colour untouched on failure. An
    // empty piece reads as 0, so "10,,30" gives green 0, and "10,20," reads its blue at the text's
    // terminator, also 0. Anything after a third comma is ignored.
    color = irr::video::SColor(255, static_cast<irr::u32>(readIntegerAt(begin)),
                               static_cast<irr::u32>(readIntegerAt(firstEnd + 1)),
                               static_cast<irr::u32>(readIntegerAt(secondEnd + 1)));
    return true;
}

irr::s32 readInteger(const irr::core::stringw& text)
{
    return readIntegerAt(text.c_str());
}

irr::u32 readHexNumber(const irr::core::stringw& text)
{
    std::wistringstream stream(text.c_str());
    // Unsigned, so that a colour with its top bit set, such as FF102030, is in range; a signed
    // 32-bit read would fail on it.
    unsigned long value = 0;
    stream >> std::hex >> value;
    return static_cast<irr::u32>(value);
}

} // namespace qvgui
