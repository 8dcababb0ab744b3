/*
 * Checks the arrow that SpecialIndicatorManager places on the screen or inside another dialog.
 * ShowIndicator chooses the picture, the place and the direction of the bobbing, Update follows
 * the target dialog frame by frame, and HideIndicator ends it. The tests watch two sides: the
 * values emitted to the registry, kept by the recorder, and the real container and arrow elements.
 * The arrow moves only when its animators run, so a test advances GameClock and renders the arrow
 * by hand.
 */
#include "logic/character/special_indicator_manager.h"

#include "core/config.h"
#include "core/process_values.h"
#include "gui/toolkit/qvgui_element.h"
#include "logic/character/character_dialogs.h"
#include "support/platform_doubles.h"
#include "support/temp_folder.h"
#include "support/window_manager_harness.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;

namespace
{

const std::wstring kDown = L"UI/Images/Misc/missionindicator.png";
const std::wstring kUp = L"UI/Images/Misc/missionindicator_up.png";

class IndicatorTest : public testing::Test
{
protected:
    IndicatorTest()
    {
        GameClock = 500'000;
        config.OpenDocument(folder.File("UserConfig.xml"));
        config.Load();
        // Negative positions are counted back from the corner of this 1024 by 768 window.
        config.SetWindowRect(0, 0, 1024, 768);
        dialogs.host.config = &config;
        EXPECT_TRUE(dialogs.Load());
    }
    qvgui::QVGUIElement* Container()
    {
        // Yields null when the dialog is missing or of another type, and Arrow uses the result
        // unchecked.
        return dynamic_cast<qvgui::QVGUIElement*>(dialogs.Dialog(SpecialIndicatorManager::kDialog));
    }
    qvgui::QVGUIElement* Arrow()
    {
        return dynamic_cast<qvgui::QVGUIElement*>(
            Container()->getElementFromId(SpecialIndicatorManager::kArrowId));
    }
    // The arrow's place after its animators ran at the clock's time.
    irr::core::position2di Animated()
    {
        // Runs the animators for the current game time. Without this call the position would stay
        // as the last run left it.
        Arrow()->OnPostRender(static_cast<irr::u32>(GameClock));
        return Arrow()->getRelativePosition().UpperLeftCorner;
    }

