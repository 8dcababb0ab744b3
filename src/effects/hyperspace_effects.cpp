/*
 * Plays the jump effects as scene nodes that draw in screen space and time themselves from the
 * game clock. A Start function creates a node and leaves the scene graph as its only holder; each
 * draw then takes the clock step, advances the elapsed time, draws, and calls Finish when the time
 * has run out. The progress becomes a factor between 0 and 1 that drives the warp strength or the
 * streak ring. The streak texture is shared by the whole process.
 */
#include "effects/hyperspace_effects.h"

#include "core/fast_random.h"
#include "core/process_values.h"
#include "effects/effect_node_common.h"
#include "rendering/materials/screen_effect_callbacks.h"
#include "rendering/post_processor.h"

#include <ISceneManager.h>
#include <IVideoDriver.h>

#include <algorithm>
#include <cmath>

namespace effects
{
namespace
{
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kSpawnDelay = 0.01f;
constexpr float kStreakScale = 0.033f;
constexpr irr::u32 kVeilColour = 0x66666666;
constexpr irr::u32 kWhite = 0xFFFFFFFF;

struct OnceTexture
{
    bool tried = false;
    irr::video::ITexture* texture = nullptr;
};
OnceTexture warpDiamond;

irr::core::matrix4 Identity()
{
    return irr::core::matrix4();
}

void SetColours(CSprite& sprite, irr::video::SColor colour)
{
    for (irr::video::S3DVertex& vertex : sprite.vertices)
        vertex.Color = colour;
}
} // namespace

float JumpInWarpFactor(float elapsed)
{
    // Falls to 0 at 0.8 s, the length of the jump in: after 0.4 s it is 1 - 1.25 * 0.4 = 0.5.
    return std::clamp(1.0f - 1.25f * elapsed, 0.0f, 1.0f);
}

float LowDetailRingFactor(float elapsed, float duration)
{
    // Avoids dividing by zero. With a duration of 0.5 s, an elapsed 0.125 s gives 1 - 0.25 = 0.75.
    if (duration <= 0.0f)
        return 0.0f;
    return std::clamp(1.0f - elapsed / duration, 0.0f, 1.0f);
}

HyperspaceNode::HyperspaceNode(irr::scene::ISceneManager* sceneManager)
    : ISceneNode(sceneManager->getRootSceneNode(), sceneManager, -1), lastUpdate_(GameClock)
{
    // The node draws across the screen wherever the camera looks, so culling by its small box at
    // the origin would wrongly drop it.
    setAutomaticCulling(irr::scene::EAC_OFF);
}

void HyperspaceNode::OnRegisterSceneNode()
{
    if (IsVisible)
        SceneManager->registerNodeForRendering(this, irr::scene::ESNRP_TRANSPARENT_EFFECT, 0.0f);
    ISceneNode::OnRegisterSceneNode();
}

float HyperspaceNode::StepSeconds()
{
    const int64_t now = GameClock;
    const float dt = static_cast<float>(now - lastUpdate_) * 0.001f;
    // Each call consumes the interval, so a node must call this just once per draw; a second call
    // in the same frame would return about 0.
    lastUpdate_ = now;
    return dt;
}

void HyperspaceNode::Finish()
{
    if (finished_)
        return;
    // Queued instead of removed at once because this runs inside the node's own render. The flag
    // keeps a further draw from queueing it again.
    finished_ = true;
    SceneManager->addToDeletionQueue(this);
}

CHyperSpaceEffect::CHyperSpaceEffect(irr::scene::ISceneManager* sceneManager) : HyperspaceNode(sceneManager) {}

void CHyperSpaceEffect::render()
{
    const float dt = StepSeconds();
    irr::video::IVideoDriver* driver = SceneManager->getVideoDriver();
    driver->setTransform(irr::video::ETS_VIEW, Identity());
    driver->setTransform(irr::video::ETS_PROJECTION, Identity());
    if (rendering::PostProcessor* post = rendering::GetPostProcessor())
    {
        // The finished picture is copied into a texture first, since the quad then samples it
        // while drawing back over the screen.
        irr::video::ITexture* screen = post->Target(rendering::kSceneColour);
        driver->copyRenderTarget(nullptr, screen, false);
        irr::video::SMaterial& material = quad_.getMaterial();
        material.setTexture(0, screen);
        material.Lighting = true;
        material.MaterialType = static_cast<irr::video::E_MATERIAL_TYPE>(post->Material(rendering::kScreenWarp));
    }
    elapsed_ += dt;
    // The factor is a global shared with the warp material, so it has to be set before the quad is
    // drawn.
    materials::ScreenWarpFactor = JumpInWarpFactor(elapsed_);
    quad_.render(driver);
    if (elapsed_ > kJumpInSeconds)
        Finish();
}

CHyperSpaceOutEffectHigh::CHyperSpaceOutEffectHigh(irr::scene::ISceneManager* sceneManager)
    : HyperspaceNode(sceneManager)
{
}

irr::core::vector3df CHyperSpaceOutEffectHigh::SpritePosition(int32_t a, int32_t b, irr::core::dimension2du screen)
{
    // The remainder keeps the sprite on the screen, and a zero size yields 0 instead of a division
    // by zero. On 1920 x 1080, a = 2000 and b = 5000 give x = 1160 and y = 920.
    const auto wrap = [](int32_t value, irr::u32 size) { return size == 0 ? 0 : value % static_cast<int32_t>(size); };
    return irr::core::vector3df(static_cast<float>(wrap(b, screen.Width)), static_cast<float>(wrap(a, screen.Height)),
                                0.0f);
}

void CHyperSpaceOutEffectHigh::render()
{
    const float dt = StepSeconds();
    elapsed_ += dt;
    spawnTime_ += dt;
    // The spawn time is not reset, so once past the delay each draw asks for another sprite.
    if (spawnTime_ > kSpawnDelay)
    {
        irr::video::IVideoDriver* driver = SceneManager->getVideoDriver();
        irr::video::ITexture* bump = WarpBumpTexture(driver);
        // Separate statements fix the order of the two draws, which function arguments would not.
        // They are taken even without a post processor.
        const int32_t a = FastRandomNext();
        const int32_t b = FastRandomNext();
        if (rendering::PostProcessor* post = rendering::GetPostProcessor())
            post->AddRefractionNode(0, bump, SpritePosition(a, b, driver->getScreenSize()), 1.0f, 2.0f, 3.0f);
    }
    if (elapsed_ > kJumpOutSeconds)
        Finish();
}

// A reversed effect starts at the full duration, where the ring factor is 0, and counts down to 0,
// where it is 1.
CHyperSpaceEffectLow::CHyperSpaceEffectLow(float duration, irr::scene::ISceneManager* sceneManager, bool reversed)
    : HyperspaceNode(sceneManager), elapsed_(reversed ? duration : 0.0f), duration_(duration), reversed_(reversed)
{
    irr::video::SMaterial& material = sprite_.getMaterial();
    material.MaterialType = irr::video::EMT_ONETEXTURE_BLEND;
    material.MaterialTypeParam = PackedBlend(kBlendAlpha);
    for (float& angle : angles_)
        angle = RandomFloat();
    for (float& radius : radii_)
        radius = RandomFloat();
}

irr::core::vector3df CHyperSpaceEffectLow::StreakPosition(int32_t i, float g) const
{
    // Angles are stored as fractions of a turn. An angle of 0.25 with radius 0.5 and g = 0.25
    // gives r = 0.75 and the position (-1.5, 0), already beyond the screen edge at -1.
    const float a = angles_[i] * 360.0f * kDegreesToRadians;
    const float r = radii_[i] + g;
    return irr::core::vector3df(-2.0f * std::sin(a) * r, 2.0f * std::cos(a) * r, 0.0f);
}

void CHyperSpaceEffectLow::render()
{
    const float dt = StepSeconds();
    irr::video::IVideoDriver* driver = SceneManager->getVideoDriver();
    driver->setTransform(irr::video::ETS_VIEW, Identity());
    driver->setTransform(irr::video::ETS_PROJECTION, Identity());
    elapsed_ += reversed_ ? -dt : dt;
    const float g = LowDetailRingFactor(elapsed_, duration_);

    irr::video::SMaterial& material = sprite_.getMaterial();
    // One sprite serves both the veil and the streaks, so the texture, scale, position and
    // rotation left by the previous frame's last streak must be set back here.
    material.setTexture(0, nullptr);
    SetColours(sprite_, BlendColours(irr::video::SColor(kVeilColour), irr::video::SColor(0), g));
    sprite_.scaleX = sprite_.scaleY = 1.0f;
    sprite_.depthScale = 0.0f;
    sprite_.position = sprite_.rotation = irr::core::vector3df(0, 0, 0);
    sprite_.DrawScreenSpace(driver);

    material.setTexture(0, LoadOnce(driver, "Textures/Misc/warpDiamond.png", warpDiamond.tried, warpDiamond.texture));
    SetColours(sprite_, BlendColours(irr::video::SColor(kWhite), irr::video::SColor(0), g));
    sprite_.scaleX = sprite_.scaleY = kStreakScale;
    for (int32_t i = 0; i < kHyperspaceStreaks; ++i)
    {
        sprite_.position = StreakPosition(i, g);
        // Turned by the same angle that placed it, so the streak keeps its alignment with the
        // ring's radius.
        sprite_.rotation = irr::core::vector3df(0, 0, angles_[i] * 360.0f);
        sprite_.DrawScreenSpace(driver);
    }
    // Checked after drawing, so the last frame still shows, with the factor clamped to its end
    // value.
    if (reversed_ ? elapsed_ <= 0.0f : elapsed_ >= duration_)
        Finish();
}

void StartHyperspaceOut(irr::scene::ISceneManager* sceneManager, bool postProcessor, int32_t graphicsLevel)
{
    if (sceneManager == nullptr)
        return;
    // The root node took its own reference when the constructor attached the node; dropping ours
    // lets the scene's removal delete it.
    if (postProcessor && graphicsLevel > 1)
        (new CHyperSpaceOutEffectHigh(sceneManager))->drop();
    else
        StartHyperspaceLow(sceneManager, kJumpOutSeconds, true);
}

void StartHyperspaceIn(irr::scene::ISceneManager* sceneManager)
{
    if (sceneManager != nullptr)
        (new CHyperSpaceEffect(sceneManager))->drop();
}

void StartHyperspaceLow(irr::scene::ISceneManager* sceneManager, float duration, bool reversed)
{
    if (sceneManager != nullptr)
        (new CHyperSpaceEffectLow(duration, sceneManager, reversed))->drop();
}

} // namespace effects
