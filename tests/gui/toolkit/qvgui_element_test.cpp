/*
 * Tests the base toolkit element on its own, against a double of its environment: layout,
 * visibility, tint, stacking order, events, hover and pause, animators, and binding by name. The
 * double holds the clock, the mouse trail and the hovered element as plain fields that a test sets
 * by hand, and records sounds, cursors and tooltips, so nothing depends on real time or input.
 * Small slot holders count or log what the signals emit. The later tests remove elements from
 * inside their own handlers and check what the registry still knows once an element is gone.
 */
#include "gui/toolkit/qvgui_element.h"
#include "gui/toolkit/qvgui_element_slots.h"

#include "gui/element_environment_double.h"
#include "gui/gui_events.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace qvgui;
using irr::core::rect;

namespace
{

// Logs the signals it is connected to, by name, in order.
struct SignalLog : SlotHolder
{
    // Meant to be called once per log: the loop below connects all stored entries, so a second
    // call would connect the first ones again.
    void Listen(QVGUIElement* e, const std::string& prefix = "")
    {
        // Local to this function and unrelated to the element type of the same name further down.
        struct Plain
        {
            sigslot::signal0* signal;
            const char* name;
        };
        for (Plain p : {Plain{&e->hidden, "hidden"}, Plain{&e->revealed, "revealed"},
                        Plain{&e->brought_to_top, "brought_to_top"}, Plain{&e->focused, "focused"},
                        Plain{&e->focus_lost, "focus_lost"}, Plain{&e->mouse_hovered, "mouse_hovered"},
                        Plain{&e->mouse_left, "mouse_left"}, Plain{&e->mouse_paused, "mouse_paused"},
                        Plain{&e->mouse_unpaused, "mouse_unpaused"}, Plain{&e->dragged, "dragged"}})
            connections.push_back({p.signal, prefix + p.name});
        for (auto& c : connections)
            c.signal->connect(this, &SignalLog::OnAny);
        // These four carry a text, so they need a slot of another signature and share one list,
        // which keeps their relative order.
        e->visibility_change.connect(this, &SignalLog::OnText);
        e->moved.connect(this, &SignalLog::OnText);
        e->evt_resize.connect(this, &SignalLog::OnText);
        e->evt_mouse_on_border.connect(this, &SignalLog::OnText);
    }
    // Plain signals carry nothing; the names are matched by counting connections in order.
    void OnAny() { plainCount++; }
    // Copies the characters, because the text belongs to the emitter and may be gone after the
    // call.
    void OnText(const irr::core::stringw& text) { texts.push_back(text.c_str()); }

    struct Connection
    {
        sigslot::signal0* signal;
        std::string name;
    };
    std::vector<Connection> connections;
    int plainCount = 0;
    std::vector<std::wstring> texts;
};

// Counts one signal's emissions.
struct Counter : SlotHolder
{
    void Hit() { ++hits; }
    // One counter can watch several signals, but it adds them all up; the tests use one counter
    // per signal.
    void Watch(sigslot::signal0& signal) { signal.connect(this, &Counter::Hit); }
    int hits = 0;
};

// A toolkit element with nothing of its own.
struct Plain : QVGUIElement
{
    // Passes no id (-1) and borrows the first type number, since the base class asks for one.
    Plain(IElementEnvironment* env, IGUIElement* parent, const rect<s32>& r)
        : QVGUIElement(EQVGUIET_FIRST, env, parent, -1, r)
    {
    }
};

class ElementTest : public ::testing::Test
{
protected:
    // A toolkit element under the given parent (the root when null), owned by its parent.
    Plain* Make(const rect<s32>& r, IGUIElement* parent = nullptr, const char* name = "")
    {
        auto* e = new Plain(&env, parent, r);
        // The parent took its own reference when the element was built, so giving up the creator's
        // leaves the parent as sole owner. The returned pointer is good only while the element
        // stays in the tree.
        e->drop();
        e->setIdName(name);
        return e;
    }

