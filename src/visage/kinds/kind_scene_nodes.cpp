// The scene side of the node, effect and composite kinds: each builds one engine node (or nests the graphs
// of its parts) and binds it into a new object graph. Engine builds only.
#include "visage/kinds/composite_visages.h"
#include "visage/kinds/effect_kinds.h"
#include "visage/kinds/node_kinds.h"
#include "visage/records/particle_records.h"

#include "core/process_values.h"
#include "core/profiler.h"
#include "game/lag_killer.h"
#include "model/objects/sob_type.h"
#include "model/objects/space_object.h"
#include "rendering/frame_steps.h"
#include "rendering/graph_services.h"
#include "rendering/object_scene_graph.h"
#include "rendering/post_processor.h"
#include "rendering/rendering_manager.h"
#include "services/game_state.h"
#include "services/game_values.h"
#include "visage/visage_builders.h"
#include "visage/visage_cache.h"
#include "visage/visage_scene_hooks.h"

#include <IBillboardSceneNode.h>
#include <IBillboardTextSceneNode.h>
#include <ILightSceneNode.h>
#include <IMeshSceneNode.h>
#include <IParticleSystemSceneNode.h>
#include <ITextSceneNode.h>
#include <IGUIEnvironment.h>
#include <IGUISkin.h>
#include <ISceneManager.h>
#include <SMaterial.h>

#include <stdexcept>
#include <string>

using irr::core::vector3df;
using irr::scene::ISceneNode;

