// The units' order feedback: records kept for 600 s of calendar time, the ring look, the rising and
// standing texts and the destination markers that each report and hover place.
#include "selection_world.h"

using namespace selection_test;

namespace
{

// The hooks write one line per call here, so a test can compare what was called, with which values
// and in which order. Tests clear it before the step they look at.
std::vector<std::string> calls;

// A text's height over the unit's billboard offset.
std::string Above(const SpaceObject& unit, int32_t height)
{
    // Texts are placed relative to the unit's billboard offset, so the offset is taken out again.
    // Expected lines can then hold fixed heights: 0 for a rising text and 20 for a standing one.
    float x = 0, y = 0;
    unit.BillboardOffset(x, y);
    return std::to_string(height - static_cast<int32_t>(y));
}

// Replaces the drawing hooks with recorders, so the tests see what the feedback code asks for
// without drawing. The lambdas capture nothing and work on static state, which has to be reset for
// each test.
class OrderFeedbackTest : public SelectionWorld
{
protected:
    void SetUp() override
    {
        SelectionWorld::SetUp();
        calls.clear();
        selection::SelectionHooks& hooks = selection::GetSelectionHooks();
        hooks.placeFlatMarker = [](const selection::FlatMarkerPlacement& p)
        {
            char line[160];
            std::snprintf(line, sizeof line, "marker %g,%g,%g %08X %d bound %d tag %d", p.x, p.y, p.z,
                          p.colour, p.durationMs, p.boundObjectId, p.tag);
            calls.push_back(line);
        };
        hooks.resetFlatMarkers = [](int32_t tag) { calls.push_back("reset markers " + std::to_string(tag)); };
        hooks.showRisingText = [](SpaceObject& unit, const std::string& text, int32_t height)
        {
            calls.push_back("rising " + std::to_string(unit.m_id) + " " + text + " " + Above(unit, height));
            return selection::TextResult::kShown;
        };
        hooks.showStandingText = [](SpaceObject& unit, const std::string& text, int32_t height)
        {
            calls.push_back("standing " + std::to_string(unit.m_id) + " " + text + " " + Above(unit, height));
            return standing;
        };
        hooks.releaseStandingText = [](SpaceObject& unit)
        { calls.push_back("release " + std::to_string(unit.m_id)); };
        // The value is static and one test changes it, so without this line the next test would
        // start with a text that does not show.
        standing = selection::TextResult::kShown;
    }
    // The result the standing text hook gives next. Static, so that the hook can read it without
    // capturing the fixture.
    static inline selection::TextResult standing = selection::TextResult::kShown;
};

} // namespace

// A record is created on first request with type 1 and no target. Its age is checked on lookup: at
// 600 s it is returned, at 601 s it is erased and null comes back.
TEST_F(OrderFeedbackTest, ARecordLivesSixHundredSecondsAndAnOlderOneStartsAfresh)
{
    const std::shared_ptr<OrderFeedback> record = GetOrderFeedback(600);
    EXPECT_EQ(record->orderType, 1);
    EXPECT_FALSE(record->orderTarget);
    EXPECT_EQ(record->unitId, 600);
    EXPECT_EQ(record->time, calendarNow);
    // Changed from the default so that the kept record can be told from a fresh one later.
    record->orderType = 4;
    calendarNow += 600;
    EXPECT_EQ(FindOrderFeedback(600), record) << "600 s old is still kept";
    // The lookup at 600 s did not renew the record's time, so one more second is enough to end it.
    calendarNow += 1;
    EXPECT_EQ(FindOrderFeedback(600), nullptr);
    EXPECT_FALSE(orderFeedbacks.contains(600));
    EXPECT_EQ(record->orderType, 4) << "a holder keeps the record itself";

    UpdateOrderFeedback(600, {2, OrderTarget{5, 6, 0}, "Attacking"});
    const std::shared_ptr<OrderFeedback> fresh = FindOrderFeedback(600);
    ASSERT_NE(fresh, record);
    EXPECT_EQ(fresh->orderType, 2);
    EXPECT_EQ(fresh->orderTarget, (OrderTarget{5, 6, 0}));
    EXPECT_EQ(fresh->orderText, "Attacking");
    EXPECT_EQ(fresh->time, calendarNow);
    // The record is still young, so this report changes it in place and the pointer taken above
    // sees the missing target.
    UpdateOrderFeedback(600, {4, std::nullopt, "Moving"});
    EXPECT_FALSE(fresh->orderTarget) << "a report without a target drops it";

    EraseOrderFeedback(600);
    EXPECT_TRUE(orderFeedbacks.empty());
    GetOrderFeedback(1);
    GetOrderFeedback(2);
    ClearOrderFeedback();
    EXPECT_TRUE(orderFeedbacks.empty());
}

