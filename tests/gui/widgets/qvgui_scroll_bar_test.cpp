/*
 * Drives a real scroll bar through its setters, raw input events and draw calls, then checks its
 * position, its geometry and what it reports. The fixture puts the bar under a recording parent
 * and also listens to its value_changed signal. Both write to one log, so a test can compare the
 * order of the two reports as well as their number. Events go straight to the bar's OnEvent, so no
 * routing by the environment takes part. Time comes from a field the tests set, and painting ends
 * up in a list of rectangles.
 */
#include "gui/widgets/qvgui_scroll_bar.h"

#include "gui/gui_events.h"
#include "gui/toolkit/qvgui_attributes.h"
#include "gui/widgets/qvgui_button.h"
#include "gui/skin/qvgui_image_skin.h"
#include "gui/skin/qvgui_quorvane_skin.h"
#include "gui/skin_painter_recorder.h"
#include "gui/toolkit_environment.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace qvgui;
using irr::core::recti;
using irr::video::SColor;

namespace
{

// A bar on a clock the test sets, so the track auto-repeat runs without waiting.
class ClockedScrollBar : public QVGUIScrollBar
{
public:
    using QVGUIScrollBar::QVGUIScrollBar;
    // Starts at 0, so a press sent before a test changes it happens at time 0.
    u32 now = 0;

protected:
    u32 realTimeMs() const override { return now; }
};

// Records what its children tell it.
class ScrollParentRecorder : public QVGUIContainer
{
public:
    using QVGUIContainer::QVGUIContainer;
    // Only GUI events are logged, by their number. Returning false leaves each event unconsumed,
    // so the recorder does not alter what the sender sees.
    bool OnEvent(const irr::SEvent& event) override
    {
        if (event.EventType == irr::EET_GUI_EVENT)
            log->push_back(stringw(L"event ") + stringw(static_cast<s32>(event.GUIEvent.EventType)));
        return false;
    }
    // Has to be set before the first GUI event arrives, because OnEvent uses it without a null
    // check.
    std::vector<stringw>* log = nullptr;
};

// has_slots lets value_changed connect to a method of the fixture.
class ScrollBarTest : public ::testing::Test, public sigslot::has_slots<>
{
protected:
    // Both skins paint into the same list, so a test sees what is drawn whichever of the two does
    // it. Each object made with new starts with one reference; once its new holder has taken it,
    // the fixture drops its own and goes on using the plain pointer.
    ScrollBarTest()
    {
        auto* product = new QVGUIQuorvaneSkin(toolkit.device.driver());
        product->setPainter(std::make_unique<SkinPainterRecorder>(painted));
        skin = new CImageGUISkin(toolkit.device.driver(), product, ImageSkinConfig());
        skin->setPainter(std::make_unique<SkinPainterRecorder>(painted));
        product->drop();
        env().setSkin(skin);
        skin->drop();
        parent = new ScrollParentRecorder(&env(), nullptr, recti(0, 0, 400, 400));
        parent->log = &log;
        parent->drop();
    }

    QVGUIEnvironment& env() { return *toolkit.environment; }

    // Vertical at (0, 0): button size 20, track 200.
    ClockedScrollBar* Build(bool horizontal = false)
    {
        const recti rect = horizontal ? recti(0, 0, 240, 20) : recti(0, 0, 20, 240);
        bar = new ClockedScrollBar(horizontal, &env(), parent, -1, false, rect);
        bar->drop();
        bar->value_changed.connect(this, &ScrollBarTest::OnValue);
        return bar;
    }
    // Shares the log with the parent recorder. That is how the tests can show that the parent's
    // event comes before the signal.
    void OnValue(const stringw& value) { log.push_back(stringw(L"value ") + value); }

    bool Send(const irr::SEvent& event) { return bar->OnEvent(event); }
    // The button state is passed apart from the event kind because the bar looks at it during
    // moves: a move with no button held is what ends a drag.
    bool Mouse(irr::EMOUSE_INPUT_EVENT kind, s32 x, s32 y, bool leftHeld)
    {
        irr::SEvent event = MouseEvent(kind, x, y);
        event.MouseInput.ButtonStates = leftHeld ? irr::EMBSM_LEFT : 0;
        return Send(event);
    }

