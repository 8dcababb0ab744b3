// What the 3D map computes before drawing: the stubs of links to unknown galaxies, the camera's ray onto
// the map plane, the redraw's boxes, the galaxies a layer shows, the colours of spheres and links, the
// marker dots.
#include "maps/galaxy_map_3d_scene.h"

#include <gtest/gtest.h>

using irr::core::recti;

namespace
{

TEST(GalaxyMap3DScene, StubsFanOutFromTheQuadrantSlotAndShiftWhenSlotsRepeat)
{
    // A galaxy at x > 0, y > 0 whose links all lead to galaxies the universe does not hold.
    qvgui::StubCounters counters{};
    std::vector<int> slots;
    std::vector<qvgui::StubEnd> ends;
    for (int i = 0; i < 17; ++i)
    {
        ends.push_back(qvgui::NextLinkStub(counters, 0.5, 0.5));
        slots.push_back(ends.back().slot);
    }
    EXPECT_EQ(std::vector<int>(slots.begin(), slots.begin() + 10), (std::vector<int>{7, 0, 1, 2, 3, 4, 5, 6, 7, 0}));
    EXPECT_FLOAT_EQ(ends[0].dx, 1.5f);
    EXPECT_FLOAT_EQ(ends[0].dz, 1.5f);
    // The ninth and tenth share a slot with one stub before them: +0.5 on both axes.
    EXPECT_FLOAT_EQ(ends[8].dx, 2.0f);
    EXPECT_FLOAT_EQ(ends[8].dz, 2.0f);
    EXPECT_FLOAT_EQ(ends[9].dx, -1.0f);
    // Slot 1 is not shifted along X.
    EXPECT_EQ(slots[10], 1);
    EXPECT_FLOAT_EQ(ends[10].dx, -2.25f);
    EXPECT_FLOAT_EQ(ends[10].dz, 0.5f);
    // A third stub in a slot: -1.0.
    EXPECT_EQ(slots[16], 7);
    EXPECT_FLOAT_EQ(ends[16].dx, 0.5f);

    const struct
    {
        double x, y;
        int slot;
    } quadrants[] = {{1, 1, 7}, {1, 0, 2}, {1, -1, 2}, {0, 1, 5}, {-1, 1, 5}, {0, 0, 0}, {-1, -1, 0}};
    for (const auto& q : quadrants)
    {
        qvgui::StubCounters fresh{};
        EXPECT_EQ(qvgui::NextLinkStub(fresh, q.x, q.y).slot, q.slot) << q.x << ", " << q.y;
    }
}

TEST(GalaxyMap3DScene, TheRayThroughAPointMeetsThePlaneWhereTheScreenShowsIt)
{
    for (const float pitch : {0.0f, -30.0f, -45.0f})
    {
        const qvgui::GalaxyCamera camera = qvgui::PlaceGalaxyCamera(30.0f, -12.0f, 20.0f, pitch, 400, 300);
        const auto centre = qvgui::HitMapPlane(qvgui::GalaxyCameraRay(camera, 200.0f, 150.0f, 400, 300));
        ASSERT_TRUE(centre.has_value());
        EXPECT_NEAR(centre->X, 30.0f, 0.01f) << pitch;
        EXPECT_NEAR(centre->Z, -12.0f, 0.01f) << pitch;
        // Right on screen is +Z (the galaxies' x), down is +X (their y).
        const auto right = qvgui::HitMapPlane(qvgui::GalaxyCameraRay(camera, 380.0f, 150.0f, 400, 300));
        const auto down = qvgui::HitMapPlane(qvgui::GalaxyCameraRay(camera, 200.0f, 290.0f, 400, 300));
        ASSERT_TRUE(right && down);
        EXPECT_GT(right->Z, -12.0f);
        EXPECT_NEAR(right->X, 30.0f, 0.01f);
        EXPECT_GT(down->X, 30.0f);
        // A label's upward offset points where the screen shows up, square to the view.
        const irr::core::vector3df up = qvgui::GalaxyScreenUp(camera);
        EXPECT_LT((*down - *centre).dotProduct(up), 0.0f) << pitch;
        EXPECT_NEAR(up.dotProduct((camera.target - camera.position).normalize()), 0.0f, 1e-4f) << pitch;
        EXPECT_NEAR(up.getLength(), 1.0f, 1e-4f);
    }
    // The camera stands zoom x min(width, height) / 256 from the centre.
    const qvgui::GalaxyCamera close = qvgui::PlaceGalaxyCamera(0, 0, 10.0f, 0.0f, 512, 256);
    EXPECT_NEAR(close.position.getLength(), 10.0f, 1e-3f);
    EXPECT_FLOAT_EQ(close.aspect, 2.0f);
    EXPECT_FLOAT_EQ(qvgui::GalaxyWorldPosition(2.0, -1.0).X, -15.0f);
    EXPECT_FLOAT_EQ(qvgui::GalaxyWorldPosition(2.0, -1.0).Z, 30.0f);
}

TEST(GalaxyMap3DScene, CullingRectanglesGrowFromTheCentreToTheOuterOne)
{
    // Zoomed in the inner half size is 300 (under its limit of 1.2 x 256); zoomed out 150 x (1 - 36 / 56).
    EXPECT_EQ(qvgui::InnerCullRect(256, 256, 10.0f, 0.0f), recti(-172, -172, 428, 428));
    EXPECT_EQ(qvgui::InnerCullRect(100, 100, 10.0f, 0.0f), recti(-70, -70, 170, 170)) << "limited to 1.2 x 100";
    EXPECT_EQ(qvgui::InnerCullRect(256, 256, 60.0f, 0.0f), recti(75, 75, 181, 181));
    // Tilted, the rectangle reaches further right by 1 - pitch / 90.
    EXPECT_EQ(qvgui::InnerCullRect(256, 256, 60.0f, -45.0f), recti(75, 75, 208, 181));
    const recti outer = qvgui::OuterCullRect(256, 256, -45.0f);
    EXPECT_EQ(outer, recti(-80, -80, 624, 586));
    const recti inner = qvgui::InnerCullRect(256, 256, 60.0f, -45.0f);
    EXPECT_EQ(qvgui::PassCullRect(inner, outer, 0), inner);
    EXPECT_EQ(qvgui::PassCullRect(inner, outer, 20), outer);
    EXPECT_EQ(qvgui::PassCullRect(inner, outer, 10), recti(-2, -2, 416, 383));

    // The boxes are world boxes: the centre of the map is inside the inner one, a far galaxy only in the outer.
    const qvgui::GalaxyCamera camera = qvgui::PlaceGalaxyCamera(0, 0, 60.0f, 0.0f, 256, 256);
    const irr::core::aabbox3df small = qvgui::CullBox(camera, qvgui::InnerCullRect(256, 256, 60.0f, 0.0f), 256, 256);
    const irr::core::aabbox3df large = qvgui::CullBox(camera, qvgui::OuterCullRect(256, 256, 0.0f), 256, 256);
    EXPECT_TRUE(small.isPointInside({0, 0, 0}));
    EXPECT_FALSE(small.isPointInside({0, 0, 20}));
    EXPECT_TRUE(large.isPointInside({0, 0, 20}));
}

TEST(GalaxyMap3DScene, ALayerShowsItsKnownGalaxiesAndCrossLayerGalaxiesLinkedToIt)
{
    GalaxyMap held;
    const auto add = [&](int32_t id, int8_t layer, double x, double y, std::set<int32_t> links)
    {
        GalaxyRecord& g = held[id];
        g.id = id;
        g.regionId = layer;
        g.x = x;
        g.y = y;
        g.links = std::move(links);
        return &g;
    };
    add(1, 0, 0.0, 0.0, {2, 3});
    add(2, 0, 1.0, -1.0, {1});
    add(3, 4, 5.0, 5.0, {1})->crossLayer = 1;   // another layer, linked here: shown
    add(4, 4, 6.0, 6.0, {3})->crossLayer = 1;   // linked only to another layer: not shown
    add(5, 0, 2.0, 2.0, {})->onMap = 0;         // not known yet
    add(6, 4, 7.0, 7.0, {});                    // another layer
    qvgui::GalaxyWorldBounds bounds;
    const auto nodes = qvgui::BuildGalaxy3DNodes(held, 0, {0, 10, 0}, bounds);
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[0].galaxy.id, 1);
    EXPECT_EQ(nodes[2].galaxy.id, 3);
    EXPECT_FLOAT_EQ(nodes[0].distanceSq, 100.0f);
    EXPECT_TRUE(nodes[2].hittable) << "linked to a galaxy of the layer that is on it alone";
    EXPECT_FLOAT_EQ(bounds.minX, -15.0f);
    EXPECT_FLOAT_EQ(bounds.maxX, 75.0f);
    EXPECT_FLOAT_EQ(bounds.maxZ, 75.0f);
    float x = 500.0f, z = -500.0f;
    qvgui::ClampToBounds(x, z, bounds);
    EXPECT_FLOAT_EQ(x, 75.0f);
    EXPECT_FLOAT_EQ(z, 0.0f);
    EXPECT_TRUE(qvgui::BuildGalaxy3DNodes(held, 9, {}, bounds).empty());
    EXPECT_FLOAT_EQ(bounds.maxX, 0.0f);
}

