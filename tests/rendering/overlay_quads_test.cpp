// The rounded overlay rectangles: the table of eight, the rim and fill geometry, and their drawing.
#include "rendering/overlay_quads.h"

#include "recording_video_driver.h"

#include <gtest/gtest.h>

#include <algorithm>

using irr::video::SColor;

namespace
{

// Checks the table of overlays and what is built and drawn from an entry. An overlay is created by
// id, filled in and marked dirty; a rebuild turns its rectangle into a centre vertex, an inner
// ring and an outer ring, and DrawOverlayQuads rebuilds dirty visible overlays before sending them
// to a recording driver. The table is shared by the whole process, so the fixture clears it before
// and after a test, and ids start at 0 each time.
struct OverlayQuadsTest : testing::Test
{
    OverlayQuadsTest() { ClearOverlayQuads(); }
    ~OverlayQuadsTest() override { ClearOverlayQuads(); }

    // A new overlay with its rectangle and flags, dirty.
    OverlayQuad& Make(float x1, float y1, float x2, float y2, uint16_t flags)
    {
        // Needs a free slot: with eight overlays in the table CreateOverlayQuad returns -1, and
        // the lookup then gives null. A test can therefore call Make at most eight times between
        // two clears.
        OverlayQuad& overlay = *OverlayQuadById(CreateOverlayQuad());
        overlay.x1 = x1;
        overlay.y1 = y1;
        overlay.x2 = x2;
        overlay.y2 = y2;
        // The given flags replace the ones a new overlay starts with, so without EOQF_VISIBLE or
        // EOQF_SCREEN here the overlay has neither.
        overlay.flags = flags | EOQF_DIRTY;
        return overlay;
    }
};

struct Box
{
    float left, top, right, bottom;
};

// The bounds of vertices first to first + count - 1.
Box Bounds(const OverlayQuad& overlay, int first, int count)
{
    // Starts inside out, so the first vertex sets all four sides. With a count of 0 the inverted
    // box comes back unchanged.
    Box box{1e9f, 1e9f, -1e9f, -1e9f};
    for (int i = first; i < first + count; ++i)
    {
        const irr::core::vector3df& p = overlay.vertices[i].Pos;
        box = {std::min(box.left, p.X), std::min(box.top, p.Y), std::max(box.right, p.X),
               std::max(box.bottom, p.Y)};
    }
    return box;
}

void ExpectBox(const Box& actual, const Box& expected)
{
    EXPECT_NEAR(actual.left, expected.left, 1e-3f);
    EXPECT_NEAR(actual.top, expected.top, 1e-3f);
    EXPECT_NEAR(actual.right, expected.right, 1e-3f);
    EXPECT_NEAR(actual.bottom, expected.bottom, 1e-3f);
}

} // namespace

TEST_F(OverlayQuadsTest, EightOverlaysAtMostWithIdsInOrderUntilCleared)
{
    for (int id = 0; id < 8; ++id)
        EXPECT_EQ(CreateOverlayQuad(), id);
    EXPECT_EQ(CreateOverlayQuad(), -1);
    EXPECT_EQ(OverlayQuadById(8), nullptr);
    EXPECT_EQ(OverlayQuadById(-1), nullptr);

    ClearOverlayQuads();
    EXPECT_EQ(OverlayQuadById(0), nullptr);
    EXPECT_EQ(CreateOverlayQuad(), 0);
}

