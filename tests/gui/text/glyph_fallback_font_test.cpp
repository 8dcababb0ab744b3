// The fonts hold ASCII and Latin-1 only: the typographic quotes and dashes of the client's own texts are
// drawn with their look-alikes, while the text handed to the font stays as it is.
#include "gui/text/glyph_fallback_font.h"

#include "support/null_device.h"

#include <IGUIEnvironment.h>
#include <gtest/gtest.h>

namespace
{

using qvgui::GlyphFallbackFont;

TEST(GlyphFallback, TypographicQuotesAndDashesBecomeTheirLookAlikesAndOthersStay)
{
    const struct
    {
        wchar_t given;
        wchar_t drawn;
    } cases[] = {{L'\u2019', L'\''}, {L'\u2018', L'\''},     {L'\u201C', L'"'},
                 {L'\u201D', L'"'},  {L'\u2013', L'-'},      {L'\u2014', L'-'},
                 {L'a', L'a'},       {L'\u00E9', L'\u00E9'}, {L'\u2026', L'\u2026'}};
    for (const auto& c : cases)
        EXPECT_EQ(qvgui::GlyphFallback(c.given), c.drawn) << static_cast<unsigned>(c.given);
}

TEST(GlyphFallbackFont, MeasuresAndPicksTheLookAlikesGlyphAndHoldsItsFontOnce)
{
    NullDevice device;
    irr::gui::IGUIFont* font = device.device->getGUIEnvironment()->getBuiltInFont();
    ASSERT_EQ(font->getType(), irr::gui::EGFT_BITMAP);
    auto* bitmap = static_cast<irr::gui::IGUIFontBitmap*>(font);
    const irr::s32 references = font->getReferenceCount();
    irr::gui::IGUIFont* wrapped = GlyphFallbackFont::Wrap(font);
    ASSERT_NE(wrapped, font);
    EXPECT_EQ(font->getReferenceCount(), references + 1);
    EXPECT_EQ(GlyphFallbackFont::Wrap(wrapped), wrapped) << "a wrapper is never wrapped again";
    EXPECT_EQ(GlyphFallbackFont::Unwrapped(wrapped), font);

    // The font itself has no glyph for the right quote; the wrapper takes the apostrophe's.
    const wchar_t quote = L'\u2019';
    const wchar_t apostrophe = L'\'';
    ASSERT_NE(bitmap->getSpriteNoFromChar(&quote), bitmap->getSpriteNoFromChar(&apostrophe));
    auto* fallback = static_cast<irr::gui::IGUIFontBitmap*>(wrapped);
    EXPECT_EQ(fallback->getSpriteNoFromChar(&quote), bitmap->getSpriteNoFromChar(&apostrophe));
    EXPECT_EQ(wrapped->getDimension(L"there\u2019s \u201Cit\u201D \u2013 a"),
              font->getDimension(L"there's \"it\" - a"));
    EXPECT_EQ(wrapped->getDimension(L"nothing to replace"), font->getDimension(L"nothing to replace"));
    EXPECT_EQ(wrapped->getDimension(nullptr), font->getDimension(L""));
    const irr::s32 afterQuote = static_cast<irr::s32>(font->getDimension(L"there'").Width) + 1;
    EXPECT_EQ(wrapped->getCharacterFromPos(L"there\u2019s", afterQuote), 6);

    wrapped->drop();
    EXPECT_EQ(font->getReferenceCount(), references);
}

} // namespace
