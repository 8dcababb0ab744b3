// The 3D galaxy map on the null device: built by its layout name, the zoom kept in range with its slider and
// setting, route requests (the current galaxy, a click during a search, trimming), the progressive redraw's
// passes, the hit test, clicks, the right click with and without the modifier, layer buttons, and the
// centring glide and its throttle while the galaxy list arrives.
#include "core/config.h"
#include "core/process_values.h"
#include "game/universe/galaxy_route.h"
#include "game/universe/universe_info.h"
#include "gui/gui_events.h"
#include "gui/widget_fixtures.h"
#include "gui/widgets/values/qvgui_slider.h"
#include "maps/galaxy_map_3d.h"
#include "maps/galaxy_map_tasks.h"
#include "maps/maps_install.h"
#include "services/game_state.h"
#include "services/game_values.h"
#include "support/scoped_task_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

using irr::core::recti;
using qvgui::QVGUI3DGalaxyMap;

namespace
{

class GalaxyMap3DTest : public ::testing::Test, protected WidgetEnvironment
{
protected:
    void SetUp() override
    {
        previousConfig = GetConfig();
        PublishConfig(&config);
        installed.emplace(pool);
        qvgui::InstallMaps(nullptr);
        InitRegionNames();
        galaxyListComplete = true;
        GameState = kGameStateInGame;
        GameClock = 100000;
        {
            WriteLockedGalaxies held;
            held.get().clear();
            // A row 1 - 2 - 3 on region 0 (map layer 2), a tenth of a galaxy unit apart.
            for (int32_t id = 1; id <= 3; ++id)
            {
                GalaxyRecord& g = held.get()[id];
                g.id = id;
                g.name = "Row " + std::to_string(id);
                g.x = 0.1 * (id - 1);
                if (id > 1)
                    g.links.insert(id - 1);
                if (id < 3)
                    g.links.insert(id + 1);
            }
        }
        CurrentGalaxyId = 1;
        CurrentGalaxyName = "Row 1";
        map = new QVGUI3DGalaxyMap(&environment(), environment().getRootGUIElement(), 1, recti(0, 0, 256, 256));
        map->drop();
    }

    void TearDown() override
    {
        environment().clear();
        GameClock = 0;
        {
            WriteLockedGalaxies held;
            held.get().clear();
            AvoidedGalaxies.clear();
        }
        GameState = 0;
        CurrentGalaxyId = 0;
        CurrentGalaxyName.clear();
        // Other tests of the process know no layers.
        mapLayers.clear();
        regions.clear();
        galaxyListComplete = false;
        installed.reset();
        PublishConfig(previousConfig);
    }

    void PumpUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done())
        {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "gave up waiting";
            pool.Update();
            std::this_thread::yield();
        }
    }

    // Lets the centring glide reach its target.
    void Glide()
    {
        for (int frame = 0; frame < 400 && map->centring(); ++frame)
        {
            GameClock += 50;
            map->draw();
        }
    }

    irr::SEvent Mouse(irr::EMOUSE_INPUT_EVENT kind, irr::s32 x, irr::s32 y, bool shift = false)
    {
        irr::SEvent event = MouseEvent(kind, x, y);
        event.MouseInput.Shift = shift;
        return event;
    }

    Config config;
    Config* previousConfig = nullptr;
    GenericTaskManager pool{1};
    std::optional<ScopedActiveTaskManager> installed;
    QVGUI3DGalaxyMap* map = nullptr;
};

TEST_F(GalaxyMap3DTest, BuiltByLayoutNameAndReportsTheSharedMapType)
{
    irr::gui::IGUIElement* built = environment().addGUIElement("galaxymap", environment().getRootGUIElement());
    auto* built3D = dynamic_cast<QVGUI3DGalaxyMap*>(built);
    ASSERT_NE(built3D, nullptr);
    EXPECT_EQ(built->getType(), qvgui::kGalaxyMapType);
    EXPECT_STREQ(built->getTypeName(), "galaxymap");
    EXPECT_EQ(built3D->getMapKind(), 1);
    EXPECT_EQ(map->displayedLayer(), std::optional<int32_t>(0)) << "the current galaxy's layer";
}

