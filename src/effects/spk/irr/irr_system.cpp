/*
 * Ties a particle system to the engine's scene graph, so that the scene's own passes animate, cull
 * and draw it. The animation pass turns engine milliseconds into kit seconds and calls update(),
 * which hands the camera position and a frame rate to the kit. The render pass sets the world
 * transform, then lets the kit draw its groups. Registration adds a reference to the node and
 * unregistration gives it back.
 */
#include "effects/spk/irr/irr_system.h"

#include "effects/spk/irr/frame_rate.h"
#include "effects/spk/random.h"

#include <ICameraSceneNode.h>
#include <ISceneManager.h>
#include <IVideoDriver.h>

namespace SPK::IRR
{
namespace
{
constexpr float kBiasSpread = 0.001f;
// The figure that asks for the driver's frame rate.
constexpr float kAskDriverAbove = 998.f;
// The frame rate drawn with when there is no driver.
constexpr int32_t kFrameRateWithoutDriver = 99;
// An invisible or culled system updates when the draw (0 to 99) is below this.
constexpr int32_t kHiddenUpdateDraws = 25;
} // namespace

IRRSystem::IRRSystem(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* sceneManager, bool worldTransformed,
                     float sortBias)
    : irr::scene::ISceneNode(parent, sceneManager, -1), worldTransformed_(worldTransformed),
      BBox(-1.f, -1.f, -1.f, 1.f, 1.f, 1.f),
      sortBias_(sortBias == 0.f ? Random(-kBiasSpread, kBiasSpread) : sortBias)
{
    setAutomaticCulling(irr::scene::EAC_FRUSTUM_BOX);
    setDestroyable(false);
}

IRRSystem* CreateIRRSystem(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* sceneManager,
                           bool worldTransformed, float sortBias)
{
    auto* system = new IRRSystem(parent, sceneManager, worldTransformed, sortBias);
    if (!system->isRegistered())
        Registry::instance().registerObject(system);
    return system;
}

void IRRSystem::onRegister()
{
    grab();
}

void IRRSystem::onUnregister()
{
    // The order matters: leaving the parent drops the parent's reference while the registry's
    // still keeps the node alive, so drop() has to be the last step.
    remove();
    drop();
}

Registerable* IRRSystem::clone() const
{
    // The bias is shifted by up to 0.001 either way, so a copy does not normally tie with its
    // source in the sort. The copy's update clock starts at 0 and is set by its first animation.
    auto* copy = new IRRSystem(Parent, SceneManager, worldTransformed_, sortBias_ + Random(-kBiasSpread, kBiasSpread));
    copy->autoUpdate_ = autoUpdate_;
    copy->alwaysUpdate_ = alwaysUpdate_;
    copy->finished_ = finished_;
    copy->copyGroupsFrom(*this);
    return copy;
}

void IRRSystem::OnRegisterSceneNode()
{
    // The particle pass is a culling one: the registration tests the box itself, so a node left in
    // that pass is not tested twice. A node moved to another pass is tested here.
    if (IsVisible && (getRenderPass() == irr::scene::RENDER_PASS_AUTOMATIC || !SceneManager->isCulled(this)))
        SceneManager->registerNodeForRendering(this, irr::scene::ESNRP_PARTICLES, sortBias_);
    ISceneNode::OnRegisterSceneNode();
}

void IRRSystem::OnAnimate(irr::u32 timeMs)
{
    ISceneNode::OnAnimate(timeMs);
    // Zero means not yet started: a first call at 5000 ms counts 0 ms elapsed, not five seconds in
    // one step.
    if (lastUpdatedTime_ == 0)
        lastUpdatedTime_ = timeMs;
    // Unsigned subtraction gives the right difference even when the millisecond counter wraps.
    const irr::u32 elapsed = timeMs - lastUpdatedTime_;
    if (SceneManager->getAnimationInterval() > static_cast<float>(elapsed))
        return;
    // Drawn ahead of the flag tests, so a system takes one number from the shared random sequence
    // whether or not it uses it.
    const int32_t draw = RandomInt(0, 99);
    if (!autoUpdate_)
        return;
    // A draw of 24 goes on and 25 stops a hidden system. The early return leaves the last update
    // time alone, so the skipped time is added to the next step.
    if (!alwaysUpdate_ && draw >= kHiddenUpdateDraws && (!IsVisible || SceneManager->isCulled(this)))
        return;
    // The engine's animation step refreshes the transform of visible nodes only, so an invisible
    // system needs it done here before update() reads it.
    updateAbsolutePosition();
    update(static_cast<float>(elapsed) * 0.001f, 999.f);
    lastUpdatedTime_ = timeMs;
}

bool IRRSystem::update(float deltaTime, float frameRate)
{
    // One camera position serves the whole system, so the walk stops at the first group that needs
    // distances.
    for (Group* group : getGroups())
    {
        if (!group->isDistanceComputationEnabled())
            continue;
        if (irr::scene::ICameraSceneNode* camera = SceneManager->getActiveCamera())
        {
            irr::core::vector3df position = camera->getAbsolutePosition();
            if (!worldTransformed_)
            {
                // Particles of such a system live in the node's space, so the camera is brought
                // into that space before distances are measured.
                irr::core::matrix4 inverse;
                AbsoluteTransformation.getInversePrimitive(inverse);
                inverse.transformVect(position);
            }
            System::setCameraPosition(position);
        }
        break;
    }
    if (frameRate > kAskDriverAbove && SceneManager != nullptr && SceneManager->getVideoDriver() != nullptr)
        frameRate = static_cast<float>(DriverFrameRate(*SceneManager->getVideoDriver()));
    const bool alive = System::update(deltaTime, frameRate);
    finished_ = !alive;
    return alive;
}

void IRRSystem::render()
{
    // A frozen system keeps the matrix of its last unfrozen draw. World-transformed particles
    // already hold world positions, and the node's matrix would move them twice.
    if (!transformFrozen_)
        renderTransform_ = worldTransformed_ ? irr::core::IdentityMatrix : AbsoluteTransformation;
    int32_t frameRate = kFrameRateWithoutDriver;
    if (irr::video::IVideoDriver* driver = SceneManager->getVideoDriver())
    {
        driver->setTransform(irr::video::ETS_WORLD, renderTransform_);
        frameRate = DriverFrameRate(*driver);
    }
    render(frameRate);
}

void IRRSystem::render(int32_t frameRate)
{
    System::render(frameRate);
}

const irr::core::aabbox3d<irr::f32>& IRRSystem::getBoundingBox() const
{
    BBox.reset(-100.f, -100.f, -100.f);
    BBox.addInternalPoint(100.f, 100.f, 100.f);
    return BBox;
}

void IRRSystem::updateAbsolutePosition()
{
    ISceneNode::updateAbsolutePosition();
    // The draw uses the identity in this mode, so the node's placement has to reach the kit
    // through this call.
    if (worldTransformed_)
        setTransform(AbsoluteTransformation);
}

} // namespace SPK::IRR
