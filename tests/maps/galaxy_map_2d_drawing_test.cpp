// What the 2D map's painter decides before it draws: which links show and in which colours and widths, how
// many station markers a galaxy gets, the layer transition's scale, the label fonts, where a textured line
// lies, and how a link finds its far galaxy.
#include "maps/galaxy_map_2d_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace qvgui;

namespace
{

using Lines = std::vector<std::pair<uint32_t, int>>;

TEST(GalaxyMapDrawing, LinksShowByKindRouteMarksAndOwners)
{
    const int width = static_cast<int>((1.0f - 0.48f) * 4.5f + 10.0f);
    struct Case
    {
        const char* what;
        GalaxyLinkFacts facts;
        Lines lines;
    };
    const Case cases[] = {
        {"plain", {0, 1.0f}, {{0x9D9D9D9D, width}}},
        {"to a higher layer", {kLinkToHigherLayer, 1.0f}, {}},
        {"to a special galaxy", {kLinkConcourse | kOnPath, 1.0f}, {}},
        {"path", {kOnPath, 1.0f}, {{0xFFFF0000, width}}},
        {"autopilot", {kOnAutopilotRoute, 1.0f}, {{0xFFFFFF00, width}}},
        {"path and autopilot", {kOnPath | kOnAutopilotRoute, 1.0f}, {{0xFFFF8000, width}}},
        {"autopilot and order route", {kOnAutopilotRoute | kOnOrderRoute, 1.0f}, {{0xFFFFFF00, width}}},
        {"wide at a large scale", {0, 6.25f}, {{0x9D9D9D9D, 30}}},
        {"the player's team", {0, 1.0f, 7, 7, 7, 2}, {{0xAA88FF88, width + 10}}},
        {"another team", {0, 1.0f, 7, 7, 9, 2}, {{0xAA3333FF, width + 10}}},
        {"owners apart", {0, 1.0f, 7, 8, 7, 2}, {{0x9D9D9D9D, width}}},
        // A marked team link: the team colour under the route colour, the order route widened by half.
        {"team link on the path", {kOnPath, 4.0f, 7, 7, 9, 2}, {{0xAA3333FF, 37}, {0xFFFF0000, 10}}},
        {"team link on the order route", {kOnOrderRoute, 4.0f, 7, 7, 9, 2},
         {{0xAA3333FF, 55}, {0xFFFFFF00, 14}}},
    };
    for (const Case& c : cases)
    {
        const GalaxyLinkLook::LineList lines = LinkLook(c.facts).Lines();
        const Lines drawn(lines.begin(), lines.end());
        EXPECT_EQ(drawn, c.lines) << c.what;
    }
}

TEST(GalaxyMapDrawing, OwnersOnTheColouredLayerKeepTheirColour)
{
    const GalaxyLinkFacts team7{0, 1.0f, 7, 7, 0, 3};
    const uint32_t colour = LinkLook(team7).secondary;
    EXPECT_EQ(colour >> 24, 0xFFu);
    EXPECT_EQ(LinkLook(team7).secondary, colour);
    EXPECT_EQ(OwnerLinkColour(7), colour);
    EXPECT_NE(OwnerLinkColour(8), colour);
}

TEST(GalaxyMapDrawing, LargeStationCountsAreThinnedToFifteenMarkers)
{
    using Counts = std::array<int, 4>;
    EXPECT_EQ(StationMarkerCounts(2, 1, 3, 0), (Counts{2, 1, 3, 0}));
    // 100 becomes int(sqrt(97)) + 3.
    EXPECT_EQ(StationMarkerCounts(100, 0, 0, 0), (Counts{12, 0, 0, 0}));
    EXPECT_EQ(StationMarkerCounts(20, 20, 0, 0), (Counts{7, 7, 0, 0}));
    // Over fifteen: shared by the raw counts, at least one for a kind that has any.
    EXPECT_EQ(StationMarkerCounts(100, 100, 0, 0), (Counts{7, 7, 0, 0}));
    EXPECT_EQ(StationMarkerCounts(1, 200, 0, 0), (Counts{1, 14, 0, 0}));
}

TEST(GalaxyMapDrawing, ANewLayerSettlesOnTheZoomSquared)
{
    LayerTransition state = LayerTransition::Settling;
    float scale = 0.0f;
    std::vector<float> steps;
    for (int frame = 0; frame < 100 && state != LayerTransition::None; ++frame)
        steps.push_back(scale = StepLayerTransition(state, scale, 1.5f));
    ASSERT_EQ(state, LayerTransition::None);
    EXPECT_FLOAT_EQ(steps.front(), 0.012f) << "from at least 0.01, a fifth more each frame";
    EXPECT_FLOAT_EQ(steps.back(), 2.25f);
    for (size_t i = 1; i + 1 < steps.size(); ++i)
        EXPECT_FLOAT_EQ(steps[i], steps[i - 1] * 1.2f);

    LayerTransition shrinking = LayerTransition::Shrinking;
    EXPECT_FLOAT_EQ(StepLayerTransition(shrinking, 2.0f, 1.5f), 1.9f);
    LayerTransition growing = LayerTransition::Growing;
    EXPECT_FLOAT_EQ(StepLayerTransition(growing, 2.0f, 1.5f), 2.1f);
    EXPECT_EQ(growing, LayerTransition::Growing) << "until the new nodes arrive";
}

TEST(GalaxyMapDrawing, IconAndLabelSizesFollowTheScale)
{
    EXPECT_EQ(GalaxyIconHalfSize(0.25f, false), 4);
    EXPECT_EQ(GalaxyIconHalfSize(1.69f, false), 8);
    EXPECT_EQ(GalaxyIconHalfSize(1.69f, true), 12);
    EXPECT_EQ(GalaxyIconHalfSize(6.25f, false), 15);
    EXPECT_EQ(GalaxyLabelFont(1.0f, false), 16);
    EXPECT_EQ(GalaxyLabelFont(1.0f, true), 7);
    EXPECT_EQ(GalaxyLabelFont(2.0f, false), 7);
    EXPECT_EQ(GalaxyLabelFont(2.0f, true), 11);
    EXPECT_EQ(GalaxyLabelFont(6.25f, false), 11);
    EXPECT_EQ(GalaxyLabelFont(6.25f, true), 15);
}

TEST(GalaxyMapDrawing, ATexturedLineRunsFromOneGalaxyToTheOther)
{
    // Each direction: the line's texture, laid along +x from the start and turned, ends at the far galaxy.
    const int ends[][2] = {{40, 0}, {0, 40}, {-30, 40}, {-30, -40}, {30, -40}, {-40, 0}};
    for (const auto& end : ends)
    {
        const TexturedLine line = PlaceTexturedLine(12, 100, 100, 100 + end[0], 100 + end[1], 64, 8);
        const float radians = line.angle * 3.14159265f / 180.0f;
        // The middle of the quad's far edge, turned about the start as the quad batch turns it.
        const float dx = 64.0f * line.scaleX;
        const float dy = 4.0f * line.scaleY + line.position.Y - line.centre.Y;
        const float x = line.centre.X + dx * std::cos(radians) - dy * std::sin(radians);
        const float y = line.centre.Y + dx * std::sin(radians) + dy * std::cos(radians);
        EXPECT_NEAR(x, 100.0f + end[0], 1.0f) << end[0] << ", " << end[1];
        EXPECT_NEAR(y, 100.0f + end[1], 1.0f) << end[0] << ", " << end[1];
        EXPECT_FLOAT_EQ(8.0f * line.scaleY, 12.0f);
    }
}

} // namespace

