/*
 * Drives the blocking message and text boxes on the null driver. A show call runs its own frame
 * loop and returns only once the box has ended, so a test queues its steps beforehand and the
 * frame hook runs one of them per frame from inside that loop. A step finds the open window, posts
 * mouse or key events through the device, and returns true to go on or false to end the loop as a
 * stopped device would. The last test makes no manager, so its boxes go to standard error.
 */
#include "app/modal_boxes.h"

#include "app/irrlicht_manager.h"
#include "gui/widgets/qvgui_button.h"
#include "gui/widgets/qvgui_edit_box.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/widgets/qvgui_message_box.h"
#include "gui/widgets/qvgui_window.h"

#include "gui/gui_events.h"

#include "null_driver_setup.h"

#include <irrlicht.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

// Copies the child pointers, so a caller's walk does not depend on the element's own list staying
// unchanged.
std::vector<irr::gui::IGUIElement*> ChildrenOf(irr::gui::IGUIElement* element)
{
    const auto& children = element->getChildren();
    return {children.const_pointer(), children.const_pointer() + children.size()};
}

// The manager on the null driver with the GUI; the frame hook runs the test's steps, one per frame.
class ModalBoxTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(manager.Initialize(NullDriverSetup()));
        SetModalFrameHook(
            [this]
            {
                ++frames;
                // The count is not reset between boxes, so the limit of 50 frames holds for all
                // the boxes of one test together.
                if (frames > 50)
                {
                    ADD_FAILURE() << "the box was not answered";
                    return false; // ends the test instead of hanging it
                }
                if (!steps.empty())
                {
                    // Taken out of the queue before it runs, because a step may queue more steps
                    // or open a box of its own. That inner loop calls this hook again and must
                    // find the next step at the front, not the one still running.
                    std::function<bool()> step = std::move(steps.front());
                    steps.erase(steps.begin());
                    return step();
                }
                // With no step left the loop simply goes on, until the box is answered or the
                // frame limit ends it.
                return true;
            });
    }
    // The hook holds a pointer to this fixture and would outlive it if it were not taken out.
    void TearDown() override { SetModalFrameHook(nullptr); }

    qvgui::QVGUIEnvironment& environment() { return *manager.GetGUIEnvironment(); }

    // The innermost open window of the given class: the last child of the last modal screen.
    template <class Window> Window* Open()
    {
        const std::vector<irr::gui::IGUIElement*> screens = ChildrenOf(environment().getRootGUIElement());
        // Walked from the last child to the first, since a box opened later is a later child of
        // the root. With two boxes open the inner one is found first.
        for (auto screen = screens.rbegin(); screen != screens.rend(); ++screen)
            for (irr::gui::IGUIElement* child : ChildrenOf(*screen))
                if (auto* window = dynamic_cast<Window*>(child))
                    return window;
        return nullptr;
    }

    void Post(const irr::SEvent& event) { manager.GetIrrlichtDevice()->postEventFromUser(event); }

    // A left click in the middle of the element, through the device as a player's click comes.
    void Click(irr::gui::IGUIElement* element)
    {
        // On null this leaves Click early: the failure is noted, and a box that gets no other
        // answer runs into the frame limit.
        ASSERT_NE(element, nullptr);
        const irr::core::position2di at = element->getAbsolutePosition().getCenter();
        Post(MouseEvent(irr::EMIE_MOUSE_MOVED, at.X, at.Y));
        Post(MouseEvent(irr::EMIE_LMOUSE_PRESSED_DOWN, at.X, at.Y));
        Post(MouseEvent(irr::EMIE_LMOUSE_LEFT_UP, at.X, at.Y));
    }

    void Key(irr::EKEY_CODE key, bool down)
    {
        irr::SEvent event = KeyEvent(key);
        event.KeyInput.PressedDown = down;
        Post(event);
    }

    IrrlichtManager manager;
    int frames = 0;
    std::vector<std::function<bool()>> steps;
};

using ButtonOf = qvgui::IQVGUIButton* (qvgui::QVGUIMessageBox::*)() const;

} // namespace

