// A small particle system of its own: particles are points in world space that move in a straight line,
// fade from their start colour to the node's end colour and die; all live particles of a node are drawn
// in one call as point sprites. The game set-up makes 13 such nodes, each with one look, into which the
// effects emit by slot.
#pragma once

#include <IShaderConstantSetCallBack.h>
#include <IVideoDriver.h>
#include <ISceneNode.h>
#include <S3DVertex.h>
#include <SMaterial.h>

#include <array>
#include <cstdint>
#include <vector>

namespace effects
{

inline constexpr int32_t kPointSpriteSlots = 13;
inline constexpr int32_t kSunSpriteSlot = 6;
inline constexpr int32_t kExplosionSpriteSlot = 7;

class PointSpriteCB : public irr::video::IShaderConstantSetCallBack
{
public:
    void OnSetMaterial(const irr::video::SMaterial& material) override { pointSize_ = material.Thickness; }
    void OnSetConstants(irr::video::IMaterialRendererServices* services, irr::s32 userData) override;
    // What "PSize" receives for a render target of the height.
    float SpriteSize(irr::u32 targetHeight) const;

private:
    float pointSize_ = 0.0f;
};

class CQVParticleSceneNode : public irr::scene::ISceneNode
{
public:
    struct Particle
    {
        float remainingLife;
        float totalLife;
        irr::video::SColor startColour;
        irr::core::vector3df velocity;
    };

    // graphicsLevel: above 0 the point-sprite shader (when it compiles), else the add-colour material.
    CQVParticleSceneNode(float pointSize, irr::scene::ISceneNode* parent, irr::scene::ISceneManager* sceneManager,
                         irr::video::SColor endColour, int32_t graphicsLevel);
    ~CQVParticleSceneNode() override;

    void SetEmitter(irr::u32 minimumLife, irr::u32 lifeRange, const irr::core::aabbox3df& box,
                    irr::video::SColor colourA, irr::video::SColor colourB, const irr::core::vector3df& velocity);
    void SetVelocity(const irr::core::vector3df& velocity) { velocity_ = velocity; }
    void EmitParticle(const irr::core::vector3df& position);
    void EmitParticleWithLife(float lifeMs, const irr::core::vector3df& position);

    void OnRegisterSceneNode() override;
    void OnAnimate(irr::u32 timeMs) override;
    void render() override;
    const irr::core::aabbox3df& getBoundingBox() const override { return box_; }
    irr::video::SMaterial& getMaterial(irr::u32) override { return material_; }
    irr::u32 getMaterialCount() const override { return 1; }
    // 'q', 'v', 'p', 'a' from the lowest byte up.
    irr::scene::ESCENE_NODE_TYPE getType() const override { return kType; }
    static constexpr irr::scene::ESCENE_NODE_TYPE kType = static_cast<irr::scene::ESCENE_NODE_TYPE>(0x61707671);

    void SetRenderPass(irr::u32 pass) { pass_ = pass; }
    irr::u32 RenderPass() const { return pass_; }
    size_t ParticleCount() const { return particles_.size(); }
    const std::vector<irr::video::S3DVertex>& Vertices() const { return vertices_; }
    const std::vector<Particle>& Particles() const { return particles_; }
    bool IsIntact() const;
    // The update interval of the graphics level (ms).
    static irr::u32 UpdateInterval(int32_t graphicsLevel);

private:
    irr::u32 guard1_ = 0x55555555;
    irr::u32 guard2_ = 0x55555555;
    irr::video::IVideoDriver* driver_;
    irr::u32 pass_ = 32;
    std::vector<irr::video::S3DVertex> vertices_;
    std::vector<Particle> particles_;
    std::vector<irr::u32> indices_;
    irr::video::SMaterial material_;
    irr::u32 minimumLife_ = 0;
    irr::u32 lifeRange_ = 0;
    irr::core::aabbox3df emissionBox_{-1, -1, -1, 1, 1, 1};
    irr::video::SColor colourA_;
    irr::video::SColor colourB_;
    irr::core::vector3df velocity_;
    irr::u32 reserved_ = 0;
    irr::u32 guard3_ = 0x55555555;
    irr::core::aabbox3df box_{-100, -100, -100, 100, 100, 100};
    irr::video::SColor endColour_;
    irr::u32 lastUpdate_ = 0;
    int32_t graphicsLevel_;
    irr::u32 guard4_ = 0x55555555;
};

// The 13 nodes of the game set-up, children of the scene root; slots 0 to 5 go on the post processor's
// bright pass from graphics level 2 on. Nodes made before are let go.
void CreatePointSpriteNodes(irr::scene::ISceneManager* sceneManager, int32_t graphicsLevel);
// Lets the nodes go (the table is empty again).
void ReleasePointSpriteNodes();
// The node of a slot; null outside 0 to 12 or before the set-up.
CQVParticleSceneNode* GetPointSpriteNode(int32_t slot);
// Puts a node in a slot in place of the one there (which is let go); false outside 0 to 12.
bool SetPointSpriteNode(int32_t slot, irr::scene::ISceneNode* node);
// The node of a slot as a scene node (whatever SetPointSpriteNode put there).
irr::scene::ISceneNode* GetPointSpriteSceneNode(int32_t slot);

} // namespace effects
