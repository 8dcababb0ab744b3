/*
 * Builds an X11 cursor from straight-alpha pixels by way of a temporary Xcursor image, and frees
 * such cursors again.
 */
#include "platform/system_cursor.h"

#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib.h>

#include <algorithm>

namespace platform
{

uintptr_t MakeSystemCursor(void* display, uint32_t width, uint32_t height, uint16_t hotspotX, uint16_t hotspotY,
                           const uint32_t* pixels)
{
    if (display == nullptr || width == 0 || height == 0 || pixels == nullptr)
        return 0;
    XcursorImage* image = XcursorImageCreate(static_cast<int>(width), static_cast<int>(height));
    if (image == nullptr)
        return 0;
    // Xcursor wants the colour channels multiplied by alpha.
    for (uint32_t i = 0; i < width * height; ++i)
    {
        const uint32_t p = pixels[i];
        // Alpha 0x80 (128) turns pure red 0x80FF0000 into 0x80800000, since 255 * 128 / 255 is
        // 128.
        const uint32_t a = p >> 24;
        const auto scale = [a](uint32_t c) { return c * a / 255; };
        image->pixels[i] = (a << 24) | (scale((p >> 16) & 0xFF) << 16) | (scale((p >> 8) & 0xFF) << 8) |
                           scale(p & 0xFF);
    }
    // The hotspot must lie inside the picture: 40 on a 32 pixel wide image becomes 31.
    image->xhot = std::min<uint32_t>(hotspotX, width - 1);
    image->yhot = std::min<uint32_t>(hotspotY, height - 1);
    const Cursor cursor = XcursorImageLoadCursor(static_cast<Display*>(display), image);
    // The image is only the source for the cursor, so it goes whether or not loading succeeded.
    XcursorImageDestroy(image);
    return static_cast<uintptr_t>(cursor);
}

void FreeSystemCursor(void* display, uintptr_t cursor)
{
    if (display != nullptr && cursor != 0)
        XFreeCursor(static_cast<Display*>(display), static_cast<Cursor>(cursor));
}

} // namespace platform
