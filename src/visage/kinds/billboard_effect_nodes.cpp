/*
 * Builds the scene graphs of five effect visages and runs the two particle-bursting nodes behind
 * the ink bomb and the radiation flower. Each CreateSceneNode checks its preconditions, makes a
 * node itself or through an effect hook, and places it in a graph. From then on the scene manager
 * drives the bursting nodes: registration queues them, and render advances the burst clock, works
 * out the velocities and passes them to the point-sprite hook. These nodes keep their object's id
 * rather than its pointer, so rendering copes with an object that has gone.
 */
#include "visage/kinds/billboard_effect_nodes.h"

#include "core/fast_random.h"
#include "model/objects/effect.h"
#include "model/objects/sob_services.h"
#include "rendering/frame_steps.h"
#include "rendering/graph_services.h"
#include "rendering/object_scene_graph.h"
#include "rendering/post_processor.h"
#include "visage/kinds/effect_kinds.h"
#include "visage/visage_builders.h"
#include "visage/visage_scene_hooks.h"

#include <ISceneManager.h>
#include <IVideoDriver.h>
#include <irrMath.h>

#include <algorithm>
#include <cmath>
#include <vector>

using irr::core::vector3df;
using irr::scene::ISceneNode;

namespace visage_effects
{

namespace
{

constexpr float kBurstInterval = 0.05f;
constexpr uint32_t kLifetimeMs = 1000;
constexpr uint32_t kExtraLifetimeMs = 1000;
constexpr int32_t kInkSlot = 12;
constexpr int32_t kFlowerSlot = 11;
constexpr int32_t kInkPass = 128;
constexpr int32_t kKeepPass = -1;
// Upper bound on the frames that may grow the ink sprite; at 0.02 a frame it is full after about
// fifty, well inside the bound.
constexpr int32_t kGrowthFrames = 100;
constexpr float kGrowthStep = 0.02f;
// Source alpha over one minus source alpha, modulate 1x, alpha from the vertex colour and the texture.
constexpr irr::u32 kBurstAlphaBlend = 0x3167;
constexpr float kTwoPi = 6.2831853f;

irr::scene::ISceneManager* Scene()
{
    return GraphSceneManager();
}

// Does nothing when no hook is set. The hook gets a bare pointer into the caller's vector, which
// the render methods destroy as soon as they return.
void Emit(int32_t slot, uint32_t startColour, uint32_t endColour, int32_t pass, const vector3df& position,
          const std::vector<vector3df>& velocities)
{
    if (const auto emit = GetVisageEffectHooks().emitPointSprites)
        emit(slot, kLifetimeMs, kExtraLifetimeMs, startColour, endColour, pass, position, velocities.data(),
             static_cast<int32_t>(velocities.size()));
}

} // namespace

// Starts without a parent, so the creating code holds the only reference until a graph takes the
// node. The separate flag tells a missing object from one whose id is 0.
BurstNode::BurstNode(SpaceObject* sob, irr::scene::ISceneManager* scene)
    : ISceneNode(nullptr, scene, -1), objectId_(sob != nullptr ? sob->m_id : 0), hasObject_(sob != nullptr)
{
}

// Also null when no lookup service is installed, so callers must test the result every time.
SpaceObject* BurstNode::Object() const
{
    const auto find = GetSobServices().findSob;
    return hasObject_ && find != nullptr ? find(objectId_) : nullptr;
}

// Takes only the translation out of the parent's transformation. With the parent at (100, 50, 0),
// turned a quarter, and this node at (10, 0, 0), the result is (110, 50, 0), not a point swung
// round the parent.
void BurstNode::updateAbsolutePosition()
{
    setRotation(vector3df(0.0f, 0.0f, 0.0f));
    if (Parent == nullptr)
    {
        AbsoluteTransformation = getRelativeTransformation();
        return;
    }
    irr::core::matrix4 placed;
    placed.setTranslation(Parent->getAbsoluteTransformation().getTranslation());
    AbsoluteTransformation = placed * getRelativeTransformation();
}

// Call it once per rendered frame, since each call adds the frame's time. The overshoot is
// discarded: frames of 0.02 seconds reach 0.06 on the third call, which bursts and restarts from 0
// rather than 0.01.
bool BurstNode::BurstDue()
{
    emissionTimer_ += VisageFrameSeconds()();
    if (emissionTimer_ <= kBurstInterval)
        return false;
    emissionTimer_ = 0.0f;
    return true;
}

BillboardInkBombNode::BillboardInkBombNode(SpaceObject* sob, uint32_t colour) : BurstNode(sob, Scene())
{
    if (sob != nullptr)
    {
        width_ = static_cast<float>(sob->m_size);
        height_ = static_cast<float>(sob->m_size2);
    }
    sprite_.scale = vector3df(width_, height_, 0.0f);
    for (irr::video::S3DVertex& vertex : sprite_.vertices)
        vertex.Color = colour;
    irr::video::SMaterial& material = sprite_.material;
    material.Lighting = false;
    material.MaterialType = irr::video::EMT_ONETEXTURE_BLEND;
    // The blend function is a bit pattern in a float parameter; FR keeps the bits, where an
    // ordinary conversion would change them.
    material.MaterialTypeParam = irr::core::FR(kBurstAlphaBlend);
    irr::video::IVideoDriver* driver = SceneManager != nullptr ? SceneManager->getVideoDriver() : nullptr;
    material.setTexture(0, driver != nullptr ? driver->getTexture("Textures/Particles/particle4.png") : nullptr);
    // Particles per ring by graphics level: level 2 gives 100, levels above 3 are held at 150, and
    // level 0 or lower gives none, which leaves the sprite without bursts.
    static constexpr int32_t kCounts[] = {0, 50, 100, 150};
    const int32_t level = rendering::FrameGraphicsLevel();
    particleCount_ = level <= 0 ? 0 : kCounts[level > 3 ? 3 : level];
}

void BillboardInkBombNode::OnRegisterSceneNode()
{
    if (IsVisible && SceneManager != nullptr)
        SceneManager->registerNodeForRendering(this, static_cast<irr::scene::E_SCENE_NODE_RENDER_PASS>(kInkPass), 0.0f);
    // The base call passes registration on to the children.
    ISceneNode::OnRegisterSceneNode();
}

// Growth counts rendered frames while the bursts follow game time, so the frame rate changes how
// fast the sprite grows but not the burst interval.
void BillboardInkBombNode::render()
{
    ++frames_;
    if (frames_ < kGrowthFrames && growth_ < 1.0f)
    {
        // The sizes are read again on each growth step; once the object is gone the last ones stay
        // in use.
        if (const SpaceObject* sob = Object())
        {
            width_ = static_cast<float>(sob->m_size);
            height_ = static_cast<float>(sob->m_size2);
        }
        // Held at full size: fifty steps of a fiftieth in floats end just short of 1.
        growth_ = std::min(growth_ + kGrowthStep, 1.0f);
        // Replaces the alpha of the given colour: the first step, 0.02, gives 5 of 255 and full
        // growth gives 255.
        const irr::u32 alpha = static_cast<irr::u32>(growth_ * 255.0f);
        for (irr::video::S3DVertex& vertex : sprite_.vertices)
            vertex.Color.setAlpha(alpha);
        sprite_.scale = vector3df(growth_ * width_, growth_ * height_, 0.0f);
    }
    sprite_.position = getAbsolutePosition();
    if (SceneManager != nullptr)
        sprite_.Draw(SceneManager->getVideoDriver(), SceneManager->getActiveCamera());
    if (!BurstDue() || particleCount_ <= 0)
        return;
    std::vector<vector3df> velocities;
    velocities.reserve(static_cast<std::size_t>(particleCount_) * 2);
    for (int ring = 0; ring < 2; ++ring)
        for (int32_t i = 0; i < particleCount_; ++i)
        {
            // For a non-negative random number the speed runs from -0.9 to 1.0. A negative speed
            // sends the particle to the opposite side of its angle, so the two passes fill a disc
            // rather than draw two clean circles.
            const float v = static_cast<float>(FastRandomNext() % 20 - 9) * 0.1f;
            const float a = static_cast<float>(i) * kTwoPi / static_cast<float>(particleCount_);
            velocities.emplace_back(v * std::cos(a), v * std::sin(a), 0.0f);
        }
    Emit(kInkSlot, 0xFF0000FF, 0xFF4444FF, kInkPass, getAbsolutePosition(), velocities);
}

// From level 1 up the count is 100. At level 0 or lower it is drawn once, 60 to 99 for a
// non-negative random number, and kept for the node's life.
BillboardRadiationFlowerNode::BillboardRadiationFlowerNode(SpaceObject* sob) : BurstNode(sob, Scene())
{
    particleCount_ = rendering::FrameGraphicsLevel() <= 0 ? 60 + FastRandomNext() % 40 : 100;
}

// The node draws no geometry of its own, but it must be registered because its burst clock runs in
// render.
void BillboardRadiationFlowerNode::OnRegisterSceneNode()
{
    if (IsVisible && SceneManager != nullptr)
        SceneManager->registerNodeForRendering(this, irr::scene::ESNRP_AUTOMATIC, 0.0f);
    ISceneNode::OnRegisterSceneNode();
}

// Sends out one ring per burst, shifted by the object's velocity. Without an object the shift is
// zero and the ring spreads evenly about the node.
void BillboardRadiationFlowerNode::render()
{
    if (!BurstDue())
        return;
    const SpaceObject* sob = Object();
    const float vx = sob != nullptr ? static_cast<float>(sob->m_vx) : 0.0f;
    const float vy = sob != nullptr ? static_cast<float>(sob->m_vy) : 0.0f;
    // Whole degrees between neighbours: 60 particles stand 6 apart, 100 stand 3 apart.
    const int32_t step = 360 / particleCount_;
    float r = 1.0f;
    std::vector<vector3df> velocities;
    velocities.reserve(static_cast<std::size_t>(particleCount_));
    for (int32_t i = 0; i < particleCount_; ++i)
    {
        // The radius wanders from particle to particle instead of being drawn afresh, by -0.15 to
        // 0.135 for a non-negative random number, so neighbours have similar speeds and the ring
        // gets a wavy outline.
        r += static_cast<float>(FastRandomNext() % 20 - 10) * 0.015f;
        const float a = static_cast<float>(step * i) * 0.017453292f;
        velocities.emplace_back(0.3f * r * std::cos(a) + 10.0f * vx, 0.3f * r * std::sin(a) + 10.0f * vy, 0.0f);
    }
    Emit(kFlowerSlot, 0xFFFFFF00, 0xFFFF3300, kKeepPass, getAbsolutePosition(), velocities);
}

} // namespace visage_effects