namespace
{

// These names are the tail of the exception texts built by Refuse. The one for the node parameters
// marks an engine call that returned no node; the names per kind mark a record of the wrong class.
constexpr const char* kNodeParamsSource = "sobs/visage/irrscenenodeparams";
constexpr const char* kCubeSource = "sobs/visage/cubenodevisage";
constexpr const char* kBillboardTextSource = "sobs/visage/billboardtextnodevisage";
constexpr const char* kSphereSource = "sobs/visage/spherenodevisage";
constexpr const char* kTextSource = "sobs/visage/textnodevisage";
constexpr const char* kSkyboxSource = "sobs/visage/skyboxnodevisage";
constexpr const char* kSkyDomeSource = "sobs/visage/skydomenodevisage";
constexpr const char* kLightSource = "sobs/visage/lightnodevisage";
constexpr const char* kParticleSource = "sobs/visage/particlenodevisage";
// The dome's record supplies resolutions and percentages but no radius, so every dome is built
// with this one.
constexpr float kSkyDomeRadius = 1000.0f;

// The options argument handed on to SetupNode. Most kinds here pass 7, explosion and sparkler pass
// 4, and a composite chooses between 3 and 7 itself.
constexpr uint32_t kNodeOptions = 7;
constexpr uint32_t kExplosionOptions = 4;
constexpr uint32_t kSparklerOptions = 4;
constexpr int32_t kSparklerBrightPassMode = 9;
// The sparkler glows in the bright pass only above HIGH.
constexpr int32_t kSparklerGlowAbove = 2;
// Each step appends its own suffix, so step ".2" is marked as "...->1.3->_9->1.2->1.2". The mark
// around the whole build appends nothing and uses the prefix as it stands.
constexpr const char* kSparklerLabel = "...->SobOnAdd->AttachVisage->1.3->_9->1.2->1";
// The one-texture blend: source alpha over one minus source alpha, modulate 1x, alpha from the vertex
// colour and the texture.
constexpr irr::u32 kBillboardBlend = 0x3167;
constexpr irr::u32 kReducedExplosionPass = 2048;

// Lag-killer types the explosion reads.
constexpr int32_t kGpuReduceAggressive = 1;
constexpr int32_t kProjectiles = 16;

// The records are narrowed to the engine's single precision here, at the point where a node is
// made.
vector3df Narrowed(const Vector3d& v)
{
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

// Throws, and being noreturn lets callers use the pointer they have just tested without an else
// branch.
[[noreturn]] void Refuse(const char* what, const char* source)
{
    throw std::runtime_error(std::string(what) + source);
}

// How much of a type's detail the explosion gives up: the GPU lag level's share (level times the step, full
// from the level where it reaches 1).
float ExplosionReduction(int32_t type, float step, int32_t fullLevel)
{
    // With a step of 0.1 and full level 10, level 6 gives 0.6 and level 8 gives 0.8; with a step
    // of 0.2 and full level 5, level 1 already gives 0.2.
    return LevelShareReduction(type, LagKiller.gpuLevel, step, fullLevel);
}

// Makes each material of the billboard a blended, self-lit surface. Lighting stays on, but diffuse
// and ambient are black and the emissive colour is white, so the texture shows at full brightness
// whatever lights are near. Depth is tested but not written, so the transparent parts of the quad
// do not hide what is drawn after it.
void SetBillboardMaterials(ISceneNode& node)
{
    for (irr::u32 i = 0; i < node.getMaterialCount(); ++i)
    {
        irr::video::SMaterial& material = node.getMaterial(i);
        material.MaterialType = irr::video::EMT_ONETEXTURE_BLEND;
        // MaterialTypeParam is a float field, and the one-texture blend reads packed bits out of
        // it. FR copies the bit pattern; an ordinary conversion to float would store a different
        // pattern and so a different blend.
        material.MaterialTypeParam = irr::core::FR(kBillboardBlend);
        material.Lighting = true;
        material.ZWriteEnable = false;
        material.BackfaceCulling = false;
        // Keeps the vertex colours from replacing the material colours set below in the lighting
        // sum.
        material.ColorMaterial = irr::video::ECM_NONE;
        material.ZBuffer = irr::video::ECFN_LESSEQUAL;
        material.DiffuseColor = 0xFF000000;
        material.AmbientColor = 0;
        material.SpecularColor = 0;
        material.EmissiveColor = 0x00FFFFFF;
    }
}

// The graph of an effect node: no graph when the hook made none.
uint32_t BuildEffectGraph(Visage& visage, ISceneNode* node, SpaceObject* sob, Visage* parentVisage,
                          uint32_t options)
{
    // A missing effect hook leaves the node null, which here means an object without a visual and
    // not an error.
    return node == nullptr ? kNoVisageGraph : BuildObjectGraph(visage, node, sob, parentVisage, options);
}

// The record of the kind's class; throws with the kind's source name otherwise.
template <class Record> const Record& RecordOf(const Visage& visage, const char* source)
{
    // The cast gives null for a missing record as well as for one of another class, so both are
    // refused. The reference returned points into the visage's own record and must not outlive it.
    const auto* record = dynamic_cast<const Record*>(visage.nodeParams.Get());
    if (record == nullptr)
        Refuse("Invalid parameters in: ", source);
    return *record;
}

// The last steps of the record-made nodes: unlit, in a graph, set up with options 7.
uint32_t FinishRecordNode(Visage& visage, ISceneNode* node, SpaceObject* sob, Visage* parentVisage)
{
    // For the kinds that end here a null node is an error and throws. Light and particle nodes do
    // not come through here, and for them a null node just gives no graph.
    if (node == nullptr)
        Refuse("Could not create node in ", kNodeParamsSource);
    node->setMaterialFlag(irr::video::EMF_LIGHTING, false);
    return BuildObjectGraph(visage, node, sob, parentVisage, kNodeOptions);
}

// The start and stop marks of a sparkler step: the stop also on an early return.
class SparklerMark
{
public:
    // The label is stored only when the profiler is enabled at this moment, and doubles as the
    // note that a start mark was sent.
    explicit SparklerMark(const char* step)
    {
        if (profiler::IsEnabled())
        {
            label_ = std::string(kSparklerLabel) + step;
            profiler::Mark(label_, true);
        }
    }
    ~SparklerMark()
    {
        // Tests the label and not the profiler's state, so a start mark gets its stop even if
        // profiling is switched off during the step, and a step begun while it was off sends no
        // lone stop.
        if (!label_.empty())
            profiler::Mark(label_, false);
    }
    // A copy would carry the label too and send a second stop for one start.
    SparklerMark(const SparklerMark&) = delete;
    SparklerMark& operator=(const SparklerMark&) = delete;

private:
    std::string label_;
};

} // namespace

// Returns the stored source by reference, so assigning to the result replaces the clock for later
// callers. The laser animators call it once per time step.
FrameSecondsSource& VisageFrameSeconds()
{
    static FrameSecondsSource source = []
    {
        // The manager is looked up on each call, so the source may be fetched before rendering is
        // set up; until then a frame lasts 0. Otherwise a gap of 16 ms gives 0.016 s.
        const rendering::RenderingManager* manager = rendering::GetRenderingManager();
        return manager != nullptr ? static_cast<float>(GameClock - manager->LastRenderTime()) * 0.001f : 0.0f;
    };
    return source;
}

void SetKnownMaterialType(irr::video::SMaterial& material, int32_t type)
{
    // A negative type leaves the material as it was, so a caller must set its fallback type before
    // calling.
    if (type >= 0)
        material.MaterialType = static_cast<irr::video::E_MATERIAL_TYPE>(type);
}

bool GraphicsLevelBelow(int32_t minimumLevel)
{
    // A level equal to the minimum passes: with minimum 2, levels 0 and 1 are refused and 2
    // builds. The sparkler makes its own, stricter test.
    return rendering::FrameGraphicsLevel() < minimumLevel;
}

SpaceObject* LiveObject(SpaceObject* sob)
{
    // A preview object is treated like no object at all.
    return sob != nullptr && !sob->m_previewMark ? sob : nullptr;
}

// The common end of most builds: create the graph, put the node in role 5, then let the visage set
// it up. The order matters, since SetupNode is given nothing but the handle and must find the node
// already in its role. Kinds that need a step between the last two write the sequence out
// themselves.
uint32_t BuildObjectGraph(Visage& visage, ISceneNode* model, SpaceObject* sob, Visage* parentVisage,
                          uint32_t options)
{
    if (model == nullptr)
        return kNoVisageGraph;
    const uint32_t handle =
        CreateObjectSceneGraph(GraphSceneManager(), nullptr, kGraphTypeObject, kVisageGraphFlags);
    SetGraphRole5Node(handle, model);
    visage.SetupNode(handle, sob, parentVisage, options);
    return handle;
}

// This kind yields no graph here, whatever it is given.
uint32_t AniMeshNodeVisage::CreateSceneNode(SpaceObject*, Visage*, uint32_t, int32_t)
{
    return kNoVisageGraph;
}

uint32_t BillboardNodeVisage::CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t, int32_t minimumLevel)
{
    // A missing or wrong record quietly gives no graph for this kind, where the cube and the
    // record-made nodes throw.
    const auto* params = dynamic_cast<const IrrBillboardSceneNodeParams*>(nodeParams.Get());
    irr::scene::ISceneManager* scene = GraphSceneManager();
    if (GraphicsLevelBelow(minimumLevel) || params == nullptr || scene == nullptr)
        return kNoVisageGraph;
    // The billboard can be built without an object; it then starts with size 0 by 0 and id -1.
    const irr::core::dimension2df size = sob != nullptr ? irr::core::dimension2df(sob->m_size, sob->m_size2)
                                                        : irr::core::dimension2df(0.0f, 0.0f);
    ISceneNode* node = scene->addBillboardSceneNode(nullptr, size, Narrowed(params->position),
                                                    sob != nullptr ? sob->m_id : -1, params->topColour,
                                                    params->bottomColour);
    if (node == nullptr)
        Refuse("Could not create billboard in ", kNodeParamsSource);
    SetBillboardMaterials(*node);
    return BuildObjectGraph(*this, node, sob, parentVisage, kNodeOptions);
}

