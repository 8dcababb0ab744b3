// The 3D galaxy map on the null device: the wheel and the slider over the zoom's range, the progressive
// redraw's passes, the hit test, clicks, the right click with and without the modifier, dragging, and the
// centring glide and its throttle while the galaxy list arrives.
#include "galaxy_map_fixture.h"

#include "gui/widgets/values/qvgui_slider.h"
#include "maps/galaxy_map_3d.h"

using irr::core::recti;
using qvgui::QVGUI3DGalaxyMap;

namespace
{

class GalaxyMap3DTest : public RowOfGalaxiesTest<QVGUI3DGalaxyMap>
{
protected:
    // Lets the centring glide reach its target.
    void Glide()
    {
        for (int frame = 0; frame < 400 && map->centring(); ++frame)
        {
            GameClock += 50;
            map->draw();
        }
    }
};

TEST_F(GalaxyMap3DTest, ZoomStaysInRangeTheSliderReadsZoomLessTenAndTheSettingFollows)
{
    config.SetGuiGalaxyMapZoom(100.0f);
    map->applySavedView();

    irr::SEvent wheel = Mouse(irr::EMIE_MOUSE_WHEEL, 100, 100);
    wheel.MouseInput.Wheel = 3.0f;
    EXPECT_TRUE(map->OnEvent(wheel));
    EXPECT_FLOAT_EQ(map->zoom(), 57.0f);
    EXPECT_EQ(map->zoomSlider()->getValue(), 47);
    wheel.MouseInput.Wheel = 100.0f;
    map->OnEvent(wheel);
    EXPECT_FLOAT_EQ(map->zoom(), 10.0f);
    EXPECT_FLOAT_EQ(config.Settings().guiGalaxyMapZoom, 10.0f);

    map->zoomSlider()->setValue(5, false);
    irr::SEvent moved{};
    moved.EventType = irr::EET_GUI_EVENT;
    moved.GUIEvent.EventType = static_cast<irr::gui::EGUI_EVENT_TYPE>(qvgui::EGET_SLIDER_CHANGED);
    moved.GUIEvent.Caller = map->zoomSlider();
    EXPECT_TRUE(map->OnEvent(moved));
    EXPECT_FLOAT_EQ(map->zoom(), 15.0f);
}

TEST_F(GalaxyMap3DTest, ARedrawRunsTwentyOnePassesAndBuildsTheLayersNodes)
{
    map->renderPass();
    ASSERT_EQ(map->nodes().size(), 3u);
    EXPECT_EQ(map->redrawPass(), 1);
    for (int pass = 1; pass <= 20; ++pass)
        map->renderPass();
    EXPECT_EQ(map->redrawPass(), 0) << "back to the first pass after pass 20";
    map->renderPass();
    map->invalidateNodes(false);
    EXPECT_EQ(map->redrawPass(), 0) << "an invalidation starts again";
    EXPECT_TRUE(map->redrawRequested());
    // Nearest last: sprites without depth test overlap right.
    EXPECT_GE(map->nodes().front().distanceSq, map->nodes().back().distanceSq);
}

TEST_F(GalaxyMap3DTest, TheHitTestAndClicksSelectAndPlan)
{
    map->renderPass();
    // Looking straight down at galaxy 1 from 10 units: one unit is about 31 pixels, galaxy 2 is 46 to the right.
    EXPECT_EQ(map->hitTest({128, 128}), std::optional<int32_t>(1));
    EXPECT_EQ(map->hitTest({174, 128}), std::optional<int32_t>(2));
    EXPECT_EQ(map->hitTest({128, 230}), std::nullopt);
    EXPECT_EQ(map->hitTest({300, 128}), std::nullopt) << "outside the map";

    environment().postEventFromUser(Mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 174, 128));
    environment().postEventFromUser(Mouse(irr::EMIE_LMOUSE_LEFT_UP, 174, 128));
    EXPECT_EQ(map->getSelectedGalaxy(), 2);
    EXPECT_EQ(map->path().target, 2);
    // No dialog takes the result: the map may plan again.
    PumpUntil([this] { return !map->path().searchRunning; });

    // A right click without the modifier goes back to the current galaxy and selects it.
    environment().postEventFromUser(Mouse(irr::EMIE_RMOUSE_PRESSED_DOWN, 174, 128));
    EXPECT_EQ(map->getSelectedGalaxy(), 1);
    EXPECT_TRUE(map->path().pairs.empty());
    // With it the map stays and only the avoid set changes.
    const irr::core::vector2df centre = map->viewCentre();
    environment().postEventFromUser(Mouse(irr::EMIE_RMOUSE_PRESSED_DOWN, 174, 128, true));
    environment().postEventFromUser(Mouse(irr::EMIE_RMOUSE_LEFT_UP, 174, 128, true));
    EXPECT_EQ(AvoidedGalaxies.count(2), 1u);
    EXPECT_EQ(map->getSelectedGalaxy(), 1);
    EXPECT_EQ(map->viewCentre(), centre);
}

TEST_F(GalaxyMap3DTest, DraggingPansAndEndsCentringMode)
{
    map->renderPass();
    environment().postEventFromUser(Mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 100, 100));
    environment().postEventFromUser(Mouse(irr::EMIE_MOUSE_MOVED, 70, 100));
    EXPECT_FLOAT_EQ(map->viewCentre().Y, 2.0f) << "30 pixels left is 2 units of Z";
    EXPECT_FALSE(map->centringMode());
    environment().postEventFromUser(Mouse(irr::EMIE_LMOUSE_LEFT_UP, 70, 100));
}

TEST_F(GalaxyMap3DTest, CentringGlidesToTheGalaxyAndIsThrottledWhileTheListArrives)
{
    map->draw(); // the first draw applies the saved view and centres on the current galaxy
    ASSERT_TRUE(map->centreOnGalaxy("Row 3", true));
    EXPECT_EQ(map->getSelectedGalaxy(), 3);
    Glide();
    EXPECT_FALSE(map->centring());
    EXPECT_FLOAT_EQ(map->viewCentre().Y, 3.0f);

    galaxyListComplete = false;
    GameClock += 5000;
    EXPECT_TRUE(map->centreOnGalaxy("Row 1", false));
    GameClock += 500;
    EXPECT_FALSE(map->centreOnGalaxy("Row 2", false)) << "one centring a second while the list arrives";
    GameClock += 600;
    EXPECT_TRUE(map->centreOnGalaxy("Row 2", false));
}

} // namespace