namespace
{

constexpr uint32_t kBurstEffectOptions = 7;
constexpr uint16_t kWarpTrailFlags = 0x0100;
constexpr int32_t kVeryHigh = 3;

// The effect node (made with no parent, the maker's) in a new graph; the graph holds it from there.
uint32_t GraphOfMadeNode(Visage& visage, ISceneNode* node, SpaceObject* sob, Visage* parentVisage)
{
    if (node == nullptr)
        return kNoVisageGraph;
    const uint32_t handle = BuildObjectGraph(visage, node, sob, parentVisage, kBurstEffectOptions);
    // The maker's reference may go only after the graph is built; dropped earlier, the node would
    // be destroyed before the graph could hold it.
    node->drop();
    return handle;
}

// Must be asked before a node is made: the node constructors need the scene manager, and the hooks
// are given the object by reference.
bool Refused(SpaceObject* sob, int32_t minimumLevel)
{
    return sob == nullptr || GraphicsLevelBelow(minimumLevel) || GraphSceneManager() == nullptr;
}

} // namespace

// The colour is copied into the node here, so a later change of inkColour does not reach a node
// already built.
uint32_t InkBombVisage::CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t, int32_t minimumLevel)
{
    if (Refused(sob, minimumLevel))
        return kNoVisageGraph;
    return GraphOfMadeNode(*this, new visage_effects::BillboardInkBombNode(sob, inkColour), sob, parentVisage);
}