// The edge length and the id come from the object, the placement from the record. The level, the
// object and the scene are checked first, so a wrong record throws only when the cube would really
// be built.
uint32_t CubeNodeVisage::CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t, int32_t minimumLevel)
{
    irr::scene::ISceneManager* scene = GraphSceneManager();
    if (GraphicsLevelBelow(minimumLevel) || sob == nullptr || scene == nullptr)
        return kNoVisageGraph;
    const auto* params = dynamic_cast<const IrrCubeSceneNodeParams*>(nodeParams.Get());
    if (params == nullptr)
        Refuse("Invalid parameters in: ", kCubeSource);
    ISceneNode* node = scene->addCubeSceneNode(sob->m_size, nullptr, sob->m_id, Narrowed(params->position),
                                               Narrowed(params->rotation), Narrowed(params->scale));
    if (node == nullptr)
        Refuse("Could not create node in ", kNodeParamsSource);
    node->setMaterialFlag(irr::video::EMF_LIGHTING, false);
    return BuildObjectGraph(*this, node, sob, parentVisage, kNodeOptions);
}

uint32_t BillboardTextNodeVisage::CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t,
                                                  int32_t minimumLevel)
{
    irr::scene::ISceneManager* scene = GraphSceneManager();
    if (GraphicsLevelBelow(minimumLevel) || sob == nullptr || scene == nullptr)
        return kNoVisageGraph;
    const auto* params = dynamic_cast<const IrrBillboardTextSceneNodeParams*>(nodeParams.Get());
    if (params == nullptr)
        Refuse("Invalid parameters in: ", kBillboardTextSource);
    // Both the environment and its skin may be missing; a null font is then passed on to the
    // record.
    irr::gui::IGUIEnvironment* gui = scene->getGUIEnvironment();
    irr::gui::IGUISkin* skin = gui != nullptr ? gui->getSkin() : nullptr;
    ISceneNode* node = params->CreateNode(scene, skin != nullptr ? skin->getFont() : nullptr,
                                          irr::core::dimension2df(sob->m_size, sob->m_size2));
    // A record that makes no node ends quietly here, unlike the cube's failed engine call.
    if (node == nullptr)
        return kNoVisageGraph;
    node->setMaterialFlag(irr::video::EMF_LIGHTING, false);
    return BuildObjectGraph(*this, node, sob, parentVisage, kNodeOptions);
}

