/*
 * Drives frame windows and the modal screens that wrap them with synthetic mouse, key and focus
 * input, then checks geometry, drawing and event order. One string log ties the tests together:
 * mouse capture calls, watched window events and whatever reaches the recording parent are
 * appended to it in order of arrival, so a test can assert sequence as well as presence. Drawing
 * is checked through the skin's and font's recorded calls, which tests clear just before the draw
 * they measure. Time comes from the global GameClock, which the blink and focus tests set by hand
 * and put back to zero.
 */
#include "core/process_values.h"
#include "gui/toolkit/qvgui_attributes.h"
#include "gui/widgets/qvgui_button.h"
#include "gui/toolkit/qvgui_element_factory.h"
#include "gui/widgets/qvgui_modal_screen.h"
#include "gui/widgets/qvgui_window.h"

#include "gui/widget_fixtures.h"

#include <gtest/gtest.h>

using irr::core::position2di;
using irr::core::recti;
using qvgui::QVGUIWindow;

namespace
{

// Writes into the fixture's log instead of keeping its own, so capture and release can be ordered
// against the window events around them.
class MouseCaptureRecorder : public qvgui::IMouseCapture
{
public:
    // Keeps a reference, not a copy: the vector must outlive the recorder.
    explicit MouseCaptureRecorder(std::vector<std::string>& log) : Log(log) {}
    void SetCapture() override { Log.push_back("capture"); }
    void ReleaseCapture() override { Log.push_back("release"); }

private:
    std::vector<std::string>& Log;
};

} // namespace

// The log is inherited from WidgetEnvironment. Bases are constructed before members, so it already
// exists when the recorder member binds to it.
class WindowTest : public ::testing::Test, protected WidgetEnvironment
{
protected:
    WindowTest() : capture(log)
    {
        environment().setMouseCapture(&capture);
        screen = environment().getRootGUIElement()->getAbsolutePosition();
        // The parent fills the root's rectangle, so a window's relative rectangle and its screen
        // position use the same numbers and tests can aim clicks with the coordinates they passed
        // in.
        parent = new EventRecordingParent(environment(), screen, log);
        parent->setIdName("parent");
        // Gives up the reference from new; the element tree keeps its own, which is what keeps
        // this pointer usable.
        parent->drop();
    }

    // Builds a non-modal window through the environment as a child of the recording parent. The
    // caller gets a borrowed pointer and ends the window's life with remove().
    QVGUIWindow* Window(const recti& rectangle, irr::s32 flags = 0)
    {
        auto* window = static_cast<QVGUIWindow*>(
            environment().addCustomWindow(rectangle, false, L"Cargo", flags, parent));
        // Event lines in the log start with or contain this name, as in "w:4" or "moved
        // w|0|100|200|200". Every window from this helper shares it, so the log can't tell two of
        // them apart.
        window->setIdName("w");
        return window;
    }

    // Mouse presses and releases that got through to the parent.
    long MouseEventsAtParent() const
    {
        // rfind with position 0 can match only at the start, which makes it a prefix test. Tests
        // that expect a count of zero switch on logMouse first, since otherwise a zero would prove
        // nothing.
        return std::count_if(log.begin(), log.end(),
                             [](const std::string& line) { return line.rfind("mouse:", 0) == 0; });
    }

    MouseCaptureRecorder capture;
    recti screen;
    EventRecordingParent* parent;
};

TEST_F(WindowTest, FlagsChooseTitleBarAndButtons)
{
    struct Case
    {
        irr::s32 flags;
        bool close, restore, minimize, title;
    };
    // Bit 1 alone gives a close button without a title bar, bit 2 alone a title bar without
    // buttons, and 15 turns on all four parts.
    const Case cases[] = {
        {1, true, false, false, false},
        {2, false, false, false, true},
        {15, true, true, true, true},
    };
    for (const Case& c : cases)
    {
        QVGUIWindow* window = Window(recti(10, 10, 210, 110), c.flags);
        EXPECT_EQ(window->getCloseButton()->isVisible(), c.close) << c.flags;
        EXPECT_EQ(window->getMaximizeButton()->isVisible(), c.restore) << c.flags;
        EXPECT_EQ(window->getMinimizeButton()->isVisible(), c.minimize) << c.flags;
        // Drops what was recorded earlier, including the previous case's draw, so the exact
        // comparisons below see this draw alone.
        skin->calls.clear();
        font->drawn.clear();
        window->draw();
        ASSERT_EQ(skin->operations(), (std::vector<std::string>{c.title ? "windowWithTitle" : "window"}));
        EXPECT_EQ(font->drawn.size(), c.title ? 1u : 0u) << c.flags;
        window->remove();
    }
}

