// The glow line's ribbon and the facing quad, as the driver is given them.
#include "rendering/line_drawing.h"

#include "recording_video_driver.h"

#include <gtest/gtest.h>

using irr::core::vector3df;
using irr::video::SColor;

namespace
{

void ExpectNear(const vector3df& actual, const vector3df& expected)
{
    EXPECT_NEAR(actual.X, expected.X, 1e-5f);
    EXPECT_NEAR(actual.Y, expected.Y, 1e-5f);
    EXPECT_NEAR(actual.Z, expected.Z, 1e-5f);
}

} // namespace

TEST(GlowLineTest, TheRibbonFacesTheEyeAndFadesOutAtBothEdges)
{
    RecordingVideoDriver driver;
    // The line along x, seen from in front of its middle: the ribbon lies across y.
    rendering::DrawGlowLine3D(&driver, {0, 0, 0}, {10, 0, 0}, {5, 0, -10}, 0.06f, SColor(0x5070D1D2),
                              SColor(0x30AAAAAA));
    ASSERT_EQ(driver.draws.size(), 1u);
    const RecordedDraw& draw = driver.draws[0];
    EXPECT_FALSE(draw.twoD);
    ASSERT_EQ(draw.vertices.size(), 10u);
    EXPECT_EQ(draw.primitives, 8u);
    EXPECT_EQ(draw.indices, (std::vector<irr::u16>{2, 0, 1, 2, 1, 3, 4, 2, 3, 4, 3, 5,
                                                   6, 4, 5, 6, 5, 7, 8, 6, 7, 8, 7, 9}));

    const SColor colours[5] = {SColor(0), SColor(0x5070D1D2), SColor(0x30AAAAAA), SColor(0x5070D1D2), SColor(0)};
    for (int k = 0; k < 5; ++k)
    {
        SCOPED_TRACE(k);
        // (D x V) points down y here, so the first pair lies 2 widths below the line.
        const float y = -0.06f * float(2 - k);
        ExpectNear(draw.vertices[2 * k].Pos, {10, y, 0});
        ExpectNear(draw.vertices[2 * k + 1].Pos, {0, y, 0});
        EXPECT_EQ(draw.vertices[2 * k].Color, colours[k]);
        EXPECT_EQ(draw.vertices[2 * k + 1].Color, colours[k]);
        EXPECT_EQ(draw.vertices[2 * k].Normal, vector3df(0, 0, 0));
    }
    EXPECT_NEAR(draw.vertices[8].Pos.Y - draw.vertices[0].Pos.Y, 0.24f, 1e-6f);

    EXPECT_EQ(draw.material.MaterialType, irr::video::EMT_TRANSPARENT_ADD_COLOR);
    EXPECT_FALSE(draw.material.Lighting);
    EXPECT_FALSE(draw.material.ZWriteEnable);
    EXPECT_FALSE(draw.material.BackfaceCulling);
    EXPECT_EQ(draw.material.getTexture(0), nullptr);
    // The world transformation is the caller's.
    EXPECT_EQ(driver.calls, (std::vector<std::string>{"material", "draw"}));
}

TEST(GlowLineTest, ALineWithoutASideCollapsesOntoItself)
{
    struct Case
    {
        const char* name;
        vector3df start, end, eye;
    };
    const Case cases[] = {
        {"start and end coincide", {1, 2, 3}, {1, 2, 3}, {0, 0, -10}},
        {"eye on the line's direction", {0, 0, 0}, {0, 0, 10}, {0, 0, -5}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordingVideoDriver driver;
        rendering::DrawGlowLine3D(&driver, c.start, c.end, c.eye, 0.5f, SColor(0xFFFFFFFF), SColor(0xFFFFFFFF));
        ASSERT_EQ(driver.draws.size(), 1u);
        for (int k = 0; k < 5; ++k)
        {
            ExpectNear(driver.draws[0].vertices[2 * k].Pos, c.end);
            ExpectNear(driver.draws[0].vertices[2 * k + 1].Pos, c.start);
        }
    }
}

TEST(FacingQuadTest, TheQuadStandsUprightAcrossTheView)
{
    RecordingVideoDriver driver;
    const SColor colours[4] = {SColor(0xFF000001), SColor(0xFF000002), SColor(0xFF000003), SColor(0xFF000004)};
    // Viewed along +z: the width runs along x, corner 2 is the upper left one.
    rendering::DrawFacingQuad3D(&driver, colours, {1, 2, 3}, {0, 0, 0}, {0, 0, 10}, 2, 1);
    ASSERT_EQ(driver.draws.size(), 1u);
    const RecordedDraw& draw = driver.draws[0];
    EXPECT_EQ(draw.indices, (std::vector<irr::u16>{2, 1, 3, 2, 0, 1}));
    const vector3df corners[4] = {{-1, 1, 3}, {3, 1, 3}, {-1, 3, 3}, {3, 3, 3}};
    const float uv[4][2] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    ASSERT_EQ(draw.vertices.size(), 4u);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        ExpectNear(draw.vertices[i].Pos, corners[i]);
        EXPECT_EQ(draw.vertices[i].Color, colours[i]);
        EXPECT_EQ(draw.vertices[i].TCoords, irr::core::vector2df(uv[i][0], uv[i][1]));
    }
    // Material and transformation are the caller's.
    EXPECT_EQ(driver.calls, (std::vector<std::string>{"draw"}));

    // Seen straight down the quad has no side and no up: it collapses to its centre.
    RecordingVideoDriver down;
    rendering::DrawFacingQuad3D(&down, colours, {1, 2, 3}, {0, 10, 0}, {0, 0, 0}, 2, 1);
    for (const irr::video::S3DVertex& vertex : down.draws.at(0).vertices)
        ExpectNear(vertex.Pos, {1, 2, 3});
}
