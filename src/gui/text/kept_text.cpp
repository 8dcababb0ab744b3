/*
 * Draws a text through the glyph run it keeps for a bitmap font, and plainly through any other
 * font; a null font draws nothing.
 */
#include "gui/text/kept_text.h"

namespace qvgui
{

void KeptText::draw(irr::gui::IGUIFont* font, const irr::core::stringw& text,
                    const irr::core::rect<irr::s32>& position, irr::video::SColor color, bool hcenter,
                    bool vcenter, const irr::core::rect<irr::s32>* clip)
{
    if (font != font_)
    {
        font_ = font;
        bitmap_ = font != nullptr && font->getType() == irr::gui::EGFT_BITMAP
                      ? static_cast<irr::gui::IGUIFontBitmap*>(font)
                      : nullptr;
        // A run laid out through the former font must not reach the new one, so it starts over
        // empty.
        run_ = irr::gui::SGlyphRun();
    }
    if (bitmap_ != nullptr)
        bitmap_->drawRun(run_, text, position, color, hcenter, vcenter, clip);
    else if (font != nullptr)
        font->draw(text, position, color, hcenter, vcenter, clip);
}

} // namespace qvgui
