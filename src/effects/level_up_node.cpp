/*
 * Draws the level-up glow as camera-facing quads whose size, opacity and rotation all follow from
 * the elapsed share of the effect's lifetime. Each render advances the time by the frame step,
 * derives fade and growth from it, colours the four shared vertices, and draws the same quad up to
 * three times with different world matrices. Textures are shared by all nodes of this kind. The
 * effect object is only borrowed and is read at each visible draw, so it must still exist then.
 */
#include "effects/level_up_node.h"

#include "core/process_values.h"
#include "model/objects/effect.h"
#include "rendering/frame_steps.h"
#include "rendering/graph_services.h"
#include "rendering/rendering_manager.h"
#include "rendering/sprites.h"

#include <ICameraSceneNode.h>
#include <ISceneManager.h>

#include <algorithm>

namespace effects
{
namespace
{
// Two triangles that share the diagonal between corners 0 and 2.
constexpr irr::u16 kQuadIndices[6] = {0, 2, 1, 0, 3, 2};

struct LevelUpTextures
{
    bool particleTried = false;
    irr::video::ITexture* particle = nullptr;
    bool haloTried = false;
    irr::video::ITexture* halo = nullptr;
};

LevelUpTextures& Textures()
{
    static LevelUpTextures textures;
    return textures;
}

irr::core::matrix4 Scaled(float xy, float z)
{
    irr::core::matrix4 scale;
    scale.setScale(irr::core::vector3df(xy, xy, z));
    return scale;
}

irr::core::matrix4 TurnedAboutZ(float degrees)
{
    irr::core::matrix4 turn;
    turn.setRotationDegrees(irr::core::vector3df(0, 0, degrees));
    return turn;
}
} // namespace

// The lifetime comes in milliseconds and is kept in seconds. Without an effect it is 0, which
// makes the fade 0 and the node draw nothing.
LevelUpNode::LevelUpNode(irr::scene::ISceneManager* sceneManager, ::Effect* effect)
    : UprightEffectNode(nullptr, sceneManager, -1), effect_(effect),
      duration_(effect != nullptr ? static_cast<float>(effect->m_effectValue) * 0.001f : 0.0f)
{
    irr::video::IVideoDriver* driver = sceneManager->getVideoDriver();
    LevelUpTextures& textures = Textures();
    LoadOnce(driver, "Textures/LevelUp/particle4.png", textures.particleTried, textures.particle);
    LoadOnce(driver, "Textures/LevelUp/halo.png", textures.haloTried, textures.halo);
    material_.Lighting = false;
    material_.ColorMaterial = irr::video::ECM_NONE;
    material_.MaterialType = irr::video::EMT_ONETEXTURE_BLEND;
    material_.MaterialTypeParam = PackedBlend(kBlendAlpha);
    const irr::core::vector3df normal(0, 0, -1);
    const irr::video::SColor white(0xFFFFFFFF);
    // The quad has sides of length 1 centred on the origin, so the scale in the world matrix is
    // directly its edge length.
    vertices_[0] = irr::video::S3DVertex(irr::core::vector3df(0.5f, 0.5f, 0), normal, white, {1, 1});
    vertices_[1] = irr::video::S3DVertex(irr::core::vector3df(0.5f, -0.5f, 0), normal, white, {1, 0});
    vertices_[2] = irr::video::S3DVertex(irr::core::vector3df(-0.5f, -0.5f, 0), normal, white, {0, 0});
    vertices_[3] = irr::video::S3DVertex(irr::core::vector3df(-0.5f, 0.5f, 0), normal, white, {0, 1});
}

float LevelUpNode::FadeAt(float elapsed, float duration)
{
    if (duration <= 0.0f)
        return 0.0f;
    // Rises over the first half, holds at 1 until three quarters, then falls to 0, with no jump
    // between the parts. For 4 s: 0.5 after 1 s, 1 from 2 s to 3 s, 0.5 again at 3.5 s.
    if (elapsed > 0.75f * duration)
        return (1.0f - elapsed / duration) * 4.0f;
    if (elapsed > 0.5f * duration)
        return 1.0f;
    return 2.0f * elapsed / duration;
}

float LevelUpNode::GrowthAt(float elapsed, float duration)
{
    if (duration <= 0.0f)
        return 0.0f;
    // Starts at 0.6 and reaches full size after about 22 percent of the lifetime. For 4 s, 0.5 s
    // gives 0.225 + 0.6 = 0.825.
    return std::min(elapsed * 1.8f / duration + 0.6f, 1.0f);
}

void LevelUpNode::OnRegisterSceneNode()
{
    if (IsVisible)
        SceneManager->registerNodeForRendering(this, static_cast<irr::scene::E_SCENE_NODE_RENDER_PASS>(128),
                                               0.0f);
    ISceneNode::OnRegisterSceneNode();
}

void LevelUpNode::render()
{
    const float dt = static_cast<float>(GameClock - rendering::PreviousFrameTime()) * 0.001f;
    // The step is that of the whole frame, so drawing the node twice in one frame would age it
    // twice. The inner maximum keeps the clamp's upper bound from falling below its lower one.
    elapsed_ = std::clamp(elapsed_ + dt, 0.0f, std::max(duration_, 0.0f));
    fade_ = FadeAt(elapsed_, duration_);
    // Also guards the division by the lifetime further down, since a lifetime of 0 or less always
    // has a fade of 0.
    if (fade_ <= 0.0f)
        return;
    irr::scene::ICameraSceneNode* camera = SceneManager->getActiveCamera();
    irr::video::IVideoDriver* driver = SceneManager->getVideoDriver();
    if (camera == nullptr || driver == nullptr)
        return;
    // The sprites' camera-facing frame, at the node's position.
    const irr::core::matrix4 facing =
        CSimpleSprite::FacingMatrix(camera->getPosition(), camera->getTarget(), camera->getUpVector(), getPosition());
    const float size =
        effect_ != nullptr ? static_cast<float>(std::max(effect_->m_size, effect_->m_size2)) : 0.0f;
    const float growth = GrowthAt(elapsed_, duration_);
    const irr::video::SColor colour(static_cast<irr::u32>(std::min(fade_, 1.0f) * 255.0f), 0, 255, 255);
    for (irr::video::S3DVertex& vertex : vertices_)
        vertex.Color = colour;
    const LevelUpTextures& textures = Textures();
    // The depth scale leaves out the size, which changes nothing because all the vertices lie at z
    // = 0.
    DrawQuad(*driver, textures.particle, facing * Scaled(size * growth, growth));
    const int32_t level = rendering::FrameGraphicsLevel();
    // Half a turn over the lifetime: 2 s into 4 s gives 90 degrees.
    const float turn = 180.0f * elapsed_ / duration_;
    // The matrices apply from right to left, so the halo is turned in its own plane, then scaled,
    // then faced to the camera. Level 3 adds a larger one turning the other way.
    if (level >= 2)
        DrawQuad(*driver, textures.halo,
                 facing * Scaled(1.2f * size * growth, 1.2f * growth) * TurnedAboutZ(-turn));
    if (level >= 3)
        DrawQuad(*driver, textures.halo,
                 facing * Scaled(1.6f * size * growth, 1.6f * growth) * TurnedAboutZ(turn));
}

void LevelUpNode::DrawQuad(irr::video::IVideoDriver& driver, irr::video::ITexture* texture,
                           const irr::core::matrix4& world)
{
    // The one material is reused for each quad, so the texture must be in place before the driver
    // receives it.
    material_.setTexture(0, texture);
    driver.setTransform(irr::video::ETS_WORLD, world);
    driver.setMaterial(material_);
    driver.drawIndexedTriangleList(vertices_, 4, kQuadIndices, 2);
}

irr::scene::ISceneNode* MakeLevelUpNode(SpaceObject& effect)
{
    irr::scene::ISceneManager* scene = GraphSceneManager();
    // The cast asks for the game object's class in the global namespace and yields null for any
    // other kind of object.
    auto* object = dynamic_cast<::Effect*>(&effect);
    if (scene == nullptr || object == nullptr)
        return nullptr;
    // Made without a parent, so the caller receives the initial reference and must attach or drop
    // the node.
    return new LevelUpNode(scene, object);
}

} // namespace effects