uint32_t ExplosionVisage::CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t, int32_t minimumLevel)
{
    if (GraphicsLevelBelow(minimumLevel) || sob == nullptr)
        return kNoVisageGraph;
    // Under heavy GPU lag the whole explosion is dropped: a share of 0.6 still builds it, 0.8 does
    // not. This comes before the hook call, so no particle node is made just to be thrown away.
    if (ExplosionReduction(kProjectiles, 0.1f, 10) > 0.7f)
        return kNoVisageGraph;
    const auto make = GetVisageEffectHooks().makeExplosionParticleNode;
    ISceneNode* node = make != nullptr ? make(*sob) : nullptr;
    // The small threshold stands for any reduction at all: level 0 gives 0 and keeps the node's
    // own pass, level 1 gives 0.2 and moves it to the reduced pass.
    if (node != nullptr && ExplosionReduction(kGpuReduceAggressive, 0.2f, 5) > 0.01f)
        node->setRenderPass(kReducedExplosionPass);
    return BuildEffectGraph(*this, node, sob, parentVisage, kExplosionOptions);
}

uint32_t EnvelopmentVisage::CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t,
                                            int32_t minimumLevel)
{
    if (GraphicsLevelBelow(minimumLevel) || sob == nullptr)
        return kNoVisageGraph;
    // Both colours are the visage's own and go to the effect as they are; the object is passed by
    // reference, which is why a null one is turned away above.
    const auto make = GetVisageEffectHooks().makeEnvelopmentNode;
    ISceneNode* node = make != nullptr ? make(*sob, firstColour, secondColour) : nullptr;
    return BuildEffectGraph(*this, node, sob, parentVisage, kNodeOptions);
}

