/*
 * Tests the skin that draws GUI parts from textures cut into nine pieces, together with the config
 * parser, the clipping helper and the driver painter beneath it. The skin tests share a fixture: a
 * test fills the config, calls Build() to hand it to a new skin, then draws. Recording painters
 * take the place of real drawing, so what the image skin paints lands in one list and what its
 * fallback paints lands in another. Expectations read rectangles, sources, clips and colours from
 * these lists by index, so a test that draws several times clears the list in between.
 */
#include "gui/skin/qvgui_image_skin.h"

#include "gui/text/key_value_config.h"
#include "gui/skin/qvgui_quorvane_skin.h"
#include "gui/skin/qvgui_skin_painter.h"
#include "gui/skin_painter_recorder.h"
#include "support/fake_video_driver.h"
#include "support/null_device.h"
#include "support/temp_folder.h"

#include <ITexture.h>
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

using namespace qvgui;
using irr::core::recti;
using irr::video::SColor;

namespace
{

// A texture of a given size; the null driver's own report no size.
class TextureDouble : public irr::video::ITexture
{
public:
    explicit TextureDouble(irr::core::dimension2du size) : irr::video::ITexture("double"), Size(size) {}
    // Gives out no pixels: the tests need the texture for its size and its identity.
    void* lock(irr::video::E_TEXTURE_LOCK_MODE, irr::u32, irr::s32*) override { return nullptr; }
    void unlock() override {}
    const irr::core::dimension2du& getOriginalSize() const override { return Size; }
    const irr::core::dimension2du& getSize() const override { return Size; }
    irr::video::E_DRIVER_TYPE getDriverType() const override { return irr::video::EDT_NULL; }
    irr::video::ECOLOR_FORMAT getColorFormat() const override { return irr::video::ECF_A8R8G8B8; }
    // Four bytes for an A8R8G8B8 pixel, so the 32-wide texture reports a pitch of 128.
    irr::u32 getPitch() const override { return Size.Width * 4; }
    void regenerateMipMapLevels(void*) override {}

private:
    irr::core::dimension2du Size;
};

TEST(KeyValueConfig, ParsesPairsCommentsAndBrokenLines)
{
    KeyValueConfig config;
    // The awkward inputs share one text, so that a slip on one line shows in the values after it.
    // The last line has no newline at its end.
    config.parse("# a comment line\n"
                 "Button.SrcBorder=4,4,4,4 # trailing words\n"
                 "  Spaced   =  a value  with blanks \t\r\n"
                 "no pair on this line\n"
                 "Next=1\n"
                 "Next=2\n"
                 "Empty=\n"
                 "Last = end");
    // The value ends before the # and also loses the blank in front of it.
    EXPECT_EQ(config.get("Button.SrcBorder"), "4,4,4,4");
    // Blanks, the tab and the carriage return go from both ends, but the two blanks inside the
    // value stay.
    EXPECT_EQ(config.get("Spaced"), "a value  with blanks");
    // A line without "=" gives no pair and does not leak into the next key.
    EXPECT_EQ(config.get("Next"), "2");
    EXPECT_EQ(config.get("no"), "");
    // An empty value and an absent key both answer with an empty string, so get() alone cannot
    // tell them apart.
    EXPECT_EQ(config.get("Empty"), "");
    EXPECT_EQ(config.get("Last"), "end");
    EXPECT_EQ(config.get("Absent"), "");
}

TEST(ImageSkinConfigFile, ReadsPartsRelativeToItsFolder)
{
    NullDevice device;
    TempFolder folder;
    // A real image file has to lie beside skin.cfg, because the config names it without a folder
    // and the loader must look for it next to the config.
    irr::video::IImage* image =
        device.driver()->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2du(16, 16));
    device.driver()->writeImageToFile(image, folder.File("button.png").c_str());
    // createImage() hands over a reference, given back here once the file is written.
    image->drop();
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before it is loaded. Blanks stand around some commas on purpose.
    std::ofstream(folder.File("skin.cfg")) << "Button.SrcBorder = 4 , 5,6 ,7\n"
                                              "Button.DstBorder = 1,2\n"
                                              "Button.PaddingBorder = 2,2,2,2\n"
                                              "Button.SizeMod = 0,0,-1,-2\n"
                                              "Button.Texture = button.png\n"
                                              "Button.Color = 128, 255, 0, 256\n"
                                              "Window.Texture = missing.png\n";
    const ImageSkinConfig config =
        loadImageSkinConfig(device.device->getFileSystem(), device.driver(), folder.File("skin.cfg").c_str());
    const ImageSkinPart& button = config.Button;
    EXPECT_NE(button.texture, nullptr);
    // Borders are listed as top, left, bottom, right: of 4, 5, 6, 7 the top is 4 and the right is
    // 7.
    EXPECT_EQ(button.srcBorder.top, 4);
    EXPECT_EQ(button.srcBorder.right, 7);
    // DstBorder gives two numbers, 1 for the top and 2 for the left; the sides left out stay 0.
    EXPECT_EQ(button.dstBorder.left, 2);
    EXPECT_EQ(button.dstBorder.bottom, 0);
    EXPECT_EQ(button.outset.left, 2);
    EXPECT_EQ(button.sizeMod[3], -2);
    // The numbers are alpha, red, green and blue. A blue of 256 does not fit in eight bits and
    // ends as 0.
    EXPECT_EQ(button.color, SColor(128, 255, 0, 0));
    // A texture that cannot be loaded leaves the part without one and does not stop the load. A
    // colour the file does not give is opaque white, which leaves a texture's own colours
    // unchanged.
    EXPECT_EQ(config.Window.texture, nullptr);
    EXPECT_EQ(config.Window.color, SColor(255, 255, 255, 255));