// One report does up to three things: it changes the ring, raises the text and places a marker for
// 2000 ms. The cases vary the order type, target and text to show which parts drop out.
TEST_F(OrderFeedbackTest, AReportDressesTheRingRaisesTheTextAndMarksTheDestination)
{
    struct Case
    {
        int32_t type;
        OrderTarget target;
        std::string text;
        std::vector<std::string> calls;

        // A text's height over the unit's billboard offset.
        std::string Above(const SpaceObject& unit, int32_t height)
        {
            float x = 0, y = 0;
            unit.BillboardOffset(x, y);
            return std::to_string(height - static_cast<int32_t>(y));
        }
    };
    Spaceship* unit = Unit(600, 100, 0);
    Spaceship* goal = Ship(700, 0, 0);
    // Away from the coordinates in the report, so the marker shows which of the two was used. With
    // target id 700 it lands on the ship at -400, 250, 7 and is bound to it, not at 10, 20.
    goal->SetPosition(-400, 250, 0.0);
    goal->m_z = 7;
    // Type 8 has a place but gets no marker. Neither 0, 0 without an object nor 0, 0 with the id
    // 999, which no ship here has, gives one, while 0, 30 does, so a single coordinate other than
    // zero is enough. An empty text stops the marker as well as the text.
    for (const Case& c : std::vector<Case>{
             {2,
              {10, 20, 0},
              "Attack",
              {"rising 600 Attack 0", "marker 10,20,0 FFFF0000 2000 bound 0 tag 600"}},
             {4,
              {10, 20, 700},
              "Move",
              {"rising 600 Move 0", "marker -400,250,7 FF00FF00 2000 bound 700 tag 600"}},
             {8, {10, 20, 0}, "Guard", {"rising 600 Guard 0"}},
             {5, {0, 0, 0}, "Dock", {"rising 600 Dock 0"}},
             {6, {0, 0, 999}, "Warp", {"rising 600 Warp 0"}},
             {12, {0, 30, 0}, "Odd", {"rising 600 Odd 0", "marker 0,30,0 FFFFFFFF 2000 bound 0 tag 600"}},
             {3, {10, 20, 0}, "", {}}})
    {
        SCOPED_TRACE(c.type);
        // Each case gets a new ring and erases it at the end, so the texture checked below comes
        // from this case's report and not from an earlier one.
        SelectionRing* ring = AddSelectionRing(unit);
        calls.clear();
        UpdateOrderFeedback(600, {c.type, c.target, c.text});
        EXPECT_EQ(calls, c.calls);
        ASSERT_NE(ring->ring, nullptr) << "the ring changes whatever the text";
        EXPECT_EQ(ring->ring->texturePath, c.type == 8 ? "Textures/Misc/RtsRings/rtsSelectionStill.png"
                                           : c.type == 12
                                               ? "Textures/Misc/RtsRings/rtsSelection.png"
                                               : "Textures/Misc/RtsRings/rtsSelectionFeedback.png");
        EraseSelectionRing(ring);
    }
    // A unit out of view: the record is kept; when it comes back its ring takes the look quietly.
    RemoveSob(600, true);
    calls.clear();
    UpdateOrderFeedback(600, {7, OrderTarget{1, 1, 0}, "Guard"});
    EXPECT_EQ(calls, std::vector<std::string>{}) << "no unit: no text, no marker";
    Spaceship* back = Unit(600, 100, 0);
    SelectionRing* ring = AddSelectionRing(back);
    calls.clear();
    // With true as the last argument the ring gets its look and icon but no text is raised and no
    // marker placed, so a unit coming back into view does not announce an old order again.
    ShowOrderFeedback(GetOrderFeedback(600), nullptr, back, true);
    EXPECT_TRUE(calls.empty());
    ASSERT_NE(ring->icon, nullptr);
    EXPECT_EQ(ring->icon->texturePath, "Textures/Misc/RtsRings/rtsGuard.png");
}