// Does the work of BuildObjectGraph in separate blocks so that each step has its own profiler
// marks. The braces are what end a step: each mark sends its stop when its block closes. Variables
// needed later are therefore declared outside the blocks.
uint32_t SparklerVisage::CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t, int32_t minimumLevel)
{
    const SparklerMark whole("");
    int32_t level = 0;
    {
        const SparklerMark step(".1");
        level = rendering::FrameGraphicsLevel();
    }
    // The level must be strictly above the minimum: with minimum 1, level 1 builds nothing here
    // though GraphicsLevelBelow would let it pass. The mark for the whole build still gets its
    // stop on this return.
    if (level <= minimumLevel || sob == nullptr)
        return kNoVisageGraph;
    ISceneNode* node = nullptr;
    {
        const SparklerMark step(".2");
        const auto make = GetVisageEffectHooks().makeBillboardExplosionNode;
        node = make != nullptr ? make(*sob) : nullptr;
    }
    if (node == nullptr)
        return kNoVisageGraph;
    uint32_t handle = kNoVisageGraph;
    {
        const SparklerMark step(".3");
        handle = CreateObjectSceneGraph(GraphSceneManager(), nullptr, kGraphTypeObject, kVisageGraphFlags);
    }
    {
        const SparklerMark step(".4");
        SetGraphRole5Node(handle, node);
    }
    {
        const SparklerMark step(".5");
        // The glow reuses the level read in the first step. It needs level 3 or more and a
        // post-processor; without either the sparkler is built all the same, just without the
        // bright pass.
        rendering::PostProcessor* postProcessor = rendering::GetPostProcessor();
        if (level > kSparklerGlowAbove && postProcessor != nullptr)
            postProcessor->AddBrightPassNode(node, kSparklerBrightPassMode, nullptr, irr::video::SColor(0xFFFFFFFF));
        // The hook's node comes as the engine's add calls make them: the graph's reference is the one held.
    }
    {
        const SparklerMark step(".6");
        SetupNode(handle, sob, parentVisage, kSparklerOptions);
    }
    return handle;
}

uint32_t ParticleVisage::CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t, int32_t minimumLevel)
{
    if (GraphicsLevelBelow(minimumLevel) || sob == nullptr)
        return kNoVisageGraph;
    const auto make = GetVisageEffectHooks().makeDeclaredEffectNode;
    // The effect's declaration is the visage's extra data, copied with its explicit length so that
    // a zero byte inside does not cut it short.
    const ByteBuffer& extra = ExtraData();
    ISceneNode* node =
        make != nullptr ? make(*sob, std::string(reinterpret_cast<const char*>(extra.Data()), extra.Length()))
                        : nullptr;
    if (node == nullptr)
        return kNoVisageGraph;
    // The visage's offset moves the node in its own plane; depth stays 0.
    node->setPosition(vector3df(offsetX, offsetY, 0.0f));
    const uint32_t handle =
        CreateObjectSceneGraph(GraphSceneManager(), nullptr, kGraphTypeObject, kVisageGraphFlags);
    SetGraphRole5Node(handle, node);
    // The flag is cleared between filling the role and SetupNode, which is why BuildObjectGraph is
    // not used here.
    SetGraphFlags(handle, kGraphEffectsFlag, false);
    SetupNode(handle, sob, parentVisage, kNodeOptions);
    return handle;
}

