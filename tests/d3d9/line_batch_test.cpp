// The Direct3D 9 driver's 2D line batch and batched polygons, seen in the back buffer.
#include "direct3d9_test_device.h"

#include <gtest/gtest.h>

namespace qv::d3d9_tests
{
namespace
{

using irr::video::SColor;

const D3DCOLOR kBlack = 0xff000000, kRed = 0xffff0000, kGreen = 0xff00ff00;

class LineBatch : public EngineDeviceTest
{
protected:
    LineBatch() : EngineDeviceTest(true) {}
    D3DCOLOR pixel(int x, int y) { return BackBufferPixel(DeviceOf(driver_), x, y); }
};

TEST_F(LineBatch, LinesWaitForTheFlushAndTheLineAfterAFullBatchStartsTheNext)
{
    for (int i = 0; i < 5000; ++i)
        driver_->draw2DLineBatched({0, 5}, {30, 5}, SColor(kRed));
    EXPECT_EQ(pixel(10, 5), kBlack) << "a queued line was drawn before the batch was full";

    driver_->draw2DLineBatched({0, 10}, {30, 10}, SColor(kGreen));
    EXPECT_EQ(pixel(10, 5), kRed) << "the full batch was not drawn";
    EXPECT_EQ(pixel(10, 10), kBlack) << "the new line belongs to the next batch";

    driver_->flush2DLineBatch();
    EXPECT_EQ(pixel(10, 10), kGreen);
}

TEST_F(LineBatch, AnEmptyFlushChangesNoState)
{
    IDirect3DDevice9* device = DeviceOf(driver_);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    driver_->flush2DLineBatch();
    DWORD blending = FALSE;
    device->GetRenderState(D3DRS_ALPHABLENDENABLE, &blending);
    EXPECT_EQ(blending, DWORD(TRUE));
}

TEST_F(LineBatch, PolygonsFromEightVerticesAreDrawnAtOnceThroughTheBatch)
{
    // A queued line stays queued across a small polygon, and is drawn with a large one.
    driver_->draw2DLineBatched({0, 2}, {30, 2}, SColor(kGreen));
    driver_->draw2DPolygon({20, 20}, 10.f, SColor(kRed), 4);
    EXPECT_EQ(pixel(10, 2), kBlack);
    driver_->draw2DPolygon({20, 20}, 10.f, SColor(kRed), 8);
    EXPECT_EQ(pixel(10, 2), kGreen);
    // The octagon's top and bottom corners: (20, 30) and (20, 10), less half a pixel.
    bool drawn = false;
    for (int x = 18; x <= 21; ++x)
        drawn = drawn || pixel(x, 29) == kRed || pixel(x, 30) == kRed;
    EXPECT_TRUE(drawn);
}

} // namespace
} // namespace qv::d3d9_tests
