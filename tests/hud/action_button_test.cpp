// The action button: its events with and without a bound interface, the registry entry it removes, its
// attribute round trip and the geometry of its progress bars.
#include "gui/toolkit/qvgui_attributes.h"
#include "gui/widgets/qvgui_static_text.h"
#include "hud/action_button.h"
#include "hud/action_interface.h"

#include "gui/widget_fixtures.h"
#include "support/fake_texture.h"

#include <gtest/gtest.h>

using irr::core::recti;
using qvgui::ActionRegistry;
using qvgui::IActionInterface;
using qvgui::QVGUIActionButton;

namespace
{

// Records what the button asks it to do.
class RecordingAction : public IActionInterface
{
public:
    // The log is shared with the fixture, so calls on the action line up in order with the
    // button's signals and the parent's events.
    explicit RecordingAction(std::vector<std::string>& log) : log_(log) {}
    void activate() override { log_.push_back("activate"); }
    void activateSecondary() override { log_.push_back("secondary"); }
    float getProgress() override { return progress; }
    int32_t getSegmentCount() override { return segments; }
    const irr::core::stringw& getTopRightText() override { return topRight; }

    const irr::core::stringw& getBottomText() override { return bottom; }

    // These fields are public so that a test can change what the next draw reads from the action.
    float progress = 0.25f;
    irr::core::stringw topRight = L"7";
    irr::core::stringw bottom;
    int32_t segments = 0;

private:
    std::vector<std::string>& log_;
};

// Places a 50 by 50 button at (10, 10) inside a parent that records events. A click at (30, 30)
// hits the button, while (300, 200) lies in the parent alone. The button's signals, the parent's
// events and the action's calls all go into one log, so the tests can compare their order.
class ActionButtonTest : public ::testing::Test, protected WidgetEnvironment
{
protected:
    ActionButtonTest()
    {
        parent = new EventRecordingParent(environment(), recti(0, 0, 400, 300), log);
        parent->setIdName("bar");
        parent->drop();
        button = new QVGUIActionButton(&environment(), parent, recti(10, 10, 60, 60));
        // The parent now keeps the button alive, so removing the button from it destroys the
        // button at once.
        button->drop();
        // The parent's entries start with this name followed by the event number, such as "slot:5"
        // for a click; seen() filters by it.
        button->setIdName("slot");
        watch(button->button_clicked, "clicked");
        watch(button->button_right_clicked, "right");
        watch(button->button_down, "down");
        watch(button->button_up, "up");
    }
    // The registry is shared by the whole process, so entries left here would be found by the next
    // test.
    ~ActionButtonTest() override { ActionRegistry::Get().Clear(); }

    void bind(const char* tag)
    {
        // The tag may be set before its entry exists, because the button looks the interface up by
        // tag when it needs it.
        button->setActionTag(tag);
        // The new action is handed to the registry; the tests never release it themselves.
        ActionRegistry::Get().Set(tag, new RecordingAction(log));
    }

    // The log without the focus changes the parent also hears of.
    std::vector<std::string> seen() const
    {
        std::vector<std::string> entries;
        for (const std::string& entry : log)
            if (entry != "slot:0" && entry != "slot:1")
                entries.push_back(entry);
        return entries;
    }

