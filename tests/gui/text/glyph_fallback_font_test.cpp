// The fonts hold ASCII and Latin-1 only: the typographic quotes and dashes of the client's own texts are
// drawn with their look-alikes, while the text handed to the font stays as it is.
#include "gui/text/glyph_fallback_font.h"
#include "gui/text/kept_text.h"

#include "support/null_device.h"

#include <IGUIEnvironment.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// Records the texts a run is drawn with, and keeps them in the run as the engine's font does.
class RunRecordingFont : public irr::gui::IGUIFontBitmap
{
public:
    void draw(const irr::core::stringw&, const irr::core::rect<irr::s32>&, irr::video::SColor, bool, bool,
              const irr::core::rect<irr::s32>*) override
    {
    }
    void drawRun(irr::gui::SGlyphRun& run, const irr::core::stringw& text, const irr::core::rect<irr::s32>&,
                 irr::video::SColor, bool, bool, const irr::core::rect<irr::s32>*) override
    {
        drawn.emplace_back(text.c_str(), text.size());
        heldBefore.push_back(run.Font);
        run.Font = this;
        run.Text = text;
    }
    irr::core::dimension2d<irr::u32> getDimension(const wchar_t*) const override { return {}; }
    irr::s32 getCharacterFromPos(const wchar_t*, irr::s32) const override { return -1; }
    void setKerningWidth(irr::s32) override {}
    void setKerningHeight(irr::s32) override {}
    irr::s32 getKerningWidth(const wchar_t*, const wchar_t*) const override { return 0; }
    irr::s32 getKerningHeight() const override { return 0; }
    void setInvisibleCharacters(const wchar_t*) override {}
    irr::gui::IGUISpriteBank* getSpriteBank() const override { return nullptr; }
    irr::u32 getSpriteNoFromChar(const wchar_t*) const override { return 0; }

    std::vector<std::wstring> drawn;
    // The font the run was last laid out by when it was handed over.
    std::vector<const irr::gui::IGUIFont*> heldBefore;
};

// A run the wrapped font already holds a text for skips the look-alike scan; any other text, or a run
// another font laid out (which may hold a dash as it is), is scanned as a plain draw scans it.
TEST(GlyphFallbackFont, ARunIsGivenTheLookAlikesWhateverItHeld)
{
    RunRecordingFont inner;
    RunRecordingFont other;
    irr::gui::IGUIFont* wrapped = GlyphFallbackFont::Wrap(&inner);
    ASSERT_NE(wrapped, &inner);
    auto* fallback = static_cast<irr::gui::IGUIFontBitmap*>(wrapped);
    const irr::core::recti place(0, 0, 100, 20);
    irr::gui::SGlyphRun run;
    const struct
    {
        const wchar_t* text;
        irr::gui::IGUIFontBitmap* laidOutBy;
        const wchar_t* drawn;
    } steps[] = {
        {L"a\u2013b", nullptr, L"a-b"}, {L"a\u2013b", nullptr, L"a-b"},
        {L"a-b", nullptr, L"a-b"},      {L"a-b", nullptr, L"a-b"},
        {L"a\u2013b", nullptr, L"a-b"}, {L"x\u2014y", &other, L"x-y"},
        {L"plain", &other, L"plain"},   {L"", nullptr, L""},
    };
    for (const auto& step : steps)
    {
        if (step.laidOutBy != nullptr)
            step.laidOutBy->drawRun(run, step.text, place, irr::video::SColor(0xFFFFFFFF), false, false,
                                    nullptr);
        inner.drawn.clear();
        fallback->drawRun(run, step.text, place, irr::video::SColor(0xFFFFFFFF), false, true, &place);
        EXPECT_EQ(inner.drawn, std::vector<std::wstring>{step.drawn})
            << irr::core::stringc(step.text).c_str();
    }
    wrapped->drop();
}

// A kept text hands a font only the run that font laid out: a wrapper and its font never read each
// other's runs. Fonts that are not bitmap fonts draw plainly.
TEST(KeptText, ARunStaysWithTheFontThatLaidItOut)
{
    RunRecordingFont first;
    RunRecordingFont second;
    struct PlainFont final : RunRecordingFont
    {
        irr::gui::EGUI_FONT_TYPE getType() const override { return irr::gui::EGFT_CUSTOM; }
        void draw(const irr::core::stringw& text, const irr::core::rect<irr::s32>&, irr::video::SColor, bool,
                  bool, const irr::core::rect<irr::s32>*) override
        {
            plain.emplace_back(text.c_str());
        }
        std::vector<std::wstring> plain;
    } plain;
    qvgui::KeptText kept;
    const irr::core::recti place(0, 0, 100, 20);
    const irr::video::SColor white(0xFFFFFFFF);
    kept.draw(&first, L"a", place, white);
    kept.draw(&first, L"b", place, white);
    kept.draw(&second, L"c", place, white);
    kept.draw(&plain, L"d", place, white);
    kept.draw(&first, L"e", place, white);
    kept.draw(nullptr, L"f", place, white);
    EXPECT_EQ(first.heldBefore, (std::vector<const irr::gui::IGUIFont*>{nullptr, &first, nullptr}));
    EXPECT_EQ(first.drawn, (std::vector<std::wstring>{L"a", L"b", L"e"}));
    EXPECT_EQ(second.heldBefore, std::vector<const irr::gui::IGUIFont*>{nullptr});
    EXPECT_EQ(plain.plain, std::vector<std::wstring>{L"d"});
    EXPECT_TRUE(plain.drawn.empty());
}

} // namespace
