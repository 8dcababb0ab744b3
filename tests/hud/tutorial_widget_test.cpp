// The tutorial box: its layout around the text and the placement picture, its placement beside a screen
// point by mode, its border attribute, its registration as the tutorial's widget; and the gameplay tips
// with the current tip's clearing.
#include "hud/gameplay_tips.h"
#include "hud/tutorial_widget.h"

#include "gui/toolkit/qvgui_attributes.h"
#include "gui/widget_fixtures.h"
#include "gui/widgets/qvgui_static_text.h"

#include <IVideoDriver.h>
#include <gtest/gtest.h>

using qvgui::QVGUITutorial;

namespace
{

TEST(TutorialLayoutTest, ThePictureSetsTheHeightAroundTheText)
{
    // A text 100 high beside a sprite 64 high, offset 10, border 6: 114 + 10 + 12 + 20.
    const qvgui::TutorialLayout pictured = qvgui::LayOutTutorial(250, 6, {64, 64}, 100, true, 124 + 12, 10, 40);
    EXPECT_EQ(pictured.height, 156);
    EXPECT_EQ(pictured.background, irr::core::recti(0, 0, 250, 156));
    EXPECT_EQ(pictured.sprite, irr::core::position2di(3, 6 + 10));
    EXPECT_EQ(pictured.text, irr::core::recti(64 + 6, 6 + 10 + 8, 6 + 238, 6 + 10 + 100 + 18));
    // A short text: the sprite decides.
    EXPECT_EQ(qvgui::LayOutTutorial(250, 6, {64, 64}, 20, true, 100, 0, 40).height, 64 + 32);
    // Without a picture the box keeps its height.
    EXPECT_EQ(qvgui::LayOutTutorial(250, 6, {64, 64}, 100, false, 0, 10, 40).height, 40);
}

class TutorialWidgetTest : public ::testing::Test, protected WidgetEnvironment
{
protected:
    TutorialWidgetTest()
    {
        box = new QVGUITutorial(&environment(), nullptr, irr::core::recti(10, 10, 260, 60));
        box->drop();
        irr::video::IVideoDriver* driver = environment().getVideoDriver();
        left = driver->addTexture(irr::core::dimension2du(250, 106), "boxuL");
        right = driver->addTexture(irr::core::dimension2du(250, 106), "boxuR");
    }
    ~TutorialWidgetTest() override { environment().clear(); }

    QVGUITutorial* box;
    irr::video::ITexture* left;
    irr::video::ITexture* right;
};

TEST_F(TutorialWidgetTest, RegistersItselfAndPlacesBesideThePointByScreenHalf)
{
    EXPECT_EQ(QVGUITutorial::Registered(), box);
    EXPECT_EQ(box->getBorderSize(), 6);
    EXPECT_STREQ(box->textElement()->getText(), L"dummy tutorial text");
    const irr::core::dimension2du screen = environment().getVideoDriver()->getScreenSize();
    const auto middle = static_cast<int32_t>(screen.Width / 2);

    box->setPlacementMode(1);
    // Only a right picture: a point in the left half shows nothing and the box stays.
    box->setPlacement(QVGUITutorial::kRightHalf, right, {0, 16});
    box->PointAt(20, 100);
    EXPECT_EQ(box->currentPlacement(), nullptr);
    EXPECT_EQ(box->getRelativePosition().UpperLeftCorner, irr::core::position2di(10, 10));
    // The exact centre counts as the right half: the box ends at the point.
    box->PointAt(middle, 100);
    EXPECT_EQ(box->currentPlacement(), right);
    EXPECT_EQ(box->getRelativePosition().UpperLeftCorner, irr::core::position2di(middle - 250, 100));
    EXPECT_GT(box->getRelativePosition().getHeight(), 1) << "laid out around its text";
    box->setPlacement(QVGUITutorial::kLeftHalf, left, {0, 16});
    box->PointAt(20, 100);
    EXPECT_EQ(box->currentPlacement(), left);
    EXPECT_EQ(box->getRelativePosition().UpperLeftCorner, irr::core::position2di(20, 100));
}

TEST_F(TutorialWidgetTest, ALayoutWithoutBorderSizeReadsZero)
{
    qvgui::QVGUIAttributes attributes(environment().getVideoDriver());
    box->deserializeAttributes(&attributes);
    EXPECT_EQ(box->getBorderSize(), 0);
    attributes.addInt("BorderSize", 9);
    box->deserializeAttributes(&attributes);
    EXPECT_EQ(box->getBorderSize(), 9);
}

int64_t gWallSeconds = 0;

TEST(GameplayTipsTest, ThirtyFourTipsOnceAndTheCurrentTipClearsAfterTenSeconds)
{
    qvgui::ClearGameplayTips();
    qvgui::FillGameplayTips();
    qvgui::FillGameplayTips();
    const auto& tips = qvgui::GameplayTips();
    ASSERT_EQ(tips.size(), 34u);
    EXPECT_EQ(tips[0].text, "Your ship is always in the middle of the screen.");
    EXPECT_EQ(tips[11].category, 1);
    EXPECT_EQ(tips[11].weight, 3);
    EXPECT_EQ(tips[15].weight, 2);
    EXPECT_EQ(tips[33].text, "Workers require money. If they don't get paid, they become peasants.");
    EXPECT_EQ(tips[33].category, 2);

    qvgui::SetTipWallClock([] { return gWallSeconds; });
    gWallSeconds = 100;
    qvgui::SetCurrentTip("tip");
    gWallSeconds = 110;
    qvgui::UpdateCurrentTip();
    EXPECT_EQ(qvgui::CurrentTip(), "tip");
    gWallSeconds = 111;
    qvgui::UpdateCurrentTip();
    EXPECT_EQ(qvgui::CurrentTip(), "");
    qvgui::SetTipWallClock(nullptr);
    qvgui::ClearGameplayTips();
}

} // namespace