    // Declared in the fixture, so each test gets a new root, registry, clock and set of records.
    ElementEnvironmentDouble env;
};

TEST_F(ElementTest, LayoutByPercentageRectangle)
{
    // The parent is 400 wide and 300 high with its corner at (100, 50); the expected values below
    // follow from these numbers.
    Plain* parent = Make({100, 50, 500, 350});
    struct Case
    {
        // Pixel offsets, added to the point that the percentages pick in the parent.
        rect<s32> desired;
        // Fractions of the parent's size, one for each edge.
        rect<f32> percent;
        rect<s32> absolute;
    };
    // An edge is the parent's corner plus fraction times size plus offset. For the centred case
    // the left edge is 100 + 0.5 * 400 - 50 = 250 and the right one 100 + 200 + 50 = 350. For the
    // truncated case 0.333 * 400 = 133.2 gives 133, so the edge is 233.
    const Case cases[] = {
        {{10, 20, 110, 70}, {0, 0, 0, 0}, {110, 70, 210, 120}},
        {{-50, 0, 50, 20}, {0.5f, 0, 0.5f, 0}, {250, 50, 350, 70}}, // centred horizontally
        {{0, 0, 0, 0}, {0, 0, 1, 1}, {100, 50, 500, 350}},          // fills the parent
        {{-10, -10, 0, 0}, {1, 1, 1, 1}, {490, 340, 500, 350}},     // bottom-right corner
        {{50, 0, 10, 10}, {0, 0, 0, 0}, {110, 50, 150, 60}},        // right of left: swapped
        {{0, 0, 0, 0}, {0.333f, 0, 0.999f, 0}, {233, 50, 499, 50}}, // fractions truncated
    };
    for (const Case& c : cases)
    {
        Plain* e = Make(c.desired, parent);
        e->setPercRect(c.percent);
        EXPECT_EQ(e->getAbsolutePosition(), c.absolute);
        // The relative rectangle stays as it was given, even where the absolute one had its edges
        // swapped.
        EXPECT_EQ(e->getRelativePosition(), c.desired);
    }
}

TEST_F(ElementTest, ClippingPaddingStaysInsideTheParentsClip)
{
    Plain* parent = Make({100, 50, 500, 350});
    Plain* corner = Make({0, 0, 10, 10}, parent);
    corner->setClippingPadding({5, 5, 5, 5});
    // The element covers 100, 50 to 110, 60. Padding of 5 would give 95, 45 to 115, 65, and the
    // parent's clip cuts the left and top back to 100 and 50.
    EXPECT_EQ(corner->getAbsoluteClippingRect(), rect<s32>(100, 50, 115, 65));
    Plain* inner = Make({20, 20, 30, 30}, parent);
    inner->setClippingPadding({5, 6, 7, 8});
    // Far enough from the parent's edges to keep the whole padding: 120 - 5, 70 - 6, 130 + 7 and
    // 80 + 8.
    EXPECT_EQ(inner->getAbsoluteClippingRect(), rect<s32>(115, 64, 137, 88));
    // Padding widens only the clip; the element's own rectangle does not change.
    EXPECT_EQ(inner->getAbsolutePosition(), rect<s32>(120, 70, 130, 80));
}

TEST_F(ElementTest, MovingEmitsTheRelativeRectangle)
{
    Plain* e = Make({10, 10, 110, 60}, nullptr, "box");
    SignalLog log;
    log.Listen(e);
    e->move({5, -3});
    // The text is the name and the four relative edges after the move: 10 + 5 = 15 and 10 - 3 = 7
    // for the corner.
    EXPECT_EQ(log.texts, std::vector<std::wstring>{L"box|15|7|115|57"});
    EXPECT_EQ(e->getAbsolutePosition(), rect<s32>(15, 7, 115, 57));
}

TEST_F(ElementTest, KeepOnScreenStopsAtTheEdgesAndWideElementsEndFlushRight)
{
    // The root is the null device's 640 by 480 screen.
    Plain* e = Make({10, 10, 110, 60});
    e->setKeepOnScreen(true);
    // Would put the corner at (-40, -40); both axes are pushed back to 0 and the size of 100 by 50
    // is kept.
    e->move({-50, -50});
    EXPECT_EQ(e->getAbsolutePosition(), rect<s32>(0, 0, 100, 50));
    // Starts from the corrected place, (0, 0). The right and bottom edges stop at 640 and 480,
    // which leaves the corner at 640 - 100 = 540 and 480 - 50 = 430.
    e->move({800, 1000});
    EXPECT_EQ(e->getAbsolutePosition(), rect<s32>(540, 430, 640, 480));

    Plain* wide = Make({10, 10, 900, 60});
    wide->setKeepOnScreen(true);
    wide->move({-20, 0});
    // At 890 wide it cannot fit in 640. The right edge wins over the left one, so the left lands
    // at 640 - 890 = -250.
    EXPECT_EQ(wide->getAbsolutePosition(), rect<s32>(-250, 10, 640, 60));

    Plain* free = Make({10, 10, 110, 60});
    free->move({-50, 0});
    // Without the flag nothing holds it back: 10 - 50 = -40.
    EXPECT_EQ(free->getAbsolutePosition().UpperLeftCorner.X, -40);
}

TEST_F(ElementTest, VisibilityPlaysItsSoundAndEmitsInOrder)
{
    Plain* e = Make({1, 2, 3, 4}, nullptr, "panel");
    e->setSounds("open.ogg", "close.ogg");
    Counter hidden, revealed;
    hidden.Watch(e->hidden);
    revealed.Watch(e->revealed);
    SignalLog log;
    log.Listen(e);

    // Setting the state it already has must not play a sound or emit.
    e->setVisible(true); // already visible: nothing
    EXPECT_TRUE(log.texts.empty());
    EXPECT_TRUE(env.sounds.empty());

    e->setVisible(false);
    EXPECT_EQ(hidden.hits, 1);
    // The text holds the name, the new state (0 for hidden) and then the relative rectangle.
    EXPECT_EQ(log.texts, std::vector<std::wstring>{L"panel|0|1|2|3|4"});
    EXPECT_EQ(env.sounds, std::vector<std::string>{"close.ogg/3"});

    // Cleared, so that the next check sees only what showing the element emits.
    log.texts.clear();
    e->toggleVisibility();
    EXPECT_EQ(revealed.hits, 1);
    // Shown again: "moved" from the re-applied screen rule, then "visibility_change".
    EXPECT_EQ(log.texts, (std::vector<std::wstring>{L"panel|1|2|3|4", L"panel|1|1|2|3|4"}));
    EXPECT_EQ(env.sounds.back(), "open.ogg/3");

    // The text form accepts "TRUE" in capitals, while "yes" does not count as true and hides the
    // element.
    e->setVisible(irr::core::stringw(L"TRUE"));
    EXPECT_TRUE(e->isVisible());
    e->setVisible(irr::core::stringw(L"yes"));
    EXPECT_FALSE(e->isVisible());
}

TEST_F(ElementTest, TintIsInheritedByChildrenThatAskForIt)
{
    Plain* parent = Make({0, 0, 100, 100});
    Plain* inheriting = Make({0, 0, 10, 10}, parent);
    inheriting->setInheritTint(true);
    Plain* own = Make({0, 0, 10, 10}, parent);
    Plain* grandchild = Make({0, 0, 5, 5}, inheriting);
    grandchild->setInheritTint(true);

    // A tint is the base tint times the parent's tint, channel by channel, for elements that
    // inherit; the others keep their own.
    parent->setTint({0.5f, 0.5f, 1.f, 1.f});
    EXPECT_EQ(inheriting->getTint().r, 0.5f);
    // Two levels down: the change passes through the element in between, because both of them
    // inherit.
    EXPECT_EQ(grandchild->getTint().g, 0.5f);
    EXPECT_EQ(own->getTint().r, 1.f);
    // The base tint stays untouched, so a later change of the parent multiplies the original value
    // and not an already tinted one.
    EXPECT_EQ(inheriting->getBaseTint().r, 1.f);

    inheriting->setTint({0.5f, 1.f, 1.f, 0.5f});
    // 0.5 of its own times 0.5 of the parent. Alpha multiplies in the same way: 0.5 * 1 = 0.5.
    EXPECT_EQ(inheriting->getTint().r, 0.25f);
    EXPECT_EQ(inheriting->getTint().a, 0.5f);
    EXPECT_EQ(grandchild->getTint().r, 0.25f); // from its parent's new tint and its own base tint

    // Adding a child applies its base tint under the new parent.
    Plain* moved = Make({0, 0, 5, 5});
    moved->setInheritTint(true);
    parent->addChild(moved);
    EXPECT_EQ(moved->getTint().r, 0.5f);
}

TEST_F(ElementTest, BringToTopReordersEachAncestorUpToTheRoot)
{
    IGUIElement* root = env.getRootGUIElement();
    Plain* window = Make({0, 0, 100, 100}, nullptr, "window");
    Plain* other = Make({0, 0, 100, 100}, nullptr, "other");
    Plain* button = Make({0, 0, 10, 10}, window, "button");
    Plain* sibling = Make({0, 0, 10, 10}, window, "sibling");
    Counter top;
    top.Watch(button->brought_to_top);

    // The button starts before its sibling and the window before the other one, so both levels
    // have something to reorder.
    button->bringToTop();
    EXPECT_EQ(window->getChildren().getLast(), button);
    EXPECT_EQ(root->getChildren().getLast(), window);
    EXPECT_EQ(env.focus, button);
    EXPECT_EQ(top.hits, 1);

    // Directly in the root: no reordering, but focus and the signal all the same.
    Counter otherTop;
    otherTop.Watch(other->brought_to_top);
    other->bringToTop();
    // The window stays last although the other element was the one raised, since the walk does not
    // reorder the root for its direct children.
    EXPECT_EQ(root->getChildren().getLast(), window);
    EXPECT_EQ(env.focus, other);
    EXPECT_EQ(otherTop.hits, 1);

    // A child with a fixed order stays where it is.
    sibling->setFixedOrder(true);
    // Reports false and leaves the order alone, so a caller can tell that nothing moved.
    EXPECT_FALSE(window->bringToFront(sibling));
    EXPECT_EQ(window->getChildren().getLast(), button);
}

irr::SEvent PlainMouseEvent(irr::EMOUSE_INPUT_EVENT type)
{
    irr::SEvent event;
    event.EventType = irr::EET_MOUSE_INPUT_EVENT;
    // Clears the whole struct before the type is set, so that no handler reads an undefined
    // position, wheel or button state.
    event.MouseInput = {};
    event.MouseInput.Event = type;
    return event;
}

TEST_F(ElementTest, GuiEventsBecomeSignals)
{
    Plain* parent = Make({0, 0, 100, 100});
    Plain* e = Make({0, 0, 10, 10}, parent);
    // A cursor of its own, so that the hover event below has something to hand to the environment.
    e->setCursor(7);
    Counter focused, parentFocused, hovered, parentHovered, left, paused, unpaused, dragged;
    focused.Watch(e->focused);
    parentFocused.Watch(parent->focused);
    hovered.Watch(e->mouse_hovered);
    parentHovered.Watch(parent->mouse_hovered);
    left.Watch(e->mouse_left);
    paused.Watch(e->mouse_paused);
    unpaused.Watch(e->mouse_unpaused);
    dragged.Watch(e->dragged);
    // The drop signal carries the element dropped on, so a plain counter would not show whether
    // the right one arrives.
    struct DropLog : SlotHolder
    {
        void OnDrop(IGUIElement* target) { targets.push_back(target); }
        std::vector<IGUIElement*> targets;
    } drops;
    e->dropped.connect(&drops, &DropLog::OnDrop);

    e->OnEvent(GuiEvent(irr::gui::EGET_ELEMENT_FOCUSED, e, e));
    EXPECT_EQ(focused.hits, 1);
    EXPECT_EQ(parentFocused.hits, 1); // passed on to the toolkit parent
    e->OnEvent(GuiEvent(irr::gui::EGET_ELEMENT_HOVERED, e, e));
    EXPECT_EQ(hovered.hits, 1);
    EXPECT_EQ(parentHovered.hits, 0); // names the child only
    EXPECT_EQ(env.cursors, std::vector<s32>{7});
    // The event reaches this element but names its parent as the one concerned, so it must not
    // emit again.
    e->OnEvent(GuiEvent(irr::gui::EGET_ELEMENT_HOVERED, e, parent));
    EXPECT_EQ(hovered.hits, 1);
    e->OnEvent(GuiEvent(irr::gui::EGET_ELEMENT_LEFT, e, e));
    e->OnEvent(GuiEvent(EGET_ELEMENT_MOUSE_PAUSED, e, e));
    e->OnEvent(GuiEvent(EGET_ELEMENT_MOUSE_UNPAUSED, e, e));
    e->OnEvent(GuiEvent(EGET_ELEMENT_DRAGGED, e, e));
    e->OnEvent(GuiEvent(EGET_ELEMENT_DROPPED, e, parent));
    EXPECT_EQ(left.hits, 1);
    EXPECT_EQ(paused.hits, 1);
    EXPECT_EQ(unpaused.hits, 1);
    EXPECT_EQ(dragged.hits, 1);
    // The last argument of the event comes through as the signal's target.
    EXPECT_EQ(drops.targets, std::vector<IGUIElement*>{parent});
}

TEST_F(ElementTest, AbsorbClicksConsumesMouseInputButMovesAndWheel)
{
    Plain* e = Make({0, 0, 10, 10});
    // By default a click passes through unhandled, so that whatever lies behind can have it.
    EXPECT_FALSE(e->OnEvent(PlainMouseEvent(irr::EMIE_LMOUSE_PRESSED_DOWN)));
    e->setAbsorbClicks(true);
    EXPECT_TRUE(e->OnEvent(PlainMouseEvent(irr::EMIE_LMOUSE_PRESSED_DOWN)));
    EXPECT_TRUE(e->OnEvent(PlainMouseEvent(irr::EMIE_RMOUSE_LEFT_UP)));
    // Moves and the wheel still go on to others, even with the flag set.
    EXPECT_FALSE(e->OnEvent(PlainMouseEvent(irr::EMIE_MOUSE_MOVED)));
    EXPECT_FALSE(e->OnEvent(PlainMouseEvent(irr::EMIE_MOUSE_WHEEL)));
}

TEST_F(ElementTest, HoverAndMousePauseFollowTheTrailAndTheClock)
{
    Plain* parent = Make({0, 0, 100, 100});
    Plain* e = Make({0, 0, 10, 10}, parent);
    e->setToolTipText(L"Tip");
    Counter hovered, left, paused, unpaused;
    hovered.Watch(e->mouse_hovered);
    left.Watch(e->mouse_left);
    paused.Watch(e->mouse_paused);
    unpaused.Watch(e->mouse_unpaused);

    // At 5000 the entry of 3999 is 1001 old and falls outside the default window. The other two
    // lie within 30 by 20 of the mouse, which counts as standing still.
    env.now = 5000;
    env.mouse = irr::core::position2di(100, 100);
    env.trail = {{{100, 100}, 4900}, {{130, 120}, 4500}, {{600, 600}, 3999}}; // the last is too old
    e->OnPostRender(env.now);
    EXPECT_EQ(paused.hits, 0); // not hovered: never paused
    // Only the hovered element changes here; the same trail now gives a hover, a pause and the
    // tooltip in a single call.
    env.hovered = e;
    e->OnPostRender(env.now);
    EXPECT_EQ(hovered.hits, 1);
    EXPECT_EQ(paused.hits, 1);
    EXPECT_EQ(env.shownToolTips, std::vector<std::wstring>{L"Tip"});

    // A longer window of its own reaches the far entry: no longer paused.
    e->setMousePauseTime(2000);
    e->OnPostRender(env.now);
    EXPECT_EQ(unpaused.hits, 1);
    e->setMousePauseTime(0);

    // A box just inside the size counts as paused; an entry stamped after now counts as recent.
    env.trail = {{{140, 140}, 4999}, {{100, 100}, 4000}};
    e->OnPostRender(env.now);
    EXPECT_EQ(paused.hits, 2);
    // The lone entry is measured against the current mouse position: 200 apart is too far, so the
    // pause ends. Taken as too old, it would have been ignored and the pause would have gone on.
    env.trail = {{{300, 100}, 9000}};
    e->OnPostRender(env.now);
    EXPECT_EQ(unpaused.hits, 2);

    // Hovering a child counts only with TrackMouseOverChildren.
    Counter parentHovered;
    parentHovered.Watch(parent->mouse_hovered);
    // The environment's hovered element is still the child, so the parent's answer depends on the
    // flag alone.
    parent->updateHover();
    EXPECT_FALSE(parent->isHovered());
    parent->setTrackMouseOverChildren(true);
    parent->updateHover();
    EXPECT_TRUE(parent->isHovered());
    EXPECT_EQ(parentHovered.hits, 1);

    // Paused, then left while the mouse moves on: the pause still ends.
    env.trail = {{{100, 100}, 4900}};
    e->OnPostRender(env.now);
    EXPECT_EQ(paused.hits, 3);
    // Leaving and moving happen in the same step, so one call has to emit both signals.
    env.hovered = nullptr;
    env.trail = {{{300, 100}, 4900}};
    e->OnPostRender(env.now);
    EXPECT_EQ(left.hits, 1);
    EXPECT_EQ(unpaused.hits, 3);
    // One fade in the whole test, although the pause ended three times.
    EXPECT_EQ(env.toolTipFades, 1); // it owned the tooltip
}

// Counts its runs and ignores the element and the time. It is reference counted, so the test that
// creates one also has to drop it.
struct CountingAnimator : IQVGUIAnimator
{
    void animate(QVGUIElement*, u32) override { ++runs; }
    void reset() override { ++resets; }
    int runs = 0;
    int resets = 0;
};

TEST_F(ElementTest, HiddenElementsAnimateOnlyWhileAnimating)
{
    Plain* e = Make({0, 0, 10, 10});
    Plain* child = Make({0, 0, 5, 5}, e);
    auto* animator = new CountingAnimator();
    auto* childAnimator = new CountingAnimator();
    e->addAnimator(animator);
    child->addAnimator(childAnimator);
    // A null animator is ignored; the runs and the reset below would otherwise meet it.
    e->addAnimator(nullptr);
    e->setVisible(false);
    e->OnPostRender(1);
    EXPECT_EQ(animator->runs, 1);
    EXPECT_EQ(childAnimator->runs, 0); // children of a hidden element are not run
    // Returns the new state, so false means that animating is now off, and the next call leaves
    // the count at 1.
    EXPECT_FALSE(e->toggleAnimating());
    e->OnPostRender(2);
    EXPECT_EQ(animator->runs, 1);
    e->resetAnimators();
    EXPECT_EQ(animator->resets, 1);
    e->removeAnimators();
    // Adding took a reference and removing gave it back; the one left is the test's own, dropped
    // next.
    EXPECT_EQ(animator->getReferenceCount(), 1);
    animator->drop();
    // The child still holds its own reference to this one, so only the test's share ends here.
    childAnimator->drop();
}

TEST_F(ElementTest, DragAndDropAnswers)
{
    Plain* e = Make({0, 0, 10, 10});
    Plain* child = Make({0, 0, 5, 5}, e);
    // With no flags set, both questions are handed to the parent.
    EXPECT_EQ(e->canDrag(e, {}), EDA_ASK_PARENT);
    EXPECT_EQ(e->canDrop(e, 0, 0), EDA_ASK_PARENT);
    e->setDraggable(true);
    e->setAcceptsDrop(true);
    EXPECT_EQ(e->canDrag(e, {}), EDA_THIS);
    // The first pair of flags covers only the element itself; a hit on a child needs the second
    // pair as well.
    EXPECT_EQ(e->canDrag(child, {}), EDA_ASK_PARENT);
    EXPECT_EQ(e->canDrop(child, 0, 0), EDA_ASK_PARENT);
    e->setDraggableUsingChild(true);
    e->setAcceptsDropOverChild(true);
    EXPECT_EQ(e->canDrag(child, {}), EDA_THIS);
    EXPECT_EQ(e->canDrop(child, 0, 0), EDA_THIS);
}

TEST_F(ElementTest, UpdateBracketsNest)
{
    Plain* e = Make({0, 0, 10, 10});
    e->beginUpdate();
    e->beginUpdate();
    // Only the outermost end returns true, so a caller can wait for that before doing the
    // postponed work.
    EXPECT_FALSE(e->endUpdate());
    EXPECT_TRUE(e->endUpdate());
    // The count is back at zero, so one more end stops the program; the check runs it in a child
    // process and the test goes on.
    EXPECT_DEATH(e->endUpdate(), "endUpdate\\(\\) called without beginUpdate\\(\\)");
}

TEST_F(ElementTest, ContainerNeverTakesTheFocusItself)
{
    auto* e = new QVGUIContainer(&env, nullptr, {0, 0, 10, 10});
    // Built without the helper because of its class, so the creator's reference has to be given up
    // here too.
    e->drop();
    Plain* child = Make({0, 0, 5, 5}, e);
    Counter focused;
    focused.Watch(e->focused);
    // The container consumes the event that names itself and does not emit.
    EXPECT_TRUE(e->OnEvent(GuiEvent(irr::gui::EGET_ELEMENT_FOCUSED, e, e)));
    EXPECT_EQ(focused.hits, 0);
    // The child's event is passed up and names the child, so the container does emit for it.
    child->OnEvent(GuiEvent(irr::gui::EGET_ELEMENT_FOCUSED, child, child));
    EXPECT_EQ(focused.hits, 1);
    EXPECT_STREQ(e->getTypeName(), "container");
    EXPECT_TRUE(isToolkitElement(e));
    // The root comes from the environment and is not a toolkit element, so code that casts has to
    // ask first.
    EXPECT_FALSE(isToolkitElement(env.getRootGUIElement()));
}

TEST_F(ElementTest, BroadcastReachesChildrenBeforeParentsLastChildFirst)
{
    struct Recording : QVGUIContainer
    {
        Recording(IElementEnvironment* env, IGUIElement* parent, std::vector<Recording*>& order)
            : QVGUIContainer(env, parent, {0, 0, 1, 1}), order(order)
        {
        }
        bool OnEvent(const irr::SEvent&) override
        {
            order.push_back(this);
            // Not handled, so the broadcast goes on; the overall result below is false for the
            // same reason.
            return false;
        }
        // A reference to the test's own list: all four elements append to the same one, which
        // gives the order across the tree.
        std::vector<Recording*>& order;
    };
    std::vector<Recording*> order;
    auto* top = new Recording(&env, nullptr, order);
    auto* first = new Recording(&env, top, order);
    auto* second = new Recording(&env, top, order);
    auto* inner = new Recording(&env, first, order);
    for (Recording* r : {top, first, second, inner})
        r->drop();
    EXPECT_FALSE(broadcastEvent(top, GuiEvent(EGET_FONTS_CHANGED, nullptr, nullptr)));
    // Children come last to first, and a child's own subtree comes before it: second has none,
    // inner precedes first, and top ends the walk.
    EXPECT_EQ(order, (std::vector<Recording*>{second, inner, first, top}));
}

TEST_F(ElementTest, BroadcastSurvivesAHandlerThatRemovesASibling)
{
    // An element laying itself out again on the event may remove children, even ones not yet visited.
    struct Removing : QVGUIContainer
    {
        Removing(IElementEnvironment* env, IGUIElement* parent) : QVGUIContainer(env, parent, {0, 0, 1, 1}) {}
        bool OnEvent(const irr::SEvent&) override
        {
            ++calls;
            // Acts on the first event only; the pointer is cleared afterwards because the removed
            // element may no longer exist.
            if (victim)
                victim->remove();
            victim = nullptr;
            return false;
        }
        IGUIElement* victim = nullptr;
        int calls = 0;
    };
    auto* top = new Removing(&env, nullptr);
    auto* first = new Removing(&env, top);
    auto* last = new Removing(&env, top);
    first->grab(); // kept to read its calls after its removal
    // The last child is visited first, so it removes its sibling before the walk has reached it.
    last->victim = first;
    for (Removing* r : {top, first, last})
        r->drop();
    broadcastEvent(top, GuiEvent(EGET_FONTS_CHANGED, nullptr, nullptr));
    EXPECT_EQ(last->calls, 1);
    // The sibling still gets its call after leaving the tree, so the walk goes by the children it
    // found at the start and keeps them alive.
    EXPECT_EQ(first->calls, 1);
    EXPECT_EQ(top->getChildren().size(), 1u);
    first->drop();
}

// --- handlers that remove the element that emits -----------------------------------------------------------

namespace
{
// Removes its element from whichever signal it is connected to: a dialog destroyed when it is hidden, a
// popup taken away when the mouse leaves it. What the element does after the emission must not touch
// freed memory (the address sanitizer's run shows it).
struct Remover : SlotHolder
{
    IGUIElement* element = nullptr;
    void Remove()
    {
        // May drop the last reference, so the element can be gone when this returns; the pointer
        // is cleared so that a second emission does nothing.
        if (element != nullptr)
            element->remove();
        element = nullptr;
    }
    // These two only match the signatures of signals that carry a text or an element.
    void RemoveWithText(const irr::core::stringw&) { Remove(); }
    void RemoveWithElement(IGUIElement*) { Remove(); }
};
} // namespace

TEST_F(ElementTest, AHandlerMayRemoveTheElementFromEverySignalOfTheBase)
{
    using Connect = void (*)(Plain& e, Remover& r);
    using Trigger = void (*)(Plain& e);
    struct Case
    {
        // Printed when a check fails, to tell which of the cases it was.
        const char* signal;
        Connect connect;
        Trigger trigger;
    };
    // Each case pairs a connection with the action that sets it off. "revealed" hides the element
    // before connecting, because showing an element that is already visible emits nothing.
    const Case cases[] = {
        {"hidden", [](Plain& e, Remover& r) { e.hidden.connect(&r, &Remover::Remove); },
         [](Plain& e) { e.setVisible(false); }},
        {"revealed",
         [](Plain& e, Remover& r)
         {
             e.setVisible(false);
             e.revealed.connect(&r, &Remover::Remove);
         },
         [](Plain& e) { e.setVisible(true); }},
        {"visibility_change",
         [](Plain& e, Remover& r) { e.visibility_change.connect(&r, &Remover::RemoveWithText); },
         [](Plain& e) { e.setVisible(false); }},
        {"moved", [](Plain& e, Remover& r) { e.moved.connect(&r, &Remover::RemoveWithText); },
         [](Plain& e) { e.move({1, 1}); }},
        {"brought_to_top", [](Plain& e, Remover& r) { e.brought_to_top.connect(&r, &Remover::Remove); },
         [](Plain& e) { e.bringToTop(); }},
        {"focused", [](Plain& e, Remover& r) { e.focused.connect(&r, &Remover::Remove); },
         [](Plain& e) { e.OnEvent(GuiEvent(irr::gui::EGET_ELEMENT_FOCUSED, &e, &e)); }},
        {"focus_lost", [](Plain& e, Remover& r) { e.focus_lost.connect(&r, &Remover::Remove); },
         [](Plain& e) { e.OnEvent(GuiEvent(irr::gui::EGET_ELEMENT_FOCUS_LOST, &e, &e)); }},
        {"mouse_hovered", [](Plain& e, Remover& r) { e.mouse_hovered.connect(&r, &Remover::Remove); },
         [](Plain& e) { e.OnEvent(GuiEvent(irr::gui::EGET_ELEMENT_HOVERED, &e, &e)); }},
        {"mouse_left", [](Plain& e, Remover& r) { e.mouse_left.connect(&r, &Remover::Remove); },
         [](Plain& e) { e.OnEvent(GuiEvent(irr::gui::EGET_ELEMENT_LEFT, &e, &e)); }},
        {"mouse_paused", [](Plain& e, Remover& r) { e.mouse_paused.connect(&r, &Remover::Remove); },
         [](Plain& e) { e.OnEvent(GuiEvent(EGET_ELEMENT_MOUSE_PAUSED, &e, &e)); }},
        {"mouse_unpaused", [](Plain& e, Remover& r) { e.mouse_unpaused.connect(&r, &Remover::Remove); },
         [](Plain& e) { e.OnEvent(GuiEvent(EGET_ELEMENT_MOUSE_UNPAUSED, &e, &e)); }},
        {"dragged", [](Plain& e, Remover& r) { e.dragged.connect(&r, &Remover::Remove); },
         [](Plain& e) { e.OnEvent(GuiEvent(EGET_ELEMENT_DRAGGED, &e, &e)); }},
        {"dropped", [](Plain& e, Remover& r) { e.dropped.connect(&r, &Remover::RemoveWithElement); },
         [](Plain& e) { e.OnEvent(GuiEvent(EGET_ELEMENT_DROPPED, &e, &e)); }},
    };
    for (const Case& c : cases)
    {
        Plain* parent = Make({0, 0, 100, 100});
        // Placed in a parent of its own, so that the removal can be seen without touching the
        // element.
        Plain* e = Make({0, 0, 10, 10}, parent);
        Remover remover;
        remover.element = e;
        c.connect(*e, remover);
        // The element is destroyed during this call; from here on only its parent may be used.
        c.trigger(*e);
        // An empty parent also proves that the signal was emitted, since nothing else removes the
        // element.
        EXPECT_TRUE(parent->getChildren().empty()) << c.signal;
        parent->remove();
    }
}

TEST_F(ElementTest, AHoverOrPauseHandlerMayRemoveTheElementDuringThePostRenderWalk)
{
    // The parent records its end; the child after the hovered one records whether the parent was still
    // alive when the walk reached it (a child removing itself shifts it out of that walk).
    struct Parent : Plain
    {
        using Plain::Plain;
        // Writes through the pointer, so it has to be set before the last reference can go.
        ~Parent() override { *ended = true; }
        bool* ended = nullptr;
    };
    struct Later : Plain
    {
        using Plain::Plain;
        void OnPostRender(u32 timeMs) override
        {
            *sawParentAlive = !*parentEnded;
            Plain::OnPostRender(timeMs);
        }
        const bool* parentEnded = nullptr;
        // Starts as false at the caller, so true proves both that the walk reached this child and
        // that the parent still existed.
        bool* sawParentAlive = nullptr;
    };
    // The handler removes the element itself or the parent whose walk is running (its last reference is
    // the root's).
    for (bool removesParent : {false, true})
        for (bool onPause : {false, true})
        {
            const std::string label = std::string(onPause ? "mouse_paused" : "mouse_hovered") +
                                      (removesParent ? " removing the parent" : "");
            bool parentEnded = false;
            bool sawParentAlive = false;
            auto* parent = new Parent(&env, nullptr, {0, 0, 100, 100});
            parent->drop();
            parent->ended = &parentEnded;
            Plain* e = Make({0, 0, 10, 10}, parent);
            // Added after the hovered element, so the walk comes to it only once the handler has
            // run.
            auto* later = new Later(&env, parent, {0, 0, 10, 10});
            later->drop();
            later->parentEnded = &parentEnded;
            later->sawParentAlive = &sawParentAlive;
            e->setToolTipText(L"Tip");
            Remover remover;
            remover.element = removesParent ? static_cast<IGUIElement*>(parent) : e;
            (onPause ? e->mouse_paused : e->mouse_hovered).connect(&remover, &Remover::Remove);
            // An old, unmoved position right under the mouse makes hover and pause both fire in
            // the one walk below.
            env.now = 5000;
            env.mouse = irr::core::position2di(5, 5);
            env.trail = {{{5, 5}, 4900}};
            env.hovered = e;
            parent->OnPostRender(env.now);
            // The next round starts with nothing hovered.
            env.hovered = nullptr;
            if (removesParent)
            {
                EXPECT_TRUE(sawParentAlive) << label;
                EXPECT_TRUE(parentEnded) << label; // once its walk was over
                // The parent is gone by now, so the checks below must not touch it.
                continue;
            }
            EXPECT_EQ(parent->getChildren().size(), 1u) << label;
            // The sibling has moved to index 0; only the hovered element left.
            EXPECT_EQ(parent->getChildren()[0], later) << label;
            parent->remove();
        }
}

TEST_F(ElementTest, AnArgumentAdapterMayRemoveItsOwnElementWhileItFires)
{
    Plain* parent = Make({0, 0, 100, 100});
    Plain* e = Make({0, 0, 10, 10}, parent, "dialog");
    // The element owns the adapter through the unique pointer, and the returned raw pointer is
    // valid only as long as the element lives.
    auto* adapter = e->addSignalAdapter(
        std::make_unique<QVGUIElement::TextAdapter>(L"dialog", SignalKey{"dialog", "closed_stringw_dialog"}));
    // A widget's own argument-less signal bound with an "arg".
    sigslot::signal0 closed;
    closed.connect(adapter, &QVGUIElement::TextAdapter::fire);
    Remover remover;
    remover.element = e;
    adapter->signal.connect(&remover, &Remover::RemoveWithText);
    // The emission runs the adapter, whose own text signal runs the remover. That destroys the
    // element and the adapter with it, while the adapter's call is still on the stack.
    closed.emit();
    EXPECT_TRUE(parent->getChildren().empty());
    parent->remove();
}

// --- names in the binding registry and the named slots ----------------------------------------------------

TEST_F(ElementTest, RegisteredElementsAreBoundByName)
{
    // Makes slot names such as "hide" known to the registry; a connection by name needs them.
    registerElementSlots(env.registry);
    Plain* panel = Make({0, 0, 10, 10}, nullptr, "panel");
    sigslot::signal0 close;
    env.registry.AddSignal({"Manager", "close"}, &close);
    // No element called "panel" is registered yet. The connection waits and takes effect when the
    // panel registers below.
    env.registry.ConnectByName({"Manager", "close"}, {"panel", "hide"}, true);
    panel->registerSignals();
    close.emit();
    EXPECT_FALSE(panel->isVisible());

    // Its own signals are reachable by (name, signal name).
    EXPECT_EQ(env.registry.FindSignal({"panel", "hidden"}), &panel->hidden);
    EXPECT_EQ(env.registry.FindSignal({"panel", "evt_resize"}), &panel->evt_resize);
}

TEST_F(ElementTest, ConnectorsTakeOnlyTheirSignalType)
{
    registerElementSlots(env.registry);
    Plain* e = Make({10, 10, 20, 20}, nullptr, "e");
    // Enters the element as a target for slots only; its signals are not registered in this test.
    env.registry.AddHolder("e", e);
    sigslot::signal1<const irr::core::stringw&> text;
    sigslot::signal1<irr::core::position2d<s32>> offset;
    sigslot::signal1<bool> flag;
    EXPECT_FALSE(env.registry.Connect(&text, {"e", "move"}));
    // The element has a text overload of this method, but the slot of that name accepts only a
    // bool.
    EXPECT_FALSE(env.registry.Connect(&text, {"e", "setVisible"}));
    EXPECT_TRUE(env.registry.Connect(&offset, {"e", "move"}));
    EXPECT_TRUE(env.registry.Connect(&flag, {"e", "setVisible"}));
    EXPECT_TRUE(env.registry.Connect(&text, {"e", "setText"}));
    offset.emit({5, 5});
    // The offset is added to the place it had: 10 + 5 = 15 and 20 + 5 = 25.
    EXPECT_EQ(e->getAbsolutePosition(), rect<s32>(15, 15, 25, 25));
    flag.emit(false);
    EXPECT_FALSE(e->isVisible());
    text.emit(L"hello");
    EXPECT_STREQ(e->getText(), L"hello");

    // Twice connected, twice run.
    sigslot::signal0 toggle;
    EXPECT_TRUE(env.registry.Connect(&toggle, {"e", "toggleVisibility"}));
    EXPECT_TRUE(env.registry.Connect(&toggle, {"e", "toggleVisibility"}));
    toggle.emit();
    // It was hidden already, so two toggles leave it hidden; a single run would have shown it.
    EXPECT_FALSE(e->isVisible());
}

TEST_F(ElementTest, ConnectorsCallAWidgetsOverride)
{
    struct Widget : QVGUIContainer
    {
        using QVGUIContainer::QVGUIContainer;
        void hide() override { ++hides; }
        int hides = 0;
    };
    registerElementSlots(env.registry);
    auto* w = new Widget(&env, nullptr, {0, 0, 1, 1});
    w->drop();
    sigslot::signal0 signal;
    // Takes the widget itself as the target, so it needs no name in the registry.
    EXPECT_TRUE(env.registry.ConnectToHolder(&signal, w, "hide"));
    signal.emit();
    EXPECT_EQ(w->hides, 1);
    // The override only counts, so a widget that is still visible shows that the base version did
    // not run.
    EXPECT_TRUE(w->isVisible());
}

TEST_F(ElementTest, ASecondElementOfANameNeitherReplacesNorRemovesTheFirst)
{
    Plain* first = Make({0, 0, 1, 1}, nullptr, "dup");
    Plain* second = Make({0, 0, 1, 1}, nullptr, "dup");
    Plain* child = Make({0, 0, 1, 1}, second, "child");
    first->registerSignals();
    second->registerSignals();
    child->registerSignals();
    EXPECT_EQ(env.registry.FindSignal({"dup", "hidden"}), &first->hidden);

    // The second element goes away without taking the entries that the first one holds under the
    // same name.
    second->unregisterSignals();
    EXPECT_EQ(env.registry.FindSignal({"dup", "hidden"}), &first->hidden);
    EXPECT_EQ(env.registry.FindSignal({"child", "hidden"}), nullptr); // children go too

    first->unregisterSignals();
    EXPECT_EQ(env.registry.FindSignal({"dup", "hidden"}), nullptr);

    Plain* unnamed = Make({0, 0, 1, 1});
    unnamed->registerSignals();
    EXPECT_EQ(env.registry.FindSignal({"", "hidden"}), nullptr);
}

TEST_F(ElementTest, AdaptersLeaveTheRegistryWithTheirElement)
{
    Plain* e = Make({0, 0, 1, 1}, nullptr, "button");
    auto* adapter = e->addSignalAdapter(
        std::make_unique<QVGUIElement::TextAdapter>(L"argument", SignalKey{"button", "clicked|argument"}));
    // The test enters the adapter's signal itself, under the key the adapter carries.
    env.registry.AddSignal(adapter->key, &adapter->signal);
    // Removes the adapter's key too. The element and the adapter are still alive here, so the key
    // can be read in the next check.
    e->unregisterSignals();
    EXPECT_EQ(env.registry.FindSignal(adapter->key), nullptr);
}

TEST_F(ElementTest, AnElementDestroyedWithoutUnregisteringLeavesNoEntryBehind)
{
    Plain* renamed = Make({0, 0, 1, 1}, nullptr, "before");
    auto* adapter = renamed->addSignalAdapter(
        std::make_unique<QVGUIElement::TextAdapter>(L"argument", SignalKey{"before", "clicked|argument"}));
    env.registry.AddSignal(adapter->key, &adapter->signal);
    renamed->registerSignals();
    renamed->setIdName("after"); // reading attributes may rename a registered element
    Plain* other = Make({0, 0, 1, 1}, nullptr, "other");
    other->registerSignals();

    // The last reference goes, so the element is destroyed. Its entries stand under the old name,
    // so clearing them by the current name would miss them.
    renamed->remove();
    EXPECT_EQ(env.registry.FindSignal({"before", "hidden"}), nullptr);
    // The key is written out because the adapter was destroyed together with its element.
    EXPECT_EQ(env.registry.FindSignal(SignalKey{"before", "clicked|argument"}), nullptr);
    // An element under another name keeps its entries.
    EXPECT_EQ(env.registry.FindSignal({"other", "hidden"}), &other->hidden);
    sigslot::signal0 signal;
    EXPECT_FALSE(env.registry.Connect(&signal, {"before", "hide"}));
}

TEST_F(ElementTest, RemovedHoveredElementIsForgotten)
{
    Plain* e = Make({0, 0, 1, 1});
    // Keeps the element alive past its removal, so that its parent can still be read.
    e->grab();
    env.hovered = e;
    e->remove();
    // The environment must not go on pointing at an element that has left the tree.
    EXPECT_EQ(env.hovered, nullptr);
    EXPECT_EQ(e->getParent(), nullptr);
    e->drop();
}

TEST_F(ElementTest, GuardWordsTellALiveElement)
{
    Plain* e = Make({0, 0, 1, 1});
    EXPECT_TRUE(e->isValid());
}

} // namespace
