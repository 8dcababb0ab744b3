// The 2D map's window sizes: normal (256 by 256 below the title bar), double, full screen and the player's
// own, and where the window goes when the mode changes.
#pragma once

#include <rect.h>

#include <optional>

namespace qvgui
{

enum GalaxyMapSizeMode : int
{
    kMapSizeNormal = 0,
    kMapSizeDouble = 1,
    kMapSizeFull = 2,
    kMapSizeCustom = 3,
};
constexpr int kMapSizeModes = 4;
constexpr int kMapNormalSize = 256;
constexpr int kMapTitleBarHeight = 22;
// The map sits in its window this far from the side and bottom edges.
constexpr int kMapWindowInset = 5;

// A stored mode outside 0 to 3 is normal.
int ClampMapSizeMode(int mode);

// The window's rectangle for the new mode, clipped to the usable area; none for a mode that moves nothing.
// mapRect is the map's screen rectangle, beforeFull the one it had before full screen; stored is the mode's
// stored window rectangle when it has one. A new size is anchored on the window's edges around the map, so
// that changing modes never creeps the window sideways by the map's inset.
std::optional<irr::core::recti> MapWindowRectForMode(int newMode, int currentMode, const irr::core::recti& mapRect,
                                                     const irr::core::recti& beforeFull,
                                                     const std::optional<irr::core::recti>& stored,
                                                     const irr::core::recti& area);

// The size-button transitions: the button of the active mode turns it into the custom size, full screen
// returns to the previous mode.
int NextSizeModeForButton(int button, int mode, int previousMode);

} // namespace qvgui
