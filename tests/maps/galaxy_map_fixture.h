// The map widgets' tests on the null device. MapsTestEnvironment: the settings, a task pool and the maps
// installed. RowOfGalaxiesTest adds three galaxies in a row 1 - 2 - 3 on region 0 (map layer 2), a tenth of a
// galaxy unit apart, galaxy 1 current and the player in game; the map under test fills 256 x 256 at the root.
#pragma once

#include "core/config.h"
#include "core/process_values.h"
#include "game/universe/galaxy_route.h"
#include "game/universe/universe_info.h"
#include "gui/gui_events.h"
#include "gui/widget_fixtures.h"
#include "maps/galaxy_map_tasks.h"
#include "maps/maps_install.h"
#include "services/game_state.h"
#include "services/game_values.h"
#include "support/scoped_task_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

class MapsTestEnvironment : public ::testing::Test, protected WidgetEnvironment
{
protected:
    void SetUp() override
    {
        previousConfig = GetConfig();
        PublishConfig(&config);
        installed.emplace(pool);
        qvgui::InstallMaps(nullptr);
    }

    void TearDown() override
    {
        // The node walk is shared by every map of the process: let it end before the pool goes.
        PumpUntil([] { return qvgui::SharedGalaxyNodeTask()->IsIdle(); });
        environment().clear();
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

    Config config;
    Config* previousConfig = nullptr;
    GenericTaskManager pool{2};
    std::optional<ScopedActiveTaskManager> installed;
};

template <class Map>
class RowOfGalaxiesTest : public MapsTestEnvironment
{
protected:
    void SetUp() override
    {
        MapsTestEnvironment::SetUp();
        InitRegionNames();
        galaxyListComplete = true;
        GameState = kGameStateInGame;
        GameClock = 100000;
        {
            WriteLockedGalaxies held;
            held.get().clear();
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
        map = new Map(&environment(), environment().getRootGUIElement(), 1, irr::core::recti(0, 0, 256, 256));
        map->drop();
    }

    void TearDown() override
    {
        MapsTestEnvironment::TearDown();
        GameClock = 0;
        {
            WriteLockedGalaxies held;
            held.get().clear();
            AvoidedGalaxies.clear();
            AvoidedTeams.clear();
        }
        GameState = 0;
        CurrentGalaxyId = 0;
        CurrentGalaxyName.clear();
        // Other tests of the process know no layers.
        mapLayers.clear();
        regions.clear();
        galaxyListComplete = false;
    }

    static irr::SEvent Mouse(irr::EMOUSE_INPUT_EVENT kind, irr::s32 x, irr::s32 y, bool shift = false)
    {
        irr::SEvent event = MouseEvent(kind, x, y);
        event.MouseInput.Shift = shift;
        return event;
    }

    Map* map = nullptr;
};
