#include "gui/widgets/panes/qvgui_tooltip.h"

#include "core/process_values.h"
#include "gui/widget_fixtures.h"
#include "gui/widgets/qvgui_static_text.h"
#include "support/fake_texture.h"

#include <gtest/gtest.h>

#include <string>

using namespace qvgui;
using irr::core::position2di;
using irr::core::recti;

namespace
{

// The null device's screen is 640 by 480. A title of three characters of the 8-by-12 font makes a pane
// 46 by 32 (the label measures 30 by 16).
class TooltipTest : public ::testing::Test
{
protected:
    TooltipTest()
    {
        GameClock = 10000;
        tip = new QVGUITooltip(&widgets.environment(), widgets.environment().getRootGUIElement(), recti());
        tip->drop();
        tip->setText(stringw(L"Tip"));
    }
    ~TooltipTest() override { GameClock = 0; }

    recti Placed(position2di point, const recti* hint = nullptr, bool fromMouse = false, bool exact = false)
    {
        tip->place(point, hint, fromMouse, exact);
        return tip->getAbsolutePosition();
    }

    WidgetEnvironment widgets;
    QVGUITooltip* tip;
};

TEST_F(TooltipTest, PlacementTriesAroundThePointThenFallsBack)
{
    // Below the point, centred, 20 pixels down.
    EXPECT_EQ(Placed({400, 300}), recti(377, 320, 423, 352));
    // Near the bottom neither below nor below right fits: to the right, centred on the point.
    EXPECT_EQ(Placed({300, 450}), recti(320, 434, 366, 466));
    // The strip at the right edge given as a hint from the far edges.
    const recti strip(-200, 0, -1, -1);
    EXPECT_EQ(Placed({400, 300}, &strip), recti(440, 284, 486, 316));
    // An all-zero hint counts as none.
    const recti none;
    EXPECT_EQ(Placed({400, 300}, &none), recti(377, 320, 423, 352));
    // Over the pointer, the pane moves clear of it by 5 pixels, keeping its size.
    EXPECT_EQ(Placed({450, 300}, &strip, true), recti(399, 284, 445, 316));
    // A negative point puts the upper-right corner at its negation; exact puts the upper-left on it.
    EXPECT_EQ(Placed({-300, -40}), recti(254, 40, 300, 72));
    EXPECT_EQ(Placed({630, 470}, nullptr, false, true), recti(630, 470, 676, 502));

    // A pane wider than the screen fits nowhere and takes the whole screen.
    tip->setBodyText(stringw(std::wstring(120, L'x').c_str()));
    EXPECT_EQ(Placed({400, 300}), recti(0, 0, 640, 480));
}

TEST_F(TooltipTest, TheLayoutCentresATitleBesideAPictureAndColoursTitleAndBody)
{
    FakeTexture* picture = new FakeTexture("picture.png", 32, 32);
    tip->setImage(picture);
    tip->place({400, 300}, nullptr, false, false);
    // The title moves right by the frame and down by (32 + 4 - 16) / 2.
    EXPECT_EQ(tip->getTitleLabel()->getRelativePosition().UpperLeftCorner, position2di(52, 18));
    EXPECT_EQ(tip->getImageFrameRect(), recti(8, 8, 44, 44));
    EXPECT_EQ(tip->getImageRect(), recti(10, 10, 42, 42));
    EXPECT_EQ(tip->getContentHeight(), 52);
    EXPECT_EQ(tip->getTitleLabel()->getOverrideColor(), widgets.skin->getColor(irr::gui::EGDC_TOOLTIP));
    EXPECT_FALSE(tip->getBodyLabel()->isVisible());

    tip->setBodyText(stringw(L"Body"));
    tip->place({400, 300}, nullptr, false, false);
    EXPECT_EQ(tip->getTitleLabel()->getRelativePosition().UpperLeftCorner, position2di(52, 8));
    EXPECT_EQ(tip->getTitleLabel()->getOverrideColor(), widgets.skin->getColor(irr::gui::EGDC_BUTTON_TEXT));
    EXPECT_TRUE(tip->getBodyLabel()->isVisible());
    EXPECT_EQ(tip->getBodyLabel()->getOverrideColor(), irr::video::SColor(128, 255, 255, 255));
    EXPECT_EQ(tip->getBodyLabel()->getFont(), 8);
    tip->setImage(nullptr);
    picture->drop();

    // A title wider than 300 pixels wraps there.
    tip->setText(stringw(L"aaaaaaaaaaaaaaaaaaaa bbbbbbbbbbbbbbbbbbbb cccc"));
    tip->setBodyText(stringw());
    tip->place({400, 300}, nullptr, false, false);
    EXPECT_LE(tip->getTitleLabel()->getRelativePosition().getWidth(), 300);
    EXPECT_EQ(tip->getTitleLabel()->getLineCount(), 2u);
}

TEST_F(TooltipTest, FadesRunOnTheClockAndAHideStartsFromTheAlphaReached)
{
    tip->setVisible(false);
    tip->startFade(true);
    GameClock += 200;
    tip->updateFade();
    EXPECT_TRUE(tip->isVisible());
    EXPECT_NEAR(tip->getTint().a, 0.425f, 1e-4f);
    GameClock += 200;
    tip->updateFade();
    EXPECT_FALSE(tip->isFading());

    tip->setVisible(false);
    tip->startFade(true);
    GameClock += 50;
    tip->updateFade();
    const float reached = tip->getTint().a;
    tip->startFade(false);
    GameClock += 60;
    tip->updateFade();
    EXPECT_NEAR(tip->getTint().a, reached * 0.5f, 1e-4f);
    GameClock += 60;
    tip->updateFade();
    EXPECT_FALSE(tip->isVisible());

    // Retimed, a fade ends on the next frame.
    tip->startFade(true);
    tip->retimeFade();
    GameClock += 1;
    tip->updateFade();
    EXPECT_FALSE(tip->isFading());
    EXPECT_TRUE(tip->isVisible());
    EXPECT_FALSE(tip->isPointInside(tip->getAbsolutePosition().getCenter()));
}

TEST_F(TooltipTest, TheEnvironmentShowsItsOwnTooltipAndAHiddenParentHidesIt)
{
    QVGUIElement* owner = widgets.environment().addCustomStaticText(L"x", recti(0, 0, 50, 20));
    widgets.environment().showToolTip(owner, L"Help", L"", nullptr, recti(), 0, position2di(200, 200));
    auto* shown = dynamic_cast<QVGUITooltip*>(widgets.environment().getInput().getToolTip());
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->getParent(), widgets.environment().getRootGUIElement());
    EXPECT_STREQ(shown->getText(), L"Help");

