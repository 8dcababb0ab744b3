/*
 * Keeps a node's live particles in parallel arrays, draws them in one call as point sprites and
 * hands nodes out through a table of slots. SetEmitter stores what a new particle starts with, the
 * emit methods append to the arrays, OnAnimate ages and removes entries, and render sends the
 * vertices as they stand. Vertex i and particle i belong together and index i holds the value i,
 * so a change in count must touch all three arrays. The point size travels in the material's
 * Thickness to the shader callback. The table holds one reference to each node in it, besides the
 * scene graph's own.
 */
#include "effects/point_sprite_node.h"

#include "core/fast_random.h"
#include "effects/effect_node_common.h"
#include "game/lag_killer.h"
#include "rendering/game_view.h"
#include "rendering/orthographic_camera.h"
#include "rendering/materials/material_common.h"
#include "rendering/materials/shader_loader.h"
#include "rendering/post_processor.h"

#include <ICameraSceneNode.h>
#include <IMaterialRendererServices.h>
#include <ISceneManager.h>
#include <IVideoDriver.h>
#include <glog/logging.h>

#include <algorithm>

namespace effects
{
namespace
{
// The guard words hold this value from construction until the destructor overwrites them with
// kDead; render draws nothing when IsIntact finds another value in one of them.
constexpr irr::u32 kAlive = 0x55555555;
constexpr irr::u32 kDead = 0xAAAAAAAA;
// The lag killer's first entry thins the updates.
constexpr int32_t kUpdateDetail = 0;
// Bright-pass kind of the warp trail's nodes.
constexpr int32_t kBrightPointSprites = 5;
constexpr const char* kShaderFile = "shaders/PSprites.hlsl";

bool glowTried = false;
irr::video::ITexture* glow = nullptr;

// The shader material of the nodes, made once per driver; -1 where it does not compile.
int32_t SpriteMaterialType(irr::video::IVideoDriver* driver, irr::io::IFileSystem* files)
{
    // The result is remembered for the last driver seen, a failed compile included, so -1 is not
    // retried until a different driver comes in. A null driver on the first call matches the
    // initial value and gives -1.
    static irr::video::IVideoDriver* madeFor = nullptr;
    static int32_t type = -1;
    if (driver != madeFor)
    {
        madeFor = driver;
        auto* callback = new PointSpriteCB();
        type = materials::AddShaderMaterialFromFile(driver, files,
                                                    {kShaderFile, "vertexMain", "pixelMain", materials::ShaderModel::Two},
                                                    callback, irr::video::EMT_ONETEXTURE_BLEND, 0);
        // The material holds the callback.
        callback->drop();
    }
    return type;
}

struct SlotLook
{
    float size;
    irr::u32 endColour;
    const char* texture; // null: the glow texture
};
// Indexed by slot. The end colours are ARGB: with alpha 0 (slots 6 to 10) particles fade out
// completely, while the others end in a visible colour and vanish when their life is over.
constexpr SlotLook kSlotLooks[kPointSpriteSlots] = {
    {0.0f, 0xFFFF0000, nullptr},  {0.0f, 0xFFFF0000, nullptr},  {0.0f, 0xFFFF0000, nullptr},
    {0.0f, 0xFFFF0000, nullptr},  {0.0f, 0xFFFF0000, nullptr},  {0.0f, 0xFFFF0000, nullptr},
    {20.0f, 0x00000000, nullptr}, {13.0f, 0x00000000, nullptr}, {30.0f, 0x00000000, nullptr},
    {25.0f, 0x00000000, "Textures/Explosions/eParticle.png"},
    {13.0f, 0x00000000, "Textures/Misc/warpDiamond.png"},
    {6.0f, 0xFFFF6600, "Textures/Particles/particle1.png"},
    {3.0f, 0xAA0000FF, "Textures/Particles/particle1.png"}};

std::array<irr::scene::ISceneNode*, kPointSpriteSlots>& Table()
{
    static std::array<irr::scene::ISceneNode*, kPointSpriteSlots> table{};
    return table;
}
} // namespace

float PointSpriteCB::SpriteSize(irr::u32 targetHeight) const
{
    // The size grows with the target's height: 20 at a height of 1000 gives 20000. While the
    // orthographic camera is the active one its zoom scale applies too, so 0.5 would make that
    // 10000.
    float size = pointSize_ * static_cast<float>(targetHeight);
    if (GameCamera.orthoCamera != nullptr &&
        GameCamera.activeCamera == static_cast<irr::scene::ICameraSceneNode*>(GameCamera.orthoCamera))
        size *= GameCamera.zoomScale;
    return size;
}

void PointSpriteCB::OnSetConstants(irr::video::IMaterialRendererServices* services, irr::s32)
{
    static materials::ShaderConstant worldViewProj("mWorldViewProj");
    static materials::ShaderConstant pointSize("PSize");
    static materials::MissingConstants missing("PSprites");
    irr::video::IVideoDriver* driver = services->getVideoDriver();
    float matrix[16];
    materials::WorldViewProjection(driver, matrix);
    materials::SetVertexChecked(services, worldViewProj, matrix, 16, missing);
    // The height is read from the current render target at each call, so drawing into a smaller
    // texture gives a matching size.
    const float size = SpriteSize(driver->getCurrentRenderTargetSize().Height);
    materials::SetVertexChecked(services, pointSize, &size, 1, missing);
}

CQVParticleSceneNode::CQVParticleSceneNode(float pointSize, irr::scene::ISceneNode* parent,
                                           irr::scene::ISceneManager* sceneManager, irr::video::SColor endColour,
                                           int32_t graphicsLevel)
    : ISceneNode(parent, sceneManager, -1), driver_(sceneManager->getVideoDriver()), endColour_(endColour),
      graphicsLevel_(graphicsLevel)
{
#ifdef _DEBUG
    setDebugName("QVParticleSystem");
#endif
    if (driver_ != nullptr)
        driver_->grab();
    LoadOnce(driver_, "Textures/Particles/GlowParticle.png", glowTried, glow);
    int32_t type = -1;
    if (graphicsLevel > 0)
        type = SpriteMaterialType(driver_, sceneManager->getFileSystem());
    // Without the shader, at level 0 or after a failed compile, the built-in additive material
    // takes over; it needs no blend parameter, whereas the one-texture blend reads its factors
    // from MaterialTypeParam.
    if (type >= 0)
    {
        material_.MaterialType = static_cast<irr::video::E_MATERIAL_TYPE>(type);
        material_.MaterialTypeParam = PackedBlend(kBlendAlphaOne);
    }
    else
    {
        material_.MaterialType = irr::video::EMT_TRANSPARENT_ADD_COLOR;
    }
    material_.Lighting = false;
    // Sprites are drawn unsorted, so they must not write depth or nearer ones would cut holes in
    // those drawn later. The depth test stays on, so solid geometry still hides them.
    material_.ZWriteEnable = false;
    material_.ZBuffer = irr::video::ECFN_LESSEQUAL;
    material_.setTexture(0, glow);
    material_.Thickness = pointSize;
    setAutomaticCulling(irr::scene::EAC_BOX);
}

CQVParticleSceneNode::~CQVParticleSceneNode()
{
    guard1_ = guard2_ = guard3_ = guard4_ = kDead;
    if (driver_ != nullptr)
        driver_->drop();
}

bool CQVParticleSceneNode::IsIntact() const
{
    return guard1_ == kAlive && guard2_ == kAlive && guard3_ == kAlive && guard4_ == kAlive;
}

void CQVParticleSceneNode::SetEmitter(irr::u32 minimumLife, irr::u32 lifeRange, const irr::core::aabbox3df& box,
                                      irr::video::SColor colourA, irr::video::SColor colourB,
                                      const irr::core::vector3df& velocity)
{
    // These values are copied into a particle at its birth, so a new setting changes later
    // particles and leaves the live ones alone.
    minimumLife_ = minimumLife;
    lifeRange_ = lifeRange;
    emissionBox_ = box;
    colourA_ = colourA;
    colourB_ = colourB;
    velocity_ = velocity;
    reserved_ = 0;
}

void CQVParticleSceneNode::EmitParticle(const irr::core::vector3df& position)
{
    irr::u32 life = minimumLife_;
    // The range is exclusive at the top: a minimum of 500 and a range of 200 give 500 to 699 ms. A
    // zero range is left out because the remainder by zero is undefined.
    if (lifeRange_ != 0)
        life += static_cast<irr::u32>(FastRandomNext()) % lifeRange_;
    // Life is 0 until SetEmitter has been called, so a node not yet set up emits nothing here.
    if (life == 0)
        return;
    EmitParticleWithLife(static_cast<float>(life), position);
}

void CQVParticleSceneNode::EmitParticleWithLife(float lifeMs, const irr::core::vector3df& position)
{
    // Written as a negation so that NaN is turned away as well. It also keeps totalLife above
    // zero, which OnAnimate divides by.
    if (!(lifeMs > 0.0f))
        return;
    // One random number serves all colour channels, so the result lies on the line between the two
    // colours.
    const float g = static_cast<float>(FastRandomNext()) / 32767.0f;
    const irr::video::SColor colour = BlendColours(colourA_, colourB_, g);
    vertices_.emplace_back(position, irr::core::vector3df(0, 0, 0), colour, irr::core::vector2df(0, 0));
    // The size before the push is the new index, which keeps indices_[i] equal to i.
    indices_.push_back(static_cast<irr::u32>(indices_.size()));
    particles_.push_back({lifeMs, lifeMs, colour, velocity_});
}

irr::u32 CQVParticleSceneNode::UpdateInterval(int32_t graphicsLevel)
{
    if (graphicsLevel == 2)
        return 33;
    if (graphicsLevel == 1 || graphicsLevel == 0)
        return 66;
    // Levels of 3 and above, and negative ones, update most often.
    return 15;
}

void CQVParticleSceneNode::OnRegisterSceneNode()
{
    // Naming waits until registration because the texture may be replaced after construction, as
    // CreatePointSpriteNodes does.
    if (Name.empty() && material_.getTexture(0) != nullptr)
        setName((irr::core::stringc("CQVParticleSceneNode:") + material_.getTexture(0)->getName().getPath()).c_str());
    if (IsVisible)
        SceneManager->registerNodeForRendering(this, static_cast<irr::scene::E_SCENE_NODE_RENDER_PASS>(pass_), 0.0f);
    ISceneNode::OnRegisterSceneNode();
}

void CQVParticleSceneNode::OnAnimate(irr::u32 timeMs)
{
    // lastUpdate_ stands still while the node is hidden, so the first update afterwards applies
    // the whole hidden time in one step.
    if (!IsVisible)
        return;
    const irr::u32 elapsed = timeMs - lastUpdate_;
    const float f = LagKillerReduction(kUpdateDetail);
    // At level 2 the wait is 33 ms with no reduction and 66 ms with a reduction of 0.5. Skipped
    // time is not lost, since elapsed counts from the last update made. The base class call is
    // skipped too, so animators and child nodes wait as well.
    if ((2.0f * f + 1.0f) * static_cast<float>(UpdateInterval(graphicsLevel_)) > static_cast<float>(elapsed))
        return;
    lastUpdate_ = timeMs;
    const float step = static_cast<float>(elapsed);
    for (size_t i = 0; i < particles_.size();)
    {
        Particle& particle = particles_[i];
        // The share of life left, 1 at the first update and falling towards 0; it is taken before
        // this step is subtracted.
        const float g = std::clamp(particle.remainingLife / particle.totalLife, 0.0f, 1.0f);
        vertices_[i].Color = BlendColours(particle.startColour, endColour_, g);
        // Velocity is in units per 10 ms: a speed of 2 over a step of 33 ms moves the particle 6.6
        // units.
        vertices_[i].Pos += particle.velocity * (step * 0.1f);
        particle.remainingLife -= step;
        if (particle.remainingLife < 0.0f)
        {
            // The last particle takes this one's place and is handled next.
            vertices_[i] = vertices_.back();
            particles_[i] = particles_.back();
            vertices_.pop_back();
            particles_.pop_back();
            // Dropping the last index is right whichever particle died, because the indices are
            // just 0 to n - 1. i stays put so that the particle moved here gets its own update.
            indices_.pop_back();
            continue;
        }
        ++i;
    }
    ISceneNode::OnAnimate(timeMs);
    // Particles do not follow this move, as their vertices are in world space. It keeps the fixed
    // box around the camera, so box culling does not judge the node by a distant position.
    if (irr::scene::ICameraSceneNode* camera = SceneManager->getActiveCamera())
        setPosition(camera->getAbsolutePosition());
}

void CQVParticleSceneNode::render()
{
    if (!IsIntact())
    {
        LOG(ERROR) << "Invalid CQVParticleSceneNode in render";
        return;
    }
    box_ = irr::core::aabbox3df(-100, -100, -100, 100, 100, 100);
    if (!IsVisible || indices_.empty() || driver_ == nullptr)
        return;
    // The vertices already hold world positions; the node's own transform would shift them by the
    // camera's position.
    driver_->setTransform(irr::video::ETS_WORLD, irr::core::IdentityMatrix);
    driver_->setMaterial(material_);
    driver_->drawVertexPrimitiveList(vertices_.data(), static_cast<irr::u32>(vertices_.size()), indices_.data(),
                                     static_cast<irr::u32>(indices_.size()), irr::video::EVT_STANDARD,
                                     irr::scene::EPT_POINT_SPRITES, irr::video::EIT_32BIT);
}

void CreatePointSpriteNodes(irr::scene::ISceneManager* sceneManager, int32_t graphicsLevel)
{
    // Runs before the null check, so a call without a scene manager still empties the table.
    ReleasePointSpriteNodes();
    if (sceneManager == nullptr)
        return;
    irr::video::IVideoDriver* driver = sceneManager->getVideoDriver();
    rendering::PostProcessor* post = rendering::GetPostProcessor();
    for (int32_t slot = 0; slot < kPointSpriteSlots; ++slot)
    {
        const SlotLook& look = kSlotLooks[slot];
        auto* node = new CQVParticleSceneNode(look.size, sceneManager->getRootSceneNode(), sceneManager,
                                              irr::video::SColor(look.endColour), graphicsLevel);
        if (look.texture != nullptr && driver != nullptr)
            node->getMaterial(0).setTexture(0, driver->getTexture(look.texture));
        // The root and the table hold it.
        Table()[static_cast<size_t>(slot)] = node;
        if (slot <= 5 && graphicsLevel >= 2 && post != nullptr)
            post->AddBrightPassNode(node, kBrightPointSprites, nullptr, irr::video::SColor(0xFFFFFFFF));
    }
}

void ReleasePointSpriteNodes()
{
    for (irr::scene::ISceneNode*& node : Table())
        if (node != nullptr)
        {
            // remove() gives up the parent's reference first, while the table's still keeps the
            // node alive for the drop.
            node->remove();
            node->drop();
            node = nullptr;
        }
}

irr::scene::ISceneNode* GetPointSpriteSceneNode(int32_t slot)
{
    return slot >= 0 && slot < kPointSpriteSlots ? Table()[static_cast<size_t>(slot)] : nullptr;
}

CQVParticleSceneNode* GetPointSpriteNode(int32_t slot)
{
    irr::scene::ISceneNode* node = GetPointSpriteSceneNode(slot);
    // SetPointSpriteNode accepts any kind of scene node, so the type is checked before the cast.
    return node != nullptr && node->getType() == CQVParticleSceneNode::kType ? static_cast<CQVParticleSceneNode*>(node)
                                                                             : nullptr;
}

bool SetPointSpriteNode(int32_t slot, irr::scene::ISceneNode* node)
{
    if (slot < 0 || slot >= kPointSpriteSlots)
        return false;
    irr::scene::ISceneNode*& entry = Table()[static_cast<size_t>(slot)];
    // Grabbed before the old entry is dropped, so putting the same node in again cannot destroy
    // it. The old node is not removed from its parent.
    if (node != nullptr)
        node->grab();
    if (entry != nullptr)
        entry->drop();
    entry = node;
    return true;
}

} // namespace effects
