// A weapon beam between two points as flat ribbons facing the camera: a narrow core with a pointed tip past
// the end (or, with shaders and a new core, one textured quad) and a wide glow quad drawn twice, with the
// glow texture and with the bulge texture. The laser animator writes its ends, width, colours and intensity
// every frame; the node turns them into geometry.
#pragma once

#include "effects/ray_node.h"
#include "visage/visage_scene_hooks.h"

#include <IVideoDriver.h>
#include <S3DVertex.h>
#include <SMaterial.h>

#include <array>
#include <cstdint>

namespace materials
{
class CustomMaterials;
}

namespace irr::scene
{

class CBeamNode : public IRayNode, public LaserRay
{
public:
    static constexpr u32 kCoreVertexCount = 13;
    static constexpr u32 kIndexCount = 45;

    CBeamNode(ISceneNode* parent, ISceneManager* sceneManager, const materials::CustomMaterials* materials);

    void OnRegisterSceneNode() override;
    void render() override;
    // Draws the beam for the bright pass with the bright-pass material; always true (the node drew itself).
    bool renderBrightPass();
    const core::aabbox3df& getBoundingBox() const override { return box_; }
    video::SMaterial& getMaterial(u32) override { return material_; }
    u32 getMaterialCount() const override { return 1; }
    void setPostProcessPass(bool active) override { passFactor_ = active ? 0.1f : 1.0f; }
    void SetRayFrame(const LaserRayFrame& frame) override;

    // What the creator sets.
    void setShaders(bool on) { shaders_ = on; }
    void setNewCore(bool on) { newCore_ = on; }
    void setGlowEnabled(bool on) { glowEnabled_ = on; }
    void setTextures(video::ITexture* core, video::ITexture* glow, video::ITexture* bulge);
    // What the laser animator sets.
    void setEnds(const core::vector3df& start, const core::vector3df& end) { start_ = start, end_ = end; }
    void setColours(video::SColor glow, video::SColor core) { glowColour_ = glow, coreColour_ = core; }
    void setIntensity(float intensity) { intensity_ = intensity; }
    void setWidth(float width) { width_ = width; }
    void setBoundingBox(const core::aabbox3df& box) { box_ = box; }

    // The colours and geometry of the last render that passed the colour step.
    video::SColor CurrentGlowColour() const { return currentGlow_; }
    video::SColor CurrentCoreColour() const { return currentCore_; }
    const std::array<video::S3DVertex, kCoreVertexCount>& CoreVertices() const { return core_; }
    const std::array<video::S3DVertex, 4>& GlowQuad() const { return glowQuad_; }
    const std::array<video::S3DVertex, 4>& NewCoreQuad() const { return newCoreQuad_; }
    static const std::array<u16, kIndexCount>& Indices();
    // The textures every beam shares (null where the load failed).
    static video::ITexture* LaserShapeTexture();
    static video::ITexture* NoiseTexture();

private:
    // Step A: false when nothing is to be drawn.
    bool UpdateColours();
    void UpdateGeometry();
    void DrawQuad(video::IVideoDriver& driver, const std::array<video::S3DVertex, 4>& quad);
    void DrawCore(video::IVideoDriver& driver);

    const materials::CustomMaterials* materials_;
    core::aabbox3df box_{-1, -1, -1, 1, 1, 1};
    core::vector3df start_;
    core::vector3df end_;
    video::SColor glowColour_{0x00FFFFFF};
    video::SColor coreColour_{0x00FFFFFF};
    video::SColor currentGlow_{0x00FFFFFF};
    video::SColor currentCore_{0x00FFFFFF};
    float passFactor_ = 1.0f;
    float intensity_ = 1.0f;
    float width_ = 1.0f;
    bool shaders_ = false;
    std::array<video::S3DVertex, kCoreVertexCount> core_;
    bool newCore_ = false;
    std::array<video::S3DVertex, 4> newCoreQuad_;
    bool glowEnabled_ = false;
    std::array<video::S3DVertex, 4> glowQuad_;
    video::ITexture* coreTexture_ = nullptr;
    video::ITexture* glowTexture_ = nullptr;
    video::ITexture* bulgeTexture_ = nullptr;
    float glowWidthFactor_ = 6.0f;
    video::SMaterial material_;
    video::SMaterial brightMaterial_;
};

} // namespace irr::scene
