/*
 * Drives QVGUIInput with synthetic mouse and key events on a small element tree and checks focus,
 * hover, dispatch, dragging, tab order, the mouse trail and the shared tooltip. The fixture is
 * itself the input's host: it supplies the clock, the answer whether mouse input is accepted, the
 * drag cursor count and the tooltip, so a test sets a field and reads the effect back. Recording
 * elements keep each event they receive, which lets a test check who was asked as well as the
 * final state. Time stands still unless a test advances it.
 */
#include "gui/toolkit/qvgui_input.h"

#include "gui/element_environment_double.h"
#include "gui/gui_events.h"
#include "gui/toolkit/qvgui_element.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace qvgui;
using irr::core::position2di;
using irr::core::recti;
using irr::gui::IGUIElement;

namespace
{

// An element that records the events it gets and answers as told.
class RecordingElement : public QVGUIElement
{
public:
    RecordingElement(IElementEnvironment* environment, IGUIElement* parent, const recti& rect,
                     irr::s32 type = 123)
        : QVGUIElement(type, environment, parent, -1, rect)
    {
    }
    // The event is stored before the callback runs, so a callback that removes elements cannot
    // lose the record. Members are still read after the callback: an element removed by its own
    // callback must be kept alive by a reference held elsewhere until this returns.
    bool OnEvent(const irr::SEvent& event) override
    {
        events.push_back(event);
        if (onEvent)
            onEvent(event);
        // GUI events never look at usesMouse: they answer true only to refuse a focus change.
        // Other events, keys included, answer with usesMouse.
        if (event.EventType == irr::EET_GUI_EVENT)
            return refuseFocusChange && (event.GUIEvent.EventType == irr::gui::EGET_ELEMENT_FOCUS_LOST ||
                                         event.GUIEvent.EventType == irr::gui::EGET_ELEMENT_FOCUSED);
        return usesMouse;
    }
    bool heldDown = false;
    bool isHeldDown() const override { return heldDown; }
    // Stands for broken guard words.
    bool damaged = false;
    bool isValid() const override { return !damaged && QVGUIElement::isValid(); }

    // GUI events of a type received, with their other element.
    std::vector<IGUIElement*> Received(irr::gui::EGUI_EVENT_TYPE type) const
    {
        // Entries keep the order of arrival, so the size counts the events and index 0 is the
        // oldest one's other element.
        std::vector<IGUIElement*> found;
        for (const irr::SEvent& event : events)
            if (event.EventType == irr::EET_GUI_EVENT && event.GUIEvent.EventType == type)
                found.push_back(event.GUIEvent.Element);
        return found;
    }
    size_t MouseEvents() const
    {
        size_t count = 0;
        // The comparison adds 1 for a mouse event and 0 for another kind.
        for (const irr::SEvent& event : events)
            count += event.EventType == irr::EET_MOUSE_INPUT_EVENT;
        return count;
    }

    std::vector<irr::SEvent> events;
    std::function<void(const irr::SEvent&)> onEvent;
    bool usesMouse = false;
    bool refuseFocusChange = false;
};

// Stores what the input asks of a tooltip instead of drawing it. Fades take no time: startFade
// notes the direction and endFade applies the result.
class TooltipDouble : public IQVGUITooltip
{
public:
    explicit TooltipDouble(IElementEnvironment* environment)
        : element(new RecordingElement(environment, nullptr, recti(0, 0, 0, 0)))
    {
        element->setVisible(false);
    }
    IGUIElement* getElement() override { return element; }
    void setTooltipText(const irr::core::stringw& newText) override { text = newText.c_str(); }
    void setTooltipBodyText(const irr::core::stringw& newBody) override { body = newBody.c_str(); }
    void setTooltipImage(irr::video::ITexture*) override {}
    // Only the point and the mouse flag are kept; the rectangle and the last flag do not affect
    // the double.
    void place(const position2di& at, const recti&, bool mouse, bool) override
    {
        position = at;
        atMouse = mouse;
    }
    void startFade(bool show) override { fadingIn = show; }
    void endFade() override
    {
        // Only a fade-out ends in a hidden element. With no fade started, fadingIn is still false
        // and this hides too.
        if (!fadingIn)
            element->setVisible(false);
    }
    void refreshOwnToolTip(const position2di&) override {}

