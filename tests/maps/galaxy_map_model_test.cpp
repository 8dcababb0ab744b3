// The galaxy maps' model: the path kept towards a target as the player jumps or picks another galaxy, the
// search result, the route marks of links and nodes, the zoom and its slider, the layer order and the
// galaxy under the pointer.
#include "maps/galaxy_map_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace qvgui;

namespace
{

// The path 1 -> 2 -> 3 -> 4 as a search result gives it.
GalaxyPath PathOneToFour()
{
    GalaxyPath path;
    path.target = 4;
    path.wantedTarget = 4;
    path.pairs = {{1, 2}, {2, 1}, {2, 3}, {3, 2}, {3, 4}, {4, 3}};
    return path;
}

TEST(GalaxyPathTest, RequestsKeepTrimCutOrSearch)
{
    struct Case
    {
        const char* what;
        int32_t current, target;
        bool force, inGame, searchRunning;
        PathRequest expected;
        GalaxyPairs pairs;
        int32_t pathTarget;
    };
    const GalaxyPairs full = PathOneToFour().pairs;
    const Case cases[] = {
        {"not in game", 1, 4, true, false, false, PathRequest::Refused, full, 4},
        {"no target", 1, 0, true, true, false, PathRequest::Refused, full, 4},
        {"search running", 1, 3, true, true, true, PathRequest::Refused, full, 4},
        {"same target not forced", 1, 4, false, true, false, PathRequest::Refused, full, 4},
        {"at the target", 4, 4, false, true, false, PathRequest::Updated, {}, 4},
        {"first jump made", 2, 4, true, true, false, PathRequest::Updated, {{2, 3}, {3, 2}, {3, 4}, {4, 3}}, 4},
        {"forced, no jump made: new search", 1, 4, true, true, false, PathRequest::SearchNeeded, {}, 4},
        {"target on the path: cut after it", 1, 3, false, true, false, PathRequest::Updated,
         {{1, 2}, {2, 1}, {2, 3}, {3, 2}}, 3},
        {"another target: new search", 1, 9, false, true, false, PathRequest::SearchNeeded, {}, 9},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        GalaxyPath path = PathOneToFour();
        path.searchRunning = c.searchRunning;
        EXPECT_EQ(RequestGalaxyPath(path, c.current, c.target, c.force, c.inGame), c.expected);
        EXPECT_EQ(path.pairs, c.pairs);
        EXPECT_EQ(path.target, c.pathTarget);
        EXPECT_EQ(path.searchRunning, c.searchRunning || c.expected == PathRequest::SearchNeeded);
    }
}

TEST(GalaxyPathTest, ResultGivesBothDirectionsAndServesTheTargetWantedMeanwhile)
{
    GalaxyPath path;
    ASSERT_EQ(RequestGalaxyPath(path, 1, 3, false, true), PathRequest::SearchNeeded);
    // Asked for another galaxy while searching: remembered, served when the result arrives.
    EXPECT_EQ(RequestGalaxyPath(path, 1, 7, false, true), PathRequest::Refused);

    EXPECT_TRUE(ApplyGalaxyPathResult(path, {1, 2, 3}));
    EXPECT_FALSE(path.searchRunning);
    EXPECT_FALSE(path.noValidPath);
    EXPECT_EQ(path.pairs, (GalaxyPairs{{1, 2}, {2, 1}, {2, 3}, {3, 2}}));
    EXPECT_EQ(RequestGalaxyPath(path, 1, path.wantedTarget, false, true), PathRequest::SearchNeeded);

    EXPECT_FALSE(ApplyGalaxyPathResult(path, {}));
    EXPECT_TRUE(path.noValidPath);
    EXPECT_TRUE(path.pairs.empty());
}

TEST(GalaxyPathTest, AutopilotRouteStartsAtTheCurrentGalaxy)
{
    EXPECT_TRUE(RouteToPairs(1, {}).empty());
    EXPECT_EQ(RouteToPairs(1, {2, 3}), (GalaxyPairs{{1, 2}, {2, 1}, {2, 3}, {3, 2}}));
}

std::vector<GalaxyMapNode> Chain()
{
    // 1 - 2 - 3, and 2 links to an id the universe does not hold. 2 and its link to 3 cross layers.
    std::vector<GalaxyMapNode> nodes(3);
    nodes[0].galaxyId = 1;
    nodes[0].links = {{2, 0}};
    nodes[1].galaxyId = 2;
    nodes[1].flags = kLinkToHigherLayer;
    nodes[1].links = {{1, 0}, {3, kLinkToHigherLayer}, {99, kLinkTargetMissing}};
    nodes[2].galaxyId = 3;
    nodes[2].links = {{2, kOnOrderRoute}};
    return nodes;
}

TEST(GalaxyRouteMarksTest, LinksOnSeveralRoutesCarryEachMarkAndNodesOnlyAcrossLayers)
{
    auto nodes = Chain();
    MarkGalaxyRoutes(nodes, {{2, 3}, {1, 2}, {3, 2}, {2, 1}}, {{2, 99}, {5, 6}}, RouteToPairs(1, {2}));

    EXPECT_EQ(nodes[0].links[0].flags, kOnPath | kOnAutopilotRoute);
    EXPECT_EQ(nodes[1].links[0].flags, kOnPath | kOnAutopilotRoute);
    EXPECT_EQ(nodes[1].links[1].flags, kLinkToHigherLayer | kOnPath);
    EXPECT_EQ(nodes[1].links[2].flags, kLinkTargetMissing | kOnOrderRoute);
    // Old marks are cleared (3 -> 2 was on the order route).
    EXPECT_EQ(nodes[2].links[0].flags, kOnPath);
    // Only node 2 and its cross-layer link to 3 carry a layer bit.
    EXPECT_EQ(nodes[0].flags, 0u);
    EXPECT_EQ(nodes[1].flags, kLinkToHigherLayer | kOnPath);
    EXPECT_EQ(nodes[2].flags, 0u);

    MarkGalaxyRoutes(nodes, {}, {}, {});
    for (const auto& node : nodes)
    {
        EXPECT_EQ(node.flags & kRouteMarks, 0u);
        for (const auto& link : node.links)
            EXPECT_EQ(link.flags & kRouteMarks, 0u);
    }
}

TEST(GalaxyMapZoomTest, ClampsAndMapsToTheSlider)
{
    EXPECT_FLOAT_EQ(ClampMapZoom(10.0f), 2.5f);
    EXPECT_FLOAT_EQ(ClampMapZoom(-1.0f), 0.5f);
    EXPECT_FLOAT_EQ(ClampMapZoom(std::numeric_limits<float>::quiet_NaN()), 2.5f);
    EXPECT_EQ(ZoomSliderPosition(2.5f), 0);
    EXPECT_EQ(ZoomSliderPosition(0.5f), 100);
    EXPECT_EQ(ZoomSliderPosition(1.5f), 50);
    EXPECT_FLOAT_EQ(ZoomFromSliderPosition(0), 2.5f);
    EXPECT_FLOAT_EQ(ZoomFromSliderPosition(100), 0.5f);
    EXPECT_FLOAT_EQ(ZoomFromSliderPosition(500), 0.5f);
}

TEST(GalaxyMapLayersTest, OneAndTenCountAsNegative)
{
    EXPECT_EQ(CompareLayerOrder(2, 0), 1);
    EXPECT_EQ(CompareLayerOrder(1, 0), -1);
    EXPECT_EQ(CompareLayerOrder(10, 1), -1);
    EXPECT_EQ(CompareLayerOrder(3, 3), 0);
    EXPECT_EQ(CompareLayerOrder(0, 10), 1);
}

TEST(GalaxyHitTesterTest, NearestGalaxyWithinTheRadiusAndACacheForSmallMoves)
{
    // A 200x200 map at (100, 100) centred on (0, 0) at scale 1: map unit = pixel, galaxy unit = 100 px.
    const MapView view{100, 100, 200, 200, 0.0f, 0.0f, 1.0f};
    std::vector<GalaxyMapNode> nodes(2);
    nodes[0].galaxyId = 5;
    nodes[0].x = 0.0f;
    nodes[0].y = 0.0f;
    nodes[1].galaxyId = 6;
    nodes[1].x = 0.5f;
    nodes[1].y = 0.0f;

    GalaxyHitTester hits;
    EXPECT_FALSE(hits.Test({}, view, 200, 200).has_value());
    // Radius 0.025 * 5 = 0.125 galaxy units: 12.5 px at scale 1.
    EXPECT_EQ(hits.Test(nodes, view, 200, 200), 5);
    EXPECT_EQ(hits.Test(nodes, view, 203, 202), 5) << "cached under 5 px";
    EXPECT_EQ(hits.Test(nodes, view, 248, 200), 6);
    EXPECT_FALSE(hits.Test(nodes, view, 225, 200).has_value());
    EXPECT_FALSE(hits.Test(nodes, view, 20, 20).has_value()) << "outside the map";
    hits.Forget();
    nodes[1].x = 0.05f;
    EXPECT_EQ(hits.Test(nodes, view, 225, 200).has_value(), false);
    EXPECT_EQ(hits.Test(nodes, view, 206, 200), 6) << "the nearer of two in range";
}

} // namespace