TEST_F(ModalBoxTest, EachButtonClickedThroughTheGuiGivesItsAnswer)
{
    struct Case
    {
        int32_t buttons;
        // A pointer to the getter, because the box whose button is meant does not exist until the
        // show call below.
        ButtonOf button;
        int32_t answer;
    };
    const Case cases[] = {
        {kMessageBoxOk, &qvgui::QVGUIMessageBox::getOkButton, kMessageBoxAnsweredOk},
        {kMessageBoxOk | kMessageBoxCancel, &qvgui::QVGUIMessageBox::getCancelButton,
         kMessageBoxAnsweredCancel},
        {kMessageBoxYes | kMessageBoxNo, &qvgui::QVGUIMessageBox::getYesButton, kMessageBoxAnsweredYes},
        {kMessageBoxYes | kMessageBoxNo, &qvgui::QVGUIMessageBox::getNoButton, kMessageBoxAnsweredNo},
    };
    for (const Case& c : cases)
    {
        bool openDuringLoop = false;
        // The references to the loop's variables hold because the step runs inside the show call
        // below, before this round ends.
        steps.push_back(
            [&]
            {
                openDuringLoop = IsModalBoxOpen();
                auto* box = Open<qvgui::QVGUIMessageBox>();
                // A step returns a bool, so the fatal assertions, which return nothing, do not
                // compile here; a plain expectation and a check for null take their place.
                EXPECT_NE(box, nullptr);
                if (box)
                    Click((box->*c.button)());
                return true;
            });
        EXPECT_EQ(ShowMessageBox({.text = L"Sell it?", .caption = L"Trade", .buttons = c.buttons}), c.answer)
            << c.buttons;
        EXPECT_TRUE(openDuringLoop);
        EXPECT_FALSE(IsModalBoxOpen());
        EXPECT_EQ(Open<qvgui::QVGUIMessageBox>(), nullptr); // the box and its modal screen are gone
    }
}

TEST_F(ModalBoxTest, TheCloseButtonEndsTheBoxWithoutAnAnswer)
{
    steps.push_back(
        [&]
        {
            // The close button is visible because of style 3, and Escape depends on it.
            EXPECT_TRUE(Open<qvgui::QVGUIMessageBox>()->getCloseButton()->isVisible());
            // Escape stands for the close button while it is shown: the box closes, and not as No.
            Key(irr::KEY_ESCAPE, true);
            Key(irr::KEY_ESCAPE, false);
            return true;
        });
    // Style 3: the title bar with its close button.
    EXPECT_EQ(ShowMessageBox({.text = L"Destroy it?",
                              .caption = L"Item",
                              .buttons = kMessageBoxYes | kMessageBoxNo,
                              .style = 3}),
              kMessageBoxClosedWithoutAnswer);
    EXPECT_EQ(Open<qvgui::QVGUIMessageBox>(), nullptr);
}

TEST_F(ModalBoxTest, ReturnClicksOkOnce)
{
    int okClicks = 0;
    struct Counter : qvgui::SlotHolder
    {
        void Count() { ++*count; }
        int* count;
    } counter;
    // Set before the box opens, since the slot writes through this pointer as soon as OK is
    // clicked.
    counter.count = &okClicks;
    steps.push_back(
        [&]
        {
            auto* box = Open<qvgui::QVGUIMessageBox>();
            EXPECT_NE(box, nullptr);
            // Counts the clicks on the button itself. The returned answer alone would look the
            // same after one click or two.
            if (box)
                box->getOkButton()->button_clicked.connect(&counter, &Counter::Count);
            Key(irr::KEY_RETURN, true);
            Key(irr::KEY_RETURN, false);
            Key(irr::KEY_RETURN, false); // a second release finds no box
            return true;
        });
    EXPECT_EQ(ShowMessageBox({.text = L"Saved.", .caption = L"Game"}), kMessageBoxAnsweredOk);
    EXPECT_EQ(okClicks, 1);
}

TEST_F(ModalBoxTest, AStoppedDeviceEndsTheBoxWithoutAnAnswerAndTheNextCallStartsAfresh)
{
    // Returning false ends the box's loop at once, as when the device stops.
    steps.push_back([] { return false; });
    EXPECT_EQ(
        ShowMessageBox({.text = L"Quit?", .caption = L"Game", .buttons = kMessageBoxYes | kMessageBoxNo}),
        kMessageBoxClosedWithoutAnswer);
    EXPECT_EQ(Open<qvgui::QVGUIMessageBox>(), nullptr);
    EXPECT_FALSE(IsModalBoxOpen());

    // An answer given to one box is not the next box's.
    steps.push_back(
        [&]
        {
            Click(Open<qvgui::QVGUIMessageBox>()->getYesButton());
            return true;
        });
    EXPECT_EQ(
        ShowMessageBox({.text = L"Sure?", .caption = L"Game", .buttons = kMessageBoxYes | kMessageBoxNo}),
        kMessageBoxAnsweredYes);
    // The box before this one was answered Yes. An answer left over from it would come back here
    // instead of the closed result.
    steps.push_back([] { return false; });
    EXPECT_EQ(
        ShowMessageBox({.text = L"Again?", .caption = L"Game", .buttons = kMessageBoxYes | kMessageBoxNo}),
        kMessageBoxClosedWithoutAnswer);
}

