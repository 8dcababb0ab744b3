/*
 * Plays an explosion made of a flash, drifting animated puffs, sparks and a refraction bubble. The
 * animation advances inside render: each call takes the game time since the previous one, moves
 * the elapsed time on and adds sprites in proportion. The graphics level decides which parts
 * appear and how many sprites are made. The textures are shared by all nodes and loaded by the
 * first one that has a driver.
 */
#include "effects/billboard_explosion_node.h"

#include "core/fast_random.h"
#include "core/process_values.h"
#include "effects/effect_node_common.h"
#include "effects/point_sprite_node.h"
#include "model/objects/explosion.h"
#include "rendering/frame_steps.h"
#include "rendering/graph_services.h"
#include "rendering/node_animators.h"
#include "rendering/post_processor.h"

#include <ISceneManager.h>
#include <IVideoDriver.h>

#include <algorithm>
#include <cmath>

namespace effects
{
namespace
{
constexpr float kPi = 3.14159265f;
// In seconds. The factors 2.6666667 and 1.3333334 in render are 2 and 1 divided by this value, so
// the three must change together.
constexpr float kFlashTime = 0.75f;

struct ExplosionTextures
{
    irr::video::ITexture* explode[3] = {};
    irr::video::ITexture* bump = nullptr;
    irr::video::ITexture* halo = nullptr;
    // One loaded texture is enough to end loading, while a set whose loads all failed is tried
    // again by the next node.
    bool Empty() const { return !explode[0] && !explode[1] && !explode[2] && !bump && !halo; }
};
ExplosionTextures explosionTextures;

irr::video::ITexture* Load(irr::video::IVideoDriver* driver, const char* path)
{
    irr::video::ITexture* texture = driver->getTexture(path);
    // The additional reference keeps the shared pointer valid even if the driver's cache releases
    // its own.
    if (texture != nullptr)
        texture->grab();
    return texture;
}

void SetUpSpriteMaterial(irr::video::SMaterial& material, irr::video::ITexture* texture)
{
    material.setTexture(0, texture);
    material.MaterialType = irr::video::EMT_ONETEXTURE_BLEND;
    material.MaterialTypeParam = PackedBlend(kBlendAlpha);
    material.Lighting = false;
    material.ColorMaterial = irr::video::ECM_NONE;
    // Without depth writes, overlapping translucent sprites do not cut holes into each other.
    material.ZWriteEnable = false;
    material.ZBuffer = irr::video::ECFN_NEVER;
}

float ClockSeconds()
{
    return static_cast<float>(GameClock) * 0.001f;
}
} // namespace

// The last time starts at the present clock, so that the first step does not span all the game
// time before the explosion.
BillboardExplosionNode::BillboardExplosionNode(irr::scene::ISceneManager* sceneManager, Explosion* explosion)
    : UprightEffectNode(nullptr, sceneManager, -1), explosion_(explosion), lastTime_(ClockSeconds())
{
    // The result is in seconds: a lifetime of 5000 gives a duration of 4.
    if (explosion != nullptr)
        duration_ = static_cast<float>(explosion->m_lifetime) * 0.0008f;
    irr::video::IVideoDriver* driver = sceneManager != nullptr ? sceneManager->getVideoDriver() : nullptr;
    if (explosionTextures.Empty() && driver != nullptr)
    {
        explosionTextures.bump = Load(driver, "Textures/Misc/warpBump.png");
        explosionTextures.halo = Load(driver, "Textures/Explosions/halo.png");
        explosionTextures.explode[0] = Load(driver, "Textures/Explosions/explode1.png");
        explosionTextures.explode[1] = Load(driver, "Textures/Explosions/explode2.png");
        explosionTextures.explode[2] = Load(driver, "Textures/Explosions/explode3.png");
    }
    SetUpSpriteMaterial(halo_, explosionTextures.halo);
}

// Reads the size at every call. A size of 40 gives 60, while zero or no explosion falls back to
// 50.
float BillboardExplosionNode::Radius() const
{
    const int16_t size = explosion_ != nullptr ? explosion_->m_size : 0;
    return size == 0 ? 50.0f : static_cast<float>(size) * 1.5f;
}

void BillboardExplosionNode::OnRegisterSceneNode()
{
    if (IsVisible)
        SceneManager->registerNodeForRendering(this, static_cast<irr::scene::E_SCENE_NODE_RENDER_PASS>(32), 0.0f);
    ISceneNode::OnRegisterSceneNode();
}

void BillboardExplosionNode::render()
{
    // The elapsed time is capped at the duration, so this holds from the render after the one that
    // reaches the end.
    if (elapsed_ >= duration_)
        return;
    const int32_t level = rendering::FrameGraphicsLevel();
    const float now = ClockSeconds();
    // Covers the whole gap since the last render, so if the node was not drawn for a while, the
    // next step is correspondingly long.
    const float dt = now - lastTime_;
    lastTime_ = now;
    elapsed_ = std::min(elapsed_ + dt, duration_);
    const float r = Radius();
    irr::video::IVideoDriver* driver = SceneManager->getVideoDriver();
    irr::scene::ICameraSceneNode* camera = SceneManager->getActiveCamera();

    // Happens once, shortly after the start. The flag is cleared before the level is tested, so
    // raising the graphics level later does not bring the bubble back.
    if (refractionPending_ && elapsed_ > 0.15f)
    {
        refractionPending_ = false;
        rendering::PostProcessor* post = rendering::GetPostProcessor();
        if (level >= 2 && post != nullptr)
            if (rendering::RefractionNode* bubble = post->AddRefractionNode(
                    1, explosionTextures.bump, getPosition(), 0.7f * (duration_ - elapsed_), 3.5f * r, 1.0f))
            {
                auto* follow = new rendering::RefractionFollowAnimator(bubble);
                addAnimator(follow);
                // The node took its own reference in addAnimator, so the one from new is given up
                // here.
                follow->drop();
            }
    }

    if (level >= 2)
    {
        // At 0.375 seconds grow is 1 and fade 0.5, which gives a sprite scale of r and an alpha of
        // 127. After the flash time both are zero; the lower bound keeps the fade from going
        // negative before the unsigned cast.
        const float grow = elapsed_ < kFlashTime ? elapsed_ * 2.6666667f : 0.0f;
        const float fade = std::max((kFlashTime - elapsed_) * 1.3333334f, 0.0f);
        flash_.material = halo_;
        const irr::video::SColor colour(static_cast<irr::u32>(fade * 255.0f), 117, 48, 0);
        for (irr::video::S3DVertex& vertex : flash_.vertices)
            vertex.Color = colour;
        flash_.position = getPosition();
        flash_.rotation = elapsed_ * kPi;
        flash_.scale = irr::core::vector3df(grow * r, grow * r, 0.0f);
        flash_.Draw(driver, camera);
    }

    // Puffs per second, drawn anew each render: 5 at level 0, 10 to 14 at level 1, and more at
    // higher levels, but only for smaller explosions.
    float rate = 5.0f;
    if (level > 0)
    {
        rate = 10.0f + static_cast<float>(FastRandomNext() % 5);
        if (level >= 2 && r < 100.0f)
            rate += 5.0f + static_cast<float>(FastRandomNext() % 5);
        if (level >= 3 && r < 200.0f)
            rate += 5.0f + static_cast<float>(FastRandomNext() % 5);
    }
    const float remaining = duration_ > 0.0f ? 1.0f - elapsed_ / duration_ : 0.0f;
    // Carries fractions between frames. Steps of 0.5 reach 0.5, then 1.0, which is not yet enough,
    // then 1.5, which releases one puff and keeps 0.5.
    spriteAccumulator_ += remaining * rate * dt;
    while (spriteAccumulator_ > 1.0f)
    {
        SExplosionBillboard puff;
        SetUpSpriteMaterial(puff.material, explosionTextures.explode[FastRandomNext() % 3]);
        // Each puff lives exactly as long as the explosion has left, so all of them end together.
        puff.lifetime = duration_ - elapsed_;
        // Drawing into locals fixes the order of the random calls, which evaluation inside the
        // constructor arguments would leave open.
        const float r1 = RandomFloat(), r2 = RandomFloat(), r3 = RandomFloat(), r4 = RandomFloat();
        // A draw of 0.5 means no offset and a draw of 1 means 0.35 r. The velocity below uses the
        // same range per second.
        puff.position = getPosition() + irr::core::vector3df((r3 * 0.7f - 0.35f) * r, (r4 * 0.7f - 0.35f) * r, 0);
        puff.velocity = irr::core::vector3df((r1 * 0.7f - 0.35f) * r, (r2 * 0.7f - 0.35f) * r, 0);
        puffs_.push_back(puff);
        spriteAccumulator_ -= 1.0f;
    }

    // The index advances only when nothing was erased, because erasing moves the next puff into
    // the current slot.
    for (irr::u32 i = 0; i < puffs_.size();)
    {
        SExplosionBillboard& puff = puffs_[i];
        puff.age = std::min(puff.age + dt, puff.lifetime);
        puff.position += puff.velocity * dt;
        // One sprite object draws every puff, so its material, texture coordinates, place, colour
        // and scale are all rewritten each time.
        puff_.material = puff.material;
        // Picks one of eight images laid out four by two. A lifetime of 2 and an age of 0.6 give
        // 2.4, so frame 2 at u 0.5, v 0. At full age the result is 8, which the clamp brings back
        // to 7.
        const int frame = puff.lifetime > 0.0f ? std::clamp(static_cast<int>(8.0f / puff.lifetime * puff.age), 0, 7)
                                               : 7;
        const float u = 0.25f * static_cast<float>(frame % 4);
        const float v = 0.5f * static_cast<float>(frame / 4);
        puff_.vertices[0].TCoords.set(u + 0.25f, v + 0.5f);
        puff_.vertices[1].TCoords.set(u + 0.25f, v);
        puff_.vertices[2].TCoords.set(u, v);
        puff_.vertices[3].TCoords.set(u, v + 0.5f);
        puff_.position = puff.position;
        // Drives fading and growth together: halfway through, the alpha is 127 and the scale 1.5
        // r.
        const float f = puff.lifetime > 0.0f ? puff.age / puff.lifetime : 1.0f;
        const irr::video::SColor colour(static_cast<irr::u32>((1.0f - f) * 255.0f), 255, 255, 255);
        for (irr::video::S3DVertex& vertex : puff_.vertices)
            vertex.Color = colour;
        puff_.scale = irr::core::vector3df(3.0f * f * r, 3.0f * f * r, 0.0f);
        puff_.Draw(driver, camera);
        if (puff.age >= puff.lifetime)
            puffs_.erase(i);
        else
            ++i;
    }

    float sparkRate = 5.0f;
    // Each level reached adds 0 to 4 to the rate, so level 3 yields 5 to 17 sparks per second
    // before the fade towards the end.
    for (int32_t step = 1; step <= 3; ++step)
        if (level >= step)
            sparkRate += static_cast<float>(FastRandomNext() % 5);
    sparkAccumulator_ += remaining * sparkRate * dt;
    CQVParticleSceneNode* sparks = GetPointSpriteNode(kExplosionSpriteSlot);
    while (sparkAccumulator_ > 1.0f)
    {
        sparkAccumulator_ -= 1.0f;
        // The accumulator is drained even without a spark node, so no backlog bursts out once one
        // exists.
        if (sparks == nullptr)
            continue;
        const float dx = 2.0f * RandomFloat() - 1.0f;
        const float dy = 2.0f * RandomFloat() - 1.0f;
        const auto life = static_cast<irr::u32>(duration_ * 1000.0f);
        sparks->SetEmitter(life, life, irr::core::aabbox3df(-1, -1, -1, 1, 1, 1), irr::video::SColor(0xff5555ff),
                           irr::video::SColor(0xff9999ff), irr::core::vector3df(dx, dy, 0));
        // The spark gets only the remaining time in milliseconds: 1 second into a 4 second
        // explosion that is 3000, while the emitter above is given the full 4000.
        sparks->EmitParticleWithLife((duration_ - elapsed_) * 1000.0f, getPosition());
    }
}

// Returns null for an object that is not an explosion or when there is no scene manager. The node
// is created without a parent, so the caller has to attach it.
irr::scene::ISceneNode* MakeBillboardExplosionNode(SpaceObject& object)
{
    auto* explosion = dynamic_cast<Explosion*>(&object);
    irr::scene::ISceneManager* scene = GraphSceneManager();
    if (explosion == nullptr || scene == nullptr)
        return nullptr;
    return new BillboardExplosionNode(scene, explosion);
}

} // namespace effects
