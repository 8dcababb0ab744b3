// Tooltip placement directives on a fake element tree: the generators' candidates, the scorers, the
// root-centre fallback, the first-best rule and the name search.
#include "gui/placement/tooltip_placement.h"

#include <IGUIElement.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace itemtooltip;
using irr::core::recti;

constexpr auto kWindowKind = static_cast<irr::gui::EGUI_ELEMENT_TYPE>(122);

// A GUI root 800 x 600 with named elements of the toolkit's kinds; padding 2 (top), 3 (left), 4 (bottom),
// 5 (right); the mouse at (100, 100).
class PlacementTest : public ::testing::Test
{
protected:
    PlacementTest()
    {
        context.root = root.get();
        context.mouse = position2di(100, 100);
        context.padding = {2, 3, 4, 5};
        context.nameOf = [this](const irr::gui::IGUIElement& element)
        {
            const auto found = names.find(&element);
            return found != names.end() ? found->second : std::string();
        };
        context.dialogNamed = [this](const std::string& name) -> irr::gui::IGUIElement*
        {
            for (const auto& [element, elementName] : names)
                if (elementName == name)
                    return const_cast<irr::gui::IGUIElement*>(element);
            return nullptr;
        };
    }
    ~PlacementTest() override
    {
        // Children go first; each holds a reference that its parent's removal releases.
        for (auto it = made.rbegin(); it != made.rend(); ++it)
        {
            (*it)->remove();
            (*it)->drop();
        }
    }

    irr::gui::IGUIElement* Add(const std::string& name, const recti& rect, irr::gui::IGUIElement* parent = nullptr)
    {
        auto* element = new irr::gui::IGUIElement(kWindowKind, nullptr, parent ? parent : root.get(), -1, rect);
        names[element] = name;
        made.push_back(element);
        return element;
    }

    std::unique_ptr<irr::gui::IGUIElement> root =
        std::make_unique<irr::gui::IGUIElement>(irr::gui::EGUIET_ELEMENT, nullptr, nullptr, -1, recti(0, 0, 800, 600));
    std::map<const irr::gui::IGUIElement*, std::string> names;
    std::vector<irr::gui::IGUIElement*> made;
    PlacementContext context;
};

std::vector<recti> Rects(const Candidates& candidates)
{
    std::vector<recti> rects;
    for (const PlacementCandidate& c : candidates)
        rects.emplace_back(c.left, c.top, c.right, c.bottom);
    return rects;
}

TEST_F(PlacementTest, AnEmptyListPutsTheOuterCornerAtTheRootsCentre)
{
    PlacementList list;
    // Content 100 x 50: outer 108 x 56, its top-left at (400, 300), the content inside the padding.
    EXPECT_EQ(list.Place(100, 50, context, nullptr), recti(403, 302, 503, 352));
    // A name that matches nothing adds nothing either.
    list.Add(AddEdgeRects(L"nowhere", 4));
    EXPECT_EQ(list.Place(100, 50, context, nullptr), recti(403, 302, 503, 352));
}

TEST_F(PlacementTest, EdgeRectsGoEdgeByEdgeAndTheFirstOfEqualsWins)
{
    // Outer rectangle of the dialog: (97, 198, 305, 304).
    Add("shipInventoryDialog", recti(100, 200, 300, 300));
    PlacementList list;
    list.Add(AddEdgeRects(L"shipInventoryDialog", 4));
    const recti placed = list.Place(40, 20, context, nullptr);
    ASSERT_EQ(list.LastCandidates().size(), 12u);
    const std::vector<recti> rects = Rects(list.LastCandidates());
    // Outer size 48 x 26. Above: left, centred (offset trunc(160 x 0.5)), right.
    EXPECT_EQ(rects[0], recti(97, 168, 145, 194));
    EXPECT_EQ(rects[1], recti(177, 168, 225, 194));
    EXPECT_EQ(rects[2], recti(257, 168, 305, 194));
    EXPECT_EQ(rects[3], recti(309, 198, 357, 224)) << "right edge, top";
    EXPECT_EQ(rects[6], recti(97, 308, 145, 334)) << "below, left";
    EXPECT_EQ(rects[9], recti(45, 198, 93, 224)) << "left edge, top";
    EXPECT_EQ(placed, recti(100, 170, 140, 190)) << "all scores equal: the first candidate, inside the padding";
}

