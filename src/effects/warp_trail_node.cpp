/*
 * Plays two timed effects whose clocks run in their own render calls: a call takes the frame step
 * in seconds, moves elapsed_ on and derives opacity, geometry and particles from the elapsed share
 * of duration_. The warp trail splits its work, since render rebuilds the strip's vertices and
 * feeds the shared particle nodes, while renderBrightPass draws the vertices that the last step
 * left behind. The weapon-safety halo works out fade, colour and matrix and draws itself in one
 * go. Both stop producing output once elapsed_ reaches duration_, so a duration of 0 shows
 * nothing.
 */
#include "effects/warp_trail_node.h"

#include "core/fast_random.h"
#include "core/process_values.h"
#include "effects/effect_node_common.h"
#include "effects/point_sprite_node.h"
#include "game/game_status.h"
#include "model/objects/effect.h"
#include "rendering/frame_steps.h"
#include "rendering/graph_services.h"
#include "rendering/node_animators.h"
#include "rendering/post_processor.h"
#include "rendering/rendering_manager.h"
#include "rendering/sprites.h"
#include "visage/kinds/effect_kinds.h"

#include <ICameraSceneNode.h>
#include <ISceneManager.h>
#include <IVideoDriver.h>

#include <algorithm>

namespace effects
{
namespace
{
constexpr int32_t kSpriteSizes[6] = {2, 4, 8, 16, 32, 64};
constexpr int32_t kHeadParticleSize = 64;
constexpr int32_t kTrailParticleSize = 32;
constexpr float kTrailAlpha = 229.5f;

bool haloTried = false;
irr::video::ITexture* halo = nullptr;

float FrameStepSeconds()
{
    return static_cast<float>(GameClock - rendering::PreviousFrameTime()) * 0.001f;
}

// m_effectValue counts milliseconds here: 2500 gives 2.5 s. Without an owner the duration is 0 and
// the effect is over at its first step.
float DurationOf(const ::Effect* owner)
{
    return owner != nullptr ? static_cast<float>(owner->m_effectValue) * 0.001f : 0.0f;
}

irr::video::S3DVertex Corner(float x, float y, float u, float v)
{
    return irr::video::S3DVertex(x, y, 0.0f, 0.0f, 0.0f, -1.0f, irr::video::SColor(0xFFFFFFFF), u, v);
}

} // namespace

// The switch-over sizes are 3, 6, 12, 24 and 48: 32 is not below 24 but is below 48, so it takes
// slot 4, while 48 and above fall through to slot 5.
int32_t PointSpriteSlotForSize(int32_t size)
{
    for (int32_t i = 0; i < 5; ++i)
        if (size < (kSpriteSizes[i] + kSpriteSizes[i + 1]) / 2)
            return i;
    return 5;
}

void UprightOverlayNode::OnRegisterSceneNode()
{
    if (IsVisible)
        SceneManager->registerNodeForRendering(this, irr::scene::ESNRP_TRANSPARENT_OVERLAY, 0.0f);
    ISceneNode::OnRegisterSceneNode();
}

void UprightOverlayNode::updateAbsolutePosition()
{
    // Cleared before the relative transformation is built from it, so a rotation set on the node
    // has no effect on the result.
    setRotation(irr::core::vector3df(0, 0, 0));
    AbsoluteTransformation = UprightFollowTransform(Parent, getRelativeTransformation());
}

WarpTrailNode::WarpTrailNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* sceneManager,
                             DestinationEffect* owner, int32_t graphicsLevel)
    : UprightOverlayNode(parent, sceneManager, -1), owner_(owner), graphicsLevel_(graphicsLevel)
{
    // Otherwise duration_ stays 0, and Advance returns at its duration check before it emits or
    // shapes anything.
    if (graphicsLevel > 0)
        duration_ = DurationOf(owner);
    material_.MaterialType = irr::video::EMT_SOLID;
    material_.AmbientColor = material_.DiffuseColor = material_.EmissiveColor = material_.SpecularColor =
        irr::video::SColor(0xFFFFFFFF);
    material_.MaterialTypeParam = PackedBlend(kBrightPassBlend);
    material_.Wireframe = false;
    material_.Lighting = true;
    material_.ZWriteEnable = false;
    material_.BackfaceCulling = false;

    // For other travellers end_ stays at the zero vector, so the line has no length and the trail
    // particles all appear at the node's own position. The destination is held in the node's local
    // space, as are start_ and the strip's corners.
    const SpaceObject* player = GetPlayerShip();
    if (owner != nullptr && player != nullptr && player->m_id == owner->m_travellerId)
        end_ = irr::core::vector3df(static_cast<float>(owner->m_destX), static_cast<float>(owner->m_destY), 0.0f);
    box_.reset(start_);
    box_.addInternalPoint(end_);

    rendering::PostProcessor* post = rendering::GetPostProcessor();
    if (graphicsLevel < 2 || post == nullptr)
        return;
    irr::video::ITexture* bump = WarpBumpTexture(sceneManager->getVideoDriver());
    if (bump == nullptr)
        return;
    // The node has not been animated yet, so its absolute position must be worked out before the
    // bubble is placed by it.
    updateAbsolutePosition();
    const float size = owner != nullptr ? static_cast<float>(owner->m_size) * 0.7f : 0.0f;
    if (rendering::RefractionNode* bubble = post->AddRefractionNode(1, bump, getAbsolutePosition(), duration_, size, 1.0f))
    {
        auto* follow = new rendering::RefractionFollowAnimator(bubble);
        addAnimator(follow);
        follow->drop();
    }
}

