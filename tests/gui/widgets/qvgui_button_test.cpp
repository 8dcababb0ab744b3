/*
 * Checks how a GUI button turns mouse and keyboard input into state changes, parent events, sounds
 * and signals, and how it draws, saves and loads itself. The input tests post events to the
 * environment and compare a shared log; parent events, the click sound and watched signals land
 * there in order of arrival, so one vector comparison proves both content and sequence. ButtonTest
 * builds the parent, the button and the signal watchers; ButtonLayoutTest adds driver textures and
 * a way to load a button from attributes. Tests that judge only a later step clear the log first.
 */
#include "gui/toolkit/qvgui_attributes.h"
#include "gui/widgets/qvgui_button.h"
#include "gui/widgets/qvgui_tint.h"

#include "support/fake_texture.h"
#include "gui/widget_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

using irr::core::recti;
using irr::video::SColor;
using irr::video::SColorf;
using qvgui::QVGUIButton;

TEST(ElementTint, MultipliesEachChannelAndClampsFactorsAboveOne)
{
    struct Case
    {
        SColor color;
        SColorf tint;
        SColor expected;
    };
    // SColor takes alpha first while SColorf takes it last, so the fourth row's tint has alpha 0
    // and only the first number of its result changes. Products are cut, not rounded: 101 * 0.5 =
    // 50.5 gives 50. Negative factors end at 0.
    const Case cases[] = {
        {SColor(200, 10, 20, 30), SColorf(1, 1, 1, 1), SColor(200, 10, 20, 30)},
        {SColor(255, 255, 255, 255), SColorf(0.5f, 0.5f, 0.5f, 0.5f), SColor(127, 127, 127, 127)},
        {SColor(255, 101, 101, 101), SColorf(0.5f, 0.5f, 0.5f, 1), SColor(255, 50, 50, 50)},
        {SColor(255, 1, 2, 3), SColorf(1, 1, 1, 0), SColor(0, 1, 2, 3)},
        // One channel away from neutral changes that channel alone.
        {SColor(255, 100, 100, 100), SColorf(1, 0.5f, 1, 1), SColor(255, 100, 50, 100)},
        {SColor(255, 100, 100, 100), SColorf(1, 1, 0.5f, 1), SColor(255, 100, 100, 50)},
        // Brightening saturates each channel instead of wrapping round.
        {SColor(255, 200, 100, 50), SColorf(2, 2, 2, 2), SColor(255, 255, 200, 100)},
        {SColor(255, 200, 100, 50), SColorf(-1, 1, 1, 1), SColor(255, 0, 100, 50)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qvgui::applyTint(c.color, c.tint).color, c.expected.color) << std::hex << c.expected.color;
    // Turning a tint into a colour rounds instead of cutting: 0.5 * 255 = 127.5 becomes 128 here,
    // where applyTint gives 127. The alpha factor 1.5 is held at 255.
    EXPECT_EQ(qvgui::tintColor(SColorf(0.5f, 1, 0, 1.5f)).color, SColor(255, 128, 255, 0).color);
}

// The base class supplies the environment, the input helpers and the recorders for log, cursors,
// skin and font. Both pointers refer to elements kept alive by the element tree, so tests must not
// drop them.
class ButtonTest : public ::testing::Test, protected WidgetEnvironment
{
protected:
    ButtonTest()
    {
        parent = new EventRecordingParent(environment(), recti(0, 0, 400, 300), log);
        parent->setIdName("parent");
        // Gives up the reference that came with new; the tree's own reference keeps the parent
        // alive for the test.
        parent->drop();
        button = static_cast<QVGUIButton*>(
            environment().addCustomButton(recti(10, 10, 110, 40), parent, -1, L"Go"));
        // The id name becomes the prefix of the button's events in the log, as in "go:5".
        button->setIdName("go");
        button->setSoundClick("click.wav");
        watch(button->button_clicked, "clicked");
        watch(button->button_down, "down");
        watch(button->button_up, "up");
    }

    EventRecordingParent* parent;
    QVGUIButton* button;
};

TEST_F(ButtonTest, ClickInsideReportsUpThenParentThenSoundThenSignal)
{
    click(50, 20);
    // The button is already up when the click is reported, and its own signal comes last, after
    // the parent and the sound.
    EXPECT_EQ(log, (std::vector<std::string>{"down", "up", "go:5", "sound click.wav/3", "clicked"}));
    EXPECT_FALSE(button->isPressed());
    EXPECT_FALSE(button->isClickShiftDown());
    // Pressing shows the highlighted arrow; releasing goes back to the element's own cursor.
    EXPECT_EQ(cursors.front(), 1);
}

TEST_F(ButtonTest, ReleasingOutsideReleasesWithoutAClick)
{
    // Presses at (50, 20), inside the button, and releases at (300, 200), which is still inside
    // the parent but outside the button.
    click(50, 20, 300, 200);
    EXPECT_EQ(log, (std::vector<std::string>{"down", "up"}));
}

TEST_F(ButtonTest, ShiftAndControlOfTheReleaseAreKept)
{
    environment().postEventFromUser(MouseEvent(irr::EMIE_LMOUSE_PRESSED_DOWN, 50, 20));
    // The two events are posted by hand because the modifiers are set on the release alone; the
    // button has to take them from there and not from the press.
    irr::SEvent release = MouseEvent(irr::EMIE_LMOUSE_LEFT_UP, 50, 20);
    release.MouseInput.Shift = true;
    release.MouseInput.Control = true;
    environment().postEventFromUser(release);
    EXPECT_TRUE(button->isClickShiftDown());
    EXPECT_TRUE(button->isClickControlDown());
}

// With the mouse, a push button changes state at a release inside it. Each such click sends event
// 33 for the toggle and then the full click sequence, whether the button ends up pressed or not,
// so "down" and "up" come from separate clicks.
TEST_F(ButtonTest, PushButtonTogglesAndClicksEachTime)
{
    button->setIsPushButton(true);
    click(50, 20);
    EXPECT_TRUE(button->isPressed());
    click(50, 20);
    EXPECT_FALSE(button->isPressed());
    EXPECT_EQ(log, (std::vector<std::string>{"down", "go:33", "go:5", "sound click.wav/3", "clicked", "up",
                                             "go:33", "go:5", "sound click.wav/3", "clicked"}));
    log.clear();
    // A release outside leaves no trace at all: a push button reports nothing at the press, unlike
    // a normal button, which would have logged "down" and "up".
    click(50, 20, 300, 200);
    EXPECT_FALSE(button->isPressed());
    EXPECT_TRUE(log.empty());
}

TEST_F(ButtonTest, KeysPressOnDownAndClickOnRelease)
{
    button->setAllowFocus(true);
    ASSERT_TRUE(environment().setFocus(button));
    // Taking the focus may log events of its own, which would spoil the exact comparison below.
    log.clear();
    key(irr::KEY_RETURN, true);
    EXPECT_TRUE(button->isPressed());
    key(irr::KEY_RETURN, false);
    EXPECT_EQ(log, (std::vector<std::string>{"down", "up", "go:5", "sound click.wav/3", "clicked"}));

    log.clear();
    key(irr::KEY_SPACE, true);
    // Escape during a held key lifts the button without a click, and the later release of Space
    // must then add nothing.
    key(irr::KEY_ESCAPE, true);
    key(irr::KEY_SPACE, false);
    EXPECT_EQ(log, (std::vector<std::string>{"down", "up"}));
}

// Differs from the mouse: both key strokes toggle the button and send event 33, but only the one
// that leaves it pressed goes on to the click, the sound and the signal. The second stroke ends
// after "up" and "go:33".
TEST_F(ButtonTest, KeyboardPushButtonClicksOnReleaseOnlyWhenToggledOn)
{
    button->setIsPushButton(true);
    button->setAllowFocus(true);
    ASSERT_TRUE(environment().setFocus(button));
    log.clear();
    key(irr::KEY_SPACE, true);
    key(irr::KEY_SPACE, false);
    EXPECT_EQ(log, (std::vector<std::string>{"down", "go:33", "go:5", "sound click.wav/3", "clicked"}));
    log.clear();
    key(irr::KEY_SPACE, true);
    key(irr::KEY_SPACE, false);
    EXPECT_EQ(log, (std::vector<std::string>{"up", "go:33"}));
}

TEST_F(ButtonTest, FocusOnlyWhenAllowed)
{
    click(50, 20);
    EXPECT_NE(environment().getFocus(), button);
    // The refusal also covers focus requested by code, not just focus gained through a click.
    EXPECT_FALSE(environment().setFocus(button));
    button->setAllowFocus(true);
    click(50, 20);
    EXPECT_EQ(environment().getFocus(), button);
}

// A trigger from code skips the press state, the parent event and the sound, so only listeners of
// the signal learn of it.
TEST_F(ButtonTest, TriggerEmitsOnlyTheSignal)
{
    button->trigger();
    EXPECT_EQ(log, (std::vector<std::string>{"clicked"}));
}

TEST_F(ButtonTest, DisabledButtonIgnoresClicks)
{
    button->setEnabled(false);
    click(50, 20);
    EXPECT_FALSE(button->isPressed());
    // Counts single entries instead of comparing the whole log, so other events that reach the log
    // do not matter here.
    EXPECT_EQ(std::count(log.begin(), log.end(), "clicked"), 0) << ::testing::PrintToString(log);
    EXPECT_EQ(std::count(log.begin(), log.end(), "down"), 0);
}

// The handler detaches the button while its signal is still being emitted, so emission has to
// survive losing its sender. The last log entry shows that nothing is reported afterwards. The
// fixture's button pointer is not used again after the click.
TEST_F(ButtonTest, AHandlerMayRemoveTheButtonItClicked)
{
    struct Remover : qvgui::SlotHolder
    {
        QVGUIButton* button;
        void remove() { button->remove(); }
    } remover;
    remover.button = button;
    button->button_clicked.connect(&remover, &Remover::remove);
    click(50, 20);
    EXPECT_TRUE(parent->getChildren().empty());
    EXPECT_EQ(log.back(), "clicked");
}

TEST_F(ButtonTest, DrawsPaneAndCentredCaptionInTheTint)
{
    button->setTint(SColorf(0.5f, 0.5f, 0.5f, 1));
    // Draws the button directly instead of the whole environment, so the recorders hold this
    // button's output alone.
    button->draw();
    ASSERT_EQ(skin->operations(), (std::vector<std::string>{"buttonPane"}));
    EXPECT_EQ(skin->calls[0].rect, recti(10, 10, 110, 40));
    EXPECT_FLOAT_EQ(skin->calls[0].tint.r, 0.5f);
    ASSERT_EQ(font->drawn.size(), 1u);
    EXPECT_EQ(font->drawn[0].text, L"Go");
    EXPECT_TRUE(font->drawn[0].hcenter && font->drawn[0].vcenter);
    EXPECT_EQ(
        font->drawn[0].color.color,
        qvgui::applyTint(skin->getColor(irr::gui::EGDC_BUTTON_TEXT), SColorf(0.5f, 0.5f, 0.5f, 1)).color);

    // Pressed moves only the top edge of the caption rectangle, from 10 to 12; a vertically
    // centred text therefore sinks by one pixel, its middle going from 25 to 26. Disabled switches
    // to the grey text colour, which is still tinted.
    button->setPressed(true);
    button->setEnabled(false);
    button->draw();
    EXPECT_EQ(skin->operations().back(), "buttonPanePressed");
    EXPECT_EQ(font->drawn[1].rect, recti(10, 12, 110, 40));
    EXPECT_EQ(font->drawn[1].color.color,
              qvgui::applyTint(skin->getColor(irr::gui::EGDC_GRAY_TEXT), SColorf(0.5f, 0.5f, 0.5f, 1)).color);

    // Without a border the skin gets no third call. The override colour wins over the grey of the
    // disabled state and is tinted too: 1, 2, 3 at half become 0, 1, 1.
    button->setDrawBorder(false);
    button->setOverrideTextColor(SColor(255, 1, 2, 3));
    button->enableOverrideTextColor(true);
    button->draw();
    EXPECT_EQ(skin->calls.size(), 2u);
    EXPECT_EQ(font->drawn[2].color.color, SColor(255, 0, 1, 1).color);
}

class ButtonLayoutTest : public ButtonTest
{
protected:
    // Registers a blank square texture with the driver under the given name, so later lookups by
    // that name need no file. The driver owns the result; callers must not drop it.
    irr::video::ITexture* Texture(const char* name, irr::u32 size)
    {
        irr::video::IVideoDriver* driver = toolkit.device.driver();
        irr::video::IImage* image =
            driver->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2du(size, size));
        irr::video::ITexture* texture = driver->addTexture(name, image);
        image->drop();
        return texture;
    }

    // A new button that read the attributes.
    QVGUIButton* Loaded(qvgui::QVGUIAttributes& attributes)
    {
        auto* loaded = static_cast<QVGUIButton*>(environment().addCustomButton(recti(0, 0, 10, 10), parent));
        loaded->deserializeAttributes(&attributes);
        return loaded;
    }
};