    ToolkitEnvironment toolkit;
    std::vector<PaintedRect> painted;
    CImageGUISkin* skin = nullptr;
    ScrollParentRecorder* parent = nullptr;
    ClockedScrollBar* bar = nullptr;
    std::vector<stringw> log;
};

// The entry the parent recorder writes for one change report, built the same way as in its OnEvent
// so that the strings match.
const stringw kScrollBarChanged = stringw(L"event ") + stringw(static_cast<s32>(irr::gui::EGET_SCROLL_BAR_CHANGED));

// Out-of-range values are pulled to the nearest limit, and lowering the maximum takes the position
// with it: 100 becomes 40 under setMax(40). Steps below 1 fall back to the defaults of 10 and 50.
// None of these calls may report, since only user input does.
TEST_F(ScrollBarTest, SettersCorrectRatherThanRefuseAndStaySilent)
{
    Build();
    bar->setMax(-5);
    EXPECT_EQ(bar->getMax(), 0);
    EXPECT_EQ(bar->getPos(), 0);
    bar->setMax(100);
    bar->setPos(150);
    EXPECT_EQ(bar->getPos(), 100);
    bar->setMax(40);
    EXPECT_EQ(bar->getPos(), 40);
    bar->setPos(-3);
    EXPECT_EQ(bar->getPos(), 0);
    bar->setSmallStep(0);
    bar->setLargeStep(-1);
    EXPECT_EQ(bar->getSmallStep(), 10);
    EXPECT_EQ(bar->getLargeStep(), 50);
    bar->setSmallStep(3);
    EXPECT_EQ(bar->getSmallStep(), 3);
    EXPECT_TRUE(log.empty());
}

TEST_F(ScrollBarTest, ThumbFollowsPageSizeAndPosition)
{
    struct Case
    {
        // The thumb takes pageSize / (max + pageSize) of the track: 200 x 100 / 200 = 100. It is
        // then kept between minThumb and the track length, so 10000 with page 1 gives 10 and a
        // minimum of 500 gives 200. The centre is 20 + size / 2 + pos x (200 - size) / max, for
        // example 20 + 5 + 190 = 215. A zero max or zero page size fills the track.
        s32 max, pageSize, minThumb, pos, size, center;
    };
    // Track 200 from 20 to 220.
    const Case cases[] = {
        {100, 100, 10, 0, 100, 70}, {100, 100, 10, 50, 100, 120},   {100, 100, 10, 100, 100, 170},
        {10000, 1, 10, 0, 10, 25},  {10000, 1, 10, 10000, 10, 215}, {100, 0, 10, 0, 200, 120},
        {0, 100, 10, 0, 200, 120},  {100, 100, 500, 0, 200, 120},
    };
    Build();
    for (const Case& c : cases)
    {
        bar->setMinThumbSize(c.minThumb);
        bar->setPageSize(c.pageSize);
        bar->setMax(c.max);
        bar->setPos(c.pos);
        EXPECT_EQ(bar->getThumbSize(), c.size) << c.max << " " << c.pageSize << " " << c.pos;
        EXPECT_EQ(bar->getThumbCenter(), c.center) << c.max << " " << c.pageSize << " " << c.pos;
    }
}

// The tint multiplies the override colour channel by channel: red 200 x 0.5 = 100, while green and
// blue keep their values. At position 50 the thumb of 100 is centred on 120, so it spans 70 to
// 170.
TEST_F(ScrollBarTest, DrawsTintedTrackAndThumbOnlyWithARange)
{
    Build(true);
    bar->setBackgroundOverrideColor(SColor(255, 200, 100, 50));
    bar->setTint(irr::video::SColorf(0.5f, 1.f, 1.f, 1.f));
    bar->setPos(50);
    bar->draw();
    ASSERT_FALSE(painted.empty());
    EXPECT_EQ(painted.front().rect, recti(0, 0, 240, 20));
    EXPECT_EQ(painted.front().corners[0], SColor(255, 100, 100, 50));
    EXPECT_EQ(bar->getThumbRect(), recti(70, 0, 170, 20));

    // With the maximum corrected to 0 there is nothing to scroll, so one rectangle is painted
    // instead of track and thumb, and the thumb rectangle becomes the whole bar, ends included.
    painted.clear();
    bar->setMax(-5);
    bar->draw();
    EXPECT_EQ(painted.size(), 1u);
    EXPECT_EQ(bar->getThumbRect(), recti(0, 0, 240, 20));
}

TEST_F(ScrollBarTest, KeysStepAndAreConsumedEvenWhenNothingMoves)
{
    struct Case
    {
        // Page keys move by the large step of 50, arrows by the small step of 10, Home and End go
        // to the limits. Overshoot is cut off: 60 + 50 gives 100 and 5 - 10 gives 0.
        irr::EKEY_CODE key;
        s32 from, to;
    };
    const Case cases[] = {
        {irr::KEY_PRIOR, 60, 10}, {irr::KEY_NEXT, 60, 100}, {irr::KEY_HOME, 60, 0},
        {irr::KEY_END, 60, 100},  {irr::KEY_LEFT, 60, 50},  {irr::KEY_UP, 5, 0},
        {irr::KEY_RIGHT, 60, 70}, {irr::KEY_DOWN, 95, 100}, {irr::KEY_HOME, 0, 0},
        {irr::KEY_END, 100, 100},
    };
    Build();
    for (const Case& c : cases)
    {
        bar->setPos(c.from);
        log.clear();
        EXPECT_TRUE(Send(KeyEvent(c.key))) << c.key;
        EXPECT_EQ(bar->getPos(), c.to) << c.key;
        // A key that leaves the position as it was must log nothing, though OnEvent still returns
        // true for it. This differs from the wheel and the arrow buttons.
        const std::vector<stringw> expected =
            c.from == c.to ? std::vector<stringw>{}
                           : std::vector<stringw>{kScrollBarChanged, stringw(L"value ") + stringw(c.to)};
        EXPECT_EQ(log, expected) << c.key;
    }
    irr::SEvent release = KeyEvent(irr::KEY_NEXT);
    release.KeyInput.PressedDown = false;
    Send(release);
    EXPECT_EQ(bar->getPos(), 100);
}

TEST_F(ScrollBarTest, WheelStepsOnlyWithTheFocusAndAlwaysReports)
{
    Build();
    bar->setPos(50);
    // Without the focus the wheel event is passed on, even with the pointer over the bar.
    irr::SEvent wheel = MouseEvent(irr::EMIE_MOUSE_WHEEL, 10, 100);
    wheel.MouseInput.Wheel = 1.f;
    EXPECT_FALSE(Send(wheel));
    EXPECT_EQ(bar->getPos(), 50);

    env().setFocus(bar);
    // Cleared after the focus change so that only wheel reports are compared.
    log.clear();
    EXPECT_TRUE(Send(wheel));
    EXPECT_EQ(bar->getPos(), 40);
    // The amount scales the small step and its sign is reversed: -2 moves 40 to 60.
    wheel.MouseInput.Wheel = -2.f;
    Send(wheel);
    EXPECT_EQ(bar->getPos(), 60);
    // At the lower limit the wheel cannot move the bar, yet an event and a signal with value 0 are
    // still expected.
    bar->setPos(0);
    wheel.MouseInput.Wheel = 1.f;
    Send(wheel);
    EXPECT_EQ(bar->getPos(), 0);
    EXPECT_EQ(log,
              (std::vector<stringw>{kScrollBarChanged, L"value 40", kScrollBarChanged, L"value 60", kScrollBarChanged, L"value 0"}));
}

TEST_F(ScrollBarTest, ThumbDragFollowsTheMouseAndHoldsTheCaptureUntilTheButtonIsUp)
{
    Build();
    bar->draw(); // thumb 20..120 at position 0
    // Pressing on the thumb only grips it. The position stays, and the bar becomes the input
    // interceptor so that it keeps receiving the mouse outside its own rectangle.
    EXPECT_TRUE(Mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 10, 30, true));
    EXPECT_TRUE(bar->isDragging());
    EXPECT_EQ(bar->getPos(), 0);
    EXPECT_EQ(env().getInput().getInputInterceptor(), bar);

