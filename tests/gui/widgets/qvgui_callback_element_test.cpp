/*
 * Checks that an invisible hook element calls a plain function with its user value on drawing,
 * ignores the mouse and moves forward along with its child.
 */
#include "gui/widgets/panes/qvgui_callback_element.h"

#include "gui/widget_fixtures.h"

#include <gtest/gtest.h>

using namespace qvgui;
using irr::core::recti;

namespace
{

// File-wide because the callback is a plain function that cannot capture a test's locals; the test
// clears it before and after use.
std::vector<std::uintptr_t> calls;

void Record(std::uintptr_t userData)
{
    calls.push_back(userData);
}

TEST(CallbackElement, DrawingCallsTheFunctionItNeverTakesTheMouseAndItComesForwardWithItsChild)
{
    WidgetEnvironment widgets;
    calls.clear();
    auto* hook = dynamic_cast<QVGUICallbackElement*>(
        widgets.environment().addGUIElement("callback", nullptr));
    ASSERT_NE(hook, nullptr);
    widgets.environment().drawAll();
    EXPECT_TRUE(calls.empty());
    hook->setCallback(&Record, 42);
    widgets.environment().drawAll();
    EXPECT_EQ(calls, std::vector<std::uintptr_t>{42});
    EXPECT_FALSE(hook->isPointInside(hook->getAbsolutePosition().getCenter()));

    // Bringing its child forward brings the hook to the front of its own parent too.
    irr::gui::IGUIElement* root = widgets.environment().getRootGUIElement();
    auto* child = new QVGUIContainer(&widgets.environment(), hook, recti(0, 0, 10, 10));
    auto* sibling = new QVGUIContainer(&widgets.environment(), root, recti(0, 0, 10, 10));
    // The sibling was added last and so lies in front, which means the hook really has to move for
    // the final check to pass.
    ASSERT_EQ(root->getChildren().getLast(), sibling);
    hook->bringToFront(child);
    EXPECT_EQ(root->getChildren().getLast(), hook);
    child->drop();
    sibling->drop();
    calls.clear();
}

} // namespace
