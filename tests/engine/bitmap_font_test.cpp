// The bitmap font finds a character's glyph by a table for the first 256 characters and by its map beyond:
// both must agree with the glyphs the font image laid out, and a character the font lacks takes the space's.
#include "support/fake_video_driver.h"
#include "support/null_device.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <vector>

namespace irr::gui
{
// Declared by hand to build an environment over a driver of the test's choice. The signature has
// to match the engine's definition, or the test does not link.
IGUIEnvironment* createGUIEnvironment(io::IFileSystem* fs, video::IVideoDriver* driver, IOSOperator* op);
} // namespace irr::gui

namespace
{

TEST(BitmapFont, EveryCharacterBelowAndAboveTheTableTakesItsOwnGlyphOrTheSpaces)
{
    NullDevice device;
    irr::gui::IGUIFont* font = device.device->getGUIEnvironment()->getBuiltInFont();
    // The cast below is unchecked, so the type has to be settled first.
    ASSERT_EQ(font->getType(), irr::gui::EGFT_BITMAP);
    auto* bitmap = static_cast<irr::gui::IGUIFontBitmap*>(font);
    const irr::core::array<irr::core::recti>& glyphs = bitmap->getSpriteBank()->getPositions();
    // The image's glyphs stand for the characters from the space on, one each.
    const irr::u32 first = L' ';
    // The last check reads the glyphs of 'a' and 'b', which are numbers 97 - 32 = 65 and 98 - 32 =
    // 66, so the image must have laid out at least that many.
    ASSERT_GT(glyphs.size(), 90u);
    const irr::u32 height = font->getDimension(L" ").Height;

    // From 1: the texts end at a 0; line breaks measure as breaks.
    for (irr::u32 c = 1; c < 300; ++c)
    {
        const wchar_t text[] = {static_cast<wchar_t>(c), L'\0'};
        if (c == L'\r' || c == L'\n')
            continue;
        // 'A' is 65 - 32 = 33. A character before the space or past the last glyph takes glyph 0,
        // the space's; testing c >= first before subtracting keeps the unsigned difference from
        // wrapping round.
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

// A glyph as it reaches the driver: where it goes and the part of the font image it takes.
struct DrawnGlyph
{
    irr::core::position2di at;
    irr::core::recti source;
    bool operator==(const DrawnGlyph&) const = default;
};

// Only the corner of the image part is printed while the comparison takes the whole rectangle, so
// two glyphs that print alike may still differ in size.
std::ostream& operator<<(std::ostream& out, const DrawnGlyph& glyph)
{
    return out << "(" << glyph.at.X << "," << glyph.at.Y << " from " << glyph.source.UpperLeftCorner.X << ","
               << glyph.source.UpperLeftCorner.Y << ")";
}

// Images and textures come from a null driver; the batches drawn are recorded.
struct RecordingDriver : FakeVideoDriver
{
    // The null driver is borrowed, not owned, and has to outlive this one. Image and texture calls
    // go on to it, so the environment can build its font as usual while the drawing stays here.
    explicit RecordingDriver(irr::video::IVideoDriver* images) : images(images) {}

    irr::video::IImage* createImageFromFile(irr::io::IReadFile* file) override
    {
        return images->createImageFromFile(file);
    }
    irr::video::IImage* createImage(irr::video::ECOLOR_FORMAT format,
                                    const irr::core::dimension2d<irr::u32>& size) override
    {
        return images->createImage(format, size);
    }
    irr::video::ITexture* addTexture(const irr::io::path& name, irr::video::IImage* image, void* data) override
    {
        return images->addTexture(name, image, data);
    }
    // A call adds one texture, one clip and any number of glyphs, so the three lists do not run in
    // step. Positions and sources are parallel arrays: entry i of both makes one glyph.
    void draw2DImageBatch(const irr::video::ITexture* texture,
                          const irr::core::array<irr::core::position2di>& positions,
                          const irr::core::array<irr::core::recti>& sources, const irr::core::recti* clip,
                          irr::video::SColor colour, bool) override
    {
        EXPECT_NE(texture, nullptr);
        // The tests that draw through this driver have to use this one colour, as it is checked
        // here and not recorded.
        EXPECT_EQ(colour, irr::video::SColor(0xFF102030));
        textures.push_back(texture);
        // The clip is copied because the pointer need not outlive the call. A missing clip is
        // recorded as a rectangle of -1s, which no test uses as a real one.
        clips.push_back(clip != nullptr ? *clip : irr::core::recti(-1, -1, -1, -1));
        for (irr::u32 i = 0; i < positions.size(); ++i)
            glyphs.push_back({positions[i], sources[i]});
    }

    irr::video::IVideoDriver* images;
    std::vector<DrawnGlyph> glyphs;
    std::vector<irr::core::recti> clips;
    std::vector<const irr::video::ITexture*> textures;
};

// The engine's own GUI environment over a recording driver.
struct RecordedGui
{
    RecordedGui() : driver(device.driver())
    {
        gui = irr::gui::createGUIEnvironment(device.device->getFileSystem(), &driver, nullptr);
    }
    // The environment holds on to the driver, so it is dropped in the body, before the members are
    // destroyed.
    ~RecordedGui()
    {
        if (gui != nullptr)
            gui->drop();
    }

    // The order of the members matters: the driver is constructed from the device's, so the device
    // must be declared first, and it is destroyed last.
    NullDevice device;
    RecordingDriver driver;
    irr::gui::IGUIEnvironment* gui = nullptr;
};

// The draw as the font made it before it laid out and measured in one pass: the text measured first by
// getDimension, the start moved by the centring, a text wholly outside the clip dropped, then the glyphs
// laid out line by line, every line starting at the same centred column. The font's glyphs have no
// under- or overhang and it has no kerning, so a glyph takes its image part's width.
std::vector<DrawnGlyph> DrawnBeforeOnePass(irr::gui::IGUIFontBitmap* font, const irr::core::stringw& text,
                                           const irr::core::recti& position, bool hcenter, bool vcenter,
                                           const irr::core::recti* clip)
{
    // The measure takes a C string and so ends at a 0 inside the text, while the loop below runs
    // to text.size(). Such a text is centred by its first part but drawn whole.
    const irr::core::dimension2d<irr::s32> size(font->getDimension(text.c_str()));
    irr::core::position2di start = position.UpperLeftCorner;
    // The shift rounds down for a text wider than its box too: 12 - 61 = -49 gives -25, where a
    // division by 2 would give -24 and move the text by a pixel.
    if (hcenter)
        start.X += (position.getWidth() - size.Width) >> 1;
    if (vcenter)
        start.Y += (position.getHeight() - size.Height) >> 1;
    if (clip != nullptr)
    {
        // The box of the whole text is what is tested. Past this point every glyph is recorded
        // wherever it falls, and cutting at the clip is left to the driver.
        irr::core::recti clipped(start, size);
        clipped.clipAgainst(*clip);
        if (!clipped.isValid())
            return {};
    }
    const irr::s32 lineHeight = static_cast<irr::s32>(font->getDimension(L"x").Height);
    irr::gui::IGUISpriteBank* bank = font->getSpriteBank();
    std::vector<DrawnGlyph> drawn;
    irr::core::position2di at = start;
    for (irr::u32 i = 0; i < text.size(); ++i)
    {
        wchar_t c = text[i];
        if (c == L'\r' || c == L'\n')
        {
            // A carriage return with its line feed is one break. Looking one character ahead at
            // the end of the text reads the string's closing 0.
            if (c == L'\r' && text[i + 1] == L'\n')
                ++i;
            at = irr::core::position2di(start.X, at.Y + lineHeight);
            continue;
        }
        // This is the address of a single character with no 0 behind it, so the lookup may read
        // only that one.
        const irr::u32 sprite = font->getSpriteNoFromChar(&c);
        const irr::core::recti& source = bank->getPositions()[bank->getSprites()[sprite].Frames[0].rectNumber];
        // A space moves the column on but is not drawn, as the font starts with the space among
        // its invisible characters.
        if (c != L' ')
            drawn.push_back({at, source});
        at.X += source.getWidth();
    }
    return drawn;
}

TEST(BitmapFont, DrawsEveryAlignmentAndClipAsWhenItMeasuredBeforeLayingOut)
{
    RecordedGui recorded;
    RecordingDriver& driver = recorded.driver;
    irr::gui::IGUIEnvironment* gui = recorded.gui;
    ASSERT_NE(gui, nullptr);
    irr::gui::IGUIFont* font = gui->getBuiltInFont();
    ASSERT_EQ(font->getType(), irr::gui::EGFT_BITMAP);
    // The expected layout advances by the glyph's width alone, so it holds only while the kerning
    // is 0.
    ASSERT_EQ(font->getKerningWidth(), 0);
    auto* bitmap = static_cast<irr::gui::IGUIFontBitmap*>(font);

    // A 0 inside the text ends the measure but not the drawing.
    irr::core::stringw withZero(L"ab");
    // The 0 is appended by itself because a string built from a literal would end at it.
    withZero.append(L'\0');
    withZero.append(irr::core::stringw(L"wide line\nc"));
    const irr::core::stringw texts[] = {L"",
                                        L"Ion Lance 12",
                                        L"two\nlines",
                                        L"short\na much longer line\nmid",
                                        L"dos\r\nbreaks\rand mac",
                                        L"ends in a break\n",
                                        L"\n\nx",
                                        L"  spaced  out  ",
                                        withZero};
    // A roomy box, one of 12 x 6 that is smaller than the texts, so that centring moves the start
    // back, and one at negative coordinates.
    const irr::core::recti positions[] = {{10, 20, 310, 90}, {40, 30, 52, 36}, {-30, -8, 0, 0}};
    const irr::core::recti everything(-1000, -1000, 1000, 1000);
    const irr::core::recti leftEdge(0, 0, 45, 200);
    const irr::core::recti belowAll(0, 300, 400, 400);
    const irr::core::recti* clips[] = {nullptr, &everything, &leftEdge, &belowAll};

    int drawnTexts = 0;
    for (const irr::core::stringw& text : texts)
        for (const irr::core::recti& position : positions)
            for (const irr::core::recti* clip : clips)
                for (int centring = 0; centring < 4; ++centring)
                {
                    // Bit 0 centres across and bit 1 centres down, so 0 to 3 run through the four
                    // combinations.
                    const bool hcenter = (centring & 1) != 0;
                    const bool vcenter = (centring & 2) != 0;
                    const std::vector<DrawnGlyph> expected =
                        DrawnBeforeOnePass(bitmap, text, position, hcenter, vcenter, clip);
                    driver.glyphs.clear();
                    driver.clips.clear();
                    font->draw(text, position, irr::video::SColor(0xFF102030), hcenter, vcenter, clip);
                    // For the text with a 0 inside, the label shows only what stands before it.
                    const std::string label = irr::core::stringc(text).c_str() + std::string(" at ") +
                                              std::to_string(position.UpperLeftCorner.X) + "," +
                                              std::to_string(position.UpperLeftCorner.Y) + " centring " +
                                              std::to_string(centring) + (clip ? " clipped" : "");
                    EXPECT_EQ(driver.glyphs, expected) << label;
                    // The number of batches is left open; each of them has to carry the clip the
                    // draw was given, or none if it was given none.
                    for (const irr::core::recti& given : driver.clips)
                        EXPECT_EQ(given, clip != nullptr ? *clip : irr::core::recti(-1, -1, -1, -1)) << label;
                    drawnTexts += expected.empty() ? 0 : 1;
                }
    // There are 9 x 3 x 4 x 4 = 432 draws, of which the 48 of the empty text add nothing. The
    // bound keeps the comparison from passing on empty lists alone.
    EXPECT_GT(drawnTexts, 300);
}

// A kept run is drawn again without laying it out, and without its sprite bank, only while nothing the
// layout or the bank reads changed: each step draws through one run and then plainly, and both must reach
// the driver alike.
TEST(BitmapFont, AKeptRunDrawsWhatAPlainDrawOfTheSameTextDraws)
{
    RecordedGui recorded;
    RecordingDriver& driver = recorded.driver;
    irr::gui::IGUIEnvironment* gui = recorded.gui;
    ASSERT_NE(gui, nullptr);
    auto* font = static_cast<irr::gui::IGUIFontBitmap*>(gui->getBuiltInFont());
    ASSERT_EQ(font->getType(), irr::gui::EGFT_BITMAP);

    // The two texts differ only behind the 0, so a run that compared them as C strings would take
    // the second for the first and draw the old glyphs.
    irr::core::stringw zeroA(L"ab");
    zeroA.append(L'\0');
    zeroA.append(irr::core::stringw(L"cd"));
    irr::core::stringw zeroB(L"ab");
    zeroB.append(L'\0');
    zeroB.append(irr::core::stringw(L"ce"));
    const irr::core::recti place(10, 20, 200, 60);
    const irr::core::recti clip(0, 0, 300, 300);
    // It differs from the first clip by one pixel at the bottom edge, so the glyphs stay the same
    // and only the recorded clip tells the two apart.
    const irr::core::recti otherClip(0, 0, 300, 301);
    const irr::core::recti below(0, 300, 400, 400);
    struct Step
    {
        irr::core::stringw text;
        irr::core::recti position;
        const irr::core::recti* clip;
        bool hcenter;
        bool vcenter;
        // Changes the font before the draw.
        std::function<void(irr::gui::IGUIFontBitmap*)> change;
    };
    // A change stays on the font for the steps after it, so the kerning and the invisible
    // characters are each put back by a step of their own.
    const auto kerning = [](irr::gui::IGUIFontBitmap* f) { f->setKerningWidth(3); };
    const auto noKerning = [](irr::gui::IGUIFontBitmap* f) { f->setKerningWidth(0); };
    // With x as the only invisible character the two spaces of the text are drawn as well, though
    // nothing moves.
    const auto visibleSpaces = [](irr::gui::IGUIFontBitmap* f) { f->setInvisibleCharacters(L"x"); };
    const auto invisibleSpaces = [](irr::gui::IGUIFontBitmap* f) { f->setInvisibleCharacters(L" "); };
    // Changes of the bank: every image part moved, every sprite showing the next one's part, another
    // texture, a second texture every other sprite draws from, nothing left.
    const auto movedParts = [](irr::gui::IGUIFontBitmap* f)
    {
        // The parts keep their widths, so the layout comes out the same and only the sources
        // differ; a run that watched the widths alone would miss it.
        irr::core::array<irr::core::recti>& parts = f->getSpriteBank()->getPositions();
        for (irr::u32 i = 0; i < parts.size(); ++i)
            parts[i] += irr::core::position2di(1, 2);
    };
    const auto nextParts = [](irr::gui::IGUIFontBitmap* f)
    {
        irr::core::array<irr::gui::SGUISprite>& sprites = f->getSpriteBank()->getSprites();
        // The first part's number is saved before the loop overwrites it and goes to the last
        // sprite, which closes the ring. Widths change along with the pictures.
        const irr::u32 first = sprites[0].Frames[0].rectNumber;
        for (irr::u32 i = 0; i + 1 < sprites.size(); ++i)
            sprites[i].Frames[0].rectNumber = sprites[i + 1].Frames[0].rectNumber;
        sprites[sprites.size() - 1].Frames[0].rectNumber = first;
    };
    irr::video::IImage* image =
        recorded.device.driver()->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2du(4, 4));
    irr::video::ITexture* other = driver.addTexture("other", image, nullptr);
    image->drop();
    ASSERT_NE(other, nullptr);
    const auto otherTexture = [other](irr::gui::IGUIFontBitmap* f)
    { f->getSpriteBank()->setTexture(0, other); };
    // Taken before any step runs, since a later one puts another texture in its place and the one
    // after that needs this one back.
    irr::video::ITexture* const original = font->getSpriteBank()->getTexture(0);
    ASSERT_NE(original, nullptr);
    const auto secondTexture = [original](irr::gui::IGUIFontBitmap* f)
    {
        irr::gui::IGUISpriteBank* bank = f->getSpriteBank();
        bank->addTexture(original);
        irr::core::array<irr::gui::SGUISprite>& sprites = bank->getSprites();
        // Number 1 relies on the bank having held a single texture until the one just added. Every
        // other sprite then draws from it, so one text needs both textures.
        for (irr::u32 i = 0; i < sprites.size(); i += 2)
            sprites[i].Frames[0].textureNumber = 1;
    };
    const auto cleared = [](irr::gui::IGUIFontBitmap* f) { f->getSpriteBank()->clear(); };
    // The second step repeats the first and may use the kept run. Most later steps alter one
    // input: a character, an edge of the box, the clip, a centring or the font. Repeats stand in
    // between, also after the second texture. Clearing the bank comes last because it leaves
    // nothing to draw with.
    const Step steps[] = {
        {L"Ion Lance 12", place, &clip, false, true, nullptr},
        {L"Ion Lance 12", place, &clip, false, true, nullptr},
        {L"Ion Lance 13", place, &clip, false, true, nullptr},
        {L"Ion Lance 13", {11, 20, 200, 60}, &clip, false, true, nullptr},
        {L"Ion Lance 13", {11, 20, 200, 61}, &clip, false, true, nullptr},
        {L"Ion Lance 13", {11, 20, 200, 61}, &otherClip, false, true, nullptr},
        {L"Ion Lance 13", {11, 20, 200, 61}, nullptr, false, true, nullptr},
        {L"Ion Lance 13", {11, 20, 200, 61}, nullptr, true, true, nullptr},
        {L"Ion Lance 13", {11, 20, 200, 61}, nullptr, true, false, nullptr},
        {L"Ion Lance 13", {11, 20, 200, 61}, nullptr, true, false, kerning},
        {L"Ion Lance 13", {11, 20, 200, 61}, nullptr, true, false, noKerning},
        {L"Ion Lance 13", {11, 20, 200, 61}, nullptr, true, false, visibleSpaces},
        {L"Ion Lance 13", {11, 20, 200, 61}, nullptr, true, false, invisibleSpaces},
        {L"Ion Lance 13", place, &below, false, true, nullptr},
        {L"Ion Lance 13", place, &below, false, true, nullptr},
        {L"Ion Lance 13", place, &clip, false, true, nullptr},
        {L"two\nlines", place, &clip, true, true, nullptr},
        {zeroA, place, &clip, false, true, nullptr},
        {zeroB, place, &clip, false, true, nullptr},
        {L"", place, &clip, false, true, nullptr},
        {L"Ion Lance 13", place, &clip, false, true, nullptr},
        {L"Ion Lance 13", place, &clip, false, true, movedParts},
        {L"Ion Lance 13", place, &clip, false, true, nextParts},
        {L"Ion Lance 13", place, &clip, false, true, otherTexture},
        {L"Ion Lance 13", place, &clip, false, true, secondTexture},
        {L"Ion Lance 13", place, &clip, false, true, nullptr},
        {L"Ion Lance 13", place, &clip, false, true, cleared},
    };
    // One run serves all the steps, so each meets what the step before it left behind.
    irr::gui::SGlyphRun run;
    const irr::video::SColor colour(0xFF102030);
    for (std::size_t i = 0; i < std::size(steps); ++i)
    {
        const Step& step = steps[i];
        if (step.change != nullptr)
            step.change(font);
        driver.glyphs.clear();
        driver.clips.clear();
        // The run draws first and its output is copied out before the lists are cleared. The plain
        // draw then sees the same font, with any change already made, and sets the expectation.
        font->drawRun(run, step.text, step.position, colour, step.hcenter, step.vcenter, step.clip);
        const std::vector<DrawnGlyph> kept = driver.glyphs;
        const std::vector<irr::core::recti> keptClips = driver.clips;
        const std::vector<const irr::video::ITexture*> keptTextures = driver.textures;
        driver.glyphs.clear();
        driver.clips.clear();
        driver.textures.clear();
        font->draw(step.text, step.position, colour, step.hcenter, step.vcenter, step.clip);
        EXPECT_EQ(kept, driver.glyphs) << "step " << i;
        EXPECT_EQ(keptClips, driver.clips) << "step " << i;
        EXPECT_EQ(keptTextures, driver.textures) << "step " << i;
        // The textures are emptied here and not at the top of the loop, so the next step's run
        // starts with an empty list.
        driver.textures.clear();
    }
}

} // namespace
