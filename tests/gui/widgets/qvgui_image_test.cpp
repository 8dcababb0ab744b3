/*
 * Tests the picture widgets: an image's clipping, texture placement, sprite lookup, attributes and
 * signal slots, the check on image paths, a hyperlink and a four-colour rectangle. The fixtures
 * create their widget inside a test environment, and the tests then set properties, post events or
 * draw a frame. Results are read from getters or from doubles that record skin calls and opened
 * addresses. The recorded calls pile up from frame to frame, so a test that draws twice clears
 * them in between.
 */
#include "gui/skin/qvgui_sprite_bank.h"
#include "gui/toolkit/qvgui_attributes.h"
#include "gui/widgets/qvgui_data_texture.h"
#include "gui/widgets/pictures/qvgui_hyperlink.h"
#include "gui/widgets/pictures/qvgui_image.h"
#include "gui/widgets/pictures/qvgui_rectangle.h"

#include "support/fake_texture.h"
#include "support/platform_doubles.h"
#include "gui/widget_fixtures.h"

#include <gtest/gtest.h>

using irr::core::recti;
using irr::video::SColor;
using qvgui::QVGUIImage;

namespace
{

// The image is 200 by 100 pixels at (10, 20) and the texture 40 by 30; the expected rectangles
// below follow from these sizes.
class ImageTest : public ::testing::Test, protected WidgetEnvironment
{
protected:
    ImageTest() { image = environment().addCustomImage(recti(10, 20, 210, 120), nullptr, -1, L""); }
    // Gives back the fixture's own reference from new. The environment is a base class, so it is
    // still alive here and goes after this body.
    ~ImageTest() override { texture->drop(); }

