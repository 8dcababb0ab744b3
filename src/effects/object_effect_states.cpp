#include "effects/object_effect_states.h"

#include "effects/effect_node_common.h"
#include "effects/stasis_effect.h"
#include "game/game_status.h"
#include "model/objects/husk.h"
#include "model/objects/sob_services.h"
#include "model/objects/spaceship.h"
#include "rendering/game_view.h"
#include "rendering/object_scene_graph.h"
#include "services/game_state.h"
#include "visage/object_effect_state.h"
#include "visage/visage_scene_hooks.h"

#include <IAnimatedMeshSceneNode.h>
#include <IMeshSceneNode.h>
#include <ISceneNode.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

namespace effects
{
namespace
{
constexpr float kCloakTransitionSeconds = 0.5f;
// The hull under a full cloak.
constexpr float kCloakedHullFactor = 0.75f;
constexpr const char* kCloakTextures[] = {"ripple.png", "bar.png", "grid.png"};

struct CloakStep
{
    enum Action
    {
        kNone,
        kApply,
        kUpdate,
        kRemove
    };
    Action action = kNone;
    // Shell, hull and attached-effect factors.
    float shell = 0.0f;
    float hull = 0.0f;
    float attached = 0.0f;
};

bool IsCloaked(const Husk& husk)
{
    return husk.m_cloak > 0.0;
}

// Advances the record's cloak phase and gives the frame's factors.
CloakStep StepCloak(ObjectEffectState& state, bool cloaked, float visibility, uint32_t timeMs)
{
    CloakStep step{CloakStep::kNone, visibility, visibility, visibility};
    const auto fullCloak = [&step]
    {
        step.shell = 1.0f;
        step.hull = kCloakedHullFactor;
        step.attached = 0.0f;
        step.action = CloakStep::kUpdate;
    };
    switch (state.cloakPhase)
    {
    case kCloakVisible:
        if (cloaked)
        {
            state.phaseStart = timeMs;
            state.cloakPhase = kCloakCloaking;
            step.action = CloakStep::kApply;
        }
        return step;
    case kCloakCloaked:
        if (cloaked)
        {
            fullCloak();
            return step;
        }
        state.phaseStart = timeMs;
        state.cloakPhase = kCloakUncloaking;
        break;
    case kCloakCloaking:
    case kCloakUncloaking:
        break;
    default:
        return step;
    }
    const float t = static_cast<float>(timeMs - state.phaseStart) * 0.001f;
    if (t >= kCloakTransitionSeconds)
    {
        if (state.cloakPhase == kCloakCloaking)
        {
            state.cloakPhase = kCloakCloaked;
            fullCloak();
        }
        else
        {
            state.cloakPhase = kCloakVisible;
            step.shell = visibility;
            step.action = CloakStep::kRemove;
        }
        return step;
    }
    step.shell = state.cloakPhase == kCloakCloaking ? 2.0f * t : 1.0f - 2.0f * t;
    step.attached = 1.0f - step.shell;
    step.hull = kCloakedHullFactor + (1.0f - kCloakedHullFactor) * step.attached;
    step.action = CloakStep::kUpdate;
    return step;
}

// A node's materials kept beside its graph, so that the frame step does not walk node -> mesh -> buffer
// to each of them every frame. Only cube and writable mesh nodes are kept: their materials lie side by side
// and stay where they are until the node's mesh changes, which nothing does to a node in a graph. A run
// without materials falls back to asking the node.
struct MaterialRun
{
    irr::scene::ISceneNode* node = nullptr;
    irr::video::SMaterial* first = nullptr;
    irr::u32 count = 0;
};

struct GraphMaterials
{
    uint32_t handle = kNoGraph;
    uint32_t generation = 0;
    MaterialRun model;
    MaterialRun shell;
};

MaterialRun FindMaterialRun(irr::scene::ISceneNode* node)
{
    MaterialRun run{node, nullptr, 0};
    if (node == nullptr)
        return run;
    const irr::scene::ESCENE_NODE_TYPE type = node->getType();
    if (type != irr::scene::ESNT_CUBE &&
        (type != irr::scene::ESNT_MESH ||
         static_cast<irr::scene::IMeshSceneNode*>(node)->isReadOnlyMaterials()))
        return run;
    const irr::u32 count = node->getMaterialCount();
    if (count == 0)
        return run;
    irr::video::SMaterial* first = &node->getMaterial(0);
    for (irr::u32 i = 1; i < count; ++i)
        if (&node->getMaterial(i) != first + i)
            return run;
    run.first = first;
    run.count = count;
    return run;
}

// The kept materials of a graph, one entry per record place in the pools' blocks; an entry is made again
// when its graph or any graph's nodes changed since it was made.
GraphMaterials& CachedMaterials(GraphRecord* record)
{
    static std::vector<GraphMaterials> blocks[kMaxBlocks];
    std::vector<GraphMaterials>& block = blocks[GraphHandleBlock(record->handle)];
    const size_t index = GraphHandleOffset(record->handle) / GraphRecordSize(record->type);
    if (index >= block.size())
        block.resize(index + 1);
    GraphMaterials& entry = block[index];
    const uint32_t generation = GraphNodesGeneration();
    if (entry.handle != record->handle || entry.generation != generation)
    {
        entry.handle = record->handle;
        entry.generation = generation;
        entry.model = FindMaterialRun(GetRoleNode(record, kRoleModel));
        entry.shell = FindMaterialRun(GetRoleNode(record, kRoleEffectClone));
    }
    return entry;
}

// SetNodeOpacity through the kept materials when they are the node's.
void SetRunOpacity(irr::scene::ISceneNode* node, const MaterialRun& run, uint32_t alpha)
{
    if (node == nullptr || run.node != node || run.first == nullptr || alpha <= 1)
    {
        SetNodeOpacity(node, alpha);
        return;
    }
    node->setVisible(true);
    const irr::u32 materialAlpha = std::min(alpha, 255u);
    for (irr::u32 i = 0; i < run.count; ++i)
        run.first[i].DiffuseColor.setAlpha(materialAlpha);
}

void ScrollMaterial(irr::video::SMaterial& material, float u)
{
    irr::core::matrix4& matrix = material.getTextureMatrix(0);
    matrix.makeIdentity();
    matrix.setTextureScale(4.0f, 4.0f);
    matrix.setTextureTranslate(u, u);
}

// Scrolls the shell's pattern diagonally once every two seconds at four repeats.
void ScrollShellPattern(irr::scene::ISceneNode& overlay, const MaterialRun& run, uint32_t timeMs)
{
    const float u = static_cast<float>(timeMs % 2000) * 0.0005f;
    if (run.node == &overlay && run.first != nullptr)
    {
        for (irr::u32 i = 0; i < run.count; ++i)
            ScrollMaterial(run.first[i], u);
        return;
    }
    const irr::u32 materials = overlay.getMaterialCount();
    for (irr::u32 i = 0; i < materials; ++i)
        ScrollMaterial(overlay.getMaterial(i), u);
}

bool KeepsAttachedEffects(SpaceObject& object)
{
    const SpaceObject* player = LookUpPlayerShip();
    return (player != nullptr && player->m_id == object.m_id) || object.InPlayerSquad();
}

void UpdateCloak(irr::video::IVideoDriver* driver, Husk& husk, GraphRecord* graph, GraphRecord* const* records,
                 int count, ObjectEffectState& state, float visibility, uint32_t timeMs)
{
    const bool cloaked = IsCloaked(husk);
    CloakStep step = StepCloak(state, cloaked, visibility, timeMs);
    if (cloaked && state.overlayGraph != graph->handle)
        step.action = CloakStep::kApply;
    if (step.action == CloakStep::kNone)
        return;
    const uint32_t hullAlpha = FactorAlpha(std::min(visibility, step.hull));
    const uint32_t shellAlpha = FactorAlpha(std::min(visibility, step.shell));
    const float attached = std::min(visibility, step.attached);
    if (!KeepsAttachedEffects(husk))
    {
        SetGraphScaleFactor(graph, attached);
        for (int i = 0; i < count; ++i)
            if (records[i] != graph)
                SetGraphScaleFactor(records[i], attached);
    }
    for (int i = 0; i < count; ++i)
    {
        irr::scene::ISceneNode* main = GetRoleNode(records[i], kRoleModel);
        irr::scene::ISceneNode* overlay =
            main != nullptr ? GetOrCreateOverlayNode(records[i], kOverlayScale) : nullptr;
        if (overlay == nullptr)
            continue;
        if (step.action == CloakStep::kApply)
        {
            ApplyCloakMaterials(driver, overlay, husk);
            overlay->setVisible(true);
            state.overlayGraph = graph->handle;
        }
        else if (step.action == CloakStep::kRemove)
            ReplaceChecked(records[i]->handle, kOverlayAttachment, nullptr);
        // Looked up after the shell was made or removed, which remakes the entry.
        const GraphMaterials& materials = CachedMaterials(records[i]);
        SetRunOpacity(main, materials.model, hullAlpha);
        if (step.action != CloakStep::kRemove)
        {
            SetRunOpacity(overlay, materials.shell, shellAlpha);
            ScrollShellPattern(*overlay, materials.shell, timeMs);
        }
    }
}

void FadeWithDetection(GraphRecord* graph, GraphRecord* const* records, int count, float visibility)
{
    if ((graph->flags & kGraphEffectsFlag) != 0)
        SetGraphScaleFactor(graph, visibility);
    const uint32_t alpha = FactorAlpha(visibility);
    for (int i = 0; i < count; ++i)
    {
        if ((records[i]->flags & kGraphEffectsFlag) == 0)
            continue;
        if (records[i] != graph)
            SetGraphScaleFactor(records[i], visibility);
        SetRunOpacity(GetRoleNode(records[i], kRoleModel), CachedMaterials(records[i]).model, alpha);
    }
}

// Plays the hull's pose forwards or backwards (or loops it) when the two-state flag changed; false when a
// hull is not an animated mesh yet, so that the next frame tries again.
bool ApplyPoseAnimation(GraphRecord* const* records, int count, uint8_t mode)
{
    for (int i = 0; i < count; ++i)
    {
        const ObjectEffectState* record = FindObjectEffectState(records[i]);
        if (record == nullptr || (record->flags & kEffectHullAnimated) == 0)
            continue;
        irr::scene::ISceneNode* main = GetRoleNode(records[i], kRoleModel);
        if (main == nullptr || main->getType() != irr::scene::ESNT_ANIMATED_MESH)
            return false;
        auto* mesh = static_cast<irr::scene::IAnimatedMeshSceneNode*>(main);
        const bool loops = (record->flags & kEffectHullLooping) != 0;
        mesh->setLoopMode(loops);
        if (loops || mode == 1)
            mesh->setAnimationSpeed(record->animationSpeed);
        else if (mode == 0)
            mesh->setAnimationSpeed(-record->animationSpeed);
    }
    return true;
}

// Asks the memory for the model and shell nodes of a graph before the step reads them: each hull's nodes
// lie far apart, and the step's other reads (the effect record, the object) then overlap their fetches.
// A slot's pointer is only a hint here: nothing reads through it.
void PrefetchRoleNodes(GraphRecord* record)
{
    const GraphTypeInfo& info = GetGraphTypeInfo(record->type);
    for (int role : {kRoleModel, kRoleEffectClone})
    {
        const int slot = info.roleToSlot[role];
        if (slot < 0)
            continue;
        const auto* node = static_cast<const char*>(record->Slots()[slot]);
        if (node == nullptr)
            continue;
        // Its head and its tail, where the guard words and the visibility flag lie; its materials are kept
        // beside the graph. Asking for the whole node runs out of line fill buffers and stalls.
        __builtin_prefetch(node);
        __builtin_prefetch(node + sizeof(irr::scene::ISceneNode) - 8);
    }
}

void UpdateGraphStateRecord(SpaceObject& object, uint32_t graph)
{
    const auto device = GetGameViewHooks().device;
    irr::IrrlichtDevice* engine = device != nullptr ? device() : nullptr;
    UpdateObjectEffects(engine != nullptr ? engine->getVideoDriver() : nullptr, object, graph,
                        static_cast<uint32_t>(object.PeekTimeBase()));
}
} // namespace

uint32_t FactorAlpha(float factor)
{
    return static_cast<uint32_t>(std::clamp(std::trunc(factor * 255.0f + 0.5f), 0.0f, 255.0f));
}

float VisibilityFactor(const SpaceObject& object)
{
    if (LoginState != kLoginStateInGame)
        return 1.0f;
    if (!IsFriendlyToPlayer(object))
        return 0.0f;
    return object.IsHusk() ? PlayerDetectionFactor(static_cast<const Husk&>(object)) : 1.0f;
}

void SetNodeOpacity(irr::scene::ISceneNode* node, uint32_t alpha)
{
    if (node == nullptr)
        return;
    if (alpha <= 1)
    {
        node->setVisible(alpha == 1);
        return;
    }
    node->setVisible(true);
    const irr::u32 materials = node->getMaterialCount();
    const irr::u32 materialAlpha = std::min(alpha, 255u);
    for (irr::u32 i = 0; i < materials; ++i)
        node->getMaterial(i).DiffuseColor.setAlpha(materialAlpha);
}

irr::scene::ISceneNode* GetOrCreateOverlayNode(uint32_t graph, float scale)
{
    return GetOrCreateOverlayNode(FindGraphRecord(graph), scale);
}

irr::scene::ISceneNode* GetOrCreateOverlayNode(GraphRecord* record, float scale)
{
    if (record == nullptr)
        return nullptr;
    if (irr::scene::ISceneNode* overlay = GetRoleNode(record, kRoleEffectClone))
        return overlay;
    irr::scene::ISceneNode* main = GetRoleNode(record, kRoleModel);
    if (main == nullptr)
        return nullptr;
    // The clone hangs beside the main node, which holds it.
    irr::scene::ISceneNode* clone = main->clone(nullptr, nullptr);
    if (clone == nullptr)
        return nullptr;
    clone->setVisible(main->isVisible());
    clone->setScale(clone->getScale() * scale);
    if (!ReplaceChecked(record->handle, kOverlayAttachment, clone))
    {
        clone->remove();
        return nullptr;
    }
    return clone;
}

void ApplyCloakMaterials(irr::video::IVideoDriver* driver, irr::scene::ISceneNode* overlay, const Husk& husk)
{
    if (overlay == nullptr)
        return;
    std::string path = "Textures/Cloak/";
    if (husk.m_cloakPattern < std::size(kCloakTextures))
        path += kCloakTextures[husk.m_cloakPattern];
    irr::video::ITexture* texture = driver != nullptr ? driver->getTexture(path.c_str()) : nullptr;
    const irr::video::SColor colour(static_cast<irr::u32>(husk.m_cloakColor));
    for (irr::u32 i = 0; i < overlay->getMaterialCount(); ++i)
    {
        irr::video::SMaterial& material = overlay->getMaterial(i);
        material.ColorMaterial = irr::video::ECM_NONE;
        material.ZWriteEnable = false;
        material.MaterialType = irr::video::EMT_ONETEXTURE_BLEND;
        material.MaterialTypeParam = PackedBlend(kBlendAlpha);
        material.ZBuffer = irr::video::ECFN_LESSEQUAL;
        material.DiffuseColor = colour;
        material.EmissiveColor = colour;
        if (texture != nullptr)
            material.setTexture(0, texture);
        material.TextureLayer[0].TrilinearFilter = true;
        material.TextureLayer[0].TextureWrapU = irr::video::ETC_REPEAT;
        material.TextureLayer[0].AnisotropicFilter = 1;
        for (irr::u32 layer = 1; layer <= 3; ++layer)
            material.setTexture(layer, nullptr);
    }
}

bool UpdateObjectEffects(irr::video::IVideoDriver* driver, SpaceObject& object, uint32_t graph,
                         uint32_t timeMs)
{
    GraphRecord* record = FindGraphRecord(graph);
    if (record == nullptr)
        return false;
    PrefetchRoleNodes(record);
    ObjectEffectState* state = FindObjectEffectState(record);
    if (state == nullptr)
        return false;
    uint32_t graphs[kMaxCollectedGraphs];
    const int count = CollectGraphNodes(record, graphs);
    // Each collected graph looked up once for the whole step.
    GraphRecord* records[kMaxCollectedGraphs];
    for (int i = 0; i < count; ++i)
        records[i] = graphs[i] == graph ? record : FindGraphRecord(graphs[i]);
    const float visibility = VisibilityFactor(object);
    auto* husk = object.IsHusk() ? static_cast<Husk*>(&object) : nullptr;
    if ((state->flags & kEffectDetectionFade) != 0 &&
        (husk == nullptr || (!IsCloaked(*husk) && husk->m_driftMode == 0)))
        FadeWithDetection(record, records, count, visibility);
    if (husk == nullptr)
        return true;
    if (husk->m_animMode != state->animationState && ApplyPoseAnimation(records, count, husk->m_animMode))
        state->animationState = husk->m_animMode;
    if ((state->flags & kEffectCloak) != 0)
        UpdateCloak(driver, *husk, record, records, count, *state, visibility, timeMs);
    if ((state->flags & kEffectStasis) != 0)
        UpdateStasisEffect(*husk, driver, graph, graphs, count, *state, visibility);
    return true;
}

void InstallObjectEffectStates()
{
    GetVisageEffectHooks().updateGraphStateRecord = &UpdateGraphStateRecord;
}

} // namespace effects