    // A config file that does not exist still yields a config, one whose button has no texture.
    const ImageSkinConfig none = loadImageSkinConfig(device.device->getFileSystem(), device.driver(),
                                                     folder.File("absent.cfg").c_str());
    EXPECT_EQ(none.Button.texture, nullptr);
}

TEST(ClipPieceToRect, MovesTheSourceInProportion)
{
    recti destination(0, 0, 100, 10);
    recti source(0, 0, 50, 5);
    // Both rectangles are changed in place, one edge after the other, and each cut rounds down:
    // the left takes 12 source pixels and leaves 38, then the right takes 12 of those, so the
    // source ends at 50 - 12 = 38.
    ASSERT_TRUE(clipPieceToRect(destination, source, recti(25, 0, 75, 10)));
    EXPECT_EQ(destination, recti(25, 0, 75, 10));
    // Left: 25 of 100 is 12.5 source pixels; right: 25 of the remaining 75 is 12.67 of 38.
    EXPECT_EQ(source, recti(12, 0, 38, 5));

    recti outside(0, 0, 10, 10);
    recti outsideSource(0, 0, 10, 10);
    EXPECT_FALSE(clipPieceToRect(outside, outsideSource, recti(20, 20, 30, 30)));
    // A rectangle without width counts as nothing to draw, even though it lies inside the clip.
    recti empty(5, 5, 5, 10);
    EXPECT_FALSE(clipPieceToRect(empty, outsideSource, recti(0, 0, 30, 30)));
}

