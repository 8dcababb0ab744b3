// The Direct3D 9 driver's shader constants named by 8-bit ids.
#include "direct3d9_test_device.h"

#include <gtest/gtest.h>

#include <string>

namespace qv::d3d9_tests
{
namespace
{

using irr::video::IMaterialRendererServices;

class ShaderConstants : public EngineDeviceTest
{
protected:
    void SetUp() override
    {
        EngineDeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        services_ = dynamic_cast<IMaterialRendererServices*>(driver_);
        ASSERT_NE(services_, nullptr);
    }

    IMaterialRendererServices* services_ = nullptr;
};

TEST_F(ShaderConstants, ANameKeepsItsIdAndCaseMakesAnotherName)
{
    const irr::u8 world = services_->getShaderConstantId("mWorld");
    const irr::u8 upper = services_->getShaderConstantId("MWORLD");
    EXPECT_NE(world, upper);
    EXPECT_EQ(services_->getShaderConstantId("mWorld"), world);
    EXPECT_EQ(std::string(services_->getShaderConstantName(world)), "mWorld");
    EXPECT_EQ(services_->getShaderConstantName(IMaterialRendererServices::NoShaderConstantId), nullptr);
}

TEST_F(ShaderConstants, AFixedFunctionMaterialTakesNoConstant)
{
    irr::video::SMaterial solid;
    solid.MaterialType = irr::video::EMT_SOLID;
    driver_->setMaterial(solid);
    const irr::u8 id = services_->getShaderConstantId("tint");
    const irr::f32 value[4] = {1, 1, 1, 1};
    EXPECT_FALSE(services_->setVertexShaderConstant(id, value, 4));
    EXPECT_FALSE(services_->setPixelShaderConstant(id, value, 4));
    EXPECT_TRUE(log_.has("Invalid material to set variable in."));
}

} // namespace
} // namespace qv::d3d9_tests