    EventRecordingParent* parent;
    QVGUIActionButton* button;
};

TEST_F(ActionButtonTest, AClickReportsToTheParentThenActivatesTheBoundInterface)
{
    bind("item0");
    click(30, 30);
    // The order is part of the contract: the parent hears of the click before the signal fires,
    // and the action runs last.
    EXPECT_EQ(seen(), (std::vector<std::string>{"down", "up", "slot:5", "clicked", "activate"}));

    // Unbound: the signals still come, nothing is activated.
    log.clear();
    // The entry for item0 stays in the registry; clearing the tag alone is enough to unbind the
    // button.
    button->setActionTag("");
    click(30, 30);
    EXPECT_EQ(seen(), (std::vector<std::string>{"down", "up", "slot:5", "clicked"}));
}

TEST_F(ActionButtonTest, ReleasingOutsideReleasesWithoutAClick)
{
    bind("item0");
    // Presses at (30, 30) and releases at (300, 200). The button still sends "up", but no click
    // event, signal or activation follows.
    click(30, 30, 300, 200);
    EXPECT_EQ(seen(), (std::vector<std::string>{"down", "up"}));
    EXPECT_FALSE(button->isPressed());
}

TEST_F(ActionButtonTest, ReturnClicksOnReleaseAndEscapeOnlyReleases)
{
    bind("item0");
    // Key events go to the focused element, so without focus the button would hear none of the
    // keys below.
    ASSERT_TRUE(environment().setFocus(button));
    key(irr::KEY_RETURN, true);
    key(irr::KEY_RETURN, false);
    EXPECT_EQ(seen(), (std::vector<std::string>{"down", "up", "slot:5", "clicked", "activate"}));

    log.clear();
    key(irr::KEY_RETURN, true);
    // Escape lifts the button while Return is still held. The later release of Return finds it no
    // longer pressed and adds nothing; otherwise it would click as above.
    key(irr::KEY_ESCAPE, true);
    key(irr::KEY_RETURN, false);
    EXPECT_EQ(seen(), (std::vector<std::string>{"down", "up"}));
}

TEST_F(ActionButtonTest, RightPressInsideActivatesTheSecondaryActionWithoutPressing)
{
    bind("item0");
    environment().postEventFromUser(MouseEvent(irr::EMIE_MOUSE_MOVED, 30, 30));
    environment().postEventFromUser(MouseEvent(irr::EMIE_RMOUSE_PRESSED_DOWN, 30, 30));
    // The press alone is enough, as no release is posted. Neither "down" nor a parent event
    // appears.
    EXPECT_EQ(seen(), (std::vector<std::string>{"right", "secondary"}));
    EXPECT_FALSE(button->isPressed());
}

TEST_F(ActionButtonTest, APushButtonTogglesOnEachClickAndIgnoresAReleaseOutside)
{
    button->setIsPushButton(true);
    click(30, 30);
    EXPECT_TRUE(button->isPressed());
    click(30, 30);
    EXPECT_FALSE(button->isPressed());
    // The first click leaves the button down and the second raises it, so "down" and "up" come one
    // per click. Both clicks report 33 and then 5 to the parent before the signal.
    EXPECT_EQ(seen(), (std::vector<std::string>{"down", "slot:33", "slot:5", "clicked", "up", "slot:33", "slot:5",
                                             "clicked"}));
    log.clear();
    // With the release outside, the toggle state stays as it was and nothing at all is logged,
    // unlike a normal button, which sends "down" and "up".
    click(30, 30, 300, 200);
    EXPECT_TRUE(seen().empty());
}

TEST_F(ActionButtonTest, DestroyingAButtonRemovesItsTagsEntryEvenWhenAnotherButtonSharesIt)
{
    bind("item3");
    auto* twin = new QVGUIActionButton(&environment(), parent, recti(70, 10, 120, 60));
    twin->setActionTag("item3");
    auto* untagged = new QVGUIActionButton(&environment(), parent, recti(130, 10, 180, 60));
    ActionRegistry::Get().Set("other", new IActionInterface());
    // The test still holds a reference to this button, so remove() only detaches it and the drop()
    // below destroys it. Having no tag, it takes no entry along: item3 and other remain.
    untagged->remove();
    untagged->drop();
    EXPECT_EQ(ActionRegistry::Get().Size(), 2u);

    button->remove();
    EXPECT_FALSE(ActionRegistry::Get().Contains("item3"));
    // The twin's own tag has not changed, yet it must now find nothing and not return the
    // interface that went with the other button.
    EXPECT_EQ(twin->boundInterface(), nullptr);
    twin->drop();
}

TEST_F(ActionButtonTest, AnEmptyOrMissingTagFindsNothing)
{
    // Even with something set under the empty tag, Find must return null; otherwise every button
    // without a tag would share that interface.
    ActionRegistry::Get().Set("", new IActionInterface());
    EXPECT_EQ(ActionRegistry::Get().Find(""), nullptr);
    EXPECT_EQ(ActionRegistry::Get().Find("item9"), nullptr);
    EXPECT_EQ(button->boundInterface(), nullptr);
}

TEST_F(ActionButtonTest, TheBoundInterfaceFollowsTheRegistryAndTheTag)
{
    bind("item1");
    IActionInterface* first = button->boundInterface();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(button->boundInterface(), first);

    auto* second = new RecordingAction(log);
    // Replaces the entry while the button's tag stays the same. A pointer remembered from the
    // earlier lookup would be out of date here.
    ActionRegistry::Get().Set("item1", second);
    EXPECT_EQ(button->boundInterface(), second);

    auto* other = new RecordingAction(log);
    ActionRegistry::Get().Set("item2", other);
    button->setActionTag("item2");
    EXPECT_EQ(button->boundInterface(), other);
    // The tag alone changes: the registry is as it was.
    button->setActionTag("item1");
    EXPECT_EQ(button->boundInterface(), second);
    qvgui::QVGUIAttributes attributes(environment().getVideoDriver());
    button->serializeAttributes(&attributes);
    // Overwrites the saved tag item1, so loading has to move the binding to item2 just as
    // setActionTag would.
    attributes.setAttribute("ActionTag", "item2");
    button->deserializeAttributes(&attributes);
    EXPECT_EQ(button->boundInterface(), other);

    // Removing an entry and clearing the registry must both reach the button, even though its tag
    // still names the entry.
    ActionRegistry::Get().Remove("item2");
    EXPECT_EQ(button->boundInterface(), nullptr);
    ActionRegistry::Get().Clear();
    button->setActionTag("item1");
    EXPECT_EQ(button->boundInterface(), nullptr);
}

TEST_F(ActionButtonTest, TheLocalActiveFlagToggles)
{
    // The flag starts off and the call returns the new state, so the first toggle gives true and
    // the second false.
    EXPECT_TRUE(button->toggleActiveState());
    EXPECT_FALSE(button->toggleActiveState());
    button->enableActiveState();
    EXPECT_TRUE(button->isLocallyActive());
    button->disableActiveState();
    EXPECT_FALSE(button->isLocallyActive());
}

TEST_F(ActionButtonTest, DrawingTakesTheLabelsAndBarsFromTheInterface)
{
    bind("item0");
    button->draw();
    EXPECT_TRUE(button->topRightLabel()->isVisible());
    EXPECT_STREQ(button->topRightLabel()->getText(), L"7");
    // Without an interface there is no text to show, so the next draw hides the label and does not
    // leave the old "7" standing.
    button->setActionTag("");
    button->draw();
    EXPECT_FALSE(button->topRightLabel()->isVisible());
}

TEST_F(ActionButtonTest, TheLabelsFollowALineHeightChangeOfTheSkinFont)
{
    // The same glyphs one and a half times as tall.
    class TallFont : public FixedWidthFont
    {
    public:
        irr::core::dimension2du getDimension(const wchar_t* text) const override
        {
            // Widths stay as they are and the height alone grows, so any change in the label comes
            // from the line height.
            const irr::core::dimension2du size = FixedWidthFont::getDimension(text);
            return {size.Width, size.Height * 3 / 2};
        }
    };
    bind("item0");
    button->draw();
    // The label is inset 5 from both sides of the 50 wide button, so it runs from 5 to 45. It
    // starts 2 below the top and is one line high.
    EXPECT_EQ(button->topRightLabel()->getRelativePosition(), recti(5, 2, 45, 2 + FixedWidthFont::kHeight));

    auto* tall = new TallFont();
    auto* tallSkin = new RecordingSkin(tall);
    environment().setSkin(tallSkin);
    // The text is still "7", so the label must be laid out again because of the font alone.
    button->draw();
    EXPECT_EQ(button->topRightLabel()->getRelativePosition(), recti(5, 2, 45, 2 + FixedWidthFont::kHeight * 3 / 2));
    // The fixture's skin goes back before the drops, so the environment no longer uses the tall
    // one when the test gives up its references.
    environment().setSkin(skin);
    tallSkin->drop();
    tall->drop();
}

TEST_F(ActionButtonTest, AButtonThatFitsItsBottomTextNeverGrowsPast400)
{
    bind("mission0");
    // The cast relies on bind having just stored a RecordingAction under this tag.
    auto* action = static_cast<RecordingAction*>(ActionRegistry::Get().Find("mission0"));
    qvgui::QVGUIAttributes attributes(environment().getVideoDriver());
    button->serializeAttributes(&attributes);
    // An unset override is not saved, so it is added here rather than changed. Its top, 20, is
    // where the text starts in the height check below.
    attributes.addRect("BottomTextRectOverride", recti(5, 20, 45, 40));
    button->deserializeAttributes(&attributes);

    action->bottom = L"Short";
    button->draw();
    // It fits the label: its text's top plus the text's height.
    EXPECT_EQ(button->getRelativePosition().getHeight(), 20 + button->bottomLabel()->getTextHeight());
    EXPECT_LT(button->getRelativePosition().LowerRightCorner.Y, 400);

    // 60 copies of 25 characters make 1500, far more than a label 40 wide can show above the
    // limit.
    std::wstring text;
    for (int line = 0; line < 60; ++line)
        text += L"A long mission objective ";
    action->bottom = text.c_str();
    button->draw();
    // The limit applies to the lower edge and not to the height: the button starts at 10, so it
    // ends up 390 high.
    EXPECT_EQ(button->getRelativePosition().LowerRightCorner.Y, 400);
}

TEST(ActionButtonGeometry, DividersCutTheBarIntoEqualSegments)
{
    struct Case
    {
        int segments;
        std::vector<irr::s32> xs;
    };
    // n segments need n - 1 dividers, so 0 and 1 give none. The places fit a width of 20, one more
    // than the 19 passed, rounded down: for three segments 10 + 20/3 gives 16 and 10 + 40/3 gives
    // 23.
    const Case cases[] = {{0, {}}, {1, {}}, {2, {20}}, {4, {15, 20, 25}}, {3, {16, 23}}};
    for (const Case& c : cases)
        EXPECT_EQ(qvgui::SegmentDividers(10, 19, c.segments), c.xs) << c.segments;
}

TEST(ActionButtonGeometry, BarsAreCentredHorizontallyAtTheirOffset)
{
    // The button is 50 wide and the bar 30, which leaves 10 on each side: 20 to 50. The offset
    // counts from the button's top: 20 + 40 = 60. In the next case the one spare pixel halves to
    // 0.
    EXPECT_EQ(qvgui::ProgressBarRect(recti(10, 20, 60, 70), {30, 4}, 40), recti(20, 60, 50, 64));
    EXPECT_EQ(qvgui::ProgressBarRect(recti(0, 0, 31, 31), {30, 4}, 0), recti(0, 0, 30, 4));
}

TEST(ActionButtonGeometry, ATintColourAveragesOnlyItsNonZeroChannels)
{
    // Red is (255 + 100) / 2, about 177, and blue (127.5 + 255) / 2, about 191. Green is 0 in the
    // second colour and so keeps its 255 instead of being halved. Alpha stays at 0.75.
    const irr::video::SColorf blended =
        qvgui::BlendIntoTint(irr::video::SColorf(1, 1, 0.5f, 0.75f), irr::video::SColor(0, 100, 0, 255));
    EXPECT_NEAR(blended.r * 255, 177, 0.5);
    EXPECT_NEAR(blended.g * 255, 255, 0.5);
    EXPECT_NEAR(blended.b * 255, 191, 0.5);
    EXPECT_FLOAT_EQ(blended.a, 0.75f);
}

// The buttons here have no parent, so the recording fixture is not needed, just an environment
// with a video driver for the attributes.
class ActionButtonAttributesTest : public ::testing::Test, protected WidgetEnvironment
{
};

TEST_F(ActionButtonAttributesTest, SavingAndLoadingKeepsEveryLookAndTheTag)
{
    // The textures are declared first so that they outlast the attribute sets that refer to them.
    // The buttons that use them are released by hand at the end.
    FakeTexture image("bar.png", 40, 30);
    FakeTexture second("second.png", 20, 4);
    auto* saved = new QVGUIActionButton(&environment(), nullptr, recti(0, 0, 40, 40));
    saved->setImage(&image, recti(1, 2, 11, 12));
    saved->setTagImage(&image);
    saved->setProgressEmptyImage2(&second);
    saved->setProgressFilledImage2(&second);
    saved->setActionTag("target");
    saved->setDrawBorder(false);
    qvgui::QVGUIAttributes attributes(environment().getVideoDriver());
    saved->serializeAttributes(&attributes);
    EXPECT_FALSE(attributes.existsAttribute("Pressed"));
    EXPECT_FALSE(attributes.existsAttribute("BottomTextRectOverride"));

    auto* loaded = new QVGUIActionButton(&environment(), nullptr, recti(0, 0, 40, 40));
    // Pressed beforehand, so that loading has something to reset: the saved set has no "Pressed",
    // and a missing one must read as not pressed.
    loaded->setPressed(true);
    loaded->deserializeAttributes(&attributes);
    EXPECT_FALSE(loaded->isPressed());
    EXPECT_EQ(loaded->getActionTag(), "target");
    EXPECT_FALSE(loaded->isDrawingBorder());
    EXPECT_EQ(loaded->getTagImage(), &image);
    // Saving the loaded button again brings out the rectangles and bar images, to be compared with
    // what was first set.
    qvgui::QVGUIAttributes again(environment().getVideoDriver());
    loaded->serializeAttributes(&again);
    EXPECT_EQ(again.getAttributeAsRect("ImageRect"), recti(1, 2, 11, 12));
    // The tag image was set whole: its rectangle is the texture's.
    EXPECT_EQ(again.getAttributeAsRect("TagImageRect"), recti(0, 0, 40, 30));
    EXPECT_EQ(again.getAttributeAsTexture("ProgressEmptyImage2"), &second);
    EXPECT_EQ(again.getAttributeAsTexture("ProgressFilledImage2"), &second);
    for (QVGUIActionButton* button : {saved, loaded})
    {
        button->remove();
        // No parent holds these buttons, so this gives up the reference the test got from new.
        button->drop();
    }
}

} // namespace
