// The full-screen quad: its corners, its drawing on each kind of driver and its profiled steps.
#include "rendering/screen_quad.h"

#include "core/profiler.h"
#include "recording_video_driver.h"

#include <gtest/gtest.h>

#include <string>

using irr::video::SColor;

TEST(ScreenQuadTest, CoversClipSpaceWithTextureUpright)
{
    CScreenQuad quad;
    // Each row is x, y, u, v. The v coordinate runs against y: the bottom corners at y = -1 have v
    // = 1 and the top ones have v = 0, so the first row of the texture ends up at the top.
    const float corners[4][4] = {{-1, -1, 0, 1}, {1, -1, 1, 1}, {-1, 1, 0, 0}, {1, 1, 1, 0}};
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const irr::video::S3DVertex& v = quad.vertices()[i];
        EXPECT_EQ(v.Pos, irr::core::vector3df(corners[i][0], corners[i][1], 0));
        EXPECT_EQ(v.TCoords, irr::core::vector2df(corners[i][2], corners[i][3]));
        EXPECT_EQ(v.Normal, irr::core::vector3df(0, 0, 1));
        EXPECT_EQ(v.Color, SColor(0xFFFFFFFF));
    }
    EXPECT_FALSE(quad.getMaterial().Lighting);
    EXPECT_FALSE(quad.getMaterial().ZWriteEnable);
    EXPECT_FALSE(quad.getMaterial().Wireframe);

    // The colour is kept per vertex, so all four must change or the quad would show a gradient.
    quad.setColour(SColor(0x80102030));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(quad.vertices()[i].Color, SColor(0x80102030));
}

TEST(ScreenQuadTest, DrawsWithItsMaterialAndMovesHalfAPixelOnlyUnderDirect3D)
{
    struct Case
    {
        irr::video::E_DRIVER_TYPE type;
        float dx, dy;
    };
    // Clip space is 2 units wide, so on the recording driver's 800x600 target a pixel is 2/800
    // across and half a pixel 1/800. The shift goes left and up, hence minus in x and plus in y.
    const Case cases[] = {
        {irr::video::EDT_OPENGL, 0, 0},
        {irr::video::EDT_DIRECT3D9, -1.f / 800, 1.f / 600},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        RecordingVideoDriver driver;
        driver.driverType = c.type;
        irr::core::matrix4 view;
        // View and world are given values other than identity, so that a transform left in place
        // for the draw, or not restored after it, would be noticed.
        view.setTranslation({1, 2, 3});
        irr::core::matrix4 world;
        world.setScale(4);
        driver.setTransform(irr::video::ETS_VIEW, view);
        driver.setTransform(irr::video::ETS_WORLD, world);

        CScreenQuad quad;
        quad.getMaterial().MaterialType = irr::video::EMT_TRANSPARENT_ADD_COLOR;
        quad.render(&driver);

        ASSERT_EQ(driver.draws.size(), 1u);
        const RecordedDraw& draw = driver.draws[0];
        // Two triangles that share the edge between corners 1 and 2.
        EXPECT_EQ(draw.indices, (std::vector<irr::u16>{0, 2, 1, 1, 2, 3}));
        EXPECT_EQ(draw.material.MaterialType, irr::video::EMT_TRANSPARENT_ADD_COLOR);
        EXPECT_TRUE(draw.world.isIdentity());
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_FLOAT_EQ(draw.vertices[i].Pos.X, quad.vertices()[i].Pos.X + c.dx);
            EXPECT_FLOAT_EQ(draw.vertices[i].Pos.Y, quad.vertices()[i].Pos.Y + c.dy);
        }
        // The quad's own corners stay where they are.
        EXPECT_EQ(quad.vertices()[0].Pos, irr::core::vector3df(-1, -1, 0));
        // The caller's view transform must be back after the quad, because later drawing depends
        // on it.
        EXPECT_EQ(driver.getTransform(irr::video::ETS_VIEW), view);
    }
}

// Renders once with the profiler off and once with it on, on the same driver, so the flush count
// at the end belongs to the second render alone.
TEST(ScreenQuadTest, ProfiledStepsCompleteTheirDrawingBeforeTheirMarkCloses)
{
    RecordingVideoDriver driver;
    driver.driverType = irr::video::EDT_OPENGL;
    CScreenQuad quad;
    quad.render(&driver);
    EXPECT_EQ(driver.flushes, 0) << "profiling is off";

    profiler::SetEnabled(true);
    profiler::SetPaused(false);
    profiler::ResetAll();
    quad.render(&driver);
    for (const char* step : {"1", "1.1", "1.2", "1.3", "1.6", "1.7"})
    {
        const profiler::Timer& timer = profiler::GetTimer(std::string("(screenquad)->") + step);
        EXPECT_EQ(timer.starts, 1) << step;
        // A stop instant of 0 would mean that the step was opened and not closed.
        EXPECT_NE(timer.stopInstant, 0) << step << " is still open";
    }
    // The Direct3D steps are not taken on this driver.
    EXPECT_EQ(profiler::GetTimer("(screenquad)->1.5").starts, 0);
    // There is no fixture to restore the profiler, so the test resets it, switches it off and
    // pauses it itself.
    profiler::ResetAll();
    profiler::SetEnabled(false);
    profiler::SetPaused(true);
    // One flush for each of the six steps checked above.
    EXPECT_EQ(driver.flushes, 6);
}