    // 50 pixels down with a travel of 100 pixels for 100 positions; outside the bar the thumb still follows.
    EXPECT_TRUE(Mouse(irr::EMIE_MOUSE_MOVED, 10, 80, true));
    EXPECT_EQ(bar->getPos(), 50);
    EXPECT_TRUE(Mouse(irr::EMIE_MOUSE_MOVED, 300, 500, true));
    EXPECT_EQ(bar->getPos(), 100);
    EXPECT_EQ(log, (std::vector<stringw>{kScrollBarChanged, L"value 50", kScrollBarChanged, L"value 100"}));

    // The release alone does not end the drag. The next move that arrives without the left button
    // does, and it also gives the capture back.
    EXPECT_TRUE(Mouse(irr::EMIE_LMOUSE_LEFT_UP, 300, 500, false));
    EXPECT_TRUE(bar->isDragging());
    Mouse(irr::EMIE_MOUSE_MOVED, 300, 500, false);
    EXPECT_FALSE(bar->isDragging());
    EXPECT_EQ(env().getInput().getInputInterceptor(), nullptr);
}

// A page size of 0 makes the thumb 200 long on a track of 200. The travel is then 0 and cannot be
// divided by, so any drag has to give position 0, without a report.
TEST_F(ScrollBarTest, ThumbFillingTheTrackMapsEveryDragToZero)
{
    Build();
    bar->setPageSize(0);
    bar->draw();
    Mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 10, 100, true);
    Mouse(irr::EMIE_MOUSE_MOVED, 10, 200, true);
    EXPECT_EQ(bar->getPos(), 0);
    EXPECT_TRUE(log.empty());
}