// Builds a composite graph, attaches each part as a graph of its own and hangs the part roots
// under this graph's container node. Parts may be composites themselves: each gets this visage as
// its parent and this handle as its parent graph, and the minimum level is passed down unchanged.
uint32_t CompVisage::CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t parentHandle,
                                     int32_t minimumLevel)
{
    irr::scene::ISceneManager* scene = GraphSceneManager();
    if (GraphicsLevelBelow(minimumLevel) || scene == nullptr)
        return kNoVisageGraph;
    const uint32_t handle = CreateObjectSceneGraph(scene, nullptr, kGraphTypeComposite, kVisageGraphFlags);
    GraphRecord* graph = FindGraphRecord(handle);
    // Without a container the parts would have nowhere to hang, so the build stops before any part
    // is attached.
    ISceneNode* container = graph != nullptr ? GetRoleNode(graph, kRoleChildContainer) : nullptr;
    if (container == nullptr)
        return kNoVisageGraph;
    for (Part& part : parts)
    {
        // A part that has an id but whose visage is of type 0 is replaced by the cached visage of
        // that id, if there is one. The replacement is stored in the part, so later builds start
        // from it. The comparison with the part's own pointer avoids replacing a visage by itself.
        if (part.id != 0 && part.visage->VisageType() == 0)
            if (Visage* cached = FindCachedVisage(part.id); cached != nullptr && cached != part.visage.get())
            {
                // The part's pointer gives back one reference when it lets go, so that reference
                // is taken before the cached visage is put in.
                cached->Grab();
                part.visage.reset(cached);
            }
        const uint32_t partHandle = part.visage->Attach(sob, this, handle, minimumLevel);
        ISceneNode* root = GetGraphRootNode(partHandle);
        // Only a root that is loose or sits directly under the scene root is moved. One that has
        // already been given another parent keeps it, and a part that built nothing has no root.
        if (root != nullptr && (root->getParent() == nullptr || root->getParent() == scene->getRootSceneNode()))
            root->setParent(container);
    }
    // The parts see the object as given; the composite's own set-up sees none for a preview.
    SpaceObject* live = LiveObject(sob);
    uint32_t options = 3;
    // The fuller options go to an outermost composite that shows a spaceship or stands for no live
    // object. A preview counts as the latter, since live is null for it.
    if (parentVisage == nullptr && (live == nullptr || live->SobType() == SOB_SPACESHIP))
    {
        options = 7;
        if (IrrSceneNodeParams* params = nodeParams.Get())
        {
            // Written into the visage's own record, so it lasts beyond this build. The values are
            // assigned and not added, so building again does not turn it further; the y rotation
            // is left alone.
            params->rotation.x = 90.0;
            params->rotation.z = 90.0;
        }
    }
    SetGraphFlags(handle, kGraphFitLargestExtent, true);
    SetupNode(handle, live, parentVisage, options);
    // An outermost graph goes under the scene root. A nested one is left for the enclosing
    // composite, whose loop moves it into its container.
    if (parentHandle == kNoVisageGraph)
        if (ISceneNode* root = GetGraphRootNode(handle))
            root->setParent(scene->getRootSceneNode());
    return handle;
}

uint32_t SphereNodeVisage::CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t, int32_t minimumLevel)
{
    if (GraphicsLevelBelow(minimumLevel))
        return kNoVisageGraph;
    // The record is checked before the scene, so a wrong one throws even when there is no scene to
    // build in.
    const auto& record = RecordOf<IrrSphereSceneNodeParams>(*this, kSphereSource);
    irr::scene::ISceneManager* scene = GraphSceneManager();
    if (scene == nullptr)
        return kNoVisageGraph;
    // Size and placement come from the record alone and the node id is -1, so a null object is
    // accepted up to this point.
    ISceneNode* node = scene->addSphereSceneNode(static_cast<float>(record.radius), record.polygonCount, nullptr, -1,
                                                 Narrowed(record.position), Narrowed(record.rotation),
                                                 Narrowed(record.scale));
    return FinishRecordNode(*this, node, sob, parentVisage);
}