// The driver's painter draws a row of pieces as image() draws each one: the same calls in the same order.
TEST(DriverSkinPainter, APiecesRowIsTheSingleImages)
{
    struct Call
    {
        const irr::video::ITexture* texture;
        recti destination;
        recti source;
        // Holds the clip by value, so two calls compare equal when their clips do, whatever
        // address each was passed from. An empty optional keeps "no clip" apart from a clip of no
        // size.
        std::optional<recti> clip;
        std::array<SColor, 4> corners;
        bool alpha;
        bool operator==(const Call&) const = default;
    };
    struct RecordingDriver : FakeVideoDriver
    {
        std::vector<Call> calls;
        void draw2DImage(const irr::video::ITexture* texture, const recti& destination, const recti& source,
                         const recti* clip, const SColor* colors, bool alpha) override
        {
            calls.push_back({texture, destination, source, clip ? std::optional<recti>(*clip) : std::nullopt,
                             {colors[0], colors[1], colors[2], colors[3]}, alpha});
        }
    };
    TextureDouble* texture = new TextureDouble(irr::core::dimension2du(32, 32));
    // Pieces are given relative to an origin. images() moves them by its offset, so with {5, 7}
    // the first lands at (5, 7, 13, 15); image() takes no offset, so the loop below adds it by
    // hand.
    const recti destinations[] = {{0, 0, 8, 8}, {24, 0, 32, 8}, {8, 8, 24, 24}};
    const recti sources[] = {{0, 0, 8, 8}, {24, 0, 32, 8}, {8, 8, 24, 24}};
    const recti clip(0, 0, 40, 30);
    for (const recti* clipped : {&clip, static_cast<const recti*>(nullptr)})
    {
        RecordingDriver byRow, bySingle;
        DriverSkinPainter(&byRow).images(texture, destinations, sources, 3, {5, 7}, clipped, SColor(200, 1, 2, 3));
        DriverSkinPainter single(&bySingle);
        for (int i = 0; i < 3; ++i)
            single.image(texture, destinations[i] + irr::core::position2di(5, 7), sources[i], clipped,
                         SColor(200, 1, 2, 3));
        // Pins the count on one side, so that two empty lists cannot pass as equal.
        ASSERT_EQ(bySingle.calls.size(), 3u);
        EXPECT_TRUE(byRow.calls == bySingle.calls);
    }
    texture->drop();
}

class ImageSkinTest : public ::testing::Test
{
protected:
    // Members are initialised in the order they are declared, so the device has to stay declared
    // before the fallback, which takes its driver. The painter is set in the body, when the list
    // it records into has been constructed.
    ImageSkinTest()
        : texture(new TextureDouble(irr::core::dimension2du(32, 32))),
          fallback(new QVGUIQuorvaneSkin(device.driver()))
    {
        fallback->setPainter(std::make_unique<SkinPainterRecorder>(fallbackPainted));
    }
    // The skins are dropped in the body, while the device and the lists their painters record into
    // still exist. The image skin goes before the fallback it draws through, and is null if a test
    // ends before Build().
    ~ImageSkinTest() override
    {
        if (skin)
            skin->drop();
        fallback->drop();
        texture->drop();
    }

    // Call this once in a test, after the config is filled in: a second call would overwrite the
    // pointer to the first skin, which then could not be dropped.
    void Build()
    {
        skin = new CImageGUISkin(device.driver(), fallback, config);
        skin->setPainter(std::make_unique<SkinPainterRecorder>(painted));
    }

    // The part with the 32 x 32 texture and borders of 8 in the texture and on screen.
    ImageSkinPart& Textured(ImageSkinPart& part)
    {
        part.setTexture(texture);
        // Borders of 8 cut the texture at 8 and 24, so each corner is 8 x 8 and the centre is (8,
        // 8, 24, 24). The part is returned so that a test can change one more field in the same
        // statement.
        part.srcBorder = {8, 8, 8, 8};
        part.dstBorder = {8, 8, 8, 8};
        return part;
    }

    NullDevice device;
    TextureDouble* texture;
    QVGUIQuorvaneSkin* fallback;
    ImageSkinConfig config;
    CImageGUISkin* skin = nullptr;
    std::vector<PaintedRect> painted;
    std::vector<PaintedRect> fallbackPainted;
};