// Sets values that differ from what a missing attribute would give, then reads them back on a
// second button. Push mode matters for the pressed state, since a normal button ignores it on
// loading. The rectangles are smaller than their textures, so falling back to the whole image
// would show.
TEST_F(ButtonLayoutTest, AttributesSurviveSaveAndLoad)
{
    irr::video::ITexture* normal = Texture("normal.png", 16);
    irr::video::ITexture* pressed = Texture("pressed.png", 8);
    button->setIsPushButton(true);
    button->setPressed(true);
    button->setImage(normal, recti(0, 0, 8, 8));
    button->setPressedImage(pressed, recti(1, 1, 4, 4));
    button->setDrawBorder(false);
    button->setUseAlphaChannel(true);
    button->setIsFlashing(true);
    button->enableOverrideTextColor(true);
    button->setOverrideTextColor(SColor(255, 9, 8, 7));
    button->setHoveredImage(normal, recti(2, 2, 6, 6));
    button->setAllowFocus(true);

    auto* attributes = new qvgui::QVGUIAttributes(toolkit.device.device->getVideoDriver());
    button->serializeAttributes(attributes);
    QVGUIButton* loaded = Loaded(*attributes);
    attributes->drop();

    EXPECT_TRUE(loaded->isPushButton());
    EXPECT_TRUE(loaded->isPressed());
    EXPECT_EQ(loaded->getImage(), normal);
    EXPECT_EQ(loaded->getImageRect(), recti(0, 0, 8, 8));
    EXPECT_EQ(loaded->getPressedImage(), pressed);
    EXPECT_EQ(loaded->getPressedImageRect(), recti(1, 1, 4, 4));
    EXPECT_FALSE(loaded->isDrawingBorder());
    EXPECT_TRUE(loaded->isAlphaChannelUsed());
    EXPECT_TRUE(loaded->isFlashing());
    EXPECT_EQ(loaded->getSoundClick(), "click.wav");
    EXPECT_EQ(loaded->getIdName(), "go");
    EXPECT_EQ(loaded->getHoveredImage(), normal);
    EXPECT_TRUE(loaded->getAllowFocus());
}