// A link's far galaxy is found through the table of the painted list's ids, and by a search for a list whose
// ids the table does not take; both give the same node, and none for an id the list lacks.
TEST(GalaxyMapDrawing, TheNodeIndexFindsWhatASearchFinds)
{
    const auto list = [](std::initializer_list<int32_t> ids)
    {
        std::vector<GalaxyMapNode> nodes;
        for (const int32_t id : ids)
        {
            nodes.emplace_back();
            nodes.back().galaxyId = id;
        }
        return nodes;
    };
    const struct
    {
        const char* what;
        std::vector<GalaxyMapNode> nodes;
    } cases[] = {
        {"small ids: a table", list({1, 2, 5, 9})},
        {"an id beyond the table: a search", list({2, 5, 3'000'000})},
        {"a negative id: a search", list({-4, 2, 5})},
        {"no galaxies", list({})},
    };
    for (const auto& c : cases)
        for (const bool built : {true, false})
        {
            GalaxyNodeIndex index;
            if (built)
                index.Build(c.nodes);
            for (const int32_t id : {-4, 0, 1, 2, 3, 5, 9, 10, 3'000'000, 1 << 20})
            {
                const auto listed = std::find_if(c.nodes.begin(), c.nodes.end(),
                                                 [id](const GalaxyMapNode& n) { return n.galaxyId == id; });
                const GalaxyMapNode* expected = listed == c.nodes.end() ? nullptr : &*listed;
                EXPECT_EQ(index.Find(c.nodes, id), expected) << c.what << ", built " << built << ", id " << id;
            }
        }
}