TEST_F(OrderFeedbackTest, TheStandingTextShowsOnceAndAChangedReportTakesItAndItsMarkersAway)
{
    Unit(600, 100, 0);
    Unit(601, 200, 0);
    UpdateOrderFeedback(600, {2, OrderTarget{10, 20, 0}, "Attack"});
    UpdateOrderFeedback(601, {11, OrderTarget{30, 40, 0}, "Odd"});
    calls.clear();
    const std::shared_ptr<OrderFeedback> first = GetOrderFeedback(600);
    ShowOrderFeedbackText(first, nullptr);
    // The second call does nothing because the record is already marked as shown. The standing
    // text's marker lasts 60000 ms, against 2000 ms for a report.
    ShowOrderFeedbackText(first, nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"standing 600 Attack 20",
                                               "marker 10,20,0 FFFF0000 60000 bound 0 tag 600"}));
    EXPECT_TRUE(first->shown);

    calls.clear();
    UpdateOrderFeedback(600, {2, OrderTarget{10, 20, 0}, "Attack"});
    EXPECT_TRUE(first->shown) << "the same text stays";
    // A changed text first releases the standing one and resets the unit's markers, then raises
    // the new text. In the other order the reset would take away the marker just placed, as both
    // carry the unit's id as their tag.
    UpdateOrderFeedback(600, {2, OrderTarget{10, 20, 0}, "Attack harder"});
    EXPECT_FALSE(first->shown);
    EXPECT_EQ(calls,
              (std::vector<std::string>{"rising 600 Attack 0", "marker 10,20,0 FFFF0000 2000 bound 0 tag 600",
                                        "release 600", "reset markers 600", "rising 600 Attack harder 0",
                                        "marker 10,20,0 FFFF0000 2000 bound 0 tag 600"}));

    // A second unit's text hides the first one's; types outside the table mark in no colour.
    ShowOrderFeedbackText(first, nullptr);
    calls.clear();
    // One unit's text stands at a time: the first unit's text and markers go before the second
    // unit's appear.
    ShowOrderFeedbackText(GetOrderFeedback(601), nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"release 600", "reset markers 600", "standing 601 Odd 20",
                                               "marker 30,40,0 00000000 60000 bound 0 tag 601"}));

    // Without a text from the pool the marker is still placed; a text that does not show ends it all.
    HideOrderFeedbackText(GetOrderFeedback(601), nullptr);
    standing = selection::TextResult::kNoText;
    calls.clear();
    ShowOrderFeedbackText(GetOrderFeedback(601), nullptr);
    EXPECT_EQ(calls.size(), 2u);
    HideOrderFeedbackText(GetOrderFeedback(601), nullptr);
    standing = selection::TextResult::kNotShown;
    calls.clear();
    ShowOrderFeedbackText(GetOrderFeedback(601), nullptr);
    // The attempt is recorded but no marker follows it, unlike the case above, where the hook had
    // no text to give.
    EXPECT_EQ(calls, std::vector<std::string>{"standing 601 Odd 20"});
}

// Each update looks at what lies under the mouse. Staying on a unit adds nothing, moving to
// another hides the first before showing the second, and moving to empty space hides the last.
TEST_F(OrderFeedbackTest, HoveringOwnUnitsShowsTheirOrdersOneAtATime)
{
    Spaceship* a = Unit(600, 300, 0);
    Spaceship* b = Unit(601, -300, 0);
    UpdateOrderFeedback(600, {4, OrderTarget{50, 60, 0}, "Moving"});
    UpdateOrderFeedback(601, {3, OrderTarget{70, 80, 0}, "Healing"});
    calls.clear();
    mouse = ScreenOf(*a);
    TargetRingsUpdate();
    // Repeated with the mouse at rest; the expected list holds a single text and marker for this
    // unit.
    TargetRingsUpdate();
    mouse = ScreenOf(*b);
    TargetRingsUpdate();
    mouse = ScreenOf(0, 600);
    TargetRingsUpdate();
    EXPECT_EQ(calls, (std::vector<std::string>{"standing 600 Moving 20",
                                               "marker 50,60,0 FF00FF00 60000 bound 0 tag 600", "release 600",
                                               "reset markers 600", "standing 601 Healing 20",
                                               "marker 70,80,0 FF00FF00 60000 bound 0 tag 601", "release 601",
                                               "reset markers 601"}));
    // With nothing under the mouse the remembered record is let go, so the next hover starts
    // afresh.
    EXPECT_EQ(hoverFeedback, nullptr);
}
