// A lightning weapon's bolt from the node towards its target: a ribbon mesh with random branches, made
// once by recursive subdivision along x; every frame the node stretches it to the current distance and
// turns it towards the end point.
#pragma once

#include "effects/ray_node.h"
#include "visage/visage_scene_hooks.h"

#include <SMaterial.h>
#include <SMeshBuffer.h>

namespace materials
{
class CustomMaterials;
}

namespace irr::scene
{

// The ribbon of a bolt of the length along x with its branches; the caller holds the one reference.
SMeshBuffer* BuildLightningBolt(bool taper, f32 length, f32 width);

class CLightningNode : public IRayNode, public LaserRay
{
public:
    // Bolts are drawn no longer than this.
    static constexpr f32 kMaxLength = 10000.0f;

    CLightningNode(ISceneNode* parent, ISceneManager* sceneManager, const materials::CustomMaterials* materials);
    ~CLightningNode() override;

    void OnRegisterSceneNode() override;
    void OnAnimate(u32 timeMs) override;
    void render() override;
    // Draws the bolt with the bright-pass material; always true.
    bool renderBrightPass();
    const core::aabbox3df& getBoundingBox() const override { return box_; }
    video::SMaterial& getMaterial(u32) override { return material_; }
    u32 getMaterialCount() const override { return 1; }
    void setPostProcessPass(bool) override {}
    void SetRayFrame(const LaserRayFrame& frame) override;

    void setShaders(bool on) { shaders_ = on; }
    void setTaper(bool on) { taper_ = on; }
    void setEnds(const core::vector3df& start, const core::vector3df& end) { start_ = start, end_ = end; }
    void setAlpha(f32 alpha) { alpha_ = alpha; }
    void setBoundingBox(const core::aabbox3df& box) { box_ = box; }

    const SMeshBuffer* Bolt() const { return bolt_; }
    f32 BuiltLength() const { return builtLength_; }
    f32 CurrentLength() const { return currentLength_; }
    // The world transform the bolt is drawn with.
    core::matrix4 BoltTransform() const;

private:
    void DrawBolt(const video::SMaterial& material);

    const materials::CustomMaterials* materials_;
    video::SMaterial material_;
    video::SMaterial brightMaterial_;
    core::aabbox3df box_{-1, -1, -1, 1, 1, 1};
    core::vector3df start_;
    core::vector3df end_;
    f32 alpha_ = 1.0f;
    bool shaders_ = false;
    bool taper_ = false;
    SMeshBuffer* bolt_ = nullptr;
    bool built_ = false;
    f32 builtLength_ = 0.0f;
    f32 currentLength_ = 0.0f;
    core::vector3df rotation_;
    // The bolt's turn in its plane and its stretch to the current length, made again only when either
    // changes.
    f32 turnDegrees_ = 0.0f;
    f32 stretch_ = 1.0f;
    core::matrix4 turnAndStretch_;
};

} // namespace irr::scene