TEST_F(GalaxyMap3DTest, ZoomStaysInRangeTheSliderReadsZoomLessTenAndTheSettingFollows)
{
    config.SetGuiGalaxyMapZoom(100.0f);
    map->applySavedView();
    EXPECT_FLOAT_EQ(map->zoom(), 60.0f);
    EXPECT_FLOAT_EQ(config.Settings().guiGalaxyMapZoom, 60.0f) << "a stored zoom out of range is written back";
    EXPECT_EQ(map->zoomSlider()->getValue(), 50);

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

TEST_F(GalaxyMap3DTest, RouteRequestsClearTrimAndServeTheLastClickAfterASearch)
{
    EXPECT_TRUE(map->requestPath(false, 1)) << "the current galaxy";
    EXPECT_TRUE(map->path().pairs.empty());
    EXPECT_FALSE(map->path().searchRunning);

    EXPECT_TRUE(map->requestPath(false, 3));
    EXPECT_TRUE(map->path().searchRunning);
    EXPECT_FALSE(map->requestPath(false, 2)) << "one search at a time";
    std::vector<int32_t> route = {1, 2, 3};
    map->setPathResult(route);
    // The click during the search lies on the route found: cut to it, no new search.
    EXPECT_FALSE(map->path().searchRunning);
    EXPECT_EQ(map->path().target, 2);
    EXPECT_EQ(map->path().pairs, (qvgui::GalaxyPairs{{1, 2}, {2, 1}}));

    // The player jumped into galaxy 2: the path's first jump goes.
    std::vector<int32_t> longer = {1, 2, 3};
    EXPECT_TRUE(map->requestPath(false, 3));
    map->setPathResult(longer);
    CurrentGalaxyId = 2;
    CurrentGalaxyName = "Row 2";
    EXPECT_FALSE(map->requestPath(false, 3)) << "the same target without advance";
    ASSERT_TRUE(map->selectGalaxy("Row 3"));
    map->currentGalaxyChanged();
    EXPECT_EQ(map->path().pairs, (qvgui::GalaxyPairs{{2, 3}, {3, 2}}));

    std::vector<int32_t> none;
    EXPECT_TRUE(map->requestPath(false, 1));
    map->setPathResult(none);
    EXPECT_TRUE(map->path().noValidPath);
    GameState = 0;
    EXPECT_FALSE(map->requestPath(false, 3)) << "refused before the game";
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

TEST_F(GalaxyMap3DTest, LayerButtonsStopAtTheEnds)
{
    // Region 5 is the lowest layer, region 6 the highest.
    map->centreOnGalaxy("Row 1", false);
    EXPECT_TRUE(map->stepLayer(1));
    EXPECT_EQ(map->displayedLayer(), std::optional<int32_t>(3));
    EXPECT_TRUE(map->stepLayer(-1));
    EXPECT_TRUE(map->stepLayer(-1));
    EXPECT_TRUE(map->stepLayer(-1));
    EXPECT_EQ(map->displayedLayer(), std::optional<int32_t>(5));
    EXPECT_FALSE(map->stepLayer(-1));
    EXPECT_EQ(map->displayedLayer(), std::optional<int32_t>(5));
    for (int i = 0; i < 5; ++i)
        map->stepLayer(1);
    EXPECT_EQ(map->displayedLayer(), std::optional<int32_t>(6));
    EXPECT_FALSE(map->stepLayer(1));
    EXPECT_FALSE(map->centreOnGalaxy("No Such Galaxy", true));
    EXPECT_EQ(map->displayedLayer(), std::optional<int32_t>(6)) << "an unknown name changes nothing";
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