uint32_t RadiationFlowerVisage::CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t,
                                                int32_t minimumLevel)
{
    if (Refused(sob, minimumLevel))
        return kNoVisageGraph;
    return GraphOfMadeNode(*this, new visage_effects::BillboardRadiationFlowerNode(sob), sob, parentVisage);
}

// The hook is called only for an object that really is an Effect; another kind of object, or an
// unset hook, gives no graph.
uint32_t LevelUpVisage::CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t, int32_t minimumLevel)
{
    const auto make = GetVisageEffectHooks().makeLevelUpNode;
    if (Refused(sob, minimumLevel) || dynamic_cast<Effect*>(sob) == nullptr || make == nullptr)
        return kNoVisageGraph;
    return GraphOfMadeNode(*this, make(*sob), sob, parentVisage);
}

uint32_t WeaponSafetyVisage::CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t,
                                             int32_t minimumLevel)
{
    const auto make = GetVisageEffectHooks().makeWeaponSafetyNode;
    if (Refused(sob, minimumLevel) || dynamic_cast<Effect*>(sob) == nullptr || make == nullptr)
        return kNoVisageGraph;
    return GraphOfMadeNode(*this, make(*sob), sob, parentVisage);
}

// Needs a DestinationEffect, not just any Effect. The trail hangs under an empty container, and
// the container, not the trail, becomes the graph's node.
uint32_t WarpTrailVisage::CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t, int32_t minimumLevel)
{
    const auto make = GetVisageEffectHooks().makeWarpTrailNode;
    if (Refused(sob, minimumLevel) || dynamic_cast<DestinationEffect*>(sob) == nullptr || make == nullptr)
        return kNoVisageGraph;
    irr::scene::ISceneManager* scene = GraphSceneManager();
    ISceneNode* container = scene->addEmptySceneNode(nullptr, -1);
    if (container == nullptr)
        return kNoVisageGraph;
    ISceneNode* trail = make(container, *sob);
    if (trail == nullptr)
    {
        // Made without a parent, the container is ours alone.
        container->drop();
        return kNoVisageGraph;
    }
    const uint32_t handle = CreateObjectSceneGraph(scene, nullptr, kGraphTypeObject, kWarpTrailFlags);
    // Stops the graph from turning with the object.
    SetGraphFlags(handle, kGraphFollowsOrientation, false);
    SetGraphRole5Node(handle, container);
    SetupNode(handle, sob, parentVisage, kBurstEffectOptions);
    if (rendering::FrameGraphicsLevel() == kVeryHigh)
        if (rendering::PostProcessor* postProcessor = rendering::GetPostProcessor())
            postProcessor->AddDistortionNode(trail);
    // The maker's reference is given up last, after the distortion pass has been handed the trail.
    trail->drop();
    return handle;
}
