// The Direct3D 9 driver's shader constants named by 8-bit ids, and HLSL materials that take them.
#include "direct3d9_test_device.h"

#include <gtest/gtest.h>

#include <string>

namespace qv::d3d9_tests
{
namespace
{

using irr::video::IMaterialRendererServices;

// Checks how shader constants are addressed by small ids: a name is turned into an id, and the id
// is then used to set floats on the current material. The fixture fetches the services interface
// from the driver once the device is up. The tests go from the ids alone, through a fixed-function
// material that refuses constants, to an HLSL material whose constant is seen in a drawn pixel.
// Refusals are judged by both the return value and the log.
class ShaderConstants : public EngineDeviceTest
{
protected:
    void SetUp() override
    {
        EngineDeviceTest::SetUp();
        // A failed ASSERT in the base SetUp leaves only that function, so this check is needed
        // before driver_ is used.
        if (HasFatalFailure())
            return;
        // The services interface is reached by a cast across the driver's bases, which gives null
        // if the driver does not implement it. The ASSERT then keeps the test body from running.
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
    // The reserved id stands for no name, so looking it up gives null and not an empty string.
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

// The output is the constant itself, so a drawn pixel shows directly which value was in force.
const char* const PixelOnlyTint = "float4 tint;\n"
                                  "float4 main() : COLOR0 { return tint; }\n";

//! Sets the tint by id before each draw.
class TintCallback : public irr::video::IShaderConstantSetCallBack
{
public:
    void OnSetConstants(IMaterialRendererServices* services, irr::s32) override
    {
        const irr::f32 red[4] = {1, 0, 0, 1};
        // The result is stored because the call happens inside the draw, where the test cannot see
        // it.
        set = services->setPixelShaderConstant(services->getShaderConstantId("tint"), red, 4);
    }
    bool set = false;
};

TEST_F(ShaderConstants, AnHlslMaterialTakesItsDeclaredConstantsByIdAndRefusesOthersQuietly)
{
    // The material keeps a reference to its callback until the driver goes: a callback that dies
    // first (one on the stack) takes the driver down with it when the driver is destroyed.
    auto* callback = new TintCallback();
    const irr::s32 type = driver_->getGPUProgrammingServices()->addHighLevelShaderMaterial(
        nullptr, "main", irr::video::EVST_VS_2_0, PixelOnlyTint, "main", irr::video::EPST_PS_2_0, callback,
        irr::video::EMT_SOLID, 0);
    // Gives up the creator's reference only. The material's own reference keeps the object alive,
    // so callback->set can still be read after the draw.
    callback->drop();
    ASSERT_GE(type, 0);
    irr::video::SMaterial material;
    material.MaterialType = irr::video::E_MATERIAL_TYPE(type);
    material.Lighting = false;
    driver_->setMaterial(material);

    // Emptied so that the check below proves the three refusals wrote nothing.
    log_.lines.clear();
    // Green here and red in the callback: the red pixel at the end shows that the callback's value
    // replaced this one.
    const irr::f32 value[4] = {0, 1, 0, 1};
    EXPECT_TRUE(services_->setPixelShaderConstant(services_->getShaderConstantId("tint"), value, 4));
    const irr::u8 undeclared = services_->getShaderConstantId("undeclared");
    EXPECT_FALSE(services_->setPixelShaderConstant(undeclared, value, 4));
    EXPECT_FALSE(services_->setPixelShaderConstant(undeclared, value, 4));
    // No vertex program: no vertex constants.
    EXPECT_FALSE(services_->setVertexShaderConstant(services_->getShaderConstantId("tint"), value, 4));
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log_.lines.empty()) << log_.lines.front().text;

    // Drawn with the constant its callback sets.
    ASSERT_TRUE(driver_->beginScene(true, true, irr::video::SColor(255, 0, 0, 0)));
    driver_->setTransform(irr::video::ETS_WORLD, irr::core::IdentityMatrix);
    driver_->setTransform(irr::video::ETS_VIEW, irr::core::IdentityMatrix);
    driver_->setTransform(irr::video::ETS_PROJECTION, irr::core::IdentityMatrix);
    driver_->setMaterial(material);
    // With identity transforms these are clip coordinates. The long edge runs from (-1, 3) to (3,
    // -1) through the corner (1, 1), so one triangle covers the whole screen. The vertex colour
    // does not matter, as the pixel program ignores it.
    const irr::video::S3DVertex vertices[] = {{-1, -1, 0.5f, 0, 0, -1, {}, 0, 0},
                                              {-1, 3, 0.5f, 0, 0, -1, {}, 0, 0},
                                              {3, -1, 0.5f, 0, 0, -1, {}, 0, 0}};
    const irr::u16 indices[] = {0, 1, 2};
    driver_->drawVertexPrimitiveList(vertices, 3, indices, 1, irr::video::EVT_STANDARD, irr::scene::EPT_TRIANGLES,
                                     irr::video::EIT_16BIT);
    EXPECT_TRUE(callback->set);
    EXPECT_EQ(BackBufferPixel(DeviceOf(driver_), 10, 10), 0xffff0000u);
    driver_->endScene();
}

TEST_F(ShaderConstants, AVertexTargetPastTheTableIsRefused)
{
    const char* const passThrough = "float4 main(float4 position : POSITION) : POSITION { return position; }\n";
    // The cast forces values outside the accepted targets. Both programs are otherwise complete,
    // and the log is emptied on each pass so that each value must produce its own message.
    for (const int target : {7, 8})
    {
        SCOPED_TRACE(target);
        log_.lines.clear();
        const irr::s32 type = driver_->getGPUProgrammingServices()->addHighLevelShaderMaterial(
            passThrough, "main", irr::video::E_VERTEX_SHADER_TYPE(target), PixelOnlyTint, "main",
            irr::video::EPST_PS_2_0, nullptr, irr::video::EMT_SOLID, 0);
        EXPECT_EQ(type, -1);
        EXPECT_TRUE(log_.has("Invalid HLSL vertex shader compilation target"));
    }
}

} // namespace
} // namespace qv::d3d9_tests