TEST_F(ModalBoxTest, ABoxOpenedInsideAnotherAnswersOnlyItself)
{
    int32_t inner = -1;
    steps.push_back(
        [&]
        {
            // Queued from inside the outer box's step, so it runs in the inner box's loop. The
            // show call below blocks until this step has clicked No; then the inner box is gone,
            // and the search finds the outer one for the click on OK.
            steps.push_back(
                [&]
                {
                    Click(Open<qvgui::QVGUIMessageBox>()->getNoButton());
                    return true;
                });
            inner = ShowMessageBox(
                {.text = L"Inner", .caption = L"Two", .buttons = kMessageBoxYes | kMessageBoxNo});
            Click(Open<qvgui::QVGUIMessageBox>()->getOkButton());
            return true;
        });
    EXPECT_EQ(ShowMessageBox({.text = L"Outer", .caption = L"One"}), kMessageBoxAnsweredOk);
    EXPECT_EQ(inner, kMessageBoxAnsweredNo);
}

TEST_F(ModalBoxTest, TheTextInputBoxGivesTheEnteredTextOnlyForOk)
{
    // Looked up anew at each use, because each show call makes a window of its own. It gives null
    // while no box is open, so the helpers below may be used only from inside a step.
    auto window = [this]() -> qvgui::QVGUIWindow* { return Open<qvgui::QVGUIWindow>(); };
    auto field = [&]() -> qvgui::QVGUIEditBox*
    {
        for (irr::gui::IGUIElement* child : ChildrenOf(window()))
            if (auto* edit = dynamic_cast<qvgui::QVGUIEditBox*>(child))
                return edit;
        return nullptr;
    };
    // Finds a button by its element name and gives null if there is none, which Click reports as a
    // failure.
    auto button = [&](const char* name) -> irr::gui::IGUIElement*
    {
        for (irr::gui::IGUIElement* child : ChildrenOf(window()))
            if (std::string(child->getName()) == name)
                return child;
        return nullptr;
    };

    // A recognisable starting value that the first OK has to replace.
    std::wstring entered = L"untouched";
    steps.push_back(
        [&]
        {
            EXPECT_EQ(std::wstring(field()->getText()), L"Nova");
            field()->setText(L"Nova Prime");
            Click(button("OkButton"));
            return true;
        });
    EXPECT_EQ(
        ShowTextInputBox({.caption = L"Rename", .message = L"New name:", .initialText = L"Nova"}, entered),
        kMessageBoxAnsweredOk);
    EXPECT_EQ(entered, L"Nova Prime");

    steps.push_back(
        [&]
        {
            field()->setText(L"ignored");
            Click(button("CancelButton"));
            return true;
        });
    EXPECT_EQ(ShowTextInputBox({.caption = L"Rename", .initialText = L"Nova"}, entered),
              kMessageBoxAnsweredCancel);
    // Cancel leaves the caller's string alone: it still holds the text of the first box, not
    // "ignored".
    EXPECT_EQ(entered, L"Nova Prime");

    // Return in the field answers OK.
    steps.push_back(
        [&]
        {
            // The field needs the focus for the key to reach it, since keys go to the focused
            // element.
            environment().setFocus(field());
            Key(irr::KEY_RETURN, true);
            Key(irr::KEY_RETURN, false);
            return true;
        });
    EXPECT_EQ(ShowTextInputBox({.caption = L"Rename", .initialText = L"Vega"}, entered),
              kMessageBoxAnsweredOk);
    // The field was not edited, so OK gives back the initial text.
    EXPECT_EQ(entered, L"Vega");

    steps.push_back([] { return false; });
    EXPECT_EQ(ShowTextInputBox({.caption = L"Rename"}, entered), kMessageBoxClosedWithoutAnswer);
    // A loop that ends without an answer leaves the string alone, as Cancel does.
    EXPECT_EQ(entered, L"Vega");
}

// Runs without the fixture, so there is no manager and no GUI to show a box in.
TEST(SystemBox, BeforeTheGuiTheSystemBoxShowsCaptionAndTextAndAnswersOk)
{
    testing::internal::CaptureStderr();
    // Nobody can choose between Yes and No here, so the answer is OK whatever buttons were asked
    // for.
    EXPECT_EQ(ShowMessageBox({.text = L"Unable to load configuration.",
                              .caption = L"Error creating the configuration",
                              .buttons = kMessageBoxYes | kMessageBoxNo}),
              kMessageBoxAnsweredOk);
    std::wstring entered = L"kept";
    // No text can be entered without a GUI, so the answer is Cancel and the caller's string keeps
    // its value; the initial text is not handed back either.
    EXPECT_EQ(ShowTextInputBox({.caption = L"Name", .message = L"Your name:", .initialText = L"x"}, entered),
              kMessageBoxAnsweredCancel);
    const std::string shown = testing::internal::GetCapturedStderr();
    // Each box writes one line: the caption, a colon and a space, then the text.
    EXPECT_NE(shown.find("Error creating the configuration: Unable to load configuration.\n"),
              std::string::npos);
    EXPECT_NE(shown.find("Name: Your name:\n"), std::string::npos);
    EXPECT_EQ(entered, L"kept");
}