    // The double never drops this pointer, so destroying the double leaves the element alone.
    RecordingElement* element;
    std::wstring text;
    std::wstring body;
    position2di position;
    bool atMouse = false;
    bool fadingIn = false;
};

class InputTest : public ::testing::Test, public IInputHost
{
protected:
    InputTest() : root(environment.getRootGUIElement()), input(root, *this)
    {
        // Set once input is constructed. The destructor resets it before clearing the elements, so
        // the environment holds no pointer to the input during that teardown or after the input is
        // gone.
        environment.forgetTarget = &input;
    }
    ~InputTest() override
    {
        environment.forgetTarget = nullptr;
        // Runs in the destructor body, while input and tooltip still exist, since members are
        // destroyed only afterwards.
        environment.device.device->getGUIEnvironment()->clear();
    }

    std::uint64_t getClockTime() override { return now; }
    bool isMouseInputAccepted() override { return mouseAccepted; }
    // Counting up and down shows unbalanced calls: a drag that never ends leaves 1, one ended
    // twice leaves -1.
    void beginDragCursor() override { ++dragCursors; }
    void endDragCursor() override { --dragCursors; }
    IQVGUITooltip* createToolTip() override
    {
        // The input keeps the element's creation reference.
        tooltip = std::make_unique<TooltipDouble>(&environment);
        // The fixture owns the double and lends the pointer out; another call would destroy the
        // previous double.
        return tooltip.get();
    }

    RecordingElement* Add(const recti& rect, IGUIElement* parent = nullptr)
    {
        // Dropping the creation reference leaves the element to its parent, so the returned
        // pointer is borrowed and a later remove() may destroy it. A test that needs the element
        // longer must grab it. A null parent puts the element under the root, as the child counts
        // in the tests rely on.
        auto* element = new RecordingElement(&environment, parent, rect);
        element->drop();
        return element;
    }

    bool Mouse(irr::EMOUSE_INPUT_EVENT kind, irr::s32 x, irr::s32 y)
    {
        return input.postEventFromUser(MouseEvent(kind, x, y));
    }
    bool Key(irr::EKEY_CODE key, bool shift = false, bool control = false)
    {
        return input.postEventFromUser(KeyEvent(key, shift, control));
    }

