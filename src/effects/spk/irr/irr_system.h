// A particle system that is also a scene node. It registers for the particle pass with its sort bias (not
// at all when culled), updates itself from its animation at most once per animation interval (an invisible
// or culled system only on about one call in four, with all the time since its last update), can freeze
// the world transform it draws with, and answers a fixed box of edge 200 for culling. Its memory follows
// the node's reference count: the kit's registry holds one reference and never deletes it.
#pragma once

#include "effects/spk/system.h"

#include <ISceneNode.h>
#include <aabbox3d.h>
#include <matrix4.h>

#include <cstdint>

namespace SPK::IRR
{

class IRRSystem : public SPK::System, public irr::scene::ISceneNode
{
public:
    IRRSystem(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* sceneManager, bool worldTransformed,
              float sortBias);

    std::string getClassName() const override { return "IRRSystem"; }

    // Scene node.
    void OnRegisterSceneNode() override;
    void OnAnimate(irr::u32 timeMs) override;
    void render() override;
    const irr::core::aabbox3d<irr::f32>& getBoundingBox() const override;
    void updateAbsolutePosition() override;

    // Kit. A figure above 998 asks the video driver for the frame rate.
    bool update(float deltaTime, float frameRate) override;
    void render(int32_t frameRate) override;

    bool isTransformFrozen() const { return transformFrozen_; }
    void setTransformFrozen(bool frozen) { transformFrozen_ = frozen; }
    bool isAutoUpdateEnabled() const { return autoUpdate_; }
    void setAutoUpdateEnabled(bool enabled) { autoUpdate_ = enabled; }
    bool isAlwaysUpdated() const { return alwaysUpdate_; }
    void setAlwaysUpdated(bool always) { alwaysUpdate_ = always; }
    bool isWorldTransformed() const { return worldTransformed_; }
    bool hasFinished() const { return finished_; }
    float getSortBias() const { return sortBias_; }
    irr::u32 getLastUpdatedTime() const { return lastUpdatedTime_; }
    const irr::core::matrix4& getRenderTransform() const { return renderTransform_; }

protected:
    void onRegister() override;
    void onUnregister() override;
    Registerable* clone() const override;

private:
    bool transformFrozen_ = false;
    bool autoUpdate_ = true;
    bool alwaysUpdate_ = false;
    bool worldTransformed_;
    bool finished_ = false;
    mutable irr::core::aabbox3d<irr::f32> BBox;
    irr::u32 lastUpdatedTime_ = 0;
    float sortBias_;
    irr::core::matrix4 renderTransform_;
};

// A system node under the parent (none: unparented) with identifier -1 at the origin, registered with the
// kit's registry. A bias of exactly 0 becomes a random one in [-0.001, 0.001]. The caller owns the
// returned reference.
IRRSystem* CreateIRRSystem(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* sceneManager,
                           bool worldTransformed, float sortBias);

} // namespace SPK::IRR
