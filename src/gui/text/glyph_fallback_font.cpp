#include "gui/text/glyph_fallback_font.h"

#include <irrString.h>

#include <cwchar>
#include <optional>

namespace qvgui
{

namespace
{

// The text as the font is given it: the caller's own when the font has every character, else a copy
// with every character it lacks replaced by its look-alike.
class DrawableText
{
public:
    explicit DrawableText(const wchar_t* text) : text_(text != nullptr ? text : L"")
    {
        for (const wchar_t* c = text_; *c != 0; ++c)
        {
            if (GlyphFallback(*c) == *c)
                continue;
            irr::core::stringw& copy = copy_.emplace(text_);
            for (irr::u32 at = 0; at < copy.size(); ++at)
                copy[at] = GlyphFallback(copy[at]);
            text_ = copy.c_str();
            break;
        }
    }
    DrawableText(const DrawableText&) = delete;
    DrawableText& operator=(const DrawableText&) = delete;

    const wchar_t* c_str() const { return text_; }
    // As a string: the original itself when nothing was replaced.
    const irr::core::stringw& Or(const irr::core::stringw& original) const
    {
        return copy_ ? *copy_ : original;
    }

private:
    const wchar_t* text_;
    // Made only when a character is replaced: an empty engine string allocates too.
    std::optional<irr::core::stringw> copy_;
};

} // namespace

wchar_t GlyphFallback(wchar_t character)
{
    switch (character)
    {
    case L'\u2018': // left and right single quotation marks
    case L'\u2019':
    case L'\u201A':
    case L'\u2032':
        return L'\'';
    case L'\u201C': // left and right double quotation marks
    case L'\u201D':
    case L'\u201E':
    case L'\u2033':
        return L'"';
    case L'\u2010': // hyphens and dashes
    case L'\u2011':
    case L'\u2012':
    case L'\u2013':
    case L'\u2014':
    case L'\u2212':
        return L'-';
    default:
        return character;
    }
}

irr::gui::IGUIFont* GlyphFallbackFont::Wrap(irr::gui::IGUIFont* font)
{
    if (font == nullptr || font->getType() != irr::gui::EGFT_BITMAP ||
        dynamic_cast<GlyphFallbackFont*>(font) != nullptr)
        return font;
    return new GlyphFallbackFont(static_cast<irr::gui::IGUIFontBitmap*>(font));
}

irr::gui::IGUIFont* GlyphFallbackFont::Unwrapped(irr::gui::IGUIFont* font)
{
    const auto* wrapper = dynamic_cast<GlyphFallbackFont*>(font);
    return wrapper != nullptr ? wrapper->font_ : font;
}

GlyphFallbackFont::GlyphFallbackFont(irr::gui::IGUIFontBitmap* font) : font_(font)
{
    font_->grab();
}

GlyphFallbackFont::~GlyphFallbackFont()
{
    font_->drop();
}

void GlyphFallbackFont::draw(const irr::core::stringw& text, const irr::core::rect<irr::s32>& position,
                             irr::video::SColor color, bool hcenter, bool vcenter,
                             const irr::core::rect<irr::s32>* clip)
{
    const DrawableText drawn(text.c_str());
    font_->draw(drawn.Or(text), position, color, hcenter, vcenter, clip);
}

void GlyphFallbackFont::drawRun(irr::gui::SGlyphRun& run, const irr::core::stringw& text,
                                const irr::core::rect<irr::s32>& position, irr::video::SColor color,
                                bool hcenter, bool vcenter, const irr::core::rect<irr::s32>* clip)
{
    // A run the wrapped font laid out holds the text as this wrapper gave it (a run is only ever drawn
    // through one font), in which nothing is left to replace: a text equal to it needs no scan.
    const bool kept = run.Font == font_ && run.Text.size() == text.size() &&
                      std::wmemcmp(run.Text.c_str(), text.c_str(), text.size()) == 0;
    if (kept)
    {
        font_->drawRun(run, text, position, color, hcenter, vcenter, clip);
        return;
    }
    const DrawableText drawn(text.c_str());
    font_->drawRun(run, drawn.Or(text), position, color, hcenter, vcenter, clip);
}

irr::core::dimension2d<irr::u32> GlyphFallbackFont::getDimension(const wchar_t* text) const
{
    return font_->getDimension(DrawableText(text).c_str());
}

irr::s32 GlyphFallbackFont::getCharacterFromPos(const wchar_t* text, irr::s32 pixel_x) const
{
    return font_->getCharacterFromPos(DrawableText(text).c_str(), pixel_x);
}

irr::s32 GlyphFallbackFont::getKerningWidth(const wchar_t* thisLetter, const wchar_t* previousLetter) const
{
    const wchar_t letter = thisLetter != nullptr ? GlyphFallback(*thisLetter) : L'\0';
    const wchar_t previous = previousLetter != nullptr ? GlyphFallback(*previousLetter) : L'\0';
    return font_->getKerningWidth(thisLetter != nullptr ? &letter : nullptr,
                                  previousLetter != nullptr ? &previous : nullptr);
}

irr::u32 GlyphFallbackFont::getSpriteNoFromChar(const wchar_t* c) const
{
    const wchar_t letter = c != nullptr ? GlyphFallback(*c) : L'\0';
    return font_->getSpriteNoFromChar(c != nullptr ? &letter : nullptr);
}

} // namespace qvgui
