// The glow around an object that levels up: a camera-facing cyan quad that swells and fades in and out over
// the effect's lifetime, with one or two counter-rotating halos on top at the higher graphics levels.
#pragma once

#include "effects/effect_node_common.h"

#include <S3DVertex.h>

#include <cstdint>

class Effect;
class SpaceObject;

namespace effects
{

class LevelUpNode : public UprightEffectNode
{
public:
    // Without a parent; loads the shared textures when they are still missing.
    LevelUpNode(irr::scene::ISceneManager* sceneManager, ::Effect* effect);

    void OnRegisterSceneNode() override;
    void render() override;
    const irr::core::aabbox3df& getBoundingBox() const override { return box_; }
    irr::u32 getMaterialCount() const override { return 1; }
    irr::video::SMaterial& getMaterial(irr::u32) override { return material_; }

    float Elapsed() const { return elapsed_; }
    float Fade() const { return fade_; }
    // The opacity after the given time of the given lifetime (0 for a lifetime of 0 or less).
    static float FadeAt(float elapsed, float duration);
    // The size factor after the given time of the given lifetime.
    static float GrowthAt(float elapsed, float duration);

private:
    void DrawQuad(irr::video::IVideoDriver& driver, irr::video::ITexture* texture,
                  const irr::core::matrix4& world);

    ::Effect* effect_;
    float elapsed_ = 0.0f;
    float duration_;
    float fade_ = 0.0f;
    irr::core::aabbox3df box_{-1, -1, -1, 1, 1, 1};
    irr::video::SMaterial material_;
    irr::video::S3DVertex vertices_[4];
};

// The level-up visage's node for an effect object, made with no parent; null without a scene.
irr::scene::ISceneNode* MakeLevelUpNode(SpaceObject& effect);

} // namespace effects
