/*
 * Tests the skin that draws its widgets from lines, fills and gradients, and that keeps the tables
 * of colours, sizes, texts, icons and fonts. The fixture's skin has a recording painter, so a draw
 * call adds its rectangles to a list in paint order, and the tests check them by index after
 * clearing what earlier calls left. Other tests read and write the tables at and beyond their
 * ends, pass them through attributes to a second skin, and run a skin that has no driver.
 */
#include "gui/skin/qvgui_quorvane_skin.h"
#include "gui/text/glyph_fallback_font.h"

#include "gui/skin_painter_recorder.h"
#include "support/null_device.h"

#include <IGUIFont.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace qvgui;
using irr::core::recti;
using irr::video::SColor;
namespace gui = irr::gui;

namespace
{

// Both an engine element and a window frame, as the skin is handed an element pointer and has to
// find the border style and the background flag through it.
class WindowFrameDouble : public gui::IGUIElement, public IQVGUIWindowFrame
{
public:
    WindowFrameDouble(irr::s32 borderStyle, bool drawBackground)
        : gui::IGUIElement(static_cast<gui::EGUI_ELEMENT_TYPE>(122), nullptr, nullptr, -1,
                           recti(0, 0, 100, 40)),
          BorderStyle(borderStyle), DrawBackground(drawBackground)
    {
    }
    irr::s32 getBorderStyle() const override { return BorderStyle; }
    bool getDrawBackground() const override { return DrawBackground; }

private:
    irr::s32 BorderStyle;
    bool DrawBackground;
};

class QuorvaneSkinTest : public ::testing::Test
{
protected:
    // The device is declared first because the skin takes its driver here, and the painter is set
    // in the body, once the list exists.
    QuorvaneSkinTest() : skin(new QVGUIQuorvaneSkin(device.driver()))
    {
        skin->setPainter(std::make_unique<SkinPainterRecorder>(painted));
    }
    // Drops the skin while the list its painter records into is still alive.
    ~QuorvaneSkinTest() override { skin->drop(); }

