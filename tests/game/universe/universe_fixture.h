// Starts and ends every universe test with no galaxies, no avoided names or sets and no hooks.
#pragma once

#include "game/universe/galaxy_route.h"
#include "game/universe/universe_info.h"
#include "services/game_values.h"

#include <gtest/gtest.h>

#include <initializer_list>

class UniverseTest : public testing::Test
{
protected:
    UniverseTest() { Clear(); }
    ~UniverseTest() override { Clear(); }

    // A galaxy record with its links, stored without the lock (tests run no readers meanwhile).
    static GalaxyRecord& AddGalaxy(int32_t id, std::initializer_list<int32_t> links = {}, int32_t team = 0)
    {
        GalaxyRecord& record = galaxies[id];
        record.id = id;
        record.name = "G" + std::to_string(id);
        record.links = links;
        record.owningTeamId = team;
        record.complete = 1;
        return record;
    }

private:
    static void Clear()
    {
        galaxies.clear();
        AvoidedGalaxies.clear();
        AvoidedTeams.clear();
        avoidNames.clear();
        pendingAvoidNames.clear();
        galaxyListComplete = false;
        CurrentGalaxyId = 0;
        ForgetGalaxyRouteLength();
        GetUniverseHooks() = {};
    }
};
