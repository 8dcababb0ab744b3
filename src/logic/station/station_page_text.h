// Texts and rows of the station pages that read server lists: widening, the numbers typed or carried in a
// row's data, and table cells.
#pragma once

#include "core/wide_text_rules.h"
#include "gui/widgets/qvgui_table.h"

#include <irrString.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace station_text
{

// The pages' table text colour (ARGB).
inline constexpr uint32_t kCellColour = 0xFFB7F9FF;

inline irr::core::stringw Wide(const std::string& text)
{
    return irr::core::stringw(WidenBytes(text).c_str());
}

// A name inside a "|"-separated cell text: its own "|" would end the cell, so it shows as "/".
inline std::wstring CellName(const std::string& name)
{
    std::wstring wide = WidenBytes(name);
    for (wchar_t& c : wide)
        if (c == L'|')
            c = L'/';
    return wide;
}

// The decimal number a text starts with (leading blanks, a sign, digits); 0 when it starts with none.
inline int64_t LeadingNumber(const irr::core::stringw& text)
{
    return std::strtoll(NarrowToLowBytes(std::wstring(text.c_str(), text.size())).c_str(), nullptr, 10);
}

// The same number cut to 32 bits, as a C text-to-integer conversion gives it.
inline int32_t LeadingInt32(const irr::core::stringw& text)
{
    return static_cast<int32_t>(LeadingNumber(text));
}

inline qvgui::QVGUITableCell Cell(const std::wstring& text, uint32_t colour = 0xFFFFFFFF)
{
    qvgui::QVGUITableCell cell;
    cell.text = text.c_str();
    cell.color = irr::video::SColor(colour);
    cell.sortValue = -1;
    return cell;
}

} // namespace station_text