TEST_F(WindowTest, TitleButtonsSitAtTheRightOfTheTitleBar)
{
    QVGUIWindow* window = Window(recti(10, 10, 210, 110), 15);
    // The skin's window button width is 16.
    EXPECT_EQ(window->getCloseButton()->getRelativePosition(), recti(180, 3, 196, 19));
    EXPECT_EQ(window->getMaximizeButton()->getRelativePosition(), recti(162, 3, 178, 19));
    EXPECT_EQ(window->getMinimizeButton()->getRelativePosition(), recti(144, 3, 160, 19));
    EXPECT_TRUE(window->getCloseButton()->isSubElement());
    EXPECT_FALSE(window->getCloseButton()->isTabStop());
    EXPECT_EQ(window->getCloseButton()->getToolTipText(), L"Close");
}

TEST_F(WindowTest, TheBackgroundIsDrawnInTheWindowColourThroughTheTint)
{
    QVGUIWindow* window = Window(recti(10, 10, 210, 110), 2);
    // Without a layout colour the window starts from the skin's "Window" colour.
    EXPECT_EQ(window->getBackgroundColor(), skin->getColor(irr::gui::EGDC_WINDOW));
    window->setBackgroundColor(irr::video::SColor(200, 40, 80, 120));
    // SColorf takes red, green, blue, alpha while SColor takes alpha first. Alpha 200 and red 40
    // are therefore halved to 100 and 20, and green 80 and blue 120 stay as they are.
    window->setTint(irr::video::SColorf(0.5f, 1.f, 1.f, 0.5f));
    skin->calls.clear();
    window->draw();
    ASSERT_EQ(skin->operations(), (std::vector<std::string>{"windowWithTitle"}));
    EXPECT_EQ(skin->calls[0].color, irr::video::SColor(100, 20, 80, 120));
}

TEST_F(WindowTest, ALayoutWithoutWindowAttributesLoadsAPlainFrame)
{
    // Starts with every title bar part on, so the checks show that loading resets absent
    // attributes to their defaults and doesn't keep the window's current values.
    QVGUIWindow* window = Window(recti(10, 10, 210, 110), 15);
    auto* attributes = new qvgui::QVGUIAttributes();
    window->deserializeAttributes(attributes);
    attributes->drop();
    EXPECT_FALSE(window->getCloseButton()->isVisible());
    EXPECT_EQ(window->getBorderStyle(), 0);
    EXPECT_EQ(window->getResizeBorderWidth(), 0);
    EXPECT_FALSE(window->getDrawBackground());
    window->draw();
    EXPECT_TRUE(skin->calls.empty());
}

TEST_F(WindowTest, AttributesSurviveSaveAndLoad)
{
    // Flags 3 combine the close button (1) and the title bar (2).
    QVGUIWindow* window = Window(recti(10, 10, 210, 110), 3);
    window->setResizeBorderWidth(6);
    window->setLeftResizable(true);
    window->setSquare(true);
    window->setMovable(true);
    window->setBackgroundColor(irr::video::SColor(255, 1, 2, 3));
    window->setHideOnLogout(true);
    window->setStayAtBack(true);
    window->setBorderStyle(2);
    auto* attributes = new qvgui::QVGUIAttributes();
    window->serializeAttributes(attributes);
    // Built with no flags and another size, so the values checked below can only have come from
    // the attributes. The top edge is left unset on the source to show that the edges are stored
    // separately.
    QVGUIWindow* loaded = Window(recti(0, 0, 50, 50));
    loaded->deserializeAttributes(attributes);
    attributes->drop();
    EXPECT_EQ(loaded->getFlags(), 3);
    EXPECT_TRUE(loaded->getCloseButton()->isVisible());
    EXPECT_EQ(loaded->getResizeBorderWidth(), 6);
    EXPECT_TRUE(loaded->isLeftResizable());
    EXPECT_FALSE(loaded->isTopResizable());
    EXPECT_TRUE(loaded->isSquare());
    EXPECT_TRUE(loaded->isMovable());
    EXPECT_TRUE(loaded->getDrawBackground());
    EXPECT_EQ(loaded->getBackgroundColor(), irr::video::SColor(255, 1, 2, 3));
    EXPECT_TRUE(loaded->getHideOnLogout());
    EXPECT_TRUE(loaded->getStayAtBack());
    EXPECT_EQ(loaded->getBorderStyle(), 2);
}