uint32_t TextNodeVisage::CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t, int32_t minimumLevel)
{
    if (GraphicsLevelBelow(minimumLevel))
        return kNoVisageGraph;
    const auto& record = RecordOf<IrrTextSceneNodeParams>(*this, kTextSource);
    irr::scene::ISceneManager* scene = GraphSceneManager();
    if (scene == nullptr)
        return kNoVisageGraph;
    irr::gui::IGUIEnvironment* gui = scene->getGUIEnvironment();
    irr::gui::IGUISkin* skin = gui != nullptr ? gui->getSkin() : nullptr;
    // Kept in a local because the call below takes a bare pointer to its characters.
    const std::wstring text = WidenTextBytes(record.text);
    ISceneNode* node = scene->addTextSceneNode(skin != nullptr ? skin->getFont() : nullptr, text.c_str(),
                                               irr::video::SColor(record.colour), nullptr,
                                               Narrowed(record.position), -1);
    return FinishRecordNode(*this, node, sob, parentVisage);
}

uint32_t SkyboxNodeVisage::CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t, int32_t minimumLevel)
{
    if (GraphicsLevelBelow(minimumLevel))
        return kNoVisageGraph;
    const auto& record = RecordOf<IrrSkyboxSceneNodeParams>(*this, kSkyboxSource);
    irr::scene::ISceneManager* scene = GraphSceneManager();
    if (scene == nullptr)
        return kNoVisageGraph;
    // The record makes the node itself; if it returns null, FinishRecordNode throws.
    return FinishRecordNode(*this, record.CreateNode(scene, scene->getVideoDriver()), sob, parentVisage);
}

uint32_t SkyDomeNodeVisage::CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t, int32_t minimumLevel)
{
    if (GraphicsLevelBelow(minimumLevel))
        return kNoVisageGraph;
    const auto& record = RecordOf<IrrSkyDomeSceneNodeParams>(*this, kSkyDomeSource);
    irr::scene::ISceneManager* scene = GraphSceneManager();
    if (scene == nullptr)
        return kNoVisageGraph;
    // Position, rotation and scale are not taken from the record.
    ISceneNode* node = scene->addSkyDomeSceneNode(
        nullptr, static_cast<irr::u32>(record.horizontalResolution), static_cast<irr::u32>(record.verticalResolution),
        static_cast<float>(record.texturePercentage), static_cast<float>(record.spherePercentage), kSkyDomeRadius,
        nullptr, -1);
    return FinishRecordNode(*this, node, sob, parentVisage);
}

uint32_t LightNodeVisage::CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t, int32_t minimumLevel)
{
    if (GraphicsLevelBelow(minimumLevel))
        return kNoVisageGraph;
    const auto& record = RecordOf<IrrLightSceneNodeParams>(*this, kLightSource);
    ISceneNode* node = record.CreateNode(GraphSceneManager());
    // The node's lighting flag is not touched here, and a null node gives no graph instead of an
    // exception.
    return BuildObjectGraph(*this, node, sob, parentVisage, kNodeOptions);
}

uint32_t ParticleNodeVisage::CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t,
                                             int32_t minimumLevel)
{
    if (GraphicsLevelBelow(minimumLevel))
        return kNoVisageGraph;
    const auto& record = RecordOf<IrrParticleSceneNodeParams>(*this, kParticleSource);
    ISceneNode* node = record.CreateNode(GraphSceneManager());
    if (node == nullptr)
        return kNoVisageGraph;
    // Repeats the unlit step of FinishRecordNode by hand, because the effects flag must be cleared
    // before SetupNode and a null node is accepted quietly.
    node->setMaterialFlag(irr::video::EMF_LIGHTING, false);
    const uint32_t handle =
        CreateObjectSceneGraph(GraphSceneManager(), nullptr, kGraphTypeObject, kVisageGraphFlags);
    SetGraphRole5Node(handle, node);
    SetGraphFlags(handle, kGraphEffectsFlag, false);
    SetupNode(handle, sob, parentVisage, kNodeOptions);
    return handle;
}