    QVGUIImage* image;
    FakeTexture* texture = new FakeTexture("picture.png", 40, 30);
};

TEST_F(ImageTest, ClipPercentagesHideTheRightAndBottomAndWidenTheLeftAndTop)
{
    EXPECT_EQ(image->clipRect(), recti(10, 20, 210, 120));
    // The order is left, top, right, bottom, in percent of the element's size: 25 of 200 takes 50
    // off the right (210 to 160), 50 of 100 takes 50 off the bottom (120 to 70).
    image->setClipPercentages(0, 0, 25, 50);
    EXPECT_EQ(image->clipRect(), recti(10, 20, 160, 70));
    // Left and top move outward instead: 10 - 50 = -40 and 20 - 50 = -30. The right and bottom are
    // back at their full values, so each call replaces the earlier percentages.
    image->setClipPercentages(25, 50, 0, 0);
    EXPECT_EQ(image->clipRect(), recti(-40, -30, 210, 120));
    // Edges that cross swap.
    image->setClipPercentages(0, 0, 150, 0);
    EXPECT_EQ(image->clipRect(), recti(-90, 20, 10, 120));
}

TEST_F(ImageTest, TheTextureIsPlacedAtItsCornerStretchedOrCentredAtNaturalSize)
{
    image->setImage(texture);
    struct Case
    {
        bool scale;
        bool centre;
        recti source;
        recti destination;
    };
    // Centred, the texture starts at 10 + (200 - 40) / 2 = 90 and 20 + (100 - 30) / 2 = 55.
    // Unscaled it keeps its 40 by 30 pixels, and stretched it takes the element's rectangle.
    const Case cases[] = {
        // An empty source is the whole texture.
        {false, false, recti(0, 0, 40, 30), recti(10, 20, 50, 50)},
        {true, false, recti(0, 0, 40, 30), recti(10, 20, 210, 120)},
        {false, true, recti(0, 0, 40, 30), recti(90, 55, 130, 85)},
        // Centring wins over stretching.
        {true, true, recti(0, 0, 40, 30), recti(90, 55, 130, 85)},
    };
    for (const Case& c : cases)
    {
        image->setScaleImage(c.scale);
        image->setCenterImage(c.centre);
        const QVGUIImage::TexturePlacement placement = image->texturePlacement();
        EXPECT_EQ(placement.source, c.source) << c.scale << c.centre;
        EXPECT_EQ(placement.destination, c.destination) << c.scale << c.centre;
    }
    // A part of the texture, centred: a picture larger than the element is left to the clip.
    image->setSourceRect(recti(0, 0, 300, 10));
    EXPECT_EQ(image->texturePlacement().destination, recti(-40, 65, 260, 75));
}

TEST_F(ImageTest, TheFirstAddFormTakesTheTexturesSizeAndAlpha)
{
    // The element's size comes from the texture: 5 + 40 = 45 and 6 + 30 = 36.
    QVGUIImage* sized =
        environment().addCustomImage(texture, irr::core::position2di(5, 6), true, nullptr, -1, L"t");
    EXPECT_EQ(sized->getRelativePosition(), recti(5, 6, 45, 36));
    EXPECT_TRUE(sized->isAlphaChannelUsed());
    EXPECT_EQ(sized->getImage(), texture);
    // Without a texture there is no size to take, so only the corner is checked.
    QVGUIImage* empty = environment().addCustomImage(nullptr, irr::core::position2di(5, 6), false);
    EXPECT_EQ(empty->getRelativePosition().UpperLeftCorner, irr::core::position2di(5, 6));
    EXPECT_FALSE(empty->isAlphaChannelUsed());
}

TEST_F(ImageTest, WithoutAPictureTheDarkFallbackIsDrawnAndAnUnknownSpriteIsLookedUpAgain)
{
    image->setSpriteBank("no such bank");
    image->setSpriteName("ship");
    environment().drawAll();
    // An ASSERT, because the first recorded call is read right after it.
    ASSERT_EQ(skin->operations(), (std::vector<std::string>{"rectangle"}));
    EXPECT_EQ(skin->calls[0].color, skin->getColor(irr::gui::EGDC_3D_DARK_SHADOW));
    EXPECT_EQ(skin->calls[0].rect, recti(10, 20, 210, 120));

    // The smallest bank that can resolve the name: one rectangle, one sprite whose single frame
    // refers to it, and the name given once the sprite exists.
    qvgui::QVGUISpriteBank* bank = environment().addEmptyToolkitSpriteBank("icons");
    bank->getPositions().push_back(recti(0, 0, 8, 8));
    qvgui::QVGUISprite sprite;
    sprite.frames.push_back({0, 0});
    bank->getSprites().push_back(sprite);
    bank->setSpriteName(0, "ship");
    image->setSpriteBank("icons");
    // Drops the call recorded by the first frame; an empty list after the next one then means that
    // the fallback was not drawn.
    skin->calls.clear();
    environment().drawAll();
    EXPECT_TRUE(skin->calls.empty());
    EXPECT_EQ(image->getSpriteIndex(), 0);
    // A new name is looked up again; one the bank lacks falls back.
    image->setSpriteName("station");
    environment().drawAll();
    EXPECT_EQ(skin->operations(), (std::vector<std::string>{"rectangle"}));
    EXPECT_EQ(image->getSpriteIndex(), -1);
}

TEST_F(ImageTest, AttributesRoundTripAndMissingOnesHideOrKeep)
{
    image->setImage(texture);
    image->setColor(SColor(255, 1, 2, 3));
    image->setCenterImage(true);
    // Stored while no sprite name is set, which is the case in which the index gets written.
    image->setSpriteIndex(4);
    auto* out = new qvgui::QVGUIAttributes(environment().getVideoDriver());
    image->serializeAttributes(out);
    EXPECT_EQ(out->getAttributeAsColor("Color"), SColor(255, 1, 2, 3));
    EXPECT_TRUE(out->getAttributeAsBool("CenterImage"));
    // The index is written only without a sprite name.
    EXPECT_EQ(out->getAttributeAsInt("SpriteIndex"), 4);
    image->setSpriteName("ship");
    // Without clearing, the index from the first save would still be there and the check below
    // would fail.
    out->clear();
    image->serializeAttributes(out);
    EXPECT_FALSE(out->existsAttribute("SpriteIndex"));
    out->drop();

    // A layout without "Color" draws in transparent black; without "ImageRect" the texture's size is used.
    auto* in = new qvgui::QVGUIAttributes(environment().getVideoDriver());
    in->addTexture("Texture", texture);
    image->deserializeAttributes(in);
    EXPECT_EQ(image->getColor(), SColor(0));
    EXPECT_EQ(image->getSourceRect(), recti(0, 0, 40, 30));
    in->drop();
}

TEST_F(ImageTest, NeverTakesTheFocusAndTheColourSlotReadsHex)
{
    EXPECT_FALSE(environment().setFocus(image));
    // The digits are read as alpha, red, green, blue: ff, 10, 20, 30.
    image->setColor(irr::core::stringw(L"ff102030"));
    EXPECT_EQ(image->getColor(), SColor(255, 0x10, 0x20, 0x30));
}

TEST(DataFolderPath, OnlyRelativePathsInsideTheDataFolderPass)
{
    struct Case
    {
        const char* path;
        bool allowed;
    };
    // Two dots count only as a whole path part: "UI/..png" passes while "UI/../../x.png" does not.
    // The backslash cases show that it separates parts as a slash does, and a drive letter or a
    // scheme is refused even without slashes after the colon.
    const Case cases[] = {{"UI/Images/a.png", true},    {"a.png", true},
                          {"UI/..png", true},           {"", false},
                          {"/etc/passwd", false},       {"../secret.png", false},
                          {"UI/../../x.png", false},    {"UI\\..\\x.png", false},
                          {"http://host/a.png", false}, {"C:/Windows/a.png", false},
                          {"\\\\share\\a", false},      {"file:a.png", false}};
    for (const Case& c : cases)
        EXPECT_EQ(qvgui::isDataFolderPath(c.path), c.allowed) << c.path;
}

TEST_F(ImageTest, LoadImageRefusesAPathOutsideTheDataFolderAndKeepsThePicture)
{
    // A picture has to be set first, or a refused load could not be told from one that cleared the
    // image.
    image->setImage(texture);
    image->loadImage(L"../../etc/passwd");
    EXPECT_EQ(image->getImage(), texture);
    image->loadImage(L"UI/none.png"); // loads nothing: unchanged as well
    EXPECT_EQ(image->getImage(), texture);
    // The slots are registered by the environment; each takes its own kind of signal only.
    sigslot::signal1<const irr::core::stringw&> load;
    // This signal carries a string while clearImage takes none, so the connection is refused with
    // false; the same signal then connects to loadImage.
    EXPECT_FALSE(environment().getBindingRegistry().ConnectToHolder(&load, image, "clearImage"));
    EXPECT_TRUE(environment().getBindingRegistry().ConnectToHolder(&load, image, "loadImage"));
    sigslot::signal0 clear;
    ASSERT_TRUE(environment().getBindingRegistry().ConnectToHolder(&clear, image, "clearImage"));
    clear.emit();
    EXPECT_EQ(image->getImage(), nullptr);
}

// --- hyperlink and rectangle ----------------------------------------------------------------------------

class HyperlinkTest : public ::testing::Test, protected WidgetEnvironment
{
protected:
    HyperlinkTest() : activeLauncher(launcher)
    {
        link = new qvgui::QVGUIHyperlink(&environment(), nullptr, 7, recti(10, 10, 110, 30), L"News",
                                         "https://example.org/news");
        link->drop();
    }

