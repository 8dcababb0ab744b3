// A bitmap font that draws the typographic quotes and dashes its glyph sheet lacks (our fonts hold ASCII and
// Latin-1 only) with their plain look-alikes, one character for one, so that widths, positions and caret
// places stay those of the text as it is. The text itself is never changed.
#pragma once

#include <IGUIFontBitmap.h>

namespace qvgui
{

// The look-alike drawn for a character the fonts lack; the character itself otherwise.
wchar_t GlyphFallback(wchar_t character);

class GlyphFallbackFont final : public irr::gui::IGUIFontBitmap
{
public:
    // Wraps a bitmap font (one reference held); any other font is returned as it is, as is a wrapped one.
    static irr::gui::IGUIFont* Wrap(irr::gui::IGUIFont* font);

    ~GlyphFallbackFont() override;

    void draw(const irr::core::stringw& text, const irr::core::rect<irr::s32>& position,
              irr::video::SColor color, bool hcenter = false, bool vcenter = false,
              const irr::core::rect<irr::s32>* clip = nullptr) override;
    void drawRun(irr::gui::SGlyphRun& run, const irr::core::stringw& text,
                 const irr::core::rect<irr::s32>& position, irr::video::SColor color, bool hcenter = false,
                 bool vcenter = false, const irr::core::rect<irr::s32>* clip = nullptr) override;
    irr::core::dimension2d<irr::u32> getDimension(const wchar_t* text) const override;
    irr::s32 getCharacterFromPos(const wchar_t* text, irr::s32 pixel_x) const override;
    void setKerningWidth(irr::s32 kerning) override { font_->setKerningWidth(kerning); }
    void setKerningHeight(irr::s32 kerning) override { font_->setKerningHeight(kerning); }
    irr::s32 getKerningWidth(const wchar_t* thisLetter = nullptr,
                             const wchar_t* previousLetter = nullptr) const override;
    irr::s32 getKerningHeight() const override { return font_->getKerningHeight(); }
    void setInvisibleCharacters(const wchar_t* s) override { font_->setInvisibleCharacters(s); }
    irr::gui::IGUISpriteBank* getSpriteBank() const override { return font_->getSpriteBank(); }
    irr::u32 getSpriteNoFromChar(const wchar_t* c) const override;

    // The font a wrapper draws with; any other font itself.
    static irr::gui::IGUIFont* Unwrapped(irr::gui::IGUIFont* font);

private:
    explicit GlyphFallbackFont(irr::gui::IGUIFontBitmap* font);

    irr::gui::IGUIFontBitmap* font_;
};

} // namespace qvgui
