// System mouse pointers made from 32-bit pictures: the X11 implementation makes an Xcursor image of the
// pixels and its hotspot and turns it into a cursor of the display.
#pragma once

#include <cstdint>

namespace platform
{

// A pointer of the display from width x height pixels (0xAARRGGBB, rows from the top) and its hotspot; 0
// when none could be made (no display, an empty picture, the server refused it).
uintptr_t MakeSystemCursor(void* display, uint32_t width, uint32_t height, uint16_t hotspotX, uint16_t hotspotY,
                           const uint32_t* pixels);
void FreeSystemCursor(void* display, uintptr_t cursor);

} // namespace platform
