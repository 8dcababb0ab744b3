/*
 * Keeps one engine material in step with a particle renderer's blending and depth settings, and
 * finds the driver to draw with. The constructor sets the material type before the first blending,
 * and each later mode change packs the stored factors into the material again. The driver is not
 * stored: it is looked up from the group's system for each request.
 */
#include "effects/spk/irr/irr_renderer.h"

#include "effects/spk/group.h"
#include "effects/spk/irr/irr_system.h"

#include <ISceneManager.h>
#include <IrrlichtDevice.h>

namespace SPK::IRR
{

IRRRenderer::IRRRenderer(irr::IrrlichtDevice* device) : device_(device)
{
    material_.MaterialType = irr::video::EMT_ONETEXTURE_BLEND;
    material_.Lighting = false;
    material_.BackfaceCulling = false;
    material_.GouraudShading = true;
    setBlending(BLENDING_NONE);
}

void IRRRenderer::setBlending(int mode)
{
    using namespace irr::video;
    constexpr irr::u32 vertexAndTexture = EAS_VERTEX_COLOR | EAS_TEXTURE;
    switch (mode)
    {
    case BLENDING_NONE:
        sourceFactor_ = EBF_ONE;
        destinationFactor_ = EBF_ZERO;
        alphaSource_ = EAS_NONE;
        break;
    // Half-transparent white over a 0.25 grey gives 0.5 + 0.25 = 0.75 here, while alpha blending
    // gives 0.5 + 0.5 * 0.25 = 0.625.
    case BLENDING_ADD:
        sourceFactor_ = EBF_SRC_ALPHA;
        destinationFactor_ = EBF_ONE;
        alphaSource_ = vertexAndTexture;
        break;
    case BLENDING_ALPHA:
        sourceFactor_ = EBF_SRC_ALPHA;
        destinationFactor_ = EBF_ONE_MINUS_SRC_ALPHA;
        alphaSource_ = vertexAndTexture;
        break;
    case BLENDING_PREMULTIPLIED:
        sourceFactor_ = EBF_ONE;
        destinationFactor_ = EBF_ONE_MINUS_SRC_ALPHA;
        alphaSource_ = vertexAndTexture;
        break;
    default:
        break;
    }
    // This material type reads its blend function from the type parameter, so new factors change
    // nothing until they are packed here.
    material_.MaterialTypeParam =
        pack_textureBlendFunc(sourceFactor_, destinationFactor_, EMFN_MODULATE_1X, alphaSource_);
}

void IRRRenderer::enableDepthTest(bool enabled)
{
    Renderer::enableDepthTest(enabled);
    material_.ZBuffer = enabled ? irr::video::ECFN_LESSEQUAL : irr::video::ECFN_NEVER;
}

void IRRRenderer::enableDepthWrite(bool enabled)
{
    Renderer::enableDepthWrite(enabled);
    material_.ZWriteEnable = enabled;
}

irr::video::IVideoDriver* IRRRenderer::driverFor(const SPK::Group& group) const
{
    // Asked at every draw: a driver kept from an earlier device would outlive it.
    if (const auto* node = dynamic_cast<const IRRSystem*>(group.getSystem()))
    {
        if (irr::scene::ISceneManager* sceneManager = node->getSceneManager())
            return sceneManager->getVideoDriver();
    }
    // Reached when the system is no scene node or has no scene manager; the result is null without
    // a device.
    return device_ != nullptr ? device_->getVideoDriver() : nullptr;
}

} // namespace SPK::IRR
