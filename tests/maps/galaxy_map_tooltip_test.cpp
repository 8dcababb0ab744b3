// What the maps tell of a galaxy: the 2D and 3D tooltip bodies, line by line, and the context menu's three
// strings.
#include "core/number_text.h"
#include "maps/galaxy_map_tooltip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using qvgui::GalaxyMenuEntry;
using qvgui::GalaxyTooltipFacts;

namespace
{

// The links get made-up ids from 100 up. The set keeps them distinct, so its size is exactly the
// count asked for, and the body uses only that count.
GalaxyRecord Galaxy(double danger, int links)
{
    GalaxyRecord g;
    g.id = 7;
    g.name = "Tessaly";
    g.danger = danger;
    for (int i = 0; i < links; ++i)
        g.links.insert(100 + i);
    return g;
}

// Sets each optional fact at once to fix the order of the lines. The station total is 1 AI + 1
// player = 2, while own and team stations are listed but not added. The population goes through
// FormatShortNumber in the expected text too, so this test does not depend on how numbers are
// shortened.
TEST(GalaxyTooltipBody, ListsTheFactsInOrderWithSingularAndPluralForms)
{
    GalaxyRecord g = Galaxy(0.45, 1);
    g.pointOfInterest = 1;
    g.owningTeamId = 3;
    g.protectedFlag = 1;
    // One station of each kind and no base records: two stations, then the four single-count lines.
    g.aiStations = g.playerStations = g.ownStations = g.teamStations = 1;
    g.hasPopulation = 1;
    g.population = 1500;
    g.qualityTier = 1;
    const GalaxyTooltipFacts facts{.jumps = 3, .connectsLayers = true, .qualityShown = true};
    EXPECT_EQ(qvgui::GalaxyTooltipBody(g, facts),
              "Point of Interest\nOwned, Protected\nJump Distance: 3\nWormhole: 1\nDanger Factor: 45\n"
              "Warp Navigation: 1\nConnects to another layer\nStations: 2\n  AI Station: 1\n"
              "  Player Stations: 1\n  My station: 1\n  Team Station: 1\nPopulation: " +
                  FormatShortNumber(1500) + "\nQuality: Common\n");
}

// The danger factor is the danger times 100 with the fraction cut off, so 0.299 gives 29 and not
// 30. The warp navigation level rises in steps: 0.299 is still 0, 0.45 is 1, 0.8 is 2, 1.29 is 3
// and 3.99 is 4.
TEST(GalaxyTooltipBody, OwnershipJumpsDangerAndQualityCases)
{
    struct Case
    {
        const char* name;
        GalaxyRecord galaxy;
        GalaxyTooltipFacts facts;
        const char* expected;
    };
    GalaxyRecord owned = Galaxy(0.0, 2);
    owned.owningTeamId = 4;
    GalaxyRecord guarded = Galaxy(0.299, 0);
    guarded.protectedFlag = 1;
    // Two base records against one AI station: the total is the larger of the two counts, so 2.
    GalaxyRecord based = Galaxy(3.99, 3);
    based.bases[1] = {};
    based.bases[2] = {};
    based.aiStations = 1;
    // Tier 9 has no name, yet the line stays and ends after the colon. The line is left out only
    // when qualityShown is false, as with hiddenQuality.
    GalaxyRecord unnamedQuality = Galaxy(1.29, 2);
    unnamedQuality.qualityTier = 9;
    GalaxyRecord hiddenQuality = Galaxy(0.8, 2);
    hiddenQuality.qualityTier = 2;
    const Case cases[] = {
        {"owned, no path found", owned, {.jumps = 0, .noValidPath = true},
         "Owned\nNo Valid Path\nWormholes: 2\nDanger Factor: 0\nWarp Navigation: 0\nStations: 0\n"},
        {"protected, just below level 1", guarded, {},
         "Protected\nWormholes: 0\nDanger Factor: 29\nWarp Navigation: 0\nStations: 0\n"},
        {"base records outnumber stations; a jump count wins over no-valid-path", based,
         {.jumps = 1, .noValidPath = true},
         "Jump Distance: 1\nWormholes: 3\nDanger Factor: 399\nWarp Navigation: 4\nStations: 2\n  AI Station: 1\n"},
        {"a quality with no name", unnamedQuality, {.qualityShown = true},
         "Wormholes: 2\nDanger Factor: 129\nWarp Navigation: 3\nStations: 0\nQuality: \n"},
        {"quality not shown by the server", hiddenQuality, {},
         "Wormholes: 2\nDanger Factor: 80\nWarp Navigation: 2\nStations: 0\n"},
        {"a danger that is no number shows neither danger line", Galaxy(std::nan(""), 1), {},
         "Wormhole: 1\nStations: 0\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qvgui::GalaxyTooltipBody(c.galaxy, c.facts), c.expected) << c.name;
}

// A path stores each jump in both directions, so six pairs are 6 / 2 = 3 jumps and the passed
// count 9 is ignored. With two pairs the passed count 4 is used instead.
TEST(GalaxyTooltipBody, JumpCountFromPairsOnlyForPathsOfMoreThanFivePairs)
{
    qvgui::GalaxyPath path;
    path.pairs = {{1, 2}, {2, 1}};
    EXPECT_EQ(qvgui::TooltipJumpCount(path, 4), 4);
    path.pairs = {{1, 2}, {2, 1}, {2, 3}, {3, 2}, {3, 4}, {4, 3}};
    EXPECT_EQ(qvgui::TooltipJumpCount(path, 9), 3);
}

// The 3D map's shorter body shares the opening lines.
TEST(Galaxy3DTooltipBody, OpeningLinesDangerAndBaseCounts)
{
    // The 3D body has its own wording: no space after "Danger Factor:", and no warp navigation
    // line. One base record and one AI station count as one station, not two.
    GalaxyRecord g;
    g.links = {4};
    g.danger = 0.456;
    g.aiStations = 1;
    g.bases[9] = {};
    EXPECT_EQ(qvgui::Galaxy3DTooltipBody(g, {}), "Wormhole: 1\nDanger Factor:45\nStation: 1\n  ai base: 1\n");
    g.owningTeamId = 2;
    g.protectedFlag = 1;
    g.links = {4, 5};
    g.playerStations = 2;
    g.ownStations = 1;
    g.teamStations = 3;
    // The total is 1 AI + 2 player stations = 3, which beats the single base record. Own and team
    // bases are indented below the user bases and do not add to the total.
    EXPECT_EQ(qvgui::Galaxy3DTooltipBody(g, {1, false}),
              "Owned, Protected\nJump Distance: 1\nWormholes: 2\nDanger Factor:45\nStations: 3\n  ai base: 1\n"
              "  user bases: 2\n    my base: 1\n    team bases: 3\n");
    GalaxyRecord lone;
    lone.protectedFlag = 1;
    EXPECT_EQ(qvgui::Galaxy3DTooltipBody(lone, {0, true}), "Protected\nNo Valid Path\nWormholes: 0\nDanger Factor:0\nStations: 0\n");
}

TEST(GalaxyContextMenu, EntriesDependOnOwnerAndHit)
{
    // Stands in for the language lookup and returns the id in angle brackets, so the test does not
    // depend on translated words.
    const auto text = [](const char* id) { return std::wstring(L"<") + std::wstring(id, id + strlen(id)) + L">"; };
    // The arguments are whether a galaxy was hit, its owner's team id, the position and the
    // lookup. Without an owner the team entry is missing, but the share entry keeps its number 3,
    // since the data holds GalaxyMenuEntry values and not positions in the menu. The data ends
    // with a separator, the texts do not.
    const qvgui::GalaxyContextMenu unowned = qvgui::BuildGalaxyContextMenu(true, 0, 40, 55, text);
    EXPECT_EQ(unowned.texts, L"<id_map_autopilot>|<id_toggle_avoid_galaxy>|<id_map_share_galaxy_to_chat>");
    EXPECT_EQ(unowned.data, L"0|1|3|");
    EXPECT_EQ(unowned.position, L"40|55");

    EXPECT_EQ(qvgui::BuildGalaxyContextMenu(true, 9, 0, 0, text).data, L"0|1|2|3|");
    // With no galaxy under the pointer there is nothing to share, so that entry goes, while the
    // team entry still follows the owner.
    const qvgui::GalaxyContextMenu missed = qvgui::BuildGalaxyContextMenu(false, 9, -3, 2, text);
    EXPECT_EQ(missed.texts, L"<id_map_autopilot>|<id_toggle_avoid_galaxy>|<id_map_toggle_avoid_team>");
    EXPECT_EQ(missed.position, L"-3|2");
}

// The text is read as a whole number, so "02" means entry 2. Anything left after the digits, as in
// "1|", makes it invalid, and so does a number outside 0 to 3 or too large for a 32-bit integer.
TEST(GalaxyContextMenu, SelectionDataNamesAnEntryOrNothing)
{
    EXPECT_EQ(qvgui::ParseGalaxyMenuEntry(L"0"), GalaxyMenuEntry::Autopilot);
    EXPECT_EQ(qvgui::ParseGalaxyMenuEntry(L"02"), GalaxyMenuEntry::AvoidTeam);
    EXPECT_EQ(qvgui::ParseGalaxyMenuEntry(L"3"), GalaxyMenuEntry::ShareToChat);
    for (const wchar_t* bad : {L"", L"4", L"-1", L"1|", L"x", L"99999999999"})
        EXPECT_FALSE(qvgui::ParseGalaxyMenuEntry(bad).has_value()) << "'" << bad << "'";
}

} // namespace