TEST_F(ButtonLayoutTest, MissingAttributesTakeTheirLayoutMeaning)
{
    Texture("only.png", 16);
    auto* attributes = new qvgui::QVGUIAttributes(toolkit.device.device->getVideoDriver());
    attributes->addTexture("Image", toolkit.device.driver()->getTexture("only.png"));
    // A normal button ignores "Pressed".
    attributes->addBool("Pressed", true);
    QVGUIButton* loaded = Loaded(*attributes);
    attributes->drop();

    EXPECT_FALSE(loaded->isPressed());
    // Without "Border" no pane is drawn; without "PressedImage" the image stays the pressed image.
    EXPECT_FALSE(loaded->isDrawingBorder());
    EXPECT_EQ(loaded->getPressedImage(), loaded->getImage());
    EXPECT_EQ(loaded->getPressedImageRect(), loaded->getImageRect());
    EXPECT_FALSE(loaded->getAllowFocus());
}

// Binds a string signal to slots found by name; emitting a path makes the button look up the
// texture itself. The pressed image follows because none was set before.
TEST_F(ButtonLayoutTest, ImageSlotsSetImagesByPath)
{
    irr::video::ITexture* texture = Texture("slot.png", 4);
    sigslot::signal1<const irr::core::stringw&> path;
    qvgui::BindingRegistry& registry = environment().getBindingRegistry();
    ASSERT_TRUE(registry.ConnectToHolder(&path, button, "setHoveredImage"));
    ASSERT_TRUE(registry.ConnectToHolder(&path, button, "setImage"));
    path.emit(L"slot.png");
    EXPECT_EQ(button->getHoveredImage(), texture);
    EXPECT_EQ(button->getImage(), texture);
    EXPECT_EQ(button->getPressedImage(), texture);

    sigslot::signal0 wrongShape;
    // Connecting fails with false when the signal carries no string, and also when the target does
    // not offer the slot.
    EXPECT_FALSE(registry.ConnectToHolder(&wrongShape, button, "setImage"));
    EXPECT_FALSE(registry.ConnectToHolder(&path, parent, "setImage"));
}