    // A tooltip outlives neither its owner's window being hidden nor the owner itself being hidden.
    for (const bool hideTheWindow : {true, false})
    {
        auto* window = new QVGUIContainer(&widgets.environment(), widgets.environment().getRootGUIElement(),
                                          recti(0, 0, 100, 100));
        QVGUIElement* node = widgets.environment().addCustomStaticText(L"n", recti(0, 0, 50, 20), false, true, window);
        widgets.environment().showToolTip(node, L"Node", L"", nullptr, recti(), 0, position2di(20, 20));
        ASSERT_EQ(widgets.environment().getToolTipOwner(), node);
        widgets.environment().drawAll();
        EXPECT_EQ(widgets.environment().getToolTipOwner(), node) << "shown while its window is";
        (hideTheWindow ? static_cast<irr::gui::IGUIElement*>(window) : node)->setVisible(false);
        widgets.environment().drawAll();
        EXPECT_EQ(widgets.environment().getToolTipOwner(), nullptr);
        EXPECT_TRUE(shown->isFading()) << "fades out";
        window->remove();
        window->drop();
    }

    auto* box = new QVGUIContainer(&widgets.environment(), nullptr, recti(0, 0, 100, 100));
    auto* child = new QVGUITooltip(&widgets.environment(), box, recti());
    box->setVisible(false);
    child->draw();
    EXPECT_FALSE(child->isVisible());
    child->drop();
    box->drop();
}

} // namespace