TEST_F(WindowTest, DraggingMovesAndSnapsToTheScreenEdge)
{
    struct Case
    {
        irr::s32 dragTo;
        irr::s32 left;
    };
    // The window's left edge starts at 100; the press is 50 pixels right of it.
    for (const Case& c : {Case{57, 0}, Case{58, 8}, Case{120, 70}})
    {
        QVGUIWindow* window = Window(recti(100, 100, 300, 200));
        window->setMovable(true);
        // The log lives across the loop, so a capture or move line from the previous case could
        // otherwise satisfy the searches below.
        log.clear();
        watch(window->moved, "moved");
        drag({150, 120}, {{c.dragTo, 120}});
        EXPECT_EQ(window->getAbsolutePosition().UpperLeftCorner.X, c.left) << c.dragTo;
        EXPECT_FALSE(window->isDragging());
        EXPECT_LT(std::find(log.begin(), log.end(), "capture"), std::find(log.begin(), log.end(), "release"));
        EXPECT_NE(
            std::find(log.begin(), log.end(),
                      "moved w|" + std::to_string(c.left) + "|100|" + std::to_string(c.left + 200) + "|200"),
            log.end())
            << ::testing::PrintToString(log);
        // The order check above also passes when "release" is missing, because find then returns
        // end(), which lies after "capture". This check closes that gap.
        EXPECT_NE(std::find(log.begin(), log.end(), "release"), log.end());
        window->remove();
    }
}

TEST_F(WindowTest, TheRightEdgeWinsWhenBothEdgesSnap)
{
    // The window is 2 pixels narrower than the screen. Dragged 47 to the left, its left edge lands
    // at 3 and its right edge 1 past the screen, both within snapping range. Had the left edge
    // won, the right one would end 2 pixels short.
    QVGUIWindow* window = Window(recti(50, 100, screen.getWidth() - 2 + 50, 200));
    window->setMovable(true);
    drag({100, 120}, {{53, 120}});
    EXPECT_EQ(window->getAbsolutePosition().LowerRightCorner.X, screen.LowerRightCorner.X);
}

TEST_F(WindowTest, ABottomEdgeStoppedByTheMinimumWaitsForThePointer)
{
    QVGUIWindow* window = Window(recti(100, 100, 300, 250));
    window->setBottomResizable(true);
    window->setMinSize(irr::core::dimension2du(0, 100));
    watch(window->evt_resize, "resize");
    press({200, 248});
    // The pointer goes up 80, which would leave a height of 70; the minimum of 100 holds the
    // bottom edge at 200.
    moveHeld({200, 168});
    EXPECT_EQ(window->getRelativePosition(), recti(100, 100, 300, 200));
    // Below the pointer's start but above the stopped edge: the edge waits.
    moveHeld({200, 190});
    EXPECT_EQ(window->getRelativePosition(), recti(100, 100, 300, 200));
    // Back on the edge's line, the step moves it by the whole step.
    moveHeld({200, 205});
    release({200, 205});
    EXPECT_EQ(window->getRelativePosition(), recti(100, 100, 300, 215));
    EXPECT_NE(std::find(log.begin(), log.end(), "resize w|100|100|300|215"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "w:40"), log.end());
}

TEST_F(WindowTest, SquareWindowsFollowTheDraggedEdge)
{
    QVGUIWindow* window = Window(recti(100, 100, 300, 200));
    window->setRightResizable(true);
    window->setSquare(true);
    // The right edge moves by 20, making the width 220, and the height follows it from 100 to 220.
    // The upper-left corner stays put. Dragging back by 40 then gives 180 by 180.
    drag({299, 150}, {{319, 150}});
    EXPECT_EQ(window->getRelativePosition(), recti(100, 100, 320, 320));
    drag({319, 150}, {{279, 150}});
    EXPECT_EQ(window->getRelativePosition(), recti(100, 100, 280, 280));
}

TEST_F(WindowTest, APressAwayFromTheBandsOfAFixedWindowChangesNothing)
{
    QVGUIWindow* window = Window(recti(100, 100, 300, 200));
    window->setRightResizable(true);
    watch(window->evt_resize, "resize");
    // The press is 150 pixels from the one resizable edge and the window isn't movable. A resize
    // event is still raised with the unchanged rectangle, so handlers can't take it as proof of a
    // new size.
    drag({150, 150}, {{170, 170}});
    EXPECT_EQ(window->getRelativePosition(), recti(100, 100, 300, 200));
    EXPECT_NE(std::find(log.begin(), log.end(), "resize w|100|100|300|200"), log.end());
}

