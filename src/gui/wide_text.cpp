/*
 * Copies text one character at a time up to its terminator; null gives an empty string, and 0x0141
 * narrows to 0x41.
 */
#include "gui/wide_text.h"

namespace qvgui
{

irr::core::stringc narrow(const wchar_t* text)
{
    irr::core::stringc out;
    if (!text)
        return out;
    for (; *text; ++text)
        out.append(static_cast<char>(*text & 0xff));
    return out;
}

irr::core::stringw widen(const char* text)
{
    irr::core::stringw out;
    if (!text)
        return out;
    for (; *text; ++text)
        out.append(static_cast<wchar_t>(*text));
    return out;
}

} // namespace qvgui