TEST_F(ImageSkinTest, NinePiecesKeepTheirBordersAndReachOverTheOutset)
{
    Textured(config.Button).outset = {2, 2, 2, 2};
    Build();
    skin->draw3DButtonPaneStandard(nullptr, recti(0, 0, 100, 20));
    ASSERT_EQ(painted.size(), 9u);
    // The outset grows (0, 0, 100, 20) to (-2, -2, 102, 22) before it is cut, so the top left
    // corner starts at -2 and still measures 8 x 8.
    EXPECT_EQ(painted[0].rect, recti(-2, -2, 6, 6));
    EXPECT_EQ(painted[0].source, recti(0, 0, 8, 8));
    // The centre is the sixth piece and the bottom right corner the eighth. The centre stretches
    // to what the borders leave: 102 - 8 = 94 across and 22 - 8 = 14 down.
    EXPECT_EQ(painted[5].rect, recti(6, 6, 94, 14));
    EXPECT_EQ(painted[5].source, recti(8, 8, 24, 24));
    EXPECT_EQ(painted[7].rect, recti(94, 14, 102, 22));
    EXPECT_EQ(painted[7].texture, texture);
    EXPECT_TRUE(fallbackPainted.empty());
}

TEST_F(ImageSkinTest, NarrowRectanglesShrinkAllBordersAlike)
{
    Textured(config.Button).dstBorder = {4, 8, 4, 8};
    Build();
    // The side borders need 16 pixels and get 10. The height has ample room, yet top and bottom
    // shrink by the same factor, and 4 * 0.625 = 2.5 rounds down to 2.
    skin->draw3DButtonPaneStandard(nullptr, recti(0, 0, 10, 20));
    ASSERT_EQ(painted.size(), 9u);
    // 10 / 16 = 0.625: the sides become 5, top and bottom 2.
    EXPECT_EQ(painted[0].rect, recti(0, 0, 5, 2));
    EXPECT_EQ(painted[7].rect, recti(5, 18, 10, 20));
}

TEST_F(ImageSkinTest, PartsWithoutTexturesDrawThroughTheFallback)
{
    Build();
    // Without a texture in the part, the call goes to the fallback, whose button is four
    // rectangles.
    skin->draw3DButtonPaneStandard(nullptr, recti(0, 0, 50, 20));
    EXPECT_TRUE(painted.empty());
    EXPECT_EQ(fallbackPainted.size(), 4u);
    EXPECT_EQ(skin->draw3DWindowBackground(nullptr, true, SColor(255, 1, 1, 1), recti(0, 0, 100, 40)),
              recti(2, 2, 98, 19));
    // A window's colour reaches the fallback's background, which draws untinted.
    fallbackPainted.clear();
    const SColor background(255, 7, 8, 9);
    skin->draw3DWindowBackground(nullptr, false, SColor(255, 1, 1, 1), recti(0, 0, 100, 40), nullptr,
                                 &background, irr::video::SColorf(1.f, 1.f, 1.f, 0.5f));
    ASSERT_EQ(fallbackPainted.size(), 5u);
    // Alpha 101 is the frame at full strength. The half tint passed above would have brought it to
    // 50, so this shows that the tint stops at the image skin.
    EXPECT_EQ(fallbackPainted[0].corners[0], SColor(101, 255, 255, 255));
    EXPECT_EQ(fallbackPainted[4].corners[0], background);
    skin->drawProgressBar(nullptr, recti(0, 0, 200, 20), nullptr, 0.5f, SColor(255, 0, 255, 0), SColor(0));
    EXPECT_TRUE(painted.empty());
    // The type differs from the fallback's own, which is 4, even while the fallback does the
    // drawing.
    EXPECT_EQ(static_cast<irr::s32>(skin->getType()), 5);
    EXPECT_EQ(skin->getSize(irr::gui::EGDS_BUTTON_HEIGHT), 30);
}

