// What the chat tab frame's input and its layout and drawing share.
#pragma once

#include <SColor.h>
#include <rect.h>

namespace qvgui::chatframe
{

// How long a tab's alert flashes, in milliseconds.
inline constexpr irr::u32 kFlashLength = 1000;

// Whether the point is inside the rectangle, its edges included.
inline bool Inside(const irr::core::recti& rect, irr::core::position2di point)
{
    return point.X >= rect.UpperLeftCorner.X && point.X <= rect.LowerRightCorner.X &&
           point.Y >= rect.UpperLeftCorner.Y && point.Y <= rect.LowerRightCorner.Y;
}

inline irr::video::SColor WithAlpha(irr::video::SColor colour, irr::u32 alpha)
{
    colour.setAlpha(alpha);
    return colour;
}

} // namespace qvgui::chatframe
