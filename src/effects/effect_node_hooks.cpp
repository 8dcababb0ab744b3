/*
 * Supplies the scene nodes and render passes that other layers request through hook tables.
 * InstallEffectNodeHooks fills the tables of the visages, the space objects, the post processor
 * and the frame. The local functions adapt plain arguments to the node classes: they find the
 * scene manager, create or look up a node and set it up. Point sprites differ from the other nodes
 * in that they are emitted into shared nodes picked by slot. The light functions bracket the
 * frame's passes and belong together as a pair.
 */
#include "effects/effect_node_hooks.h"

#include "effects/beam_node.h"
#include "effects/billboard_explosion_node.h"
#include "effects/buff_node.h"
#include "effects/caustics.h"
#include "effects/envelopment_node.h"
#include "effects/explosion_particle_node.h"
#include "effects/light_manager.h"
#include "effects/level_up_node.h"
#include "effects/lightning_node.h"
#include "effects/object_effect_states.h"
#include "effects/point_sprite_node.h"
#include "effects/shield_node.h"
#include "effects/shockwave_node.h"
#include "effects/sun_node.h"
#include "effects/tractor_beam_node.h"
#include "effects/warp_trail_node.h"
#include "visage/declarations/visage_factory.h"
#include "game/game_status.h"
#include "game/lag_killer.h"
#include "model/objects/sob_services.h"
#include "rendering/frame_steps.h"
#include "rendering/game_view.h"
#include "rendering/graph_services.h"
#include "rendering/materials/custom_materials.h"
#include "rendering/post_processor.h"
#include "rendering/rendering_manager.h"
#include "visage/visage_scene_hooks.h"

#include <algorithm>

