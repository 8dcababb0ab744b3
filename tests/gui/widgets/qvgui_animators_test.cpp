/*
 * Runs the element animators against a static text in the recording toolkit environment and checks
 * position, tint, visibility, text and logged sounds after each step. Animators are either called
 * directly through animate() or attached to the text and driven by OnPostRender. Time comes from
 * the process-wide GameClock and FrameDeltaMs, which the fixture sets and puts back to zero, so a
 * test moves time by changing the clock before it renders. Animators are reference counted: a test
 * that attaches one still has to drop its own reference.
 */
#include "gui/widgets/qvgui_animators.h"

#include "core/process_values.h"
#include "core/xorshift128.h"
#include "gui/gui_events.h"
#include "gui/widget_fixtures.h"
#include "gui/widgets/qvgui_static_text.h"
#include "services/game_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qvgui;
using irr::core::position2di;
using irr::core::recti;

namespace
{

class AnimatorTest : public ::testing::Test
{
protected:
    AnimatorTest()
    {
        // The clock is set before any element or animator exists, since animators measure their
        // time from it.
        GameClock = 1000;
        FrameDeltaMs = 100;
        label = widgets.environment().addCustomStaticText(L"", recti(10, 20, 110, 40));
        // The mouse rests far from the element.
        widgets.environment().postEventFromUser(MouseEvent(irr::EMIE_MOUSE_MOVED, 500, 400));
    }
    ~AnimatorTest() override
    {
        GameClock = 0;
        FrameDeltaMs = 0;
    }

    // Runs the element's post-render step (its animators) frames times, the clock stepping each time.
    void Frames(int frames, std::uint64_t stepMs = 0)
    {
        for (int i = 0; i < frames; ++i)
        {
            // The clock moves before the render, so the animators see the new time. With the
            // default step of 0 it stands still.
            GameClock += stepMs;
            label->OnPostRender(static_cast<irr::u32>(GameClock));
        }
    }

    WidgetEnvironment widgets;
    QVGUIStaticText* label;
};

TEST_F(AnimatorTest, ShakeMovesFromWhereTheElementIsAndBobbingAboutItsStart)
{
    QVGUIShakeAnimator shake(2.f);
    // Each call adds a whole pixel to the current X, 1.99 being cut to 1, so two calls lead from
    // 10 to 12.
    shake.animate(label, 16); // sin(1.6) x 2 = 1.99
    shake.animate(label, 16);
    EXPECT_EQ(label->getRelativePosition().UpperLeftCorner, position2di(12, 20));

    auto* bob = new QVGUIBobbingAnimator(*label, 1);
    // sin(pi / 4) x 15 is 10.6, cut to 10: the label goes from Y 20 to 30.
    GameClock += 125; // a quarter of the way through a bob at speed 2: sin(pi / 4) x 15
    bob->animate(label, 0);
    EXPECT_EQ(label->getRelativePosition().UpperLeftCorner, position2di(12, 30));
    // Resetting restarts the bob at the current clock, where the offset is sin(0) = 0. The label
    // returns to Y 20, the start taken at construction, and does not bob on from 30.
    bob->reset();
    bob->animate(label, 0);
    EXPECT_EQ(label->getRelativePosition().UpperLeftCorner, position2di(12, 20));
    bob->drop();
    QVGUIBobbingAnimator still(*label, 0);
    GameClock += 125;
    still.animate(label, 0);
    EXPECT_EQ(label->getRelativePosition().UpperLeftCorner.Y, 20);
}

TEST_F(AnimatorTest, FadeOutAndHideHidesOnceTheLevelFallsBelowZeroAndComesBackOpaque)
{
    registerStandardAnimatorCreators(widgets.environment());
    QVGUIFadeOutAndHideAnimatorCreator creator;
    IQVGUIAnimator* fade = creator.createAnimator(label);
    label->addAnimator(fade);
    fade->drop();
    // 0.15 a frame from 1.5: the colour starts to change below 1 and the label goes below 0.
    Frames(3);
    EXPECT_EQ(label->getTint().a, 1.f);
    // Nine frames in all leave 1.5 - 9 x 0.15 = 0.15, and below 1 the level is the alpha itself.
    // GameClock stands still meanwhile, so the fade does not depend on it.
    Frames(6);
    EXPECT_TRUE(label->isVisible());
    EXPECT_NEAR(label->getTint().a, 0.15f, 1e-4f);
    Frames(3);
    EXPECT_FALSE(label->isVisible());
    EXPECT_EQ(label->getTint().a, 1.f);

    // Shown again with the mouse over it, it stays.
    label->setVisible(true);
    // The point lies inside the label (10 to 110 by 20 to 40). Without the mouse there, 20 frames
    // would take the level far below zero.
    widgets.environment().postEventFromUser(MouseEvent(irr::EMIE_MOUSE_MOVED, 20, 30));
    Frames(20);
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->getTint().a, 1.f);
}