TEST_F(PlacementTest, ClosestEdgeRectsFollowThePoint)
{
    Add("target", recti(103, 102, 203, 196)); // outer (100, 100, 208, 200)
    struct Case
    {
        position2di point;
        std::vector<int32_t> lefts;
    };
    // Outer size 18 x 16 for content 10 x 10.
    const Case cases[] = {
        // On the border counts as inside: left, right, above, below.
        {{100, 100}, {78, 212, 100, 100}},
        // Further off vertically than horizontally: above, slid by fx = 50 / 108.
        {{150, 0}, {141}},
        // Equally far off both ways (fx = fy = -0.5): a left or right candidate.
        {{46, 50}, {78}},
    };
    for (const Case& c : cases)
    {
        PlacementList list;
        list.Add(AddClosestEdgeRects(L"target", c.point, 4));
        list.Place(10, 10, context, nullptr);
        std::vector<int32_t> lefts;
        for (const PlacementCandidate& candidate : list.LastCandidates())
            lefts.push_back(candidate.left);
        EXPECT_EQ(lefts, c.lefts) << c.point.X << "," << c.point.Y;
    }
    // The mouse stands in for AtMouseCursor; an element of no outer size gives nothing.
    PlacementList atMouse;
    atMouse.Add(AddClosestEdgeRects(L"target", AtMouseCursor, 4));
    atMouse.Place(10, 10, context, nullptr);
    EXPECT_EQ(atMouse.LastCandidates().size(), 4u);
    // Elements are at least a pixel wide; a padding that takes the pixel away leaves an outer width of 0.
    context.padding = {0, 0, 0, -1};
    Add("flat", recti(10, 10, 11, 50));
    PlacementList flat;
    flat.Add(AddClosestEdgeRects(L"flat", {10, 20}, 4));
    flat.Place(10, 10, context, nullptr);
    EXPECT_EQ(flat.LastCandidates().size(), 1u) << "only the root-centre fallback";
}

TEST_F(PlacementTest, ScorersPunishOverlapOffScreenPartsAndDistance)
{
    context.padding = {};
    irr::gui::IGUIElement* tooltip = Add("itemTooltipDialog1", recti(0, 0, 10, 10));
    Add("itemTooltipDialog2", recti(20, 0, 30, 10));
    Candidates candidates = {{0, 0, 10, 10}, {20, 0, 30, 10}, {795, 595, 805, 605}};
    AvoidOverlapWith overlap(L"itemTooltipDialog");
    overlap.ScoreCandidates(0.5, candidates, context, tooltip);
    EXPECT_EQ(candidates[0].score, 0) << "the tooltip's own window is not punished";
    EXPECT_DOUBLE_EQ(candidates[1].score, -10 * 0.5);
    AvoidNotWithin within;
    within.ScoreCandidates(2.0, candidates, context, nullptr);
    EXPECT_DOUBLE_EQ(candidates[1].score, -5) << "inside the root: nothing";
    EXPECT_DOUBLE_EQ(candidates[2].score, -std::sqrt(75.0) * 2.0) << "three quarters off screen";

    // Hidden elements drop out of overlap and closeness but still count for closest edges.
    tooltip->setVisible(false);
    Candidates again = {{0, 0, 10, 10}};
    AvoidOverlapWith(L"itemTooltipDialog1").ScoreCandidates(1.0, again, context, root.get());
    PreferCloseTo(L"itemTooltipDialog1").ScoreCandidates(1.0, again, context, nullptr);
    EXPECT_EQ(again[0].score, 0);
    PlacementList closest;
    closest.Add(AddClosestEdgeRects(L"itemTooltipDialog1", {5, 5}, 4));
    closest.Place(10, 10, context, nullptr);
    EXPECT_EQ(closest.LastCandidates().size(), 4u);

    Candidates far = {{100, 0, 110, 10}};
    PreferCloseTo(L"itemTooltipDialog2").ScoreCandidates(0.1, far, context, nullptr);
    EXPECT_DOUBLE_EQ(far[0].score, -80 * 0.1);
    PreferCloseTo(AtMouseCursor).ScoreCandidates(1.0, far, context, nullptr);
    EXPECT_DOUBLE_EQ(far[0].score, -8) << "a point alone has no element centre";
}