    ElementEnvironmentDouble environment;
    IGUIElement* root;
    std::uint64_t now = 10000;
    bool mouseAccepted = true;
    int dragCursors = 0;
    std::unique_ptr<TooltipDouble> tooltip;
    // Declared last, so it is built after the host's fields and destroyed before them. Moving it
    // up would let it hold a host whose members are not yet constructed.
    QVGUIInput input;
};

TEST_F(InputTest, FocusNeedsAReachableElementAndAsksBothSides)
{
    RecordingElement* window = Add(recti(0, 0, 100, 100));
    RecordingElement* field = Add(recti(10, 10, 50, 50), window);
    EXPECT_FALSE(input.setFocus(root));
    EXPECT_TRUE(input.setFocus(field));
    EXPECT_EQ(field->Received(irr::gui::EGET_ELEMENT_FOCUSED).size(), 1u);
    // Focusing the element that already has the focus answers false, though the focus stays where
    // it is.
    EXPECT_FALSE(input.setFocus(field));

    RecordingElement* other = Add(recti(200, 0, 300, 100));
    // The other element refuses nothing, so a failure here can only come from the holder's answer
    // to losing the focus.
    field->refuseFocusChange = true;
    EXPECT_FALSE(input.setFocus(other));
    EXPECT_EQ(input.getFocus(), field);
    field->refuseFocusChange = false;
    EXPECT_TRUE(input.setFocus(nullptr));
    EXPECT_EQ(input.getFocus(), nullptr);

    // The field itself stays visible; its hidden parent alone makes it unreachable.
    window->setVisible(false);
    EXPECT_FALSE(input.setFocus(field));
    window->setVisible(true);
    ASSERT_TRUE(input.setFocus(field));
    // Hidden while focused: the next event takes the focus away.
    window->setVisible(false);
    Mouse(irr::EMIE_MOUSE_MOVED, 500, 500);
    EXPECT_EQ(input.getFocus(), nullptr);
}

TEST_F(InputTest, MouseEventsReachTheInnermostElementFirstAndFocusFollowsPresses)
{
    RecordingElement* window = Add(recti(0, 0, 100, 100));
    RecordingElement* button = Add(recti(10, 10, 50, 50), window);
    RecordingElement* below = Add(recti(60, 60, 90, 90), window);
    button->usesMouse = true;
    EXPECT_TRUE(Mouse(irr::EMIE_RMOUSE_PRESSED_DOWN, 20, 20));
    EXPECT_EQ(input.getHovered(), button);
    EXPECT_EQ(input.getFocus(), button);
    EXPECT_EQ(button->MouseEvents(), 1u);
    EXPECT_EQ(window->MouseEvents(), 0u);
    // Outside the button: the window gets it, then the focus sees an event outside itself and answers.
    EXPECT_TRUE(Mouse(irr::EMIE_MOUSE_MOVED, 95, 5));
    // The window does not use the mouse, so the true answer above comes from the focused button.
    EXPECT_EQ(window->MouseEvents(), 1u);
    EXPECT_EQ(button->MouseEvents(), 2u);
    EXPECT_EQ(below->MouseEvents(), 0u);

    // A held-down element sees every mouse event first; its answer counts only inside it.
    below->heldDown = true;
    below->usesMouse = true;
    // The point lies outside the held-down element, so its own true does not count and the button
    // under the mouse supplies the answer.
    EXPECT_TRUE(Mouse(irr::EMIE_MOUSE_MOVED, 20, 20));
    EXPECT_EQ(below->MouseEvents(), 1u);

    mouseAccepted = false;
    EXPECT_TRUE(Mouse(irr::EMIE_MOUSE_MOVED, 70, 70));
    // The point is inside the other element, but hover stays on the button while the host does not
    // accept mouse input.
    EXPECT_EQ(input.getHovered(), button);
}

TEST_F(InputTest, ADamagedElementAndItsChildrenGetNoMouseEvents)
{
    RecordingElement* below = Add(recti(0, 0, 100, 100));
    RecordingElement* damaged = Add(recti(0, 0, 100, 100));
    RecordingElement* child = Add(recti(10, 10, 50, 50), damaged);
    // All three would use the mouse, so an event wrongly given to the damaged element or its child
    // would stop there and never reach the one below.
    below->usesMouse = true;
    damaged->usesMouse = true;
    child->usesMouse = true;
    damaged->damaged = true;
    EXPECT_TRUE(Mouse(irr::EMIE_MOUSE_MOVED, 20, 20));
    EXPECT_EQ(damaged->MouseEvents(), 0u);
    EXPECT_EQ(child->MouseEvents(), 0u);
    EXPECT_EQ(below->MouseEvents(), 1u);
}

TEST_F(InputTest, AHandlerMayDestroyASiblingDuringDispatch)
{
    RecordingElement* first = Add(recti(0, 0, 100, 100));
    RecordingElement* second = Add(recti(0, 0, 100, 100));
    second->onEvent = [&](const irr::SEvent& event)
    {
        // The callback sees focus events as well. Without this check they could call remove() on
        // an element that is already gone.
        if (event.EventType == irr::EET_MOUSE_INPUT_EVENT)
            first->remove();
    };
    // The later sibling is asked first, so the one it removes is still due in the same dispatch.
    // False is right because the remaining element does not use the mouse.
    EXPECT_FALSE(Mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 10, 10));
    EXPECT_EQ(root->getChildren().size(), 1u);
}

TEST_F(InputTest, DragStartsPastTwelvePixelsAndDropsOnAnAcceptingElement)
{
    RecordingElement* item = Add(recti(0, 0, 40, 40));
    RecordingElement* slot = Add(recti(100, 0, 140, 40));
    item->setDraggable(true);
    slot->setAcceptsDrop(true);

    Mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 10, 10);
    // 21 - 10 = 11 pixels leaves the press pending; the next move makes it 12, which starts the
    // drag.
    Mouse(irr::EMIE_MOUSE_MOVED, 21, 10);
    EXPECT_EQ(input.getDragState(), QVGUIInput::DRAG_PRESSED);
    Mouse(irr::EMIE_MOUSE_MOVED, 22, 10);
    EXPECT_EQ(input.getDragState(), QVGUIInput::DRAG_DRAGGING);
    EXPECT_EQ(input.getDraggedElement(), item);
    EXPECT_EQ(item->Received(EGET_ELEMENT_DRAGGED).size(), 1u);
    EXPECT_EQ(dragCursors, 1);

    Mouse(irr::EMIE_MOUSE_MOVED, 120, 20);
    Mouse(irr::EMIE_LMOUSE_LEFT_UP, 120, 20);
    ASSERT_EQ(item->Received(EGET_ELEMENT_DROPPED).size(), 1u);
    // The dragged item receives the drop event, with the accepting element as the other element.
    EXPECT_EQ(item->Received(EGET_ELEMENT_DROPPED)[0], slot);
    EXPECT_EQ(input.getDragState(), QVGUIInput::DRAG_IDLE);
    EXPECT_EQ(dragCursors, 0);

    // Dropped on itself: the drag ends without a drop.
    item->setAcceptsDrop(true);
    Mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 10, 10);
    Mouse(irr::EMIE_MOUSE_MOVED, 30, 30);
    Mouse(irr::EMIE_LMOUSE_LEFT_UP, 30, 30);
    // Still 1, from the first drag: this release added no drop event.
    EXPECT_EQ(item->Received(EGET_ELEMENT_DROPPED).size(), 1u);
    EXPECT_EQ(dragCursors, 0);

    // The right button never drags.
    Mouse(irr::EMIE_RMOUSE_PRESSED_DOWN, 10, 10);
    Mouse(irr::EMIE_MOUSE_MOVED, 35, 35);
    EXPECT_EQ(input.getDragState(), QVGUIInput::DRAG_IDLE);
}