TEST_F(AnimatorTest, LayoutTagsBuildAnimatorsOfTheRegisteredCreatorsAndOneCanBeRemoved)
{
    registerStandardAnimatorCreators(widgets.environment());
    std::string xml = R"(<irr_gui><element type="customStaticText"><attributes>)"
                            R"(<string name="IdName" value="tagged"/><bool name="Visible" value="true"/>)"
                            R"(<rect name="Rect" value="0, 0, 50, 20"/>)"
                            R"(<string name="AnimatorTag" value="Shake|Nothing|HighlightOnMouseOver"/>)"
                            R"(</attributes></element></irr_gui>)";
    // The memory file reads straight from the string's buffer, so xml has to outlive it.
    irr::io::IReadFile* file = widgets.toolkit.device.device->getFileSystem()->createMemoryReadFile(
        xml.data(), static_cast<irr::s32>(xml.size()), "tagged.xml");
    ASSERT_TRUE(widgets.environment().loadGUI(file, nullptr, -1));
    file->drop();
    auto* tagged = dynamic_cast<QVGUIElement*>(widgets.environment().getRootGUIElement()->getChildren().getLast());
    ASSERT_NE(tagged, nullptr);
    // The shake moves it, the highlight tints it (the mouse is away: the rest colour, opaque white).
    tagged->OnPostRender(16);
    EXPECT_EQ(tagged->getRelativePosition().UpperLeftCorner.X, 1);

    auto* extra = new QVGUIShakeAnimator(2.f);
    tagged->addAnimator(extra);
    EXPECT_EQ(extra->getReferenceCount(), 2);
    tagged->removeAnimator(extra);
    EXPECT_EQ(extra->getReferenceCount(), 1);
    // The animator is no longer attached, so removing it again must not drop a reference: the test
    // still holds the last one.
    tagged->removeAnimator(extra);
    EXPECT_EQ(extra->getReferenceCount(), 1);
    extra->drop();
}

TEST_F(AnimatorTest, TypingTextPausesAfterPunctuationAndClicksForLettersOnly)
{
    // A seed whose draws give no random pause over these letters.
    SeedSharedXorshift128(1);
    // The probe is a copy of the shared state, so looking ahead at its draws leaves the sequence
    // intact for the animator.
    Xorshift128State probe = SharedXorshift128();
    for (int i = 0; i < 8; ++i)
        ASSERT_LE(Xorshift128Next(probe) * 6.984919311242392e-11, 0.29) << i;

    auto* typing = new QVGUITypingTextAnimator(20, false, L"Hi, there.");
    label->addAnimator(typing);
    typing->drop();
    // The due times after each letter: H, i, ",", " " wait 20, 20, 40, 30.
    struct Step
    {
        std::uint64_t waitMs;
        const wchar_t* shown;
    };
    // A wait is the time since the previous character: after the comma it doubles from 20 to 40,
    // after the blank it is 30. The first character is due at once.
    const Step steps[] = {{0, L"H"}, {20, L"Hi"}, {20, L"Hi,"}, {40, L"Hi, "}, {30, L"Hi, t"}};
    for (const Step& step : steps)
    {
        GameClock += step.waitMs;
        if (step.waitMs > 1)
        {
            // One millisecond early, nothing is typed.
            GameClock -= 1;
            Frames(1);
            GameClock += 1;
        }
        Frames(1);
        EXPECT_STREQ(label->getText(), step.shown);
    }
    // Five characters have been typed, but four clicks are expected: one of the five makes no
    // sound.
    const std::vector<std::string> clicks(4, "sound keystroke3.wav/2@0.30");
    EXPECT_EQ(widgets.log, clicks);

    // A click on the text shows it all and ends the typing.
    label->OnEvent(MouseEvent(irr::EMIE_LMOUSE_PRESSED_DOWN, 20, 30));
    ASSERT_TRUE(label->getWasClicked());
    Frames(1);
    EXPECT_STREQ(label->getText(), L"Hi, there.");
    EXPECT_FALSE(label->getWasClicked());
    // A second is far longer than any letter's wait, so an animator still typing would overwrite
    // the new text.
    GameClock += 1000;
    label->setText(L"changed");
    Frames(1);
    EXPECT_STREQ(label->getText(), L"changed");
}

TEST_F(AnimatorTest, RewardsAreShownAtOnceAfterTheBriefingAndHidingWaitsThreeSeconds)
{
    // Here the marker runs straight on into another letter: the text stays whole and no rewards
    // part is split off.
    QVGUITypingTextAnimator marker(20, false, L"%rewardsX");
    EXPECT_EQ(marker.getFullText(), irr::core::stringw(L"%rewardsX"));
    EXPECT_TRUE(marker.getRewardsText().empty());

    auto* box = new QVGUIContainer(&widgets.environment(), nullptr, recti(0, 0, 300, 100));
    auto* text = widgets.environment().addCustomStaticText(L"", recti(0, 0, 100, 20), false, true, box);
    auto* typing = new QVGUITypingTextAnimator(20, true, L"Go%rewards 5 credits");
    text->addAnimator(typing);
    typing->drop();
    // Each step of 60 exceeds the wait of 20, so one frame each types G and o, and the third adds
    // the whole rewards part.
    for (int i = 0; i < 3; ++i)
    {
        GameClock += 60;
        text->OnPostRender(static_cast<irr::u32>(GameClock));
    }
    EXPECT_STREQ(text->getText(), L"Go 5 credits");
    // The hiding is timed by GameClock, not by the render's argument, which is 0 here. At 2999 the
    // box still shows, at 3199 it is hidden, and it is the text's parent that disappears.
    GameClock += 2999;
    text->OnPostRender(0);
    EXPECT_TRUE(box->isVisible());
    GameClock += 200;
    text->OnPostRender(0);
    EXPECT_FALSE(box->isVisible());
    box->drop();
}

} // namespace