TEST_F(ImageSkinTest, WindowsAndSunkenPanes)
{
    Textured(config.Window).dstBorder = {20, 6, 6, 6};
    Textured(config.SunkenPane).color = SColor(255, 1, 2, 3);
    Build();
    // The title area is the top border's strip between the side borders: 20 high, from 6 to 100 -
    // 6 = 94.
    EXPECT_EQ(skin->draw3DWindowBackground(nullptr, true, SColor(255, 1, 1, 1), recti(0, 0, 100, 40)),
              recti(6, 0, 94, 20));
    painted.clear();
    // A colour of 0 means that the caller chose none, so the part's own colour is used.
    skin->draw3DSunkenPane(nullptr, SColor(0), false, true, recti(0, 0, 40, 40));
    EXPECT_EQ(painted[0].corners[0], SColor(255, 1, 2, 3));
    painted.clear();
    skin->draw3DSunkenPane(nullptr, SColor(255, 9, 9, 9), false, true, recti(0, 0, 40, 40), nullptr,
                           irr::video::SColorf(1.f, 1.f, 1.f, 0.5f));
    // A colour from the caller replaces the part's, and the tint multiplies it: 255 * 0.5 = 127.5,
    // cut to 127.
    EXPECT_EQ(painted[0].corners[0], SColor(127, 9, 9, 9));
}

TEST_F(ImageSkinTest, ProgressBarsFillTheirShare)
{
    Textured(config.ProgressBar);
    Textured(config.ProgressBarFilled);
    Build();
    const recti bar(0, 0, 200, 20);
    const struct
    {
        // The empty bar always takes the first nine pieces and the filled part adds up to nine
        // more. Progress is held to 0 to 1, so 3 fills the whole 200 pixels, while -1 and 0 draw
        // no filled part. At 0.05 the fill is 10 wide but laid out 20 wide, the bar's height; its
        // right column spans 12 to 20, beyond the cut at 10, which leaves 9 + 6 = 15 pieces.
        float progress;
        size_t pieces;
        // Where the filled part ends on screen, and where its clip ends.
        irr::s32 fillRight;
        irr::s32 clipRight;
    } cases[] = {
        {0.5f, 18, 100, 200},
        {0.1f, 18, 20, 200},
        // Laid out a square wide, cut at the true width: the right-hand pieces fall away.
        {0.05f, 15, 10, 10},
        {3.f, 18, 200, 200},
        {-1.f, 9, 0, 0},
        {0.f, 9, 0, 0},
    };
    for (const auto& c : cases)
    {
        painted.clear();
        skin->drawProgressBar(nullptr, bar, nullptr, c.progress, SColor(255, 0, 255, 0),
                              SColor(255, 9, 9, 9));
        ASSERT_EQ(painted.size(), c.pieces) << c.progress;
        EXPECT_EQ(painted[0].corners[0], SColor(255, 9, 9, 9));
        // With no filled part there is no piece at index 9 to look at.
        if (c.pieces == 9)
            continue;
        irr::s32 fillRight = 0;
        // The right edge is the furthest that any filled piece reaches, whichever order they are
        // painted in.
        for (size_t piece = 9; piece < painted.size(); ++piece)
        {
            fillRight = std::max(fillRight, painted[piece].rect.LowerRightCorner.X);
            EXPECT_EQ(painted[piece].clip.LowerRightCorner.X, c.clipRight) << c.progress;
        }
        EXPECT_EQ(painted[9].corners[0], SColor(255, 0, 255, 0)) << c.progress;
        EXPECT_EQ(fillRight, c.fillRight) << c.progress;
    }
}

TEST_F(ImageSkinTest, ClippedPiecesAreCutOrSkipped)
{
    Textured(config.Button);
    Build();
    const recti clip(0, 0, 50, 20);
    // The columns are 0 to 8, 8 to 92 and 92 to 100. The clip ends at 50, so the middle column is
    // cut there and the right one is dropped.
    skin->draw3DButtonPaneStandard(nullptr, recti(0, 0, 100, 20), &clip);
    // The three right-hand pieces lie beyond the clip.
    ASSERT_EQ(painted.size(), 6u);
    for (const PaintedRect& piece : painted)
        EXPECT_LE(piece.rect.LowerRightCorner.X, 50);
}

