/*
 * Works out, from its arguments alone, where the map window goes when its size mode changes and
 * which mode a size button leads to. ClampMapSizeMode and NextSizeModeForButton settle the mode,
 * and MapWindowRectForMode turns it into a rectangle. No state is kept here, so the caller has to
 * remember the previous mode, the stored rectangles and the one before full screen.
 */
#include "maps/galaxy_map_size_modes.h"

namespace qvgui
{

int ClampMapSizeMode(int mode)
{
    return mode >= 0 && mode < kMapSizeModes ? mode : kMapSizeNormal;
}

std::optional<irr::core::recti> MapWindowRectForMode(int newMode, int currentMode, const irr::core::recti& mapRect,
                                                     const irr::core::recti& beforeFull,
                                                     const std::optional<irr::core::recti>& stored,
                                                     const irr::core::recti& area)
{
    irr::core::recti placed;
    switch (newMode)
    {
    case kMapSizeNormal:
    case kMapSizeDouble:
        if (stored)
            placed = *stored;
        else
        {
            const int w = newMode == kMapSizeDouble ? 2 * kMapNormalSize : kMapNormalSize;
            const int h = w;
            irr::core::recti r = currentMode == kMapSizeFull ? beforeFull : mapRect;
            r.UpperLeftCorner.X -= kMapWindowInset;
            r.LowerRightCorner.X += kMapWindowInset;
            const int cx = (r.UpperLeftCorner.X + r.LowerRightCorner.X) / 2;
            const int cy = (r.UpperLeftCorner.Y + r.LowerRightCorner.Y) / 2;
            const int ax = (area.UpperLeftCorner.X + area.LowerRightCorner.X) / 2;
            const int ay = (area.UpperLeftCorner.Y + area.LowerRightCorner.Y) / 2;
            // Grows away from the nearer screen edges: rightward and downward from the left and top half.
            const int left = cx <= ax ? r.UpperLeftCorner.X : r.LowerRightCorner.X - w;
            const int top = cy <= ay ? r.UpperLeftCorner.Y : r.LowerRightCorner.Y - h;
            // A normal map at (105,122)-(361,378) in the area's top left half going to double: the
            // inset widens it to x 100 to 366, left 100 and top 122 are kept, and the window
            // becomes (100,100)-(612,634) with the title bar added above.
            placed = irr::core::recti(left, top - kMapTitleBarHeight, left + w, top + h);
        }
        break;
    case kMapSizeFull:
        return area;
    case kMapSizeCustom:
        placed = stored ? *stored : mapRect;
        break;
    default:
        return std::nullopt;
    }
    placed.clipAgainst(area);
    return placed;
}

int NextSizeModeForButton(int button, int mode, int previousMode)
{
    if (button == kMapSizeFull)
        return mode == kMapSizeFull ? previousMode : kMapSizeFull;
    // With normal active, the normal button gives custom (3) and the double button gives double
    // (1).
    return mode == button ? kMapSizeCustom : button;
}

} // namespace qvgui
