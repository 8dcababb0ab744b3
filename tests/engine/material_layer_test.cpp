// Material texture layers hold references on their textures and refuse destroyed ones.

#include "support/null_device.h"

#include <gtest/gtest.h>

using namespace irr;

namespace
{

// A texture whose guard words a test can break while it lives: what a destroyed texture
// shows to a material that still holds its address.
class TestTexture : public video::ITexture
{
public:
    explicit TestTexture(bool renderTarget = false) : ITexture("test"), RenderTarget(renderTarget) {}
    // Overwrites a guard word only. The object stays alive, so a test can offer a "destroyed"
    // texture without reading freed memory.
    void markDestroyed() { writeGuardWord(GuardB, EGW_DESTROYED); }

    void* lock(video::E_TEXTURE_LOCK_MODE, u32, s32*) override { return nullptr; }
    void unlock() override {}
    const core::dimension2d<u32>& getOriginalSize() const override { return Size; }
    const core::dimension2d<u32>& getSize() const override { return Size; }
    video::E_DRIVER_TYPE getDriverType() const override { return video::EDT_NULL; }
    video::ECOLOR_FORMAT getColorFormat() const override { return video::ECF_A8R8G8B8; }
    u32 getPitch() const override { return 0; }
    void regenerateMipMapLevels(void*) override {}
    bool isRenderTarget() const override { return RenderTarget; }

private:
    core::dimension2d<u32> Size{1, 1};
    bool RenderTarget;
};

} // namespace

TEST(MaterialLayers, EachLayerHoldsAReference)
{
    TestTexture texture;
    {
        video::SMaterial material;
        material.setTexture(0, &texture);
        // Assigning to the layer's member directly takes a reference just as setTexture does.
        material.TextureLayer[7].Texture = &texture;
        material.setTexture(0, &texture); // unchanged: no second reference
        // One from the texture's own creation and one for each of layers 0 and 7.
        EXPECT_EQ(texture.getReferenceCount(), 3);
        EXPECT_EQ(material.getTexture(7), &texture);

        // A copy takes a reference for each filled layer, so two layers turn 3 into 5, and the
        // assignment below turns 5 into 7.
        video::SMaterial copy(material);
        EXPECT_EQ(texture.getReferenceCount(), 5);
        video::SMaterial assigned;
        assigned = copy;
        EXPECT_EQ(texture.getReferenceCount(), 7);
        // Clearing one layer gives back its one reference and leaves layer 0 of the same material
        // alone.
        assigned.setTexture(7, nullptr);
        EXPECT_EQ(texture.getReferenceCount(), 6);
    }
    // The end of the block destroyed all three materials, which gave back the remaining five
    // references. The texture lives on the stack, so nothing may still hold it when the test ends.
    EXPECT_EQ(texture.getReferenceCount(), 1);
}

TEST(MaterialLayers, IgnoresLayersBeyondTheEighth)
{
    TestTexture texture;
    video::SMaterial material;
    // Layers run from 0 to 7, so 8 is the first index out of range: setting it does nothing and
    // reading it gives null.
    material.setTexture(8, &texture);
    EXPECT_EQ(texture.getReferenceCount(), 1);
    EXPECT_EQ(material.getTexture(8), nullptr);
}

TEST(MaterialLayers, RenderTargetsAreHeldWithoutAReference)
{
    TestTexture target(true);
    video::SMaterial material;
    // The layer stores the address but the count stays at 1, so whoever owns a render target must
    // keep it alive for as long as a material shows it.
    material.setTexture(1, &target);
    EXPECT_EQ(material.getTexture(1), &target);
    EXPECT_EQ(target.getReferenceCount(), 1);
    // Clearing must mirror that: a drop here, without a reference taken before, would bring the
    // count to 0 and delete an object on the stack.
    material.setTexture(1, nullptr);
    EXPECT_EQ(target.getReferenceCount(), 1);
}

TEST(MaterialLayers, RefuseADestroyedTextureAndReleaseTheOldOne)
{
    TestTexture held, destroyed;
    destroyed.markDestroyed();
    video::SMaterial material;
    material.setTexture(2, &held);
    // Refusing the new texture does not keep the old one: the layer ends up null, held is released
    // back to 1 and the count of destroyed is never touched.
    material.setTexture(2, &destroyed);
    EXPECT_EQ(material.getTexture(2), nullptr);
    EXPECT_EQ(held.getReferenceCount(), 1);
    EXPECT_EQ(destroyed.getReferenceCount(), 1);
    EXPECT_FALSE(destroyed.hasLiveGuardWords());
    EXPECT_TRUE(held.hasLiveGuardWords());
}

