// The bitmap font finds a character's glyph by a table for the first 256 characters and by its map beyond:
// both must agree with the glyphs the font image laid out, and a character the font lacks takes the space's.
#include "support/null_device.h"

#include <gtest/gtest.h>

namespace
{

TEST(BitmapFont, EveryCharacterBelowAndAboveTheTableTakesItsOwnGlyphOrTheSpaces)
{
    NullDevice device;
    irr::gui::IGUIFont* font = device.device->getGUIEnvironment()->getBuiltInFont();
    ASSERT_EQ(font->getType(), irr::gui::EGFT_BITMAP);
    auto* bitmap = static_cast<irr::gui::IGUIFontBitmap*>(font);
    const irr::core::array<irr::core::recti>& glyphs = bitmap->getSpriteBank()->getPositions();
    // The image's glyphs stand for the characters from the space on, one each.
    const irr::u32 first = L' ';
    ASSERT_GT(glyphs.size(), 90u);
    const irr::u32 height = font->getDimension(L" ").Height;

    // From 1: the texts end at a 0; line breaks measure as breaks.
    for (irr::u32 c = 1; c < 300; ++c)
    {
        const wchar_t text[] = {static_cast<wchar_t>(c), L'\0'};
        if (c == L'\r' || c == L'\n')
            continue;
        const irr::u32 glyph = c >= first && c - first < glyphs.size() ? c - first : 0;
        EXPECT_EQ(bitmap->getSpriteNoFromChar(text), glyph) << c;
        EXPECT_EQ(font->getDimension(text),
                  irr::core::dimension2du(static_cast<irr::u32>(glyphs[glyph].getWidth()), height))
            << c;
    }
    // Characters past the table's, and the font's, end read the map and miss.
    EXPECT_EQ(font->getDimension(L"a\u4E00b").Width,
              static_cast<irr::u32>(glyphs[L'a' - first].getWidth() + glyphs[0].getWidth() +
                                    glyphs[L'b' - first].getWidth()));
}

} // namespace