TEST_F(WindowTest, HoveringAGripBandReportsItsEdge)
{
    QVGUIWindow* window = Window(recti(100, 100, 300, 200));
    window->setLeftResizable(true);
    window->setTopResizable(true);
    watch(window->evt_mouse_on_border, "border");
    // The point is one pixel inside both the left and the top edge, so a single move raises two
    // border events and the next draw adds two rectangles. The log is compared whole, so an extra
    // or reordered line fails.
    environment().postEventFromUser(MouseEvent(irr::EMIE_MOUSE_MOVED, 101, 101));
    EXPECT_EQ(log, (std::vector<std::string>{"border w|0", "border w|5"}));
    window->draw();
    EXPECT_EQ(skin->operations(), (std::vector<std::string>{"window", "rectangle", "rectangle"}));
}

TEST_F(WindowTest, TheCloseButtonAsksTheParentFirst)
{
    QVGUIWindow* window = Window(recti(100, 100, 300, 200), 1);
    const recti close = window->getCloseButton()->getAbsolutePosition();
    // With the closed event absorbed by the parent, the click must leave the window in place;
    // "w:4" is that event arriving under the window's name.
    parent->absorbed.push_back(irr::gui::EGET_ELEMENT_CLOSED);
    click(close.getCenter().X, close.getCenter().Y);
    ASSERT_EQ(parent->getChildren().size(), 1u);
    EXPECT_NE(std::find(log.begin(), log.end(), "w:4"), log.end());

    parent->absorbed.clear();
    // The rectangle read earlier still holds because the refused close didn't move the window.
    // This click removes the window, so its pointer must not be used afterwards.
    click(close.getCenter().X, close.getCenter().Y);
    EXPECT_TRUE(parent->getChildren().empty());
}

TEST_F(WindowTest, AStayAtBackWindowDragsWithoutComingToTheFront)
{
    QVGUIWindow* back = Window(recti(100, 100, 300, 200));
    back->setStayAtBack(true);
    back->setMovable(true);
    // A later sibling is needed: with a single child, index 0 would hold whether or not the press
    // had reordered the children.
    Window(recti(400, 100, 500, 200));
    parent->logMouse = true;
    environment().postEventFromUser(MouseEvent(irr::EMIE_LMOUSE_PRESSED_DOWN, 150, 150));
    EXPECT_TRUE(back->isDragging());
    EXPECT_EQ(parent->getChildren()[0], back);
    // The press went on to the parent.
    EXPECT_NE(std::find(log.begin(), log.end(), "mouse:" + std::to_string(irr::EMIE_LMOUSE_PRESSED_DOWN)),
              log.end());
}

TEST_F(WindowTest, ARightClickStaysInTheWindow)
{
    Window(recti(100, 100, 300, 200));
    parent->logMouse = true;
    environment().postEventFromUser(MouseEvent(irr::EMIE_RMOUSE_PRESSED_DOWN, 150, 150));
    environment().postEventFromUser(MouseEvent(irr::EMIE_RMOUSE_LEFT_UP, 150, 150));
    EXPECT_EQ(MouseEventsAtParent(), 0);
}

TEST_F(WindowTest, WindowsMarkedForLogoutHideInsideSpacePanels)
{
    const irr::s32 panelType = toolkit.factory->getTypeFromName("spacepanel");
    auto* panel = new qvgui::QVGUIElement(panelType, &environment(), nullptr, -1, screen);
    panel->drop();
    auto* container = static_cast<qvgui::QVGUIElement*>(environment().addGUIElement("container", panel));
    auto* marked = static_cast<QVGUIWindow*>(
        environment().addCustomWindow(recti(0, 0, 10, 10), false, nullptr, 0, container));
    marked->setHideOnLogout(true);
    auto* kept = static_cast<QVGUIWindow*>(
        environment().addCustomWindow(recti(0, 0, 10, 10), false, nullptr, 0, panel));
    QVGUIWindow* outside = Window(recti(0, 0, 10, 10));
    outside->setHideOnLogout(true);
    // The walk starts at the root and must pass through the container to reach the marked window.
    // Both conditions are needed: the unmarked window inside the panel and the marked one outside
    // it stay visible.
    qvgui::hideWindowsOnLogout(environment().getRootGUIElement());
    EXPECT_FALSE(marked->isVisible());
    EXPECT_TRUE(kept->isVisible());
    EXPECT_TRUE(outside->isVisible());
}

TEST_F(WindowTest, TheFactoryBuildsWindowsAndModalScreens)
{
    // The cast is dynamic because the concrete type built for the name is what is being tested;
    // the assertion then stops the test before a null pointer is used.
    auto* window = dynamic_cast<QVGUIWindow*>(environment().addGUIElement("customWindow", parent));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getRelativePosition(), recti(0, 0, 100, 100));
    EXPECT_FALSE(window->getCloseButton()->isVisible());
    EXPECT_NE(
        dynamic_cast<qvgui::QVGUIModalScreen*>(environment().addGUIElement("customModalScreen", parent)),
        nullptr);
}