TEST_F(OverlayQuadsTest, ANewOverlayIsAHiddenScreenRectangleWithGreenRim)
{
    const OverlayQuad& overlay = *OverlayQuadById(CreateOverlayQuad());
    EXPECT_EQ(overlay.flags, 0x12);
    EXPECT_EQ(overlay.rimWidth, 2.0f);
    EXPECT_EQ(overlay.cornerRadius, 8.0f);
    EXPECT_EQ(overlay.fillColour, SColor(0x20008F00));
    EXPECT_EQ(overlay.rimColour, SColor(0x8000C000));
    EXPECT_EQ(overlay.material.MaterialType, irr::video::EMT_ONETEXTURE_BLEND);
    // Source alpha over one minus source alpha, alpha from the vertex colour.
    EXPECT_EQ(irr::core::IR(overlay.material.MaterialTypeParam), 0x1167u);
    EXPECT_EQ(overlay.material.ZBuffer, irr::video::ECFN_NEVER);
    EXPECT_FALSE(overlay.material.Lighting);
    EXPECT_FALSE(overlay.material.ZWriteEnable);

    // Quarter arcs from the x axis to the y axis, the inner one a rim width in.
    EXPECT_NEAR(overlay.outerArc[0].X, 8, 1e-5f);
    // An arc has five points, 22.5° apart, so index 2 is the one at 45° and index 4 the end on the
    // y axis. The inner radius is 8 - 2 = 6.
    EXPECT_NEAR(overlay.outerArc[2].X, 8 * 0.70710678f, 1e-5f);
    EXPECT_NEAR(overlay.outerArc[4].Y, 8, 1e-5f);
    EXPECT_NEAR(overlay.innerArc[4].Y, 6, 1e-5f);
    EXPECT_NEAR(overlay.innerArc[4].X, 0, 1e-5f);

    // The rim: a quad per ring step, the last closing onto the first; then the fill fan.
    const auto triangle = [&](int t) {
        return std::vector<int>{overlay.indices[3 * t], overlay.indices[3 * t + 1], overlay.indices[3 * t + 2]};
    };
    // Vertex 0 is the centre, 1 to 20 the inner ring and 21 to 40 the outer ring, with five
    // vertices to a corner. Twenty rim quads give triangles 0 to 39 and the fan gives 40 to 59.
    // The last step of each has to wrap from 20 to 1, or a gap would stay open in the ring.
    EXPECT_EQ(triangle(0), (std::vector<int>{1, 21, 2}));
    EXPECT_EQ(triangle(1), (std::vector<int>{2, 21, 22}));
    EXPECT_EQ(triangle(38), (std::vector<int>{20, 40, 1}));
    EXPECT_EQ(triangle(39), (std::vector<int>{1, 40, 21}));
    EXPECT_EQ(triangle(40), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(triangle(59), (std::vector<int>{0, 20, 1}));
}

TEST_F(OverlayQuadsTest, TheRimFollowsTheRectangleAtLeastTwoRadiiAcross)
{
    struct Case
    {
        const char* name;
        Box rectangle;
        uint16_t flags;
        Box outer;
    };
    // The factor is 1 - cos 45°. The middle of a corner arc of radius 8 lies 2.343 inside both
    // sides, so growing the rectangle by that much makes the arc pass through the corner that was
    // given.
    const float grow = 8 * 0.29289323f;
    // Two radii make 16, the least size on an axis. x1 stays and the other side moves away from
    // it: 50 to 55 becomes 50 to 66, and 50 to 45 becomes 34 to 50. Equal coordinates widen in the
    // positive direction, 30 to 46.
    const Case cases[] = {
        {"as given", {10, 20, 110, 70}, 0, {10, 20, 110, 70}},
        {"corners reversed", {110, 70, 10, 20}, 0, {10, 20, 110, 70}},
        {"narrow, widened from x1", {50, 50, 55, 100}, 0, {50, 50, 66, 100}},
        {"narrow, widened towards x2", {50, 50, 45, 100}, 0, {34, 50, 50, 100}},
        {"zero size", {30, 40, 30, 40}, 0, {30, 40, 46, 56}},
        {"grown", {10, 20, 110, 70}, EOQF_GROW, {10 - grow, 20 - grow, 110 + grow, 70 + grow}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClearOverlayQuads();
        OverlayQuad& overlay = Make(c.rectangle.left, c.rectangle.top, c.rectangle.right, c.rectangle.bottom,
                                    c.flags);
        RebuildOverlayQuad(overlay);
        EXPECT_FALSE(overlay.flags & EOQF_DIRTY);
        ExpectBox(Bounds(overlay, 21, 20), c.outer);
        ExpectBox(Bounds(overlay, 1, 20),
                  {c.outer.left + 2, c.outer.top + 2, c.outer.right - 2, c.outer.bottom - 2});
        EXPECT_NEAR(overlay.vertices[0].Pos.X, (c.outer.left + c.outer.right) / 2, 1e-3f);
        EXPECT_NEAR(overlay.vertices[0].Pos.Y, (c.outer.top + c.outer.bottom) / 2, 1e-3f);
    }
}

TEST_F(OverlayQuadsTest, TheRingRunsRoundTheCornersWithTheRimFadingOut)
{
    OverlayQuad& overlay = Make(10, 20, 110, 70, 0);
    overlay.fillColour = SColor(0x11223344);
    overlay.rimColour = SColor(0x55667788);
    RebuildOverlayQuad(overlay);
    EXPECT_EQ(overlay.vertices[0].Color, SColor(0x11223344));
    // The outer ring: the left edge's top, the top edge's left and right ends, the right edge's top and
    // bottom, the bottom edge's right and left ends, the left edge's bottom.
    const float points[8][3] = {{21, 10, 28}, {25, 18, 20}, {26, 102, 20}, {30, 110, 28},
                                {31, 110, 62}, {35, 102, 70}, {36, 18, 70}, {40, 10, 62}};
    // The points are the ends of the corner arcs, 8 from the rectangle's corners. The top left
    // corner takes vertices 21 to 25, from (10, 28) to (18, 20), and the next corner starts at 26.
    for (const auto& point : points)
    {
        SCOPED_TRACE(point[0]);
        const irr::video::S3DVertex& v = overlay.vertices[int(point[0])];
        EXPECT_NEAR(v.Pos.X, point[1], 1e-4f);
        EXPECT_NEAR(v.Pos.Y, point[2], 1e-4f);
    }
    for (int i = 1; i <= 20; ++i)
    {
        // The inner ring carries the rim colour and the outer ring is fully transparent, so
        // interpolation across the rim quads makes the fade. The fill fan uses the same inner
        // vertices and so runs from the fill colour to the rim colour.
        EXPECT_EQ(overlay.vertices[i].Color, SColor(0x55667788));
        EXPECT_EQ(overlay.vertices[20 + i].Color, SColor(0));
    }
}

TEST_F(OverlayQuadsTest, VisibleOverlaysAreDrawnInOrderThroughTheirOwnPath)
{
    RecordingVideoDriver driver;
    // This reference is still read after two more overlays have been made, so the table must not
    // move its entries when it takes new ones.
    OverlayQuad& screen = Make(10, 10, 50, 50, EOQF_VISIBLE | EOQF_SCREEN);
    Make(0, 0, 5, 5, 0); // hidden
    OverlayQuad& plane = Make(-100, -100, 100, 100, EOQF_VISIBLE);
    irr::core::matrix4 moved;
    moved.setTranslation({5, 5, 5});
    // A world transform left over from earlier drawing. Both draws have to replace it with the
    // identity, or the overlays would be shifted by 5.
    driver.setTransform(irr::video::ETS_WORLD, moved);

    DrawOverlayQuads(&driver);
    // The driver's 2D material mode is switched off again right after the screen overlay, before
    // the plane overlay sets its own material. The hidden overlay between them leaves no call.
    EXPECT_EQ(driver.calls,
              (std::vector<std::string>{"material", "2d on", "draw2d", "2d off", "material", "draw"}));
    ASSERT_EQ(driver.draws.size(), 2u);
    for (const RecordedDraw& draw : driver.draws)
    {
        EXPECT_EQ(draw.vertices.size(), 41u);
        EXPECT_EQ(draw.primitives, 60u);
        EXPECT_TRUE(draw.world.isIdentity());
        EXPECT_EQ(draw.material.MaterialType, irr::video::EMT_ONETEXTURE_BLEND);
    }
    // The screen overlay draws with its material as the driver's 2D material.
    EXPECT_TRUE(driver.draws[0].material2DOn);
    EXPECT_EQ(irr::core::IR(driver.draws[0].material2D.MaterialTypeParam), 0x1167u);
    // Both were rebuilt before drawing.
    EXPECT_FALSE(screen.flags & EOQF_DIRTY);
    EXPECT_FALSE(plane.flags & EOQF_DIRTY);
    EXPECT_NEAR(driver.draws[1].vertices[0].Pos.X, 0, 1e-4f);
    EXPECT_NEAR(driver.draws[0].vertices[0].Pos.X, 30, 1e-4f);
}
