#include "game/universe/galaxy_route.h"

#include "universe_fixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{

using Route = std::vector<int32_t>;

struct RouteCase
{
    std::string name;
    int32_t from;
    int32_t to;
    bool useAvoidSets;
    std::set<int32_t> avoidedGalaxies;
    std::set<int32_t> avoidedTeams;
    Route expected;
};

// 1 links to 2 and 3; 2 and 3 both reach 4 (2 first); 4 reaches 5; 6 is owned by team 70 and links to 5;
// 8 has links but no record of its own is reached from 1; 9 is a dead end without record.
class GalaxyRouteTest : public UniverseTest
{
protected:
    GalaxyRouteTest()
    {
        AddGalaxy(1, {2, 3, 6});
        AddGalaxy(2, {1, 4});
        AddGalaxy(3, {1, 4, 9});
        AddGalaxy(4, {2, 3, 5});
        AddGalaxy(5, {4, 6});
        AddGalaxy(6, {1, 5}, 70);
        AddGalaxy(7, {}, 71);
    }
};

TEST_F(GalaxyRouteTest, RouteTable)
{
    const std::vector<RouteCase> cases = {
        {"same galaxy", 4, 4, false, {}, {}, {4}},
        {"same galaxy without record", 42, 42, false, {}, {}, {42}},
        {"same galaxy of an avoided team", 7, 7, true, {}, {71}, {}},
        {"same galaxy of an avoided team, sets unused", 7, 7, false, {}, {71}, {7}},
        {"direct link", 1, 2, false, {}, {}, {1, 2}},
        {"equal lengths: lower ids first", 1, 4, false, {}, {}, {1, 2, 4}},
        {"shortest through the owned galaxy", 1, 5, false, {}, {}, {1, 6, 5}},
        {"owned galaxy's team avoided", 1, 5, true, {}, {70}, {1, 2, 4, 5}},
        {"avoided galaxy in between", 1, 4, true, {2}, {}, {1, 3, 4}},
        {"avoided galaxy in between, sets unused", 1, 4, false, {2}, {}, {1, 2, 4}},
        {"avoided destination still reached", 1, 2, true, {2}, {}, {1, 2}},
        {"destination of an avoided team still reached", 1, 6, true, {}, {70}, {1, 6}},
        {"start of an avoided team", 6, 5, true, {}, {70}, {}},
        {"unlinked", 1, 7, false, {}, {}, {}},
        {"through a galaxy without record", 1, 10, false, {}, {}, {}},
        {"start without record", 9, 1, false, {}, {}, {}},
        {"every way avoided", 1, 5, true, {2, 3, 6}, {}, {}},
    };
    for (const RouteCase& test : cases)
    {
        AvoidedGalaxies = test.avoidedGalaxies;
        AvoidedTeams = test.avoidedTeams;
        EXPECT_EQ(FindGalaxyRoute(test.from, test.to, test.useAvoidSets), test.expected) << test.name;
    }
}

TEST_F(GalaxyRouteTest, IsGalaxyAvoidedByGalaxyOrTeam)
{
    AvoidedGalaxies = {2};
    AvoidedTeams = {70};
    EXPECT_TRUE(IsGalaxyAvoided(2, 0));
    EXPECT_TRUE(IsGalaxyAvoided(6, 70));
    EXPECT_FALSE(IsGalaxyAvoided(3, 71));
}

// The maps ask with the avoid sets and the transwarp window without: each gets its own answer.
TEST_F(GalaxyRouteTest, RouteLengthIsRememberedPerTargetGalaxyAndAvoidFlag)
{
    CurrentGalaxyId = 1;
    AvoidedTeams = {70};
    EXPECT_EQ(GalaxyRouteLength(5, false), 2);
    EXPECT_EQ(GalaxyRouteLength(5, true), 3);
    EXPECT_EQ(GalaxyRouteLength(5, false), 2);
    EXPECT_EQ(GalaxyRouteLength(7, false), -1);
    EXPECT_EQ(GalaxyRouteLength(1, false), 0);
    // One answer is remembered: a change of the links shows only once it is forgotten or another is asked.
    EXPECT_EQ(GalaxyRouteLength(5, false), 2);
    galaxies[1].links.insert(5);
    EXPECT_EQ(GalaxyRouteLength(5, false), 2);
    ForgetGalaxyRouteLength();
    EXPECT_EQ(GalaxyRouteLength(5, false), 1);
    CurrentGalaxyId = 4;
    EXPECT_EQ(GalaxyRouteLength(5, false), 1);
    EXPECT_EQ(GalaxyRouteLength(2, false), 1);
}

} // namespace