namespace effects
{
namespace
{
// The lag killer's lighting entry.
constexpr int32_t kLightingDetail = 11;
// The lag killer's entry that flattens small suns.
constexpr int32_t kSunMeshDetail = 6;

// A node without a parent goes into the graph's scene manager. Either source may give null, so the
// makers test the result before creating anything.
irr::scene::ISceneManager* SceneOf(irr::scene::ISceneNode* parent)
{
    return parent != nullptr ? parent->getSceneManager() : GraphSceneManager();
}

irr::scene::ISceneNode* MakeBeam(irr::scene::ISceneNode* parent, const BeamSettings& settings)
{
    irr::scene::ISceneManager* scene = SceneOf(parent);
    if (scene == nullptr)
        return nullptr;
    // Irrlicht nodes are reference counted and nothing is dropped here, so the reference created
    // by new passes to the caller along with the pointer.
    auto* beam = new irr::scene::CBeamNode(parent, scene, materials::GetCustomMaterials());
    beam->setShaders(settings.shaderEffects);
    beam->setNewCore(settings.shaderCore);
    beam->setGlowEnabled(settings.glowDrawn);
    beam->setTextures(settings.core, settings.glow, settings.glowBulge);
    return beam;
}

// The unnamed integer is ignored; it is there to fit the hook's signature. An aimed bolt is a
// tapered one.
irr::scene::ISceneNode* MakeLightning(irr::scene::ISceneNode* parent, int32_t, bool shaderEffects, bool aimed)
{
    irr::scene::ISceneManager* scene = SceneOf(parent);
    if (scene == nullptr)
        return nullptr;
    auto* bolt = new irr::scene::CLightningNode(parent, scene, materials::GetCustomMaterials());
    bolt->setShaders(shaderEffects);
    bolt->setTaper(aimed);
    return bolt;
}

void EmitPointSprites(int32_t slot, uint32_t lifetimeMs, uint32_t extraMs, uint32_t startColour, uint32_t endColour,
                      int32_t pass, const irr::core::vector3df& position, const irr::core::vector3df* velocities,
                      int32_t count)
{
    CQVParticleSceneNode* node = GetPointSpriteNode(slot);
    if (node == nullptr)
        return;
    // The emitter is set once for the whole burst, so its particles share lifetimes and colours
    // and differ only in the velocity set before each emission.
    node->SetEmitter(lifetimeMs, extraMs, irr::core::aabbox3df(-1, -1, -1, 1, 1, 1), irr::video::SColor(startColour),
                     irr::video::SColor(endColour), irr::core::vector3df(0, 0, 0));
    // A negative pass leaves the node's render pass as it was.
    if (pass >= 0)
        node->SetRenderPass(static_cast<irr::u32>(pass));
    // Null velocities emit no particle, though the emitter has been set by then.
    for (int32_t i = 0; i < count && velocities != nullptr; ++i)
    {
        node->SetVelocity(velocities[i]);
        node->EmitParticle(position);
    }
}

void EmitWarpParticle(const irr::core::vector3df& position, const irr::core::vector3df& velocity, uint32_t lifetimeMs)
{
    constexpr int32_t kWarpSlot = 10;
    if (CQVParticleSceneNode* node = GetPointSpriteNode(kWarpSlot))
    {
        // EmitPointSprites reaches the same node when given this slot, so the emitter is set again
        // for each particle and does not rely on earlier settings. The colour runs from white to
        // magenta, and the velocity is passed with the emitter, not through SetVelocity.
        node->SetEmitter(lifetimeMs, 0, irr::core::aabbox3df(-1, -1, -1, 1, 1, 1), irr::video::SColor(0xFFFFFFFF),
                         irr::video::SColor(0xFFFF00FF), velocity);
        node->EmitParticle(position);
    }
}

irr::scene::ISceneNode* BuildSun(int32_t declarationIndex, float radius, irr::scene::ISceneNode*& extra)
{
    // Cleared before anything else, so the caller never reads a stale pointer if no extra node is
    // made.
    extra = nullptr;
    const VisageFactory* factory = GetVisageFactory();
    SunWorld world;
    world.scene = GraphSceneManager();
    // A negative graphics level counts as 0.
    world.graphicsLevel = std::max(rendering::FrameGraphicsLevel(), 0);
    world.postProcessor = rendering::GetPostProcessor();
    world.detailFactor = LagKillerReduction(kSunMeshDetail);
    // The hook may be unset and may also return null; in both cases the logger keeps SunWorld's
    // default.
    const auto device = GetGameViewHooks().device;
    if (irr::IrrlichtDevice* engine = device != nullptr ? device() : nullptr)
        world.logger = engine->getLogger();
    // Without a visage factory, BuildSunNode is called with a null declaration, so it has to
    // handle that case itself.
    return BuildSunNode(factory != nullptr ? factory->FindSunDeclaration(declarationIndex) : nullptr, radius, &extra,
                        world);
}

// The nodes that draw their own glow: beams, bolts and warp trails.
bool RenderOwnPass(irr::scene::ISceneNode* node)
{
    // The first matching type decides, and the result is that node's own answer. False for other
    // nodes, null included, leaves them to the caller.
    if (auto* beam = dynamic_cast<irr::scene::CBeamNode*>(node))
        return beam->renderBrightPass();
    if (auto* bolt = dynamic_cast<irr::scene::CLightningNode*>(node))
        return bolt->renderBrightPass();
    if (auto* trail = dynamic_cast<WarpTrailNode*>(node))
        return trail->renderBrightPass();
    return false;
}

void LightsBeforePasses(irr::core::array<irr::scene::ISceneNode*>& lights)
{
    CQVLightManager* manager = GetLightManager();
    if (manager == nullptr)
        return;
    // Worked out at every call, so a change of graphics level or of the lag killer's reduction
    // takes effect at the next one. A limit of 0 switches the lights off altogether.
    const irr::u32 limit = LightLimit(rendering::FrameGraphicsLevel(), LagKillerReduction(kLightingDetail));
    manager->SetLightsEnabled(limit != 0);
    manager->SetMaxLights(limit);
    // Comes last, so the manager already has the new limit when it goes through the lights.
    manager->OnPreRender(lights);
}

void LightsAfterPasses()
{
    // The manager is fetched anew, not remembered from LightsBeforePasses, so it may be null here
    // even if it was present there.
    if (CQVLightManager* manager = GetLightManager())
        manager->OnPostRender();
}
} // namespace

// Assigns each entry directly, so a later assignment to the same entry replaces the one made here.
void InstallEffectNodeHooks()
{
    VisageEffectHooks& visage = GetVisageEffectHooks();
    visage.makeBeamNode = &MakeBeam;
    visage.makeLightningNode = &MakeLightning;
    visage.makeShieldNode = &MakeShieldNode;
    visage.makeExplosionParticleNode = &MakeExplosionParticleNode;
    visage.emitPointSprites = &EmitPointSprites;
    visage.makeBillboardExplosionNode = &MakeBillboardExplosionNode;
    visage.buildSunNode = &BuildSun;
    visage.makeTractorBeamNode = &MakeTractorBeamNode;
    visage.makeShockwaveNode = &MakeShockwaveNode;
    visage.emitWarpParticle = &EmitWarpParticle;
    visage.makeWarpTrailNode = &MakeWarpTrailNode;
    visage.makeWeaponSafetyNode = &MakeWeaponSafetyNode;
    visage.makeEnvelopmentNode = &MakeEnvelopmentNode;
    visage.makeLevelUpNode = &MakeLevelUpNode;
    visage.addCausticsAnimator = &AddCausticsAnimator;
    InstallObjectEffectStates();
    GetGameStatusHooks().resetAfterSceneNodes.Set("caustics", &ReleaseCausticsTextureCaches);

    SobServices& sob = GetSobServices();
    // The lambdas in this block hand their results on as BuffIcons*, so the objects' layer needs
    // only that type and not the node class.
    sob.findBuffNode = [](int32_t graph) -> BuffIcons* { return FindBuffNode(graph); };
    sob.makeBuffNode = [](SpaceObject& object, bool upright) -> BuffIcons* { return MakeBuffNode(object, upright); };
    sob.removeBuffNode = &RemoveBuffNode;
    sob.liveBuffNodes = &CBuffSceneNode::LiveCount;

    rendering::PostProcessingHooks& post = rendering::GetPostProcessingHooks();
    post.isRayNode = [](irr::scene::ISceneNode* node) {
        return node != nullptr && node->getType() == irr::scene::IRayNode::kType;
    };
    post.setRayBrightPass = [](irr::scene::ISceneNode* node, bool on) {
        // The type id has to be checked before the static_cast, which does no check of its own.
        // Any node class that reports IRayNode::kType must therefore really derive from IRayNode.
        if (node != nullptr && node->getType() == irr::scene::IRayNode::kType)
            static_cast<irr::scene::IRayNode*>(node)->setPostProcessPass(on);
    };
    post.sunMaterialType = &SunMaterialType;
    post.renderOwnPass = &RenderOwnPass;
    post.isParticleNode = [](irr::scene::ISceneNode* node) {
        return node != nullptr && node->getType() == CQVParticleSceneNode::kType;
    };

    rendering::RenderFrameHooks& frame = rendering::GetRenderFrameHooks();
    // Install both light entries together: the manager's OnPostRender is meant to follow the
    // OnPreRender of the same frame.
    frame.lightsPreRender = &LightsBeforePasses;
    frame.lightsPostRender = &LightsAfterPasses;
}

} // namespace effects