    NullDevice device;
    std::vector<PaintedRect> painted;
    QVGUIQuorvaneSkin* skin;
};

TEST_F(QuorvaneSkinTest, TablesAreBoundedAndEngineWidgetsGetDefaults)
{
    EXPECT_EQ(skin->getColor(gui::EGDC_3D_FACE), SColor(255, 0, 0, 0));
    // The engine's colours 21 to 24 answer with the product's own.
    EXPECT_EQ(skin->getColor(gui::EGDC_EDITABLE), SColor(255, 50, 137, 156));
    // Colour 25 is the last one the table answers; 26 lies beyond it and reads as 0.
    EXPECT_EQ(skin->getColor(static_cast<gui::EGUI_DEFAULT_COLOR>(25)), SColor(255, 218, 87, 0));
    EXPECT_EQ(skin->getColor(static_cast<gui::EGUI_DEFAULT_COLOR>(26)).color, 0u);

    // A write past the end must not spill into a neighbour, so a colour of the table and a
    // floating text colour are noted before it and compared after it.
    const SColor before = skin->getColor(gui::EGDC_3D_DARK_SHADOW);
    const SColor floatingBefore = skin->getFloatingTextColor(0);
    skin->setColor(static_cast<gui::EGUI_DEFAULT_COLOR>(26), SColor(1, 2, 3, 4));
    EXPECT_EQ(skin->getColor(gui::EGDC_3D_DARK_SHADOW), before);
    EXPECT_EQ(skin->getFloatingTextColor(0), floatingBefore);
    EXPECT_EQ(skin->getFloatingTextColor(10).color, 0u);

    EXPECT_EQ(skin->getSize(gui::EGDS_WINDOW_BUTTON_WIDTH), 15);
    EXPECT_EQ(skin->getSize(gui::EGDS_MESSAGE_BOX_MAX_TEXT_HEIGHT), 99999);
    EXPECT_EQ(skin->getSize(gui::EGDS_BUTTON_PRESSED_TEXT_OFFSET_Y), 2);
    EXPECT_EQ(skin->getSize(static_cast<gui::EGUI_DEFAULT_SIZE>(40)), 0);
    // This write does not take: size 17 still reads as 1 and not 9.
    skin->setSize(static_cast<gui::EGUI_DEFAULT_SIZE>(17), 9);
    EXPECT_EQ(skin->getSize(static_cast<gui::EGUI_DEFAULT_SIZE>(17)), 1);

    EXPECT_STREQ(skin->getDefaultText(gui::EGDT_WINDOW_RESTORE), L"Restore");
    // A text beyond the table is an empty string and not null, so a caller can use it without a
    // check.
    EXPECT_STREQ(skin->getDefaultText(static_cast<gui::EGUI_DEFAULT_TEXT>(8)), L"");
    EXPECT_EQ(skin->getIcon(gui::EGDI_CHECK_BOX_CHECKED), 233u);
    // Icon 37 still has an entry, while 38 is past the end and gives 0.
    EXPECT_EQ(skin->getIcon(static_cast<gui::EGUI_DEFAULT_ICON>(37)), 232u);
    EXPECT_EQ(skin->getIcon(static_cast<gui::EGUI_DEFAULT_ICON>(38)), 0u);
    EXPECT_EQ(static_cast<irr::s32>(skin->getType()), 4);
}

TEST_F(QuorvaneSkinTest, FontsFallBackToTheDefaultFontAndAreHeld)
{
    gui::IGUIFont* font = device.device->getGUIEnvironment()->getBuiltInFont();
    // Counted before the skin holds the font, so the checks below measure what the skin adds and
    // gives back.
    const irr::s32 references = font->getReferenceCount();
    EXPECT_EQ(skin->getFont(static_cast<gui::EGUI_DEFAULT_FONT>(3)), nullptr);
    skin->setFont(font, gui::EGDF_DEFAULT);
    // Held through the wrapper that draws the typographic quotes and dashes.
    EXPECT_EQ(qvgui::GlyphFallbackFont::Unwrapped(skin->getFont(static_cast<gui::EGUI_DEFAULT_FONT>(3))), font);
    EXPECT_EQ(qvgui::GlyphFallbackFont::Unwrapped(skin->getFont(static_cast<gui::EGUI_DEFAULT_FONT>(20))), font);
    // One reference covers the default font however many slots fall back to it, and getFont() adds
    // none for its caller.
    EXPECT_EQ(font->getReferenceCount(), references + 1);
    // Setting null lets go of the wrapper and, through it, of the font.
    skin->setFont(nullptr, gui::EGDF_DEFAULT);
    EXPECT_EQ(font->getReferenceCount(), references);
}

TEST_F(QuorvaneSkinTest, ButtonFaceRunsFromFaceToItsDarkenedBottom)
{
    skin->draw3DButtonPaneStandard(nullptr, recti(0, 0, 50, 20));
    ASSERT_EQ(painted.size(), 4u);
    const PaintedRect& face = painted[3];
    EXPECT_TRUE(face.gradient);
    // The face is painted last and lies inside the edges: one pixel in at the top left, two at the
    // bottom right.
    EXPECT_EQ(face.rect, recti(1, 1, 48, 18));
    EXPECT_EQ(face.corners[0], SColor(255, 0, 0, 0));
    // Corners run upper left, upper right, lower left, lower right, so the first and last compare
    // the top of the gradient with its bottom.
    EXPECT_EQ(face.corners[3], SColor(163, 30, 30, 30));

    painted.clear();
    skin->draw3DButtonPanePressed(nullptr, recti(0, 0, 50, 20), nullptr,
                                  irr::video::SColorf(1.f, 1.f, 1.f, 0.5f));
    ASSERT_EQ(painted.size(), 4u);
    // The tint multiplies the alpha: the edge's 101 * 0.5 = 50.5, cut to 50.
    EXPECT_EQ(painted[0].corners[0], SColor(50, 255, 255, 255));
    // Pressed, the face keeps its 47 x 17 size and moves by one pixel right and down.
    EXPECT_EQ(painted[3].rect, recti(2, 2, 49, 19));
}

TEST_F(QuorvaneSkinTest, WindowBackgroundTitleBar)
{
    const recti title =
        skin->draw3DWindowBackground(nullptr, true, SColor(255, 255, 255, 255), recti(0, 0, 100, 40));
    // The title rectangle starts two pixels inside the window and is 17 high, from 2 to 19.
    EXPECT_EQ(title, recti(2, 2, 98, 19));
    // Four border lines, the background and the title bar.
    ASSERT_EQ(painted.size(), 6u);
    EXPECT_EQ(painted[4].rect, recti(1, 1, 98, 38));
    const PaintedRect& bar = painted[5];
    // The two left corners are equal and so are the two right ones, so the gradient runs across
    // the bar from the caller's colour to a fifth of it, 255 / 5 = 51.
    EXPECT_EQ(bar.corners[0], SColor(255, 255, 255, 255));
    EXPECT_EQ(bar.corners[2], SColor(255, 255, 255, 255));
    EXPECT_EQ(bar.corners[1], SColor(255, 51, 51, 51));
    EXPECT_EQ(bar.corners[3], SColor(255, 51, 51, 51));
}

TEST_F(QuorvaneSkinTest, AWindowColourFillsTheBackgroundAsGiven)
{
    // The caller tinted the colour already; the skin's tint still reaches the frame.
    const SColor background(200, 40, 80, 120);
    skin->draw3DWindowBackground(nullptr, false, SColor(255, 255, 255, 255), recti(0, 0, 100, 40), nullptr,
                                 &background, irr::video::SColorf(1.f, 1.f, 1.f, 0.5f));
    ASSERT_EQ(painted.size(), 5u);
    // The frame's alpha is halved from 101 to 50, while the background keeps its alpha of 200 and
    // does not drop to 100.
    EXPECT_EQ(painted[0].corners[0], SColor(50, 255, 255, 255));
    EXPECT_EQ(painted[4].rect, recti(1, 1, 98, 38));
    for (const SColor& corner : painted[4].corners)
        EXPECT_EQ(corner, background);
}

TEST_F(QuorvaneSkinTest, ToolkitWindowsChooseBorderAndGlow)
{
    WindowFrameDouble glowing(2, true);
    const recti clip(0, 0, 100, 40);
    EXPECT_EQ(skin->draw3DWindowBackground(&glowing, true, SColor(255, 9, 9, 9), recti(0, 0, 100, 40), &clip),
              recti(2, 2, 98, 19));
    // Background, eight glow bands and the title bar: no border lines.
    ASSERT_EQ(painted.size(), 10u);
    // Without border lines the background fills the whole rectangle instead of starting one pixel
    // in.
    EXPECT_EQ(painted[0].rect, recti(0, 0, 100, 40));
    EXPECT_EQ(painted[1].rect, recti(0, 17 - 8, 100, 17));
    // The glow reaches eight pixels past the window, so the clip grows by eight on each side; the
    // window's own clip would cut the outer bands away.
    EXPECT_EQ(painted[1].clip, recti(-8, -8, 108, 48));
    // The band fades in downwards, from alpha 0 at its top to 153 at its bottom edge.
    EXPECT_EQ(painted[1].corners[0], SColor(0, 0, 145, 146));
    EXPECT_EQ(painted[1].corners[2], SColor(153, 112, 209, 210));

    painted.clear();
    // Border style 0 with the background switched off leaves nothing to paint when no title bar is
    // asked for.
    WindowFrameDouble bare(0, false);
    skin->draw3DWindowBackground(&bare, false, SColor(255, 9, 9, 9), recti(0, 0, 100, 40));
    EXPECT_TRUE(painted.empty());
}

TEST_F(QuorvaneSkinTest, TabsAndTabBodies)
{
    skin->draw3DTabBody(nullptr, true, true, recti(0, 0, 100, 100), nullptr, -1, gui::EGUIA_UPPERLEFT);
    ASSERT_EQ(painted.size(), 4u);
    // A tab height of -1 asks for the skin's own, so the body starts at 32 and leaves the rows
    // above to the tabs.
    EXPECT_EQ(painted[0].rect, recti(0, 32, 1, 100));
    EXPECT_EQ(painted[3].rect, recti(1, 32, 99, 99));

    painted.clear();
    skin->draw3DTabButton(nullptr, false, recti(0, 0, 40, 20), nullptr, gui::EGUIA_LOWERRIGHT);
    ASSERT_EQ(painted.size(), 4u);
    // For tabs below the body the edge line moves to the bottom: the last row, 19 to 20.
    EXPECT_EQ(painted[0].rect, recti(1, 19, 38, 20));
    EXPECT_FALSE(painted[2].gradient);

    painted.clear();
    skin->draw3DTabButton(nullptr, true, recti(0, 0, 40, 20));
    EXPECT_EQ(painted.size(), 4u);
}

TEST_F(QuorvaneSkinTest, SunkenPanes)
{
    skin->draw3DSunkenPane(nullptr, SColor(255, 10, 20, 30), true, false, recti(0, 0, 10, 10));
    EXPECT_EQ(painted.size(), 4u);
    painted.clear();
    skin->draw3DSunkenPane(nullptr, SColor(255, 10, 20, 30), false, false, recti(0, 0, 10, 10), nullptr,
                           irr::video::SColorf(0.5f, 1.f, 1.f, 1.f));
    ASSERT_EQ(painted.size(), 4u);
    // The inside comes last, after the edges, and lies two pixels in on each side.
    EXPECT_EQ(painted[3].rect, recti(2, 2, 8, 8));
    // The tint works channel by channel: red is 10 * 0.5 = 5, and the others are multiplied by 1.
    EXPECT_EQ(painted[3].corners[0], SColor(255, 5, 20, 30));
}

TEST_F(QuorvaneSkinTest, AttributesRoundTripAndKeepAbsentProductColours)
{
    irr::io::IAttributes* attributes = device.device->getFileSystem()->createEmptyAttributes();
    skin->setColor(gui::EGDC_3D_FACE, SColor(255, 1, 2, 3));
    skin->setColor(static_cast<gui::EGUI_DEFAULT_COLOR>(22), SColor(255, 4, 5, 6));
    skin->setSize(gui::EGDS_BUTTON_HEIGHT, 44);
    skin->setDefaultText(gui::EGDT_MSG_BOX_OK, L"Fine");
    skin->setIcon(static_cast<gui::EGUI_DEFAULT_ICON>(30), 77);
    skin->serializeAttributes(attributes);
    // The centre offset is read from attributes but not written to them, so the test adds it by
    // hand below.
    EXPECT_FALSE(attributes->existsAttribute("centerOffsetX"));

    // Needs no driver, as reading attributes and answering from the tables draws nothing.
    QVGUIQuorvaneSkin* other = new QVGUIQuorvaneSkin(nullptr);
    attributes->addInt("centerOffsetX", 12);
    attributes->addInt("centerOffsetY", -3);
    other->deserializeAttributes(attributes);
    EXPECT_EQ(other->getColor(gui::EGDC_3D_FACE), SColor(255, 1, 2, 3));
    EXPECT_EQ(other->getColor(static_cast<gui::EGUI_DEFAULT_COLOR>(22)), SColor(255, 4, 5, 6));
    EXPECT_EQ(other->getSize(gui::EGDS_BUTTON_HEIGHT), 44);
    EXPECT_STREQ(other->getDefaultText(gui::EGDT_MSG_BOX_OK), L"Fine");
    EXPECT_EQ(other->getIcon(static_cast<gui::EGUI_DEFAULT_ICON>(30)), 77u);
    // Nothing set this colour, so the two skins must agree on it after the round trip.
    EXPECT_EQ(other->getFloatingTextColor(3), skin->getFloatingTextColor(3));
    EXPECT_EQ(other->getCenterOffset(), irr::core::position2di(12, -3));

    // The product's own colours are read only when present.
    attributes->clear();
    other->deserializeAttributes(attributes);
    EXPECT_EQ(other->getColor(static_cast<gui::EGUI_DEFAULT_COLOR>(22)), SColor(255, 4, 5, 6));
    // An engine colour missing from the attributes is overwritten with 0, unlike the product's
    // own, which keeps the value it had.
    EXPECT_EQ(other->getColor(gui::EGDC_3D_FACE).color, 0u);
    other->drop();
    attributes->drop();
}

TEST(QuorvaneSkinWithoutDriver, DrawsNothingAndReturnsTheRectangle)
{
    QVGUIQuorvaneSkin* skin = new QVGUIQuorvaneSkin(nullptr);
    // With no driver the title bar is ignored as well: the rectangle comes back whole, without the
    // two pixel inset.
    EXPECT_EQ(skin->draw3DWindowBackground(nullptr, true, SColor(255, 1, 1, 1), recti(5, 5, 50, 50)),
              recti(5, 5, 50, 50));
    // These calls have no result to compare; the test passes if they return without reaching for
    // the null driver.
    skin->draw3DButtonPaneStandard(nullptr, recti(0, 0, 10, 10));
    skin->drawIcon(nullptr, gui::EGDI_WINDOW_CLOSE, {0, 0});
    skin->drop();
}

} // namespace