void WarpTrailNode::render()
{
    Advance(FrameStepSeconds());
}

void WarpTrailNode::Advance(float dt)
{
    const bool first = elapsed_ == 0.0f;
    elapsed_ += dt;
    // Clamping ends the effect for good and also keeps a zero duration away from the division
    // below.
    if (elapsed_ >= duration_)
    {
        elapsed_ = duration_;
        return;
    }
    // Runs from 1 down to 0: 1.5 s into a 2 s trail it is 0.25, giving alpha 57 and a quarter of
    // the emission rate.
    const float left = 1.0f - elapsed_ / duration_;
    const irr::video::SColor colour(static_cast<irr::u32>(left * kTrailAlpha), 255, 255, 255);
    const irr::core::vector3df dir = NormalisedOrKept(end_ - start_);

    irr::core::vector3df origin = start_;
    AbsoluteTransformation.transformVect(origin);
    const irr::scene::ICameraSceneNode* camera = SceneManager->getActiveCamera();
    if (camera == nullptr)
        return;
    // The side vector is perpendicular to both the line and the sight line, which turns the flat
    // strip's face toward the camera.
    const irr::core::vector3df view = NormalisedOrKept(origin - camera->getAbsolutePosition());
    const irr::core::vector3df side = NormalisedOrKept(dir.crossProduct(view));

    const irr::core::vector3df o = side * (2.0f * width_);
    const irr::core::vector3df corners[4] = {end_ + o, start_ + o, end_ - o, start_ - o};
    const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i)
        vertices_[i] = irr::video::S3DVertex(corners[i], irr::core::vector3df(0, 0, 0), colour,
                                             irr::core::vector2df(uv[i][0], uv[i][1]));

    const auto lifeMs = static_cast<irr::u32>(duration_ * 1000.0f);
    const irr::core::aabbox3df emission(-1, -1, -1, 1, 1, 1);
    if (first)
        if (CQVParticleSceneNode* head = GetPointSpriteNode(PointSpriteSlotForSize(kHeadParticleSize)))
        {
            head->SetEmitter(lifeMs, lifeMs, emission, colour, colour, irr::core::vector3df(0, 0, 0));
            head->EmitParticleWithLife(duration_ * 1000.0f, getAbsolutePosition());
        }

    float rate = 30.0f;
    if (graphicsLevel_ >= 1)
    {
        // Level 1 gives 55 to 69 particles a second, level 2 gives 80 to 108 and level 3 gives 105
        // to 147, drawn anew at each step.
        rate = static_cast<float>(55 + FastRandomNext() % 15);
        if (graphicsLevel_ >= 2)
            rate += static_cast<float>(25 + FastRandomNext() % 15);
        if (graphicsLevel_ >= 3)
            rate += static_cast<float>(25 + FastRandomNext() % 15);
    }
    // Fractions carry over between frames. Because accumulator_ starts at 10, the first step
    // releases a burst of about ten particles, and the rate then thins out as the remaining time
    // shrinks.
    accumulator_ += left * rate * dt;
    if (accumulator_ <= 1.0f)
        return;
    CQVParticleSceneNode* trail = GetPointSpriteNode(PointSpriteSlotForSize(kTrailParticleSize));
    if (trail != nullptr)
        trail->SetEmitter(lifeMs, lifeMs, emission, colour, colour, end_ * 0.005f);
    while (accumulator_ > 1.0f)
    {
        // t is the share of the way to the destination, and life shrinks with it: with 2 s left, a
        // particle at t = 0.25 lives 1500 ms and one near the far end vanishes almost at once.
        const float t = static_cast<float>(FastRandomNext()) / static_cast<float>(kFastRandomMax);
        irr::core::vector3df point = start_ + end_ * t;
        AbsoluteTransformation.transformVect(point);
        if (trail != nullptr)
            trail->EmitParticleWithLife((duration_ - elapsed_) * 1000.0f * (1.0f - t), point);
        accumulator_ -= 1.0f;
    }
}

bool WarpTrailNode::renderBrightPass()
{
    if (elapsed_ >= duration_)
        return true;
    irr::video::IVideoDriver* driver = SceneManager->getVideoDriver();
    driver->setTransform(irr::video::ETS_WORLD, AbsoluteTransformation);
    driver->setMaterial(material_);
    driver->drawIndexedTriangleList(vertices_, 4, indices_, 2);
    return true;
}

