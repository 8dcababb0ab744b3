// The Direct3D 9 driver's texture binding, material references, transforms and 2D states, read back
// from the device. A state changed behind the driver's back shows whether the driver sent it again.
#include "direct3d9_test_device.h"

#include <D3D9DeviceChoices.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qv::d3d9_tests
{
namespace
{

using irr::video::SColor;

// Each test body runs inside a scene that SetUp has begun on a device of its own, and TearDown
// ends it. A test that calls endScene itself must therefore begin another scene before it returns.
class TextureBinding : public testing::Test
{
protected:
    void SetUp() override
    {
        device_ = CreateEngineDevice();
        ASSERT_NE(device_, nullptr);
        driver_ = device_->getVideoDriver();
        texture_ = driver_->addTexture({16, 16}, "binding-test", irr::video::ECF_A8R8G8B8);
        ASSERT_NE(texture_, nullptr);
        ASSERT_TRUE(driver_->beginScene(true, true, SColor(255, 0, 0, 0)));
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even after a fatal assertion in SetUp, so the device can still
        // be null here.
        if (device_ == nullptr)
            return;
        driver_->endScene();
        device_->drop();
    }

    // Asks the Direct3D device and not the driver, so a value written behind the driver's back
    // shows up here.
    DWORD renderState(D3DRENDERSTATETYPE state)
    {
        DWORD value = 0;
        DeviceOf(driver_)->GetRenderState(state, &value);
        return value;
    }
    void drawImage(bool alphaChannel) { driver_->draw2DImage(texture_, {0, 0}, {0, 0, 16, 16}, nullptr, SColor(255, 255, 255, 255), alphaChannel); }

    irr::IrrlichtDevice* device_ = nullptr;
    irr::video::IVideoDriver* driver_ = nullptr;
    irr::video::ITexture* texture_ = nullptr;
};

TEST_F(TextureBinding, BindingStampsTheLastUseAlsoWhenTheTextureIsBoundAlready)
{
    // The frame time is set by hand so that the expected stamp is exact. The second draw needs a
    // different time, since a stamp left over from the first would otherwise pass.
    irr::video::D3D9FrameTime = 12345;
    drawImage(false);
    EXPECT_EQ(texture_->LastUsedTime.load(), 12345);
    irr::video::D3D9FrameTime = 23456;
    drawImage(false);
    EXPECT_EQ(texture_->LastUsedTime.load(), 23456);
}

TEST_F(TextureBinding, TheMaterialCopyLetsGoOfItsTexturesWhenTheNextFrameBegins)
{
    irr::video::SMaterial material;
    material.setTexture(0, texture_);
    // Counted after the local material took the texture, so the rise by one below can only come
    // from setMaterial.
    const irr::s32 before = texture_->getReferenceCount();
    driver_->setMaterial(material);
    EXPECT_EQ(texture_->getReferenceCount(), before + 1) << "the driver's copy holds a reference";
    ASSERT_TRUE(driver_->endScene());
    ASSERT_TRUE(driver_->beginScene(true, true, SColor(255, 0, 0, 0)));
    EXPECT_EQ(texture_->getReferenceCount(), before);
    // The same material is no longer equal to the emptied copy: its texture is bound again.
    driver_->setMaterial(material);
    EXPECT_EQ(texture_->getReferenceCount(), before + 1);
    IDirect3DBaseTexture9* bound = nullptr;
    ASSERT_EQ(DeviceOf(driver_)->GetTexture(0, &bound), D3D_OK);
    EXPECT_NE(bound, nullptr);
    // GetTexture adds a reference for the caller, which has to be given back.
    if (bound != nullptr)
        bound->Release();
}

TEST_F(TextureBinding, AnUnchangedTransformIsNotSentAgainUnlessItHoldsNaN)
{
    IDirect3DDevice9* device = DeviceOf(driver_);
    const D3DMATRIX identity = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};
    irr::core::matrix4 moved;
    moved.setTranslation({3.f, 4.f, 5.f});
    struct Case
    {
        irr::core::matrix4 matrix;
        bool sentAgain;
    };
    irr::core::matrix4 withNaN = moved;
    // NaN is unequal even to itself, so a comparison by value finds this matrix changed each time.
    // Only element 0 is replaced; the translation stays, and the check on _41 serves both cases.
    withNaN[0] = std::numeric_limits<irr::f32>::quiet_NaN();
    for (const Case& c : {Case{moved, false}, Case{withNaN, true}})
    {
        driver_->setTransform(irr::video::ETS_WORLD, c.matrix);
        // Overwrites the matrix without the driver knowing. _41 holds the x translation: it reads
        // 0 while this identity stands and 3 once the driver has sent its matrix again.
        device->SetTransform(D3DTS_WORLD, &identity);
        driver_->setTransform(irr::video::ETS_WORLD, c.matrix);
        D3DMATRIX world;
        device->GetTransform(D3DTS_WORLD, &world);
        EXPECT_EQ(world._41 == 3.f, c.sentAgain) << "matrix with NaN: " << std::isnan(c.matrix[0]);
    }
}

TEST_F(TextureBinding, TwoAlikeTwoDimensionalDrawsSetTheirBlendStatesOnce)
{
    const SColor translucent(128, 255, 255, 255);
    driver_->draw2DRectangle(translucent, {0, 0, 8, 8});
    EXPECT_EQ(renderState(D3DRS_SRCBLEND), DWORD(D3DBLEND_SRCALPHA));
    // Zero is a factor this draw does not choose, so finding it afterwards proves that the second
    // rectangle left the state alone.
    DeviceOf(driver_)->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
    driver_->draw2DRectangle(translucent, {0, 0, 8, 8});
    EXPECT_EQ(renderState(D3DRS_SRCBLEND), DWORD(D3DBLEND_ZERO)) << "the same inputs set their states again";
    // Other inputs set theirs.
    driver_->draw2DRectangle(SColor(255, 255, 255, 255), {0, 0, 8, 8});
    EXPECT_EQ(renderState(D3DRS_ALPHABLENDENABLE), DWORD(FALSE));
}

TEST_F(TextureBinding, PremultipliedAlphaBlendsTexturedAlphaDrawsWithOne)
{
    struct Case
    {
        irr::f32 premultiplied;
        DWORD sourceBlend;
    };
    // With premultiplied alpha the colour is already scaled: red 200 at alpha 128 is stored as
    // 100. A factor of one takes that 100 as it is, while source alpha would halve it again to 50.
    for (const Case& c : {Case{1.f, D3DBLEND_ONE}, Case{0.f, D3DBLEND_SRCALPHA}})
    {
        SCOPED_TRACE(testing::Message() << "premultiplied " << c.premultiplied);
        // Switching the flag while in 2D makes the next draw set its states again.
        drawImage(true);
        ASSERT_TRUE(driver_->setSpecialParam(irr::video::ESP_PREMULTIPLIED_ALPHA, c.premultiplied));
        drawImage(true);
        EXPECT_EQ(renderState(D3DRS_SRCBLEND), c.sourceBlend);
        EXPECT_EQ(renderState(D3DRS_DESTBLEND), DWORD(D3DBLEND_INVSRCALPHA));
        EXPECT_EQ(renderState(D3DRS_SEPARATEALPHABLENDENABLE), DWORD(TRUE));
        // The alpha channel has its own source factor, which stays one whichever way the flag is
        // set.
        EXPECT_EQ(renderState(D3DRS_SRCBLENDALPHA), DWORD(D3DBLEND_ONE));
    }
}

} // namespace
} // namespace qv::d3d9_tests