TEST_F(ButtonTest, AnImageWithoutRectangleShowsWholeAndServesAsPressedImage)
{
    // These textures live on the stack and end before the fixture does. The button must have let
    // go of both by the end of the body, which is why the image and the pressed image are each set
    // to null.
    FakeTexture first("first", 24, 12);
    FakeTexture second("second", 6, 6);
    button->setImage(&first);
    EXPECT_EQ(button->getImageRect(), recti(0, 0, 24, 12));
    EXPECT_EQ(button->getPressedImage(), &first);
    EXPECT_EQ(button->getPressedImageRect(), recti(0, 0, 24, 12));
    // Once there is a pressed image, a new image leaves it; a null image keeps the rectangle.
    button->setImage(&second);
    EXPECT_EQ(button->getPressedImage(), &first);
    button->setImage(nullptr);
    EXPECT_EQ(button->getImageRect(), recti(0, 0, 6, 6));
    button->setPressedImage(nullptr);
    // The button held one reference on each texture while it kept it.
    EXPECT_EQ(first.getReferenceCount(), 1);
    EXPECT_EQ(second.getReferenceCount(), 1);
}

// A sprite set without a bank is dropped, not remembered: assigning the bank later leaves the
// index at -1. The index is not checked against the bank, since 3 is accepted for an empty one.
TEST_F(ButtonLayoutTest, SpritesNeedABankFirst)
{
    button->setSprite(irr::gui::EGBS_BUTTON_UP, 3, SColor(255, 255, 255, 255), true);
    EXPECT_EQ(button->getSprite(irr::gui::EGBS_BUTTON_UP).Index, -1);
    button->setSpriteBank(environment().addEmptySpriteBank("bank"));
    EXPECT_EQ(button->getSprite(irr::gui::EGBS_BUTTON_UP).Index, -1);
    button->setSprite(irr::gui::EGBS_BUTTON_UP, 3, SColor(255, 255, 255, 255), true);
    EXPECT_EQ(button->getSprite(irr::gui::EGBS_BUTTON_UP).Index, 3);
}

// An element built by type name starts with a 100 by 100 rectangle and as a tab stop, before any
// attributes are read.
TEST_F(ButtonTest, TheFactoryBuildsButtonsFromLayouts)
{
    irr::gui::IGUIElement* built = environment().addGUIElement("customButton", parent);
    ASSERT_NE(dynamic_cast<QVGUIButton*>(built), nullptr);
    EXPECT_EQ(built->getRelativePosition(), recti(0, 0, 100, 100));
    EXPECT_TRUE(built->isTabStop());
}