TEST(GalaxyMap3DScene, SphereAndLinkColours)
{
    using qvgui::Galaxy3DSphereColour;
    const struct
    {
        double danger;
        bool coloured, avoided;
        uint32_t colour;
    } spheres[] = {{0.5, false, true, 0xFFB7F9FF}, {0.29, true, false, 0xFF00FF00}, {0.3, true, false, 0xFF0000FF},
                   {0.8, true, false, 0xFFFF0000},  {1.3, true, false, 0xFFBF00BF}, {-1.0, true, false, 0xFFB7F9FF},
                   {0.1, true, true, 0xFF808080}};
    for (const auto& s : spheres)
        EXPECT_EQ(Galaxy3DSphereColour(s.danger, s.coloured, s.avoided), s.colour) << s.danger << " " << s.avoided;

    using qvgui::Galaxy3DLinkFacts;
    const struct
    {
        const char* name;
        Galaxy3DLinkFacts facts;
        uint32_t start, end;
        float halfWidth;
    } links[] = {
        {"ordinary: 80 percent of the base colour, all four channels", {}, 0x8859A7A8, 0xAAAAAAAA, 0.06f},
        {"inside the player's team", {0xAA70D1D2, 7, true}, 0xAA88FF88, 0xED33FF33, 0.12f},
        {"inside another team", {0xAA70D1D2, 7, false}, 0xAA8888FF, 0xED3333FF, 0.12f},
        {"planned route", {0xAA70D1D2, 0, false, true}, 0xFFFF0000, 0xFFFF0000, 0.06f},
        {"order route", {0xAA70D1D2, 0, false, false, true}, 0xFF0000FF, 0xFF0000FF, 0.06f},
        {"autopilot only", {0xAA70D1D2, 0, false, false, false, true}, 0x8859A7A8, 0xFFFFFF00, 0.06f},
        {"planned and autopilot", {0xAA70D1D2, 0, false, true, false, true}, 0xFFFFFF00, 0xFFFFFF00, 0.06f},
    };
    for (const auto& l : links)
    {
        const qvgui::Galaxy3DLinkLook look = qvgui::LinkLook(l.facts);
        EXPECT_EQ(look.start, l.start) << l.name;
        EXPECT_EQ(look.end, l.end) << l.name;
        EXPECT_FLOAT_EQ(look.halfWidth, l.halfWidth) << l.name;
    }
    // The pulse runs between its two colours over 1600 ms and back.
    EXPECT_EQ(qvgui::CurrentGalaxyPulse(0), 0xFF80B4B9u);
    EXPECT_EQ(qvgui::CurrentGalaxyPulse(300), qvgui::CurrentGalaxyPulse(1300));
    EXPECT_NE(qvgui::CurrentGalaxyPulse(800), qvgui::CurrentGalaxyPulse(0));
}

