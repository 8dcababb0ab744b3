// A text a widget draws frame after frame. Through a bitmap font it keeps the glyph run the font laid out,
// so that drawing the same text in the same place again skips the layout; other fonts draw it plainly.
#pragma once

#include <IGUIFontBitmap.h>

namespace qvgui
{

class KeptText
{
public:
    void draw(irr::gui::IGUIFont* font, const irr::core::stringw& text,
              const irr::core::rect<irr::s32>& position, irr::video::SColor color, bool hcenter = false,
              bool vcenter = false, const irr::core::rect<irr::s32>* clip = nullptr);

private:
    // The run is only ever laid out through one font: a wrapper and the font it wraps would read each
    // other's runs.
    irr::gui::IGUIFont* font_ = nullptr;
    irr::gui::IGUIFontBitmap* bitmap_ = nullptr;
    irr::gui::SGlyphRun run_;
};

} // namespace qvgui
