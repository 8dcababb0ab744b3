// The Direct3D 9 driver's primitive drawing: the vertex format of each vertex type, points, the 16-bit
// index warning and mesh buffers with nothing to draw.
#include "direct3d9_test_device.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv::d3d9_tests
{
namespace
{

using irr::video::SColor;

// Asks the base class for an open frame, so each test can draw at once and the frame is ended in
// TearDown.
class Drawing : public EngineDeviceTest
{
protected:
    Drawing() : EngineDeviceTest(true) {}

    // Draws one triangle and returns the vertex format the device is left with. Vertex must be the
    // type that the enumerator names, since the driver gets the vertices as an untyped pointer and
    // goes by the enumerator.
    template <typename Vertex>
    DWORD formatAfterDrawing(irr::video::E_VERTEX_TYPE type)
    {
        std::vector<Vertex> vertices(3);
        const irr::u16 indices[] = {0, 1, 2};
        driver_->drawVertexPrimitiveList(vertices.data(), 3, indices, 1, type, irr::scene::EPT_TRIANGLES,
                                         irr::video::EIT_16BIT);
        DWORD format = 0;
        DeviceOf(driver_)->GetFVF(&format);
        return format;
    }
    //! The primitives drawn in this frame (the driver counts them when the frame ends); a new frame begins.
    irr::u32 primitivesOfThisFrame()
    {
        // Ending the frame brings the count up to date; beginning another keeps the calls paired
        // for TearDown and starts the next count from zero.
        EXPECT_TRUE(driver_->endScene());
        const irr::u32 drawn = driver_->getPrimitiveCountDrawn(0);
        EXPECT_TRUE(driver_->beginScene(true, true, SColor(255, 0, 0, 0)));
        return drawn;
    }
    DWORD renderState(D3DRENDERSTATETYPE state)
    {
        DWORD value = 0;
        DeviceOf(driver_)->GetRenderState(state, &value);
        return value;
    }
};

TEST_F(Drawing, EachVertexTypeDrawsWithItsFormat)
{
    using namespace irr::video;
    // All five share position 0x002, normal 0x010 and diffuse colour 0x040; the hundreds digit is
    // the number of texture coordinate sets, so 0x152 has one and 0x752 seven. In 0x140352 the
    // bits 0x140000 give the second and third set three floats each.
    EXPECT_EQ(formatAfterDrawing<S3DVertex2TCoords>(EVT_2TCOORDS), 0x252u);
    EXPECT_EQ(formatAfterDrawing<S3DVertex3TCoords>(EVT_3TCOORDS), 0x352u);
    EXPECT_EQ(formatAfterDrawing<S3DVertex4TCoords>(EVT_4TCOORDS), 0x752u);
    EXPECT_EQ(formatAfterDrawing<S3DVertexTangents>(EVT_TANGENTS), 0x140352u);
    EXPECT_EQ(formatAfterDrawing<S3DVertex>(EVT_STANDARD), 0x152u);
}

TEST_F(Drawing, PointSpritesLeaveTheirStatesOn)
{
    irr::video::S3DVertex points[4];
    const irr::u16 indices[] = {3, 2, 1, 0};
    driver_->drawVertexPrimitiveList(points, 4, indices, 4, irr::video::EVT_STANDARD, irr::scene::EPT_POINT_SPRITES,
                                     irr::video::EIT_16BIT);
    // Read after the draw call has returned, so these are the states it leaves behind for whatever
    // is drawn next.
    EXPECT_EQ(renderState(D3DRS_POINTSPRITEENABLE), DWORD(TRUE));
    EXPECT_EQ(renderState(D3DRS_POINTSCALEENABLE), DWORD(TRUE));
    EXPECT_EQ(primitivesOfThisFrame(), 4u);
}

TEST_F(Drawing, SixteenBitIndicesForManyVerticesAreWarnedAboutAndStillDrawn)
{
    // A 16-bit index reaches vertex 65535 at most, so 70000 vertices are too many. The warning
    // goes by the vertex count alone: the indices used here are 0 to 2 and the triangle is still
    // drawn.
    std::vector<irr::video::S3DVertex> vertices(70000);
    const irr::u16 indices[] = {0, 1, 2};
    driver_->drawVertexPrimitiveList(vertices.data(), 70000, indices, 1, irr::video::EVT_STANDARD,
                                     irr::scene::EPT_TRIANGLES, irr::video::EIT_16BIT);
    EXPECT_TRUE(log_.has("Too many vertices for 16bit index type, render artifacts may occur."));
    EXPECT_EQ(primitivesOfThisFrame(), 1u);
}

TEST_F(Drawing, AMeshBufferWithNothingToDrawDrawsNothing)
{
    irr::scene::SMeshBuffer buffer;
    buffer.Vertices.set_used(3);
    for (irr::u16 i = 0; i < 3; ++i)
        buffer.Indices.push_back(i);
    // The buffer does hold a triangle; only the counts to draw are zero, so the result shows that
    // these counts decide.
    buffer.setVertexCountToDraw(0);
    buffer.setIndexCountToDraw(0);
    driver_->drawMeshBuffer(&buffer);
    EXPECT_EQ(primitivesOfThisFrame(), 0u);

    // -1 stands for everything in the buffer: three indices make one triangle. The check above
    // began a new frame, so only this draw is counted.
    buffer.setVertexCountToDraw(-1);
    buffer.setIndexCountToDraw(-1);
    driver_->drawMeshBuffer(&buffer);
    EXPECT_EQ(primitivesOfThisFrame(), 1u);
}

} // namespace
} // namespace qv::d3d9_tests