    RecordingLauncher launcher;
    ScopedActiveLauncher activeLauncher;
    qvgui::QVGUIHyperlink* link;
};

TEST_F(HyperlinkTest, IsAMediumBoldStaticTextWithTheHighlightedArrow)
{
    // The 7 given to the constructor is not kept as the id.
    EXPECT_EQ(link->getID(), -1);
    EXPECT_EQ(link->getFont(), 9);
    EXPECT_EQ(link->getCursor(), 1);
    EXPECT_STREQ(link->getTypeName(), "customStaticText");
    EXPECT_EQ(link->getOverrideColor(), SColor(101, 255, 255, 255));
}

TEST_F(HyperlinkTest, TakesTheHighlightColourWhileHovered)
{
    // Hovering is noticed in the frame's post-render step.
    environment().postEventFromUser(MouseEvent(irr::EMIE_MOUSE_MOVED, 50, 20));
    environment().drawAll();
    EXPECT_EQ(link->getOverrideColor(), skin->getColor(irr::gui::EGDC_HIGH_LIGHT));
    environment().postEventFromUser(MouseEvent(irr::EMIE_MOUSE_MOVED, 300, 200));
    environment().drawAll();
    // After leaving, the link takes the skin's button text colour, not the translucent white it
    // had before it was first hovered.
    EXPECT_EQ(link->getOverrideColor(), skin->getColor(irr::gui::EGDC_BUTTON_TEXT));
}

TEST_F(HyperlinkTest, APressOnTheEdgeOpensTheAddressAndAnEmptyAddressOpensNothing)
{
    // (110, 30) is exactly the lower right corner, so the edges belong to the link. The press goes
    // through the environment and so covers finding the element too.
    environment().postEventFromUser(MouseEvent(irr::EMIE_LMOUSE_PRESSED_DOWN, 110, 30));
    EXPECT_EQ(launcher.opened, (std::vector<std::string>{"https://example.org/news"}));
    link->setUrl(nullptr);
    EXPECT_EQ(link->getUrl(), nullptr);
    // Sent straight to the link: without an address the press still counts as handled, though
    // nothing is opened.
    EXPECT_TRUE(link->OnEvent(MouseEvent(irr::EMIE_LMOUSE_PRESSED_DOWN, 20, 20)));
    // An address that is not a web page is refused by the opener.
    link->setUrl("file:///etc/passwd");
    link->OnEvent(MouseEvent(irr::EMIE_LMOUSE_PRESSED_DOWN, 20, 20));
    // The one entry is from the first press; neither the missing address nor the file address
    // added another.
    EXPECT_EQ(launcher.opened.size(), 1u);
}

TEST(Rectangle, KeepsItsColoursUntintedAndThroughALayout)
{
    WidgetEnvironment gui;
    qvgui::QVGUIRectangle* rectangle = gui.environment().addRectangle(recti(0, 0, 10, 10));
    EXPECT_EQ(rectangle->getType(), 130);
    EXPECT_EQ(rectangle->getColors()[3], SColor(255, 255, 255, 255));
    // Sixteen different values, so that swapped corners or channels would show in the copy.
    rectangle->setColors(SColor(1, 2, 3, 4), SColor(5, 6, 7, 8), SColor(9, 10, 11, 12),
                         SColor(13, 14, 15, 16));
    auto* attributes = new qvgui::QVGUIAttributes(gui.environment().getVideoDriver());
    rectangle->serializeAttributes(attributes);
    qvgui::QVGUIRectangle* copy = gui.environment().addRectangle(recti(0, 0, 10, 10));
    copy->deserializeAttributes(attributes);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(copy->getColors()[i], rectangle->getColors()[i]);
    // Empty attributes do not keep the copy's colours: a missing one reads as 0, transparent
    // black.
    attributes->clear();
    copy->deserializeAttributes(attributes);
    EXPECT_EQ(copy->getColors()[0], SColor(0));
    attributes->drop();
    // The factory row builds nothing, by design.
    EXPECT_EQ(gui.environment().addGUIElement("rectangle"), nullptr);
}

} // namespace