WeaponSafetyNode::WeaponSafetyNode(irr::scene::ISceneManager* sceneManager, ::Effect* owner)
    : UprightOverlayNode(nullptr, sceneManager, -1), owner_(owner)
{
    if (const auto* visage = owner != nullptr ? dynamic_cast<const WeaponSafetyVisage*>(owner->GetVisage()) : nullptr)
        safety_ = visage->safetyOn;
    LoadOnce(sceneManager->getVideoDriver(), "Textures/LevelUp/halo.png", haloTried, halo);
    material_.MaterialType = irr::video::EMT_ONETEXTURE_BLEND;
    material_.MaterialTypeParam = PackedBlend(kBlendAlpha);
    material_.Lighting = false;
    material_.ColorMaterial = irr::video::ECM_NONE;
    duration_ = DurationOf(owner);
    vertices_[0] = Corner(0.5f, 0.5f, 1, 1);
    vertices_[1] = Corner(0.5f, -0.5f, 1, 0);
    vertices_[2] = Corner(-0.5f, -0.5f, 0, 0);
    vertices_[3] = Corner(-0.5f, 0.5f, 0, 1);
}

float WeaponSafetyNode::Fade(float elapsed, float duration)
{
    if (duration <= 0.0f)
        return 0.0f;
    if (elapsed > 0.75f * duration)
        return (1.0f - elapsed / duration) * 4.0f;
    if (elapsed > 0.5f * duration)
        return 1.0f;
    return 2.0f * elapsed / duration;
}

float WeaponSafetyNode::Growth(float elapsed, float duration)
{
    if (duration <= 0.0f)
        return 0.0f;
    return std::min(elapsed * 1.8f / duration + 0.6f, 1.0f);
}

// Clamping to the duration makes the last fade exactly 0, which is what stops render from drawing.
float WeaponSafetyNode::Advance(float dt)
{
    elapsed_ = std::min(elapsed_ + dt, duration_);
    fade_ = Fade(elapsed_, duration_);
    return fade_;
}

irr::video::SColor WeaponSafetyNode::Colour(float fade) const
{
    const auto alpha = static_cast<irr::u32>(std::clamp(fade, 0.0f, 1.0f) * 255.0f);
    return safety_ != 0 ? irr::video::SColor(alpha, 0, 255, 0) : irr::video::SColor(alpha, 255, 0, 0);
}

// The product works from right to left: spin in the halo's plane, scale, then face the camera at
// the node's position. It divides by duration_, so call it with a duration above 0; render does,
// because a fade above 0 implies one.
irr::core::matrix4 WeaponSafetyNode::HaloTransform(const irr::scene::ICameraSceneNode& camera) const
{
    const float growth = Growth(elapsed_, duration_);
    const float size = owner_ != nullptr ? static_cast<float>(std::max(owner_->m_size, owner_->m_size2)) : 0.0f;
    irr::core::matrix4 scaling;
    scaling.setScale(irr::core::vector3df(size * growth, size * growth, growth));
    irr::core::matrix4 turn;
    turn.setRotationDegrees(irr::core::vector3df(0, 0, -180.0f * elapsed_ / duration_));
    return CSimpleSprite::FacingMatrix(camera.getAbsolutePosition(), camera.getTarget(), camera.getUpVector(),
                                       getAbsolutePosition()) *
           scaling * turn;
}

void WeaponSafetyNode::render()
{
    // The clock advances ahead of the camera check, so the effect still ends on time without a
    // camera.
    if (Advance(FrameStepSeconds()) <= 0.0f)
        return;
    const irr::scene::ICameraSceneNode* camera = SceneManager->getActiveCamera();
    irr::video::IVideoDriver* driver = SceneManager->getVideoDriver();
    if (camera == nullptr || driver == nullptr)
        return;
    const irr::video::SColor colour = Colour(fade_);
    for (irr::video::S3DVertex& vertex : vertices_)
        vertex.Color = colour;
    material_.setTexture(0, halo);
    driver->setTransform(irr::video::ETS_WORLD, HaloTransform(*camera));
    driver->setMaterial(material_);
    driver->drawIndexedTriangleList(vertices_, 4, indices_, 2);
}

irr::scene::ISceneNode* MakeWarpTrailNode(irr::scene::ISceneNode* container, SpaceObject& effect)
{
    auto* destination = dynamic_cast<DestinationEffect*>(&effect);
    irr::scene::ISceneManager* scene = container != nullptr ? container->getSceneManager() : GraphSceneManager();
    if (destination == nullptr || scene == nullptr)
        return nullptr;
    return new WarpTrailNode(container, scene, destination, rendering::FrameGraphicsLevel());
}

irr::scene::ISceneNode* MakeWeaponSafetyNode(SpaceObject& effect)
{
    auto* owner = dynamic_cast<::Effect*>(&effect);
    irr::scene::ISceneManager* scene = GraphSceneManager();
    if (owner == nullptr || scene == nullptr)
        return nullptr;
    return new WeaponSafetyNode(scene, owner);
}

} // namespace effects