TEST_F(InputTest, DestroyingTheDraggedElementEndsTheDrag)
{
    RecordingElement* item = Add(recti(0, 0, 40, 40));
    item->setDraggable(true);
    // Keeps the item alive through remove(), so that the later drop() gives back the test's own
    // reference.
    item->grab();
    Mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 10, 10);
    Mouse(irr::EMIE_MOUSE_MOVED, 30, 10);
    ASSERT_EQ(input.getDraggedElement(), item);
    // Hover and focus are let go first, so the checks below concern the drag alone.
    input.clearHovered();
    input.releaseFocusAndHover();
    item->remove();
    item->drop();
    EXPECT_EQ(input.getDraggedElement(), nullptr);
    EXPECT_EQ(input.getDragState(), QVGUIInput::DRAG_IDLE);
    EXPECT_EQ(dragCursors, 0);
    // The release that follows finds no drag.
    Mouse(irr::EMIE_LMOUSE_LEFT_UP, 30, 10);
}

TEST_F(InputTest, ADragOrDropHandlerMayRemoveTheDraggedItem)
{
    for (const irr::gui::EGUI_EVENT_TYPE removesOn : {EGET_ELEMENT_DRAGGED, EGET_ELEMENT_DROPPED})
    {
        RecordingElement* item = Add(recti(0, 0, 40, 40));
        RecordingElement* slot = Add(recti(100, 0, 140, 40));
        item->setDraggable(true);
        slot->setAcceptsDrop(true);
        // Captures by value, so each round's handler keeps its own item and event type.
        item->onEvent = [item, removesOn](const irr::SEvent& event)
        {
            if (event.EventType == irr::EET_GUI_EVENT && event.GUIEvent.EventType == removesOn)
                item->remove();
        };
        const size_t before = root->getChildren().size();
        Mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 10, 10);
        Mouse(irr::EMIE_MOUSE_MOVED, 30, 10);
        Mouse(irr::EMIE_MOUSE_MOVED, 120, 20);
        Mouse(irr::EMIE_LMOUSE_LEFT_UP, 120, 20);
        // One child fewer means the item is gone and the slot remains. In the first round it goes
        // as the drag starts, so the release finds nothing to drop; in the second it goes at the
        // release.
        EXPECT_EQ(root->getChildren().size(), before - 1) << removesOn;
        EXPECT_EQ(input.getDragState(), QVGUIInput::DRAG_IDLE) << removesOn;
        EXPECT_EQ(dragCursors, 0) << removesOn;
        slot->remove();
    }
}

TEST_F(InputTest, TabMovesTheFocusThroughTheTabOrder)
{
    RecordingElement* first = Add(recti(0, 0, 10, 10));
    RecordingElement* second = Add(recti(20, 0, 30, 10));
    // With no tab stop set, Tab finds no target and goes unused.
    EXPECT_FALSE(Key(irr::KEY_TAB));
    first->setTabStop(true);
    first->setTabOrder(1);
    second->setTabStop(true);
    second->setTabOrder(2);
    EXPECT_TRUE(Key(irr::KEY_TAB));
    EXPECT_EQ(input.getFocus(), first);
    EXPECT_TRUE(Key(irr::KEY_TAB));
    EXPECT_EQ(input.getFocus(), second);
    EXPECT_TRUE(Key(irr::KEY_TAB, true));
    EXPECT_EQ(input.getFocus(), first);
    // No tab group: Control+Tab offers the root, which cannot take the focus; the focus gets the key.
    const size_t before = first->events.size();
    EXPECT_FALSE(Key(irr::KEY_TAB, false, true));
    EXPECT_EQ(input.getFocus(), first);
    EXPECT_EQ(first->events.size(), before + 1);
}