// A texture the driver's cache lets go stays alive while a material shows it.
TEST(MaterialLayers, KeepATextureAliveAfterTheDriverRemovesIt)
{
    // Declared before the material, so the material lets go of the texture while the driver still
    // exists.
    NullDevice null;
    video::IVideoDriver* driver = null.driver();
    video::IImage* image = driver->createImage(video::ECF_A8R8G8B8, core::dimension2du(4, 4));
    video::ITexture* texture = driver->addTexture("layer-test", image);
    image->drop();
    ASSERT_NE(texture, nullptr);
    EXPECT_FALSE(texture->unload());

    video::SMaterial material;
    material.setTexture(0, texture);
    // Takes away the cache's reference. The count of 1 that remains is the material's, so the
    // texture goes when the material does.
    driver->removeTexture(texture);
    ASSERT_EQ(material.getTexture(0), texture);
    EXPECT_TRUE(texture->hasLiveGuardWords());
    EXPECT_EQ(texture->getReferenceCount(), 1);
}

TEST(MaterialDefaults, NewMaterialsAndLayersStartFromThem)
{
    // The defaults are global to the process. These are copies by value, put back at the end so
    // that later tests start from what they expect.
    video::MaterialDefaults savedMaterial = video::getMaterialDefaults();
    video::TextureLayerDefaults savedLayer = video::getTextureLayerDefaults();
    video::setMaterialDefaults({video::EAAM_OFF, false, true}, {false, true, 4});

    // A material reads the defaults while it is constructed, so they have to be set before this
    // line.
    video::SMaterial material;
    EXPECT_EQ(material.AntiAliasing, video::EAAM_OFF);
    EXPECT_FALSE(material.GouraudShading);
    EXPECT_FALSE(material.TextureLayer[3].BilinearFilter);
    EXPECT_TRUE(material.TextureLayer[3].TrilinearFilter);
    EXPECT_EQ(material.TextureLayer[3].AnisotropicFilter, 4);

    // Set by the settings: a new scene manager leaves them alone.
    {
        NullDevice null;
        EXPECT_FALSE(video::getMaterialDefaults().GouraudShading);
    }
    // With the flag cleared, the next scene manager writes its own defaults: Gouraud shading on,
    // trilinear filtering on and an anisotropy of 16. The getter returns a reference, so this
    // changes the global itself.
    video::getMaterialDefaults().SetBySettings = false;
    {
        NullDevice null;
        EXPECT_TRUE(video::getMaterialDefaults().GouraudShading);
        EXPECT_EQ(video::getTextureLayerDefaults().AnisotropicFilter, 16);
        EXPECT_TRUE(video::getTextureLayerDefaults().TrilinearFilter);
    }
    video::setMaterialDefaults(savedMaterial, savedLayer);
}

TEST(MaterialDefaults, TheDriversTwoDimensionalMaterialKeepsItsOwnStates)
{
    video::MaterialDefaults savedMaterial = video::getMaterialDefaults();
    video::TextureLayerDefaults savedLayer = video::getTextureLayerDefaults();
    // Defaults a driver may meet before any scene manager or settings put theirs in place.
    video::setMaterialDefaults({video::EAAM_SIMPLE, false, true}, {true, true, 16});
    {
        NullDevice null;
        const video::SMaterial& material = null.driver()->getMaterial2D();
        EXPECT_TRUE(material.GouraudShading);
        EXPECT_EQ(material.AntiAliasing, video::EAAM_OFF);
        EXPECT_FALSE(material.TextureLayer[0].BilinearFilter);
        EXPECT_FALSE(material.TextureLayer[0].TrilinearFilter);
        EXPECT_EQ(material.TextureLayer[0].AnisotropicFilter, 0);
    }
    // The checks above are EXPECTs, which carry on after a failure. An ASSERT would return from
    // the test before the defaults are restored.
    video::setMaterialDefaults(savedMaterial, savedLayer);
}
