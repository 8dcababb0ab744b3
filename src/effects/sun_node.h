// A sun's scene-node tree from its declaration and size: a particle sun (type 0) spraying glow particles
// into the shared point-sprite node with a billboard at its centre, a textured sphere (type 1) with a
// noise shader at the higher levels, or a dark sun (type 2) of two wavy spheres round a dark core; an
// optional corona billboard and an optional point light whose reach follows the sun's scale.
#pragma once

#include <IShaderConstantSetCallBack.h>
#include <ISceneNode.h>
#include <ISceneNodeAnimator.h>
#include <SColor.h>

#include <cstdint>

class SunDeclaration;

namespace irr
{
class ILogger;
}
namespace irr::scene
{
class ILightSceneNode;
}

namespace rendering
{
class PostProcessor;
}

namespace effects
{

// Sprays glow particles into the point-sprite node of slot 6 from a sphere of its radius, one per
// millisecond of frame time (at most 1000 a frame).
class SunParticleNode : public irr::scene::ISceneNode
{
public:
    SunParticleNode(irr::scene::ISceneManager* sceneManager, float size, irr::video::SColor colourA,
                    irr::video::SColor colourB, int32_t graphicsLevel);

    void OnRegisterSceneNode() override;
    void render() override;
    const irr::core::aabbox3df& getBoundingBox() const override { return box_; }
    // Emits for the frame's elapsed milliseconds; the particles emitted.
    int32_t Emit(int64_t elapsedMs);
    int32_t Debt() const { return debt_; }
    float Radius() const { return radius_; }

private:
    int32_t debt_ = 0;
    irr::core::aabbox3df box_{-1, -1, -1, 1, 1, 1};
    irr::video::SColor colourA_;
    irr::video::SColor colourB_;
    float radius_;
    int32_t graphicsLevel_;
};

class SunSphereNoiseCallBack : public irr::video::IShaderConstantSetCallBack
{
public:
    explicit SunSphereNoiseCallBack(int32_t timeOffset) : timeOffset_(timeOffset) {}
    void OnSetMaterial(const irr::video::SMaterial& material) override;
    void OnSetConstants(irr::video::IMaterialRendererServices* services, irr::s32 userData) override;

private:
    irr::video::SColorf first_;
    irr::video::SColorf second_;
    float brightPass_ = 0.0f;
    int32_t timeOffset_;
};

// Keeps a light's reach at max(the sun's x scale, 20) x 25 x the factor.
class LightRadiusAnimator : public irr::scene::ISceneNodeAnimator
{
public:
    LightRadiusAnimator(irr::scene::ISceneNode* sun, float factor) : sun_(sun), factor_(factor) {}
    void animateNode(irr::scene::ISceneNode* node, irr::u32 timeMs) override;
    irr::scene::ISceneNodeAnimator* createClone(irr::scene::ISceneNode*, irr::scene::ISceneManager*) override
    {
        return nullptr;
    }

private:
    irr::scene::ISceneNode* sun_;
    float factor_;
};

// The world the sun is built in.
struct SunWorld
{
    irr::scene::ISceneManager* scene = nullptr;
    int32_t graphicsLevel = 0;
    rendering::PostProcessor* postProcessor = nullptr;
    // The lag killer's sixth entry.
    float detailFactor = 0.0f;
    // The engine device's logger (none: the program's log).
    irr::ILogger* logger = nullptr;
};

// The sun's root node (null for a null declaration or scene), made without a parent; the light, when the
// declaration asks for one and a slot is given, goes into the slot.
irr::scene::ISceneNode* BuildSunNode(const SunDeclaration* declaration, float size, irr::scene::ISceneNode** light,
                                     const SunWorld& world);
// The sphere mesh's name and segment count for the size.
const char* SunSphereMeshName(float size, int32_t graphicsLevel, float detailFactor, int32_t* segments);
// The noise shader's material type, -1 before a sun made it or where it does not compile.
int32_t SunMaterialType();

} // namespace effects