TEST_F(InputTest, TheTrailTakesOneRecordPerHundredMilliseconds)
{
    Mouse(irr::EMIE_MOUSE_MOVED, 1, 1);
    // Only 50 ms after the first record, so the move to (2, 2) leaves no trace in the trail. At
    // 100 ms the move to (3, 3) is recorded and pushes the first record to index 1.
    now += 50;
    Mouse(irr::EMIE_MOUSE_MOVED, 2, 2);
    EXPECT_EQ(input.getMouseTrailRecord(0).x, 1);
    now += 50;
    Mouse(irr::EMIE_MOUSE_MOVED, 3, 3);
    EXPECT_EQ(input.getMouseTrailRecord(0).x, 3);
    EXPECT_EQ(input.getMouseTrailRecord(1).x, 1);
    // A slot not yet filled holds the smallest s32 as its x.
    EXPECT_EQ(input.getMouseTrailRecord(2).x, std::numeric_limits<irr::s32>::min());
    EXPECT_EQ(input.getMousePosition(), position2di(3, 3));
}

TEST_F(InputTest, TheSharedTooltip)
{
    RecordingElement* owner = Add(recti(0, 0, 40, 40));
    RecordingElement* other = Add(recti(50, 0, 90, 40));
    Mouse(irr::EMIE_MOUSE_MOVED, 33, 44);
    const irr::core::stringw body(L"body");
    input.showToolTip(owner, L"title", &body, nullptr, recti(), true, -1, 300);
    ASSERT_TRUE(tooltip);
    // The last mouse position is used, not the -1 and 300 passed in.
    EXPECT_EQ(tooltip->position, position2di(33, 44));
    EXPECT_TRUE(tooltip->atMouse);
    EXPECT_EQ(tooltip->text, L"title");
    EXPECT_TRUE(tooltip->element->isVisible());

    // Empty text hides the tooltip only when it comes from the owner; from another element it is
    // ignored.
    input.updateToolTip(other, L"", nullptr, nullptr, 0, 0);
    EXPECT_TRUE(tooltip->element->isVisible());
    input.updateToolTip(owner, L"new", nullptr, nullptr, 0, 0);
    EXPECT_EQ(tooltip->text, L"new");
    // A null body leaves the earlier body text in place.
    EXPECT_EQ(tooltip->body, L"body");
    input.updateToolTip(owner, L"", nullptr, nullptr, 0, 0);
    EXPECT_FALSE(tooltip->element->isVisible());

    // A tab control's tooltip goes at any update after two seconds.
    RecordingElement* tabs = new RecordingElement(&environment, nullptr, recti(0, 50, 40, 90), 118);
    tabs->drop();
    input.showToolTip(tabs, L"tab", nullptr, nullptr, recti(), false, 5, 5);
    // 1999 ms is still too early; one more makes 2000, and then even an update from an element
    // that is not the owner hides it.
    now += 1999;
    input.updateToolTip(other, L"x", nullptr, nullptr, 0, 0);
    EXPECT_TRUE(tooltip->element->isVisible());
    now += 1;
    input.updateToolTip(other, L"x", nullptr, nullptr, 0, 0);
    EXPECT_FALSE(tooltip->element->isVisible());

    // Its owner destroyed, the tooltip hides.
    input.showToolTip(owner, L"again", nullptr, nullptr, recti(), false, 5, 5);
    // Called directly, so the owner is forgotten while the element itself still exists.
    input.forgetElement(owner);
    EXPECT_EQ(input.getToolTipOwner(), nullptr);
    EXPECT_FALSE(tooltip->fadingIn);
}

TEST_F(InputTest, ControlOverAnUnfocusedListIsSwallowed)
{
    // Built by hand because Add always uses the default type, and this test depends on type 119.
    RecordingElement* table = new RecordingElement(&environment, nullptr, recti(0, 0, 100, 100), 119);
    table->drop();
    RecordingElement* edit = Add(recti(200, 0, 300, 20));
    const irr::SEvent control = KeyEvent(irr::KEY_LCONTROL);
    ASSERT_TRUE(input.setFocus(edit));
    EXPECT_TRUE(input.swallowsControlKey(control, position2di(50, 50)));
    EXPECT_FALSE(input.swallowsControlKey(control, position2di(250, 10)));
    ASSERT_TRUE(input.setFocus(table));
    // Once the list has the focus, the same key at the same point is no longer swallowed.
    EXPECT_FALSE(input.swallowsControlKey(control, position2di(50, 50)));
}

} // namespace
