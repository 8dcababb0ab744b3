#include "gui/widgets/values/qvgui_slider.h"

#include "gui/gui_events.h"
#include "gui/toolkit/qvgui_attributes.h"
#include "gui/widget_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qvgui;
using irr::core::position2di;
using irr::core::recti;

namespace
{

const std::string kSliderChanged = "slider:" + std::to_string(EGET_SLIDER_CHANGED);

// A horizontal slider 200 by 20 at (10, 10): the thumb is 13 long (20 x 0.666) and a value is 1.87 pixels.
class SliderTest : public ::testing::Test
{
protected:
    SliderTest()
    {
        parent = new EventRecordingParent(widgets.environment(), recti(0, 0, 400, 300), events);
        parent->drop();
        slider = new QVGUISlider(&widgets.environment(), parent);
        slider->drop();
        slider->setIdName("slider");
        slider->setRelativePosition(recti(10, 10, 210, 30));
        widgets.watch(slider->value_changed, "value");
    }

    void Mouse(irr::EMOUSE_INPUT_EVENT kind, s32 x, s32 y, bool leftHeld)
    {
        irr::SEvent event = MouseEvent(kind, x, y);
        event.MouseInput.ButtonStates = leftHeld ? irr::EMBSM_LEFT : 0;
        slider->OnEvent(event);
    }

    WidgetEnvironment widgets;
    std::vector<std::string> events;
    EventRecordingParent* parent;
    QVGUISlider* slider;
};

TEST_F(SliderTest, TheThumbSitsAtTheValueAndThePointerMapsBack)
{
    slider->setValue(50, false);
    EXPECT_EQ(slider->getThumbRect(), recti(103, 10, 116, 30));
    // The pointer over the thumb's centre maps to its value.
    EXPECT_EQ(slider->valueAt(position2di(110, 20)), 50);
    EXPECT_TRUE(events.empty());

    slider->setMax(0);
    EXPECT_EQ(slider->getValue(), 0);
    EXPECT_EQ(slider->valueAt(position2di(150, 20)), 0);
    widgets.environment().drawAll();
    // Background off; the groove, and no thumb without a range.
    EXPECT_EQ(widgets.skin->operations(), std::vector<std::string>{"sunkenPane"});
    EXPECT_EQ(widgets.skin->calls[0].rect, recti(10, 19, 210, 22));
}

TEST_F(SliderTest, ClicksBesideTheThumbJumpOrStepAndReportInOrder)
{
    // The default big step is negative: a click jumps to the value under the pointer.
    Mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 110, 20, true);
    EXPECT_EQ(slider->getValue(), 50);
    EXPECT_EQ(events, (std::vector<std::string>{"slider:" + std::to_string(irr::gui::EGET_ELEMENT_FOCUSED), kSliderChanged}));
    EXPECT_EQ(widgets.log, std::vector<std::string>{"value 50"});
    EXPECT_TRUE(widgets.environment().hasFocus(slider));
    Mouse(irr::EMIE_LMOUSE_LEFT_UP, 110, 20, false);

    slider->setBigStep(0);
    Mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 200, 20, true);
    EXPECT_EQ(slider->getValue(), 50);
    slider->setBigStep(10);
    Mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 200, 20, true);
    EXPECT_EQ(slider->getValue(), 60);
    Mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 12, 20, true);
    EXPECT_EQ(slider->getValue(), 50);
}

TEST_F(SliderTest, ADragKeepsItsGripAndEndsWithoutTheButton)
{
    slider->setValue(50, false);
    // Grab the thumb off its centre; moving 19 pixels moves ten values.
    Mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 105, 20, true);
    EXPECT_TRUE(slider->isDragging());
    Mouse(irr::EMIE_MOUSE_MOVED, 124, 20, true);
    EXPECT_EQ(slider->getValue(), 60);
    // Dragged past the end the value stops at the maximum and the grip moves only as far as the value
    // did: coming back, the value follows once the pointer is over the thumb again.
    Mouse(irr::EMIE_MOUSE_MOVED, 400, 20, true);
    EXPECT_EQ(slider->getValue(), 100);
    Mouse(irr::EMIE_MOUSE_MOVED, 187, 20, true);
    EXPECT_EQ(slider->getValue(), 94);
    // A move without the button held ends the drag.
    Mouse(irr::EMIE_MOUSE_MOVED, 300, 20, false);
    EXPECT_FALSE(slider->isDragging());
    EXPECT_EQ(slider->getValue(), 94);
}

TEST_F(SliderTest, KeysTextAndTheMaximumClampTheValue)
{
    struct Case
    {
        irr::EKEY_CODE key;
        s32 value;
    };
    slider->setValue(50, false);
    slider->setSmallStep(-3);
    EXPECT_EQ(slider->getSmallStep(), 10);
    for (const Case& c : {Case{irr::KEY_RIGHT, 60}, Case{irr::KEY_UP, 50}, Case{irr::KEY_NEXT, 100},
                          Case{irr::KEY_DOWN, 100}, Case{irr::KEY_PRIOR, 0}, Case{irr::KEY_END, 100}})
    {
        irr::SEvent event = KeyEvent(c.key);
        EXPECT_TRUE(slider->OnEvent(event));
        EXPECT_EQ(slider->getValue(), c.value) << c.key;
    }
    widgets.log.clear();
    slider->setText(stringw(L"42"));
    EXPECT_EQ(slider->getValue(), 42);
    EXPECT_TRUE(widgets.log.empty());
    slider->setMax(30);
    EXPECT_EQ(slider->getValue(), 30);
    EXPECT_EQ(widgets.log, std::vector<std::string>{"value 30"});
}

TEST_F(SliderTest, MissingAttributesLoadAsTheirZeroRules)
{
    slider->setValue(70, false);
    auto* attributes = new QVGUIAttributes(widgets.environment().getVideoDriver());
    slider->serializeAttributes(attributes);
    auto* copy = new QVGUISlider(&widgets.environment(), parent);
    copy->deserializeAttributes(attributes);
    EXPECT_TRUE(copy->isHorizontal());
    EXPECT_EQ(copy->getValue(), 70);
    EXPECT_FLOAT_EQ(copy->getThumbFactor(), 0.666f);
    attributes->drop();

    auto* sparse = new QVGUIAttributes(widgets.environment().getVideoDriver());
    sparse->addInt("Max", 50);
    copy->deserializeAttributes(sparse);
    sparse->drop();
    EXPECT_FALSE(copy->isHorizontal());
    EXPECT_EQ(copy->getSmallStep(), 10);
    EXPECT_EQ(copy->getBigStep(), 0);
    EXPECT_EQ(copy->getValue(), 0);
    copy->updateAbsolutePosition();
    EXPECT_EQ(copy->getThumbRect().getHeight(), 0);
    EXPECT_STREQ(copy->getTypeName(), "slider");
    copy->drop();
}

} // namespace