TEST_F(PlacementTest, TheBestScoreWinsOverEarlierCandidates)
{
    Add("shipInventoryDialog", recti(0, 0, 100, 100));
    PlacementList list;
    list.Add(AddEdgeRects(L"shipInventoryDialog", 4));
    list.Add(AvoidNotWithin(), 1.0);
    // Above and left of a dialog in the corner lie off screen (the root's outer rectangle, padding included):
    // the right edge's top candidate is the first that fits.
    EXPECT_EQ(list.Place(40, 20, context, nullptr), recti(112, 0, 152, 20));
}

TEST_F(PlacementTest, NameSearchReachesThreeLevelsAndSideRectsKeepGapFour)
{
    irr::gui::IGUIElement* level1 = Add("panel", recti(0, 0, 400, 400));
    irr::gui::IGUIElement* level2 = Add("panel", recti(0, 0, 300, 300), level1);
    Add("stationDialog", recti(10, 10, 60, 60), level2);
    irr::gui::IGUIElement* level3 = Add("panel", recti(0, 0, 200, 200), level2);
    Add("stationDialog", recti(10, 10, 60, 60), level3);
    PlacementList list;
    list.Add(AddEdgeRects(L"station", 4));
    list.Place(10, 10, context, nullptr);
    EXPECT_EQ(list.LastCandidates().size(), 12u) << "the match three levels down, not the one four down";

    context.padding = {};
    PlacementList side;
    side.Add(AddEdgeRectsRight(L"panel", 1, 40), 4.0);
    side.Place(10, 10, context, nullptr);
    ASSERT_FALSE(side.LastCandidates().empty());
    EXPECT_EQ(side.LastCandidates()[0].left, 404) << "gap 4 whatever the directive holds";
}

TEST_F(PlacementTest, PointsAroundTouchTheCircle)
{
    PlacementList list;
    list.Add(AddPointsAround(AtMouseCursor, 32, 4));
    list.Place(20, 10, context, nullptr);
    const std::vector<recti> rects = Rects(list.LastCandidates());
    ASSERT_EQ(rects.size(), 4u);
    // Outer 28 x 16 around the mouse at (100, 100): right, above, left, below.
    EXPECT_EQ(rects[0].UpperLeftCorner.X, 132);
    EXPECT_EQ(rects[1].LowerRightCorner.Y, 100 - 32);
    EXPECT_EQ(rects[2].LowerRightCorner.X, 100 - 32);
    EXPECT_EQ(rects[3].UpperLeftCorner.Y, 132);
}

TEST(EdgeCandidateTest, FractionsFarOutsideStayInRange)
{
    const PlacementCandidate c = EdgeCandidate(0, 1e30f, recti(0, 0, 1000, 10), 10, 10, 0);
    EXPECT_GT(c.left, 0);
    EXPECT_EQ(c.right - c.left, 10);
    EXPECT_EQ(EdgeCandidate(2, 1e30f, recti(2147483000, 0, 2147483600, 10), 10, 10, 0).right, INT32_MAX);
}

} // namespace