TEST(GalaxyMap3DScene, MarkerDotsAndSpecialGalaxies)
{
    GalaxyRecord g;
    g.aiStations = 2;
    g.teamStations = 1;
    g.hiddenLinkCount = 2;
    int hidden = 0;
    auto dots = qvgui::BaseAndHiddenLinkDots(g, hidden);
    ASSERT_EQ(dots.size(), 5u);
    EXPECT_FLOAT_EQ(dots[1].angleDegrees, 324.0f - 22.5f);
    EXPECT_EQ(dots[2].colour, 0xFF33FF00u) << "team bases after AI and user bases";
    EXPECT_FLOAT_EQ(dots[2].radius, 0.87f);
    EXPECT_FLOAT_EQ(dots[4].angleDegrees, 45.0f + 22.5f);
    EXPECT_EQ(hidden, 2);
    g.owningTeamId = 3;
    dots = qvgui::BaseAndHiddenLinkDots(g, hidden);
    EXPECT_FLOAT_EQ(dots[1].angleDegrees, 324.0f - 17.0f) << "an owned galaxy packs its dots closer";
    g.hiddenLinkCount = 1000000;
    dots = qvgui::BaseAndHiddenLinkDots(g, hidden);
    EXPECT_LE(hidden, 32) << "a wild count from the server draws a bounded number of dots";

    EXPECT_EQ(qvgui::SpecialGalaxyKind("Concourse"), 1);
    EXPECT_EQ(qvgui::SpecialGalaxyKind("Concourse 2"), -1) << "names compare in full";
    EXPECT_EQ(qvgui::SpecialGalaxyColour(2), 0xFFCCCCCCu);
    EXPECT_FLOAT_EQ(qvgui::LabelSize(10.0f, false, 0), (10.0f * 0.26f + 0.78f) * 0.75f);
    EXPECT_FLOAT_EQ(qvgui::LabelSize(10.0f, true, 2), 10.0f * 0.3f + 0.9f);
}

} // namespace