TEST_F(ScrollBarTest, HoldingOnTheTrackStepsByPageAndSettlesUnderTheMouse)
{
    Build();
    bar->setPageSize(25); // thumb 40 long, 160 pixels of travel for 100 positions
    bar->draw();
    // Below the thumb: (148 - 20) x 100 / 160 = 80.
    Mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 10, 148, true);
    EXPECT_EQ(bar->getPos(), 0);
    // A page is 50, so the first step at 201 gives 50. At 300 too little time has passed for
    // another. At 402 a full page would give 100, but the step stops at the 80 under the mouse and
    // stays there, so 700 adds no report.
    const std::pair<u32, s32> steps[] = {{201, 50}, {300, 50}, {402, 80}, {700, 80}};
    for (const auto& [time, expected] : steps)
    {
        bar->now = time;
        bar->draw();
        EXPECT_EQ(bar->getPos(), expected) << time;
    }
    EXPECT_EQ(log, (std::vector<stringw>{kScrollBarChanged, L"value 50", kScrollBarChanged, L"value 80"}));
}

// Clicks reach the bar as GUI events, and Caller tells it which button was meant. Both buttons are
// disabled while the range is empty and come back with it.
TEST_F(ScrollBarTest, ArrowButtonsStepAndAlwaysReport)
{
    Build(true);
    QVGUIButton* up = bar->getUpButton();
    QVGUIButton* down = bar->getDownButton();
    EXPECT_EQ(up->getRelativePosition(), recti(0, 0, 20, 20));
    EXPECT_EQ(down->getRelativePosition(), recti(220, 0, 240, 20));
    EXPECT_TRUE(up->isSubElement());
    EXPECT_FALSE(up->isTabStop());

    irr::SEvent clicked;
    clicked.EventType = irr::EET_GUI_EVENT;
    clicked.GUIEvent.EventType = irr::gui::EGET_BUTTON_CLICKED;
    clicked.GUIEvent.Element = nullptr;
    clicked.GUIEvent.Caller = down;
    EXPECT_TRUE(Send(clicked));
    EXPECT_EQ(bar->getPos(), 10);
    clicked.GUIEvent.Caller = up;
    Send(clicked);
    Send(clicked); // already at 0: still reported
    EXPECT_EQ(bar->getPos(), 0);
    EXPECT_EQ(log, (std::vector<stringw>{kScrollBarChanged, L"value 10", kScrollBarChanged, L"value 0", kScrollBarChanged, L"value 0"}));

    bar->setMax(-5);
    EXPECT_FALSE(up->isEnabled());
    EXPECT_FALSE(down->isEnabled());
    bar->setMax(5);
    EXPECT_TRUE(down->isEnabled());

    // A layout that turns the bar vertical moves its buttons to the ends of the new axis.
    auto* attributes = new QVGUIAttributes(toolkit.device.driver());
    attributes->addBool("Horizontal", false);
    bar->deserializeAttributes(attributes);
    attributes->drop();
    bar->setRelativePosition(recti(0, 0, 20, 240));
    EXPECT_EQ(up->getRelativePosition(), recti(0, 0, 20, 20));
    EXPECT_EQ(down->getRelativePosition(), recti(0, 220, 20, 240));
}

