// The Direct3D 9 driver's special parameters: the render scale and its back buffer, and the codes.
#include "direct3d9_test_device.h"

#include <D3D9DeviceChoices.h>

#include <gtest/gtest.h>

namespace qv::d3d9_tests
{
namespace
{

using irr::video::ESP_RENDER_SCALE;

class SpecialParam : public EngineDeviceTest
{
protected:
    void SetUp() override
    {
        EngineDeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        creationFormat_ = PresentParametersOf(driver_).BackBufferFormat;
    }
    void TearDown() override
    {
        EngineDeviceTest::TearDown();
        irr::video::D3D9RenderScale = 1.f;
    }

    D3DFORMAT creationFormat_ = D3DFMT_UNKNOWN;
};

TEST_F(SpecialParam, RenderScaleResizesTheBackBufferOnlyWhenItMovesFarEnough)
{
    const irr::core::dimension2du screen = driver_->getScreenSize();
    struct Step
    {
        irr::f32 value;
        irr::f32 scale;     // the render scale after the call
        bool reset;         // whether the back buffer was made again
        irr::f32 size;      // the back buffer's share of the screen size after the call
        bool sixteenBits;
    };
    const Step steps[] = {
        {0.96f, 0.96f, false, 1.f, false}, // a small change is only stored
        {1.f, 1.f, false, 1.f, false},
        {0.9f, 0.9f, true, 0.9f, true},    // below full size: a 16-bit back buffer
        {1.f, 1.f, true, 1.f, false},      // back to the creation format and the full size
        {0.f, 1.f, false, 1.f, false},     // not a positive scale: full size
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(testing::Message() << "render scale " << step.value);
        log_.lines.clear();
        EXPECT_TRUE(driver_->setSpecialParam(ESP_RENDER_SCALE, step.value));
        EXPECT_FLOAT_EQ(irr::video::D3D9RenderScale, step.scale);
        EXPECT_EQ(log_.has("Resetting succeeded."), step.reset);
        const D3DPRESENT_PARAMETERS present = PresentParametersOf(driver_);
        EXPECT_EQ(present.BackBufferWidth, static_cast<UINT>(screen.Width * step.size));
        EXPECT_EQ(present.BackBufferHeight, static_cast<UINT>(screen.Height * step.size));
        EXPECT_EQ(present.BackBufferFormat, step.sixteenBits ? D3DFMT_R5G6B5 : creationFormat_);
    }
    // The device draws at the scaled size.
    EXPECT_TRUE(driver_->beginScene(true, true, irr::video::SColor(255, 0, 0, 0)));
    EXPECT_TRUE(driver_->endScene());
}

TEST_F(SpecialParam, OnlyTheLowSixteenBitsOfTheCodeCount)
{
    EXPECT_TRUE(driver_->setSpecialParam(65537, 1.f)); // code 1
    EXPECT_TRUE(driver_->setSpecialParam(2, 1.f));
    EXPECT_FALSE(log_.has("CD3D9Driver::setSpecialParam() unsuported code."));

    EXPECT_FALSE(driver_->setSpecialParam(4, 1.f));
    ASSERT_FALSE(log_.lines.empty());
    EXPECT_EQ(log_.lines.back().level, irr::ELL_ERROR);
    EXPECT_EQ(log_.lines.back().text, "CD3D9Driver::setSpecialParam() unsuported code.: 4");
}

} // namespace
} // namespace qv::d3d9_tests