// A frame asks for the layouts of many sizes, frame after frame: whether a size's layout is kept and found,
// or laid out again once more sizes than are kept emptied the store, its pieces must be those a skin that
// never drew before lays out.
TEST_F(ImageSkinTest, ManySizesDrawnFrameAfterFrameKeepTheirPieces)
{
    Textured(config.Button);
    // Its side borders add up to 16 like the other part's, but split as 6 and 10 instead of 8 and
    // 8, so a layout taken from the wrong part shows in the rectangles.
    Textured(config.ButtonPressed).dstBorder = {4, 6, 8, 10};
    Build();
    const auto draw = [&](CImageGUISkin* on, int i)
    {
        // Neighbours differ in width alone, rows in height alone, and every third size is the other part.
        const recti rect(5, 7, 5 + 20 + i % 10, 7 + 20 + i / 10);
        if (i % 3 == 0)
            on->draw3DButtonPanePressed(nullptr, rect, nullptr);
        else
            on->draw3DButtonPaneStandard(nullptr, rect, nullptr);
    };
    // Both counts run on the same skin, so the larger pass starts with whatever the smaller one
    // left stored.
    for (const int sizes : {40, 600})
    {
        std::vector<std::vector<PaintedRect>> firstDraws;
        for (int i = 0; i < sizes; ++i)
        {
            std::vector<PaintedRect> first;
            // A new skin for each size has nothing stored, so its pieces serve as the reference.
            auto* fresh = new CImageGUISkin(device.driver(), fallback, config);
            fresh->setPainter(std::make_unique<SkinPainterRecorder>(first));
            draw(fresh, i);
            // Dropped while the list is in scope, because the skin's painter records into it.
            fresh->drop();
            ASSERT_EQ(first.size(), 9u);
            firstDraws.push_back(first);
        }
        // The first round may have to lay a size out; later rounds can find it stored. Either way
        // the pieces must match.
        for (int frame = 0; frame < 3; ++frame)
            for (int i = 0; i < sizes; ++i)
            {
                painted.clear();
                draw(skin, i);
                ASSERT_EQ(painted.size(), firstDraws[i].size());
                for (size_t piece = 0; piece < painted.size(); ++piece)
                {
                    EXPECT_EQ(painted[piece].rect, firstDraws[i][piece].rect)
                        << sizes << " sizes, frame " << frame << ", size " << i << ", piece " << piece;
                    EXPECT_EQ(painted[piece].source, firstDraws[i][piece].source)
                        << sizes << " sizes, frame " << frame << ", size " << i << ", piece " << piece;
                }
            }
    }
}