// A right press or a left double click over the bar returns true and starts no drag. A left press
// at x 100 misses the 20-pixel bar and is refused.
TEST_F(ScrollBarTest, RightAndMiddleButtonsAreSwallowed)
{
    Build();
    EXPECT_TRUE(Mouse(irr::EMIE_RMOUSE_PRESSED_DOWN, 10, 100, false));
    EXPECT_TRUE(Mouse(irr::EMIE_LMOUSE_DOUBLE_CLICK, 10, 100, false));
    EXPECT_FALSE(bar->isDragging());
    EXPECT_FALSE(Mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 100, 100, true)); // outside
}

// Removing the bar inside its own signal can destroy it before OnEvent returns, so after the
// signal the bar must not rely on its members. The test then looks only at the parent, as the bar
// pointer may no longer be valid.
TEST_F(ScrollBarTest, AHandlerMayRemoveTheBarWhileItReports)
{
    struct Remover : sigslot::has_slots<>
    {
        IGUIElement* element = nullptr;
        void OnValue(const stringw&) { element->remove(); }
    } remover;
    Build();
    remover.element = bar;
    bar->value_changed.connect(&remover, &Remover::OnValue);
    EXPECT_TRUE(Send(KeyEvent(irr::KEY_END)));
    EXPECT_TRUE(parent->getChildren().empty());
}

TEST_F(ScrollBarTest, LayoutAttributesRoundTripAndMissingThumbSizesKeepTheirDefaults)
{
    Build();
    bar->setMax(300);
    bar->setPos(120);
    bar->setSmallStep(7);
    bar->setLargeStep(70);
    bar->setMinThumbSize(14);
    bar->setPageSize(30);
    auto* saved = new QVGUIAttributes(toolkit.device.driver());
    bar->serializeAttributes(saved);
    // Turned to the opposite of the saved bar, so that the loaded one, built vertical, shows that
    // it takes the direction from the attributes.
    saved->setAttribute("Horizontal", true);

    auto* loaded = toolkit.environment->addCustomScrollBar(false, recti(0, 0, 240, 20));
    loaded->deserializeAttributes(saved);
    EXPECT_TRUE(loaded->isHorizontal());
    EXPECT_EQ(loaded->getMax(), 300);
    EXPECT_EQ(loaded->getPos(), 120);
    EXPECT_EQ(loaded->getSmallStep(), 7);
    EXPECT_EQ(loaded->getLargeStep(), 70);
    EXPECT_EQ(loaded->getMinThumbSize(), 14);
    EXPECT_EQ(loaded->getPageSize(), 30);
    saved->drop();

    // Loading is not a merge: values from the first load do not survive. A missing direction reads
    // as false, hence vertical, and missing steps and thumb sizes give 10, 50, 10 and 100 in place
    // of 7, 70, 14 and 30.
    auto* sparse = new QVGUIAttributes(toolkit.device.driver());
    sparse->addInt("Max", 100);
    loaded->deserializeAttributes(sparse);
    EXPECT_FALSE(loaded->isHorizontal());
    EXPECT_EQ(loaded->getSmallStep(), 10);
    EXPECT_EQ(loaded->getLargeStep(), 50);
    EXPECT_EQ(loaded->getMinThumbSize(), 10);
    EXPECT_EQ(loaded->getPageSize(), 100);
    sparse->drop();
}

// The factory takes no rectangle or direction, so the element starts with a default size of 100 by
// 100 and stands vertical.
TEST_F(ScrollBarTest, TheFactoryBuildsAVerticalBar)
{
    IGUIElement* built = env().addGUIElement("customScrollBar", parent);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->getType(), QVGUIScrollBar::kType);
    EXPECT_FALSE(static_cast<QVGUIScrollBar*>(built)->isHorizontal());
    EXPECT_EQ(built->getRelativePosition(), recti(0, 0, 100, 100));
}

} // namespace
