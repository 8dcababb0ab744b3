// The node of a tractor beam object: a train of glowing rings travelling along the line between the beam's
// source and target (one small ring mesh drawn once per section), and the beam's particle system, whose
// record it refreshes every frame while it is visible.
#pragma once

#include "effects/ray_node.h"

#include <SMaterial.h>
#include <SMesh.h>
#include <irrArray.h>
#include <matrix4.h>

#include <cstdint>

class SpaceObject;
class TractorBeam;

namespace effects
{

struct TractorSection
{
    irr::core::matrix4 transformation;
    float phase = 1.0f;
};

// The width of the rings for a target (50 without one): its larger size value within 75..400, times 0.33.
float TractorRingWidth(const SpaceObject* target);
// A ring's scale at the phase for the width: ((sin(20 phase) + 1) x 0.15 + phase) x width.
float TractorRingScale(float phase, float width);
// The ring mesh of the colour: a band of radius 1 round the z axis, 0.3 deep, with 64 segments at high
// detail, else 32. The caller drops it.
irr::scene::SMesh* MakeTractorRingMesh(irr::video::SColor colour, bool highDetail);

class TractorBeamSceneNode : public irr::scene::IRayNode
{
public:
    static constexpr float kRingInterval = 0.8f;

    // Without a parent; makes the ring mesh, the first five sections and the beam's particle system.
    TractorBeamSceneNode(TractorBeam* beam, irr::video::SColor colour, bool highDetail,
                         irr::scene::ISceneManager* sceneManager);
    ~TractorBeamSceneNode() override;

    void OnRegisterSceneNode() override;
    void OnAnimate(irr::u32 timeMs) override;
    void render() override;
    const irr::core::aabbox3df& getBoundingBox() const override;
    irr::video::SMaterial& getMaterial(irr::u32) override { return material_; }
    irr::u32 getMaterialCount() const override { return 1; }
    void setPostProcessPass(bool active) override { postProcess_ = active; }

    const irr::core::array<TractorSection>& Sections() const { return sections_; }
    float RingTimer() const { return ringTimer_; }
    float RingWidth() const { return ringWidth_; }
    const irr::scene::SMesh* Mesh() const { return mesh_; }
    uint64_t Handle() const { return handle_; }

private:
    void CreateBeamSystem(irr::video::SColor colour);
    // Refreshes the system's record from the two ends; marks it stale while the node is hidden.
    void UpdateBeamSystem();

    irr::core::aabbox3df box_{-1, -1, -1, 1, 1, 1};
    irr::video::SMaterial material_;
    irr::scene::SMesh* mesh_ = nullptr;
    TractorBeam* beam_;
    irr::core::array<TractorSection> sections_;
    float ringTimer_ = kRingInterval;
    float ringWidth_ = 50.0f;
    bool postProcess_ = false;
    uint64_t handle_;
};

// The tractor beam visage's node for the object: the colour of its mod visage, else 0xFF00AA00, high detail
// above graphics level 0; null for another kind of object or without a scene.
irr::scene::ISceneNode* MakeTractorBeamNode(SpaceObject& object);

} // namespace effects