class ModalScreenTest : public WindowTest
{
protected:
    ModalScreenTest()
    {
        // Passing true for modal puts the window inside a new modal screen, which becomes the
        // child of the recording parent. That is why the screen is reached through the window's
        // getParent().
        modal = static_cast<QVGUIWindow*>(
            environment().addCustomWindow(recti(100, 100, 300, 200), true, L"Ask", 0, parent));
        modal->setIdName("modal");
        modalScreen = static_cast<qvgui::QVGUIModalScreen*>(modal->getParent());
    }

    QVGUIWindow* modal;
    qvgui::QVGUIModalScreen* modalScreen;
};

TEST_F(ModalScreenTest, CoversItsParentAndTakesTheFocusForItsChild)
{
    // Confirms the unchecked cast made in the fixture's constructor before the screen is used
    // further.
    ASSERT_EQ(static_cast<irr::s32>(modalScreen->getType()), qvgui::kModalScreenType);
    EXPECT_EQ(modalScreen->getAbsolutePosition(), screen);
    EXPECT_EQ(environment().getFocus(), modal);
    parent->setRelativePosition(recti(0, 0, 200, 150));
    EXPECT_EQ(modalScreen->getAbsolutePosition(), recti(0, 0, 200, 150));
}

TEST_F(ModalScreenTest, AHiddenChildMakesTheScreenInvisibleAndHarmless)
{
    // Only the child is hidden; the screen derives its own visibility from it, and then lets keys
    // through and draws nothing.
    modal->setVisible(false);
    EXPECT_FALSE(modalScreen->isVisible());
    EXPECT_FALSE(modalScreen->OnEvent(KeyEvent(irr::KEY_KEY_A)));
    modalScreen->draw();
    EXPECT_TRUE(skin->calls.empty());
}

TEST_F(ModalScreenTest, BlockedClicksAreSwallowedAndMakeTheChildBlink)
{
    GameClock = 1000;
    parent->logMouse = true;
    environment().postEventFromUser(MouseEvent(irr::EMIE_LMOUSE_PRESSED_DOWN, 10, 10));
    environment().postEventFromUser(MouseEvent(irr::EMIE_LMOUSE_LEFT_UP, 10, 10));
    EXPECT_EQ(MouseEventsAtParent(), 0);
    EXPECT_TRUE(modalScreen->OnEvent(KeyEvent(irr::KEY_KEY_A)));

    struct Frame
    {
        std::int64_t clock;
        bool ring;
    };
    // On in the odd 70 ms periods, for 300 ms.
    for (const Frame& frame : {Frame{1050, true}, Frame{1120, false}, Frame{1190, true}, Frame{1330, false}})
    {
        GameClock = frame.clock;
        skin->calls.clear();
        modalScreen->draw();
        EXPECT_EQ(skin->calls.size(), frame.ring ? 1u : 0u) << frame.clock;
        if (frame.ring)
        {
            // The ring lies one pixel outside the child's rectangle on each side.
            EXPECT_EQ(skin->calls[0].rect, recti(99, 99, 301, 201));
        }
    }
    // The clock is global, so a value left here would carry over into later tests in the same
    // process.
    GameClock = 0;
}

TEST_F(ModalScreenTest, TheFocusStaysWithTheScreenUnlessAnotherScreenAsks)
{
    QVGUIWindow* behind = Window(recti(400, 400, 500, 500));
    // The screen is last in the parent's children: it covers the window built after it only if moved there.
    parent->bringToFront(modalScreen);
    GameClock = 5000;
    EXPECT_FALSE(environment().setFocus(behind));
    EXPECT_EQ(environment().getFocus(), modal);
    // A refused focus request also stamps the screen's mouse-down time with the current clock.
    EXPECT_EQ(modalScreen->getMouseDownTime(), 5000u);

    irr::gui::IGUIElement* otherScreen = environment().addModalScreen(parent);
    // The modal argument is false because the parent is already a modal screen; true would wrap
    // the window in another one.
    environment().addCustomWindow(recti(0, 0, 50, 50), false, nullptr, 0, otherScreen);
    EXPECT_TRUE(environment().setFocus(otherScreen));
    GameClock = 0;
}

TEST_F(ModalScreenTest, RemovingTheLastChildRemovesTheScreen)
{
    modal->remove();
    // Checked through the parent, since the screen's own pointer can't be relied on once the
    // screen has been removed with its child.
    EXPECT_TRUE(parent->getChildren().empty());
}