// The pieces are laid out once per size and moved to each rectangle; clipped, they must be what cutting
// each piece of the unclipped draw gives, whether the clip holds the whole pane, cuts it or misses it.
TEST_F(ImageSkinTest, LaidOutPiecesMatchCuttingEachPiece)
{
    Textured(config.Button).outset = {2, 2, 2, 2};
    // No left or right border on screen: those pieces have no width and are skipped once clipped.
    config.Button.dstBorder = {8, 0, 8, 0};
    // Copied after the outset is set, so both parts reach out by 2 and differ in their borders
    // alone.
    config.ButtonPressed = config.Button;
    config.ButtonPressed.dstBorder = {8, 8, 8, 8};
    Build();
    // Most cases are 44 x 44, so the same layout is asked for at several places. The grown
    // rectangle at (10, 10) is (8, 8, 56, 56), with columns cut at 16 and 48. A clip of (20, 20,
    // 40, 40) grows to (18, 18, 42, 42) and leaves the centre piece alone; the one starting at 100
    // leaves nothing.
    const struct
    {
        bool pressed;
        recti rect;
        recti clip;
    } cases[] = {
        {false, recti(10, 10, 54, 54), recti(0, 0, 200, 200)},
        {false, recti(300, 5, 344, 49), recti(0, 0, 400, 400)},
        {true, recti(10, 10, 54, 54), recti(0, 0, 200, 200)},
        // The grown clip is the grown rectangle, edge on edge.
        {true, recti(60, 10, 104, 54), recti(60, 10, 104, 54)},
        {true, recti(10, 10, 54, 54), recti(0, 0, 30, 200)},
        {true, recti(10, 10, 54, 54), recti(20, 20, 40, 40)},
        {true, recti(10, 10, 54, 54), recti(100, 100, 200, 200)},
        // Narrower than the borders, then the first size again.
        {true, recti(0, 0, 10, 20), recti(0, 0, 100, 100)},
        {true, recti(0, 0, 10, 20), recti(0, 0, 5, 100)},
        {true, recti(70, 70, 114, 114), recti(0, 0, 112, 112)},
        {false, recti(70, 70, 114, 114), recti(0, 0, 1000, 1000)},
    };
    for (size_t index = 0; index < std::size(cases); ++index)
    {
        const auto& c = cases[index];
        const auto draw = [&](const recti* clip)
        {
            painted.clear();
            if (c.pressed)
                skin->draw3DButtonPanePressed(nullptr, c.rect, clip);
            else
                skin->draw3DButtonPaneStandard(nullptr, c.rect, clip);
            // Returns a copy, so the result outlives the next clear of the shared list.
            return painted;
        };
        const std::vector<PaintedRect> whole = draw(nullptr);
        ASSERT_EQ(whole.size(), 9u);
        // Unclipped, the pieces are the ones laid out at the origin, moved.
        const irr::core::position2di at = c.rect.UpperLeftCorner;
        const recti atOrigin(0, 0, c.rect.getWidth(), c.rect.getHeight());
        painted.clear();
        if (c.pressed)
            skin->draw3DButtonPanePressed(nullptr, atOrigin, nullptr);
        else
            skin->draw3DButtonPaneStandard(nullptr, atOrigin, nullptr);
        for (size_t i = 0; i < whole.size(); ++i)
        {
            EXPECT_EQ(whole[i].rect, painted[i].rect + at) << "case " << index << " piece " << i;
            EXPECT_EQ(whole[i].source, painted[i].source) << "case " << index << " piece " << i;
        }

        // The skin grows the clip by the outset too. Otherwise a clip equal to the pane's
        // rectangle would cut off the two pixels that the pieces reach beyond it.
        const recti grownClip(c.clip.UpperLeftCorner.X - 2, c.clip.UpperLeftCorner.Y - 2,
                              c.clip.LowerRightCorner.X + 2, c.clip.LowerRightCorner.Y + 2);
        std::vector<PaintedRect> expected;
        // Taken by value, because clipPieceToRect() changes the rectangles it is given and the
        // uncut pieces must stay as drawn.
        for (PaintedRect piece : whole)
            if (clipPieceToRect(piece.rect, piece.source, grownClip))
                expected.push_back(piece);
        const std::vector<PaintedRect> clipped = draw(&c.clip);
        // The counts must agree first: a piece that is cut to nothing has to be missing from the
        // skin's draw, not present with no size.
        ASSERT_EQ(clipped.size(), expected.size()) << "case " << index;
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_EQ(clipped[i].rect, expected[i].rect) << "case " << index << " piece " << i;
            EXPECT_EQ(clipped[i].source, expected[i].source) << "case " << index << " piece " << i;
            EXPECT_TRUE(clipped[i].clipped);
            EXPECT_EQ(clipped[i].clip, grownClip);
        }
    }
}

} // namespace
