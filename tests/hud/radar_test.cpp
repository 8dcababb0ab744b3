// The radar: zoom ranges and magnification, its glide, the scale, ring vertex counts, the way back to the
// world, the range test, the cycling of left clicks through overlapping blips on an injected clock, and
// the widget's settings and layout switches.
#include "hud/radar.h"
#include "hud/radar_math.h"

#include "core/config.h"
#include "gui/toolkit/qvgui_attributes.h"
#include "gui/widget_fixtures.h"

#include <gtest/gtest.h>

#include <set>

namespace
{

TEST(RadarMathTest, ZoomRangesMagnificationAndItsGlide)
{
    const int32_t ranges[] = {500, 1000, 2000, 4000, 8000, 16000};
    const double magnifications[] = {32, 16, 8, 4, 2, 1};
    for (int32_t level = 0; level < 6; ++level)
    {
        EXPECT_EQ(qvgui::RadarZoomRange(level), ranges[level]);
        EXPECT_DOUBLE_EQ(qvgui::RadarTargetMagnification(level, 16000), magnifications[level]);
    }
    EXPECT_EQ(qvgui::RadarZoomRange(7), 16000);
    EXPECT_EQ(qvgui::RadarZoomRange(-1), 500);

    // From 32 to 1: first at 5 x 31 per second, slowing near the end, never below 0.4 per second.
    EXPECT_DOUBLE_EQ(qvgui::StepRadarMagnification(32, 1, 0.1), 32 - 15.5);
    EXPECT_DOUBLE_EQ(qvgui::StepRadarMagnification(1.05, 1, 0.1), 1.05 - 0.04);
    EXPECT_DOUBLE_EQ(qvgui::StepRadarMagnification(1.01, 1, 0.1), 1) << "no overshoot";
    EXPECT_DOUBLE_EQ(qvgui::StepRadarMagnification(1, 32, 0.1), 1 + 15.5);

    EXPECT_DOUBLE_EQ(qvgui::RadarScale(1, 32, 16000), 0.5 * 32 / 16000);
    EXPECT_DOUBLE_EQ(qvgui::RadarScale(500, 200, 16000), 0.5 * 32 / 16000) << "bad scales fall back";
}

TEST(RadarMathTest, RingsWorldPointsAndReach)
{
    struct Ring
    {
        int32_t width, height;
        double rx, ry;
        int32_t fixed, weapon;
    };
    const Ring rings[] = {
        {200, 200, 0.5, 0.5, 32, 32},   // held at 32
        {200, 200, 3, 3, 200, 100},     // 2/3 and 1/3 of the half width x rx
        {200, 200, 10, 10, 360, 333},   // the fixed rings stop at 360
        {200, 200, 1000, 1000, 360, 360}, // so does a far weapon range
        {100, 300, 1, 3, 300, 150},     // a tall target counts its height
        {200, 200, 1.53, 1.53, 100, 51}, // a multiple of 4 for the fixed rings
    };
    for (const Ring& r : rings)
    {
        EXPECT_EQ(qvgui::RingVertexCount(r.width, r.height, r.rx, r.ry), r.fixed) << r.rx;
        EXPECT_EQ(qvgui::WeaponRingVertexCount(r.width, r.height, r.rx, r.ry), r.weapon) << r.rx;
    }

    int32_t x = 0, y = 0;
    qvgui::RadarToWorld(1000, 2000, 0.25, -0.5, 0.001, x, y);
    EXPECT_EQ(x, 1250);
    EXPECT_EQ(y, 2500) << "radar y runs against the world's";

    EXPECT_TRUE(qvgui::RadarReaches(17000, 2000, 100, 16000)) << "17000 - 2000 <= 16000";
    EXPECT_FALSE(qvgui::RadarReaches(17000, 500, 100, 16000));
    EXPECT_TRUE(qvgui::RadarReaches(16002, 0, 0, 16000)) << "sizes count as at least 2";
}

TEST(RadarMathTest, LeftClicksCycleThroughOverlappingBlips)
{
    qvgui::RadarPickList list;
    int builds = 0;
    std::set<int32_t> alive{21, 22, 500};
    const auto build = [&]
    {
        ++builds;
        return std::vector<int32_t>{500, 21, 22};
    };
    const auto exists = [&](int32_t id) { return alive.count(id) != 0; };
    // The player's ship (500) is passed over.
    EXPECT_EQ(qvgui::NextRadarPick(list, 100, 100, 1000, 500, build, exists), 21);
    EXPECT_EQ(qvgui::NextRadarPick(list, 105, 95, 1800, 500, build, exists), 22);
    EXPECT_EQ(qvgui::NextRadarPick(list, 110, 110, 3000, 500, build, exists), 21) << "wraps";
    EXPECT_EQ(builds, 1) << "cycling renews neither the place nor the time";
    // 2.5 seconds after the press that built the list: a new list.
    EXPECT_EQ(qvgui::NextRadarPick(list, 100, 100, 3500, 500, build, exists), 21);
    EXPECT_EQ(builds, 2);
    // An object that left meanwhile is never targeted.
    alive.erase(22);
    EXPECT_EQ(qvgui::NextRadarPick(list, 100, 100, 3600, 500, build, exists), 21);
    // Nothing under the press: nothing chosen.
    EXPECT_EQ(qvgui::NextRadarPick(list, 400, 400, 9000, 500, [] { return std::vector<int32_t>{}; }, exists), 0);
}

class RadarWidgetTest : public ::testing::Test, protected WidgetEnvironment
{
protected:
    ~RadarWidgetTest() override
    {
        environment().clear();
        PublishConfig(nullptr);
    }
};

TEST_F(RadarWidgetTest, SettingsAndLayoutSwitches)
{
    {
        // Without settings: range 3000 and magnification 1.
        auto* radar = new qvgui::QVGUIRadar(&environment(), nullptr, irr::core::recti(0, 0, 200, 200));
        EXPECT_DOUBLE_EQ(radar->magnification(), 1);
        EXPECT_TRUE(radar->drawsShip());
        EXPECT_FALSE(radar->drawsCrossHair());
        // A layout that leaves out DrawShip turns the own ship off.
        qvgui::QVGUIAttributes attributes(environment().getVideoDriver());
        attributes.addBool("DrawCrossHair", true);
        radar->deserializeAttributes(&attributes);
        EXPECT_FALSE(radar->drawsShip());
        EXPECT_TRUE(radar->drawsCrossHair());
        radar->remove();
        radar->drop();
    }
    Config config;
    PublishConfig(&config);
    for (const auto& [stored, used] : {std::pair{7, 5}, std::pair{-1, 0}, std::pair{2, 2}})
    {
        config.SetGuiRadarZoom(stored);
        auto* radar = new qvgui::QVGUIRadar(&environment(), nullptr, irr::core::recti(0, 0, 200, 200));
        EXPECT_EQ(radar->zoomLevel(), used) << stored;
        EXPECT_DOUBLE_EQ(radar->targetMagnification(), 16000.0 / qvgui::RadarZoomRange(used));
        radar->remove();
        radar->drop();
    }
}

} // namespace