    // Members are destroyed in reverse order, so config goes before the desktop and credentials it
    // points to, and before the folder with its document.
    TempFolder folder;
    FixedDesktop desktop{platform::ScreenRect{0, 0, 1920, 1040}};
    MemoryCredentialStore credentials;
    Config config{ConfigPlatform{&desktop, &credentials, std::chrono::milliseconds(0)}};
    CharacterDialogs dialogs;
    SpecialIndicatorManager manager{dialogs.Registry(), dialogs.host};
    RecordingHolder values{dialogs.Registry(), SpecialIndicatorManager::kName,
                           SpecialIndicatorManager::Window().ValueNames()};
};

TEST_F(IndicatorTest, AScreenPositionBobsUpFirstAndANegativeOneCountsFromTheWindowCornerDownFirst)
{
    ASSERT_NE(Container(), nullptr);
    const struct
    {
        // The case (-1, -1) ends at (961, 705), which is 63 less than the window size on both
        // axes.
        int32_t x, y;
        std::wstring picture;
        irr::core::position2di place;
        int32_t quarterOffset; // a quarter second on: the top of the first swing
    } cases[] = {{100, 50, kUp, {100, 50}, -15}, {-1, -1, kDown, {961, 705}, 15}};
    for (const auto& c : cases)
    {
        // Moved away on purpose: a show without a target dialog has to bring the container back to
        // the origin.
        Container()->setRelativePosition(irr::core::position2di(300, 200));
        values.Clear();
        manager.ShowIndicator(c.x, c.y, c.picture, "");
        EXPECT_THAT(values.Log(), ElementsAre(EmittedValue{"image_mission_indicator", c.picture},
                                              EmittedValue{"dialog_specialIndicator_visible", L"true"}));
        EXPECT_EQ(Container()->getRelativePosition().UpperLeftCorner, irr::core::position2di(0, 0));
        EXPECT_TRUE(Container()->isVisible());
        EXPECT_EQ(Animated(), c.place);
        // After 250 ms the arrow is 15 pixels off its place: y goes from 50 to 35 in the first
        // case and from 705 to 720 in the second.
        GameClock += 250;
        EXPECT_EQ(Animated(), c.place + irr::core::position2di(0, c.quarterOffset));
        EXPECT_EQ(Arrow()->getAnimatorCount(), 1u) << "each show replaces the earlier animator";
        EXPECT_EQ(Arrow()->getTint().a, 1.f) << "the arrow is drawn opaque";
    }
}

TEST_F(IndicatorTest, AnIndicatorInADialogFollowsItAndHidesWhileItIsHidden)
{
    irr::gui::IGUIElement* target = dialogs.Dialog("notificationMessageBox");
    ASSERT_NE(target, nullptr);
    target->setVisible(false);
    manager.ShowIndicator(20, 10, kUp, "notificationMessageBox");
    values.Clear();
    // The indicator stays active while its target is hidden. Only its visibility is switched off,
    // so the next Update can bring it back.
    manager.Update();
    EXPECT_EQ(values.Log(), (std::vector<EmittedValue>{{"dialog_specialIndicator_visible", L"false"}}));
    EXPECT_FALSE(Container()->isVisible());

    target->setVisible(true);
    target->setRelativePosition(irr::core::position2di(240, 130));
    values.Clear();
    manager.Update();
    EXPECT_EQ(values.Log(), (std::vector<EmittedValue>{{"dialog_specialIndicator_visible", L"true"}}));
    // The container takes the dialog's place and the arrow keeps its own offset in it: (240, 130)
    // plus (20, 10) gives (260, 140).
    EXPECT_EQ(Container()->getRelativePosition().UpperLeftCorner, irr::core::position2di(240, 130));
    EXPECT_EQ(Animated(), irr::core::position2di(20, 10));
    EXPECT_EQ(Arrow()->getAbsolutePosition().UpperLeftCorner, irr::core::position2di(260, 140));

    // Hidden: back at the origin, and the frames emit nothing until the next show.
    values.Clear();
    manager.HideIndicator();
    EXPECT_FALSE(manager.Active());
    EXPECT_EQ(Container()->getRelativePosition().UpperLeftCorner, irr::core::position2di(0, 0));
    // The single "false" in the log comes from HideIndicator, so this call adds nothing.
    manager.Update();
    EXPECT_EQ(values.Log(), (std::vector<EmittedValue>{{"dialog_specialIndicator_visible", L"false"}}));
}

TEST(IndicatorWithoutItsDialog, ShowAndHideKeepTheStateAndEmitNothingOnTheMissingDialog)
{
    FakeCharacterHost host; // no dialogs at all
    qvgui::BindingRegistry registry;
    SpecialIndicatorManager manager{registry, host};
    RecordingHolder values{registry, SpecialIndicatorManager::kName, SpecialIndicatorManager::Window().ValueNames()};
    manager.ShowIndicator(5, 5, kUp, "stationDialog");
    // The state and the target name are kept even though no dialog could be shown.
    EXPECT_TRUE(manager.Active());
    EXPECT_EQ(manager.TargetDialog(), "stationDialog");
    EXPECT_TRUE(values.Log().empty());
    manager.Update(); // the target is missing too
    manager.HideIndicator();
    EXPECT_FALSE(manager.Active());
    // One "false" comes from Update, which finds no target, and one from HideIndicator. The show
    // itself emitted nothing.
    EXPECT_EQ(values.Values("dialog_specialIndicator_visible"), (std::vector<std::wstring>{L"false", L"false"}));
}

} // namespace
