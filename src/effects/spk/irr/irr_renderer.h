// The base of the engine's particle renderers: the device and one engine material of the one-texture-blend
// type (no lighting, no back-face culling), whose blend setting follows the blending mode.
#pragma once

#include "effects/spk/renderer.h"

#include <SMaterial.h>

namespace irr
{
class IrrlichtDevice;
namespace video
{
class ITexture;
class IVideoDriver;
} // namespace video
} // namespace irr

namespace SPK::IRR
{

class IRRRenderer : public SPK::Renderer
{
public:
    // BLENDING_NONE, _ADD, _ALPHA and _PREMULTIPLIED; another value packs the previous factors again.
    void setBlending(int mode) override;
    void enableDepthTest(bool enabled) override;
    void enableDepthWrite(bool enabled) override;

    void setTexture(irr::video::ITexture* texture) { material_.TextureLayer[0].Texture = texture; }
    irr::video::ITexture* getTexture() const { return material_.TextureLayer[0].Texture; }
    irr::video::SMaterial& getMaterial() { return material_; }
    const irr::video::SMaterial& getMaterial() const { return material_; }
    irr::IrrlichtDevice* getDevice() const { return device_; }

protected:
    explicit IRRRenderer(irr::IrrlichtDevice* device);
    // The driver to draw the group with: its system node's, else the device's.
    irr::video::IVideoDriver* driverFor(const SPK::Group& group) const;

    irr::IrrlichtDevice* device_;
    irr::video::SMaterial material_;

private:
    irr::video::E_BLEND_FACTOR sourceFactor_ = irr::video::EBF_ONE;
    irr::video::E_BLEND_FACTOR destinationFactor_ = irr::video::EBF_ZERO;
    irr::u32 alphaSource_ = irr::video::EAS_NONE;
};

} // namespace SPK::IRR
