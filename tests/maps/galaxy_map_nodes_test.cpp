// Which galaxies a map layer shows, the kind and layer bits of their links, and their colours.
#include "maps/galaxy_map_nodes.h"

#include <gtest/gtest.h>

using namespace qvgui;

namespace
{

GalaxyRecord Galaxy(int32_t id, const std::string& name, int8_t layer, std::set<int32_t> links,
                    uint8_t crossLayer = 0)
{
    GalaxyRecord g;
    g.id = id;
    g.name = name;
    g.regionId = layer;
    g.links = std::move(links);
    g.crossLayer = crossLayer;
    g.x = id;
    g.y = -id;
    return g;
}

// Layer 2 holds 1 and 2; 3 is a cross-layer galaxy of layer 3 linked to 1; 4 is a cross-layer galaxy of
// layer 3 not linked to layer 2; 5 is on layer 10 and named "Concourse"; 6 is off the map.
GalaxyMap Universe()
{
    GalaxyMap held;
    held[1] = Galaxy(1, "Alpha", 2, {1, 2, 3, 5, 77});
    held[2] = Galaxy(2, "Juxtaposition Prime", 2, {1, 6});
    held[3] = Galaxy(3, "Subspace Gate", 3, {1}, 1);
    held[4] = Galaxy(4, "Lonely", 3, {3}, 1);
    held[5] = Galaxy(5, "Concourse Deep", 10, {1});
    held[6] = Galaxy(6, "Hidden", 1, {2});
    held[6].onMap = 0;
    return held;
}

TEST(GalaxyMapNodesTest, LayerGalaxiesCrossLayerNeighboursAndLinkKinds)
{
    const auto nodes = BuildGalaxyNodes(Universe(), 2, false, {}, {});
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[0].galaxyId, 1);
    EXPECT_EQ(nodes[1].galaxyId, 2);
    EXPECT_EQ(nodes[2].galaxyId, 3) << "cross-layer and linked to layer 2";
    EXPECT_FLOAT_EQ(nodes[0].x, 1.0f);
    EXPECT_FLOAT_EQ(nodes[0].y, -1.0f);

    // Alpha: own id skipped; 2 same layer; 3 higher layer; 5 on layer 10 is down with kind exactly 2;
    // 77 is unknown.
    const std::vector<std::pair<int32_t, uint32_t>> alpha = {
        {2, kLinkJuxtaposition}, {3, kLinkSubspace | kLinkToHigherLayer}, {5, kLinkToLowerLayer},
        {77, kLinkTargetMissing}};
    ASSERT_EQ(nodes[0].links.size(), alpha.size());
    for (size_t i = 0; i < alpha.size(); ++i)
    {
        EXPECT_EQ(nodes[0].links[i].targetId, alpha[i].first);
        EXPECT_EQ(nodes[0].links[i].flags, alpha[i].second) << alpha[i].first;
    }
    EXPECT_EQ(nodes[0].flags, kLinkToHigherLayer | kLinkToLowerLayer);
    // Layer bits compare with the displayed layer, not the galaxy's own: 3's link into layer 2 has none.
    EXPECT_EQ(nodes[2].links[0].flags, 0u);

    EXPECT_TRUE(BuildGalaxyNodes(Universe(), std::nullopt, false, {}, {}).empty());
    EXPECT_EQ(BuildGalaxyNodes(Universe(), 3, false, {}, {}).size(), 2u) << "3 and 4 on their own layer";
}

TEST(GalaxyMapNodesTest, ColoursByDangerRegionAndAvoidance)
{
    struct Case
    {
        double danger;
        int8_t region;
        bool regionColours, avoided;
        uint32_t colour;
    };
    const Case cases[] = {
        {0.1, 2, false, false, 0xFF38F4FF},  {0.5, 2, false, false, 0xFF0D6EBE}, {1.0, 2, false, false, 0xFF002AA4},
        {2.0, 2, false, false, 0xFF402BA5},  {5.0, 2, false, false, 0xFF68149C}, {-1.0, 2, false, false, 0xFF0000FF},
        {0.1, 8, true, false, 0xFF85F8FF},   {5.0, 8, true, false, 0xFF3B0B58},  {-1.0, 8, true, false, 0xFF0000FF},
        {0.0, 4, true, false, 0xFFE67300},   {0.0, 9, true, false, 0xFFE6E6E6},  {0.0, 4, true, true, 0xFF808080},
    };
    for (const auto& c : cases)
    {
        GalaxyRecord g = Galaxy(1, "G", c.region, {});
        g.danger = c.danger;
        EXPECT_EQ(GalaxyNodeColour(g, c.regionColours, c.avoided), c.colour)
            << c.danger << " region " << int(c.region) << " by region " << c.regionColours;
    }

    GalaxyMap held = Universe();
    held[2].owningTeamId = 42;
    const auto nodes = BuildGalaxyNodes(held, 2, true, {1}, {42});
    EXPECT_EQ(nodes[0].colour, 0xFF808080u);
    EXPECT_EQ(nodes[1].colour, 0xFF808080u);
    EXPECT_NE(nodes[2].colour, 0xFF808080u);
}

} // namespace
