// A visage's graph: building it at attach time, the set-up every builder runs on it, and the per-frame
// transform and animation of its nodes.
#include "visage/visage.h"

#include "core/process_values.h"
#include "core/profiler.h"
#include "model/objects/sob_type.h"
#include "model/objects/space_object.h"
#include "model/objects/spaceship.h"
#include "rendering/object_scene_graph.h"
#include "visage/object_effect_state.h"
#include "visage/visage_builders.h"
#include "visage/visage_scene_hooks.h"

#include <IAnimatedMeshSceneNode.h>
#include <IMeshSceneNode.h>
#include <ISceneManager.h>
#include <IVideoDriver.h>
#include <matrix4.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

using irr::core::vector3df;
using irr::scene::ISceneNode;

namespace
{

// The same values as the presence bits of the wire format, since a track keeps in flags the word
// it read. A bit changed here must change there too.
constexpr uint32_t kTrackSpin = 0x0002;
constexpr uint32_t kTrackColour = 0x0004;
constexpr uint32_t kTrackScale = 0x0008;
constexpr uint32_t kTrackPositionFrom = 0x0010;
constexpr uint32_t kTrackPositionTo = 0x0020;
constexpr uint32_t kTrackRotationOffset = 0x0040;
constexpr uint32_t kTrackGrid = 0x0080;
constexpr uint32_t kTrackTextureScroll = 0x0100;
constexpr uint32_t kTrackTextureScale = 0x0200;

// Bits of a track's mode. Keep-visibility wins over hide: a mode of 3 hides nothing.
constexpr uint16_t kModeKeepVisibility = 0x1;
constexpr uint16_t kModeHide = 0x2;
constexpr uint16_t kModeGridPassByDepth = 0x8;
constexpr uint16_t kModeMissionGated = 0x10;

constexpr irr::u32 kPassAutomatic = 40;
constexpr irr::u32 kPassSkyBox = 4;
constexpr irr::u32 kPassLate = 4096;

// Objects deeper or higher than this are drawn through the perspective camera.
constexpr double kPlaneBottom = -2000.0;
constexpr double kPlaneTop = 1000.0;

// The kinds of data record a graph carries: 0 holds the animation state of the tracks, 1 the
// object's effect state. Mixing them up would cast one structure to the other.
constexpr int kAnimatrixStateKind = 0;
constexpr int kGraphStateKind = 1;
// Frame numbers are indices into columnA of the graph's type, which gives the role of the node to
// look up.
constexpr int kFramePosition = 0;
constexpr int kFrameOrientation = 1;
constexpr int kFrameScale = 2;
constexpr int kFrameModel = 4;
// A mission in this state does not count for a gated track.
constexpr int32_t kMissionIgnoredState = 4;
// Matches whatever state the mission is in, apart from the ignored one. It is also the default of
// a track's missionState.
constexpr uint8_t kAnyMissionState = 255;

constexpr const char* kAttachLabel = "MainLoop->CheckNetStuff->ReadIncomingData->ReadIncomingPacket->SC_"
                                     "NewSob->addSob->SobOnAdd->AttachVisage->"
                                     "1.3->_";

// The record lives at a 4-byte boundary in its block: it is copied in and out, never read in place.
static_assert(sizeof(AnimatrixState) == 56);

vector3df ToEngine(const Vector3f& v)
{
    return {v.x, v.y, v.z};
}

Vector3f FromEngine(const vector3df& v)
{
    return {v.X, v.Y, v.Z};
}

vector3df ToSceneVector(const Vector3d& v)
{
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

// An angle in radians as degrees in [0, 360).
float DegreesInTurn(double radians)
{
    // fmod keeps the sign of its input, so a negative angle needs one turn added: -1.5707964
    // radians is about -90 degrees and becomes 270.
    double degrees = std::fmod(radians * irr::core::RADTODEG64, 360.0);
    if (degrees < 0.0)
        degrees += 360.0;
    return static_cast<float>(degrees);
}

// The limits themselves still belong to the plane: a z of 1000 is on it, 1000.5 is off it.
bool OffPlane(double z)
{
    return z < kPlaneBottom || z > kPlaneTop;
}

// Bracket marks of one attachment step, when profiling is on.
class AttachMark
{
public:
    // An empty prefix means profiling is off. The label then stays empty, and neither the
    // constructor nor the destructor sets a mark.
    AttachMark(const std::string& prefix, const char* step) : label_(prefix.empty() ? "" : prefix + step)
    {
        if (!label_.empty())
            profiler::Mark(label_, true);
    }
    ~AttachMark()
    {
        if (!label_.empty())
            profiler::Mark(label_, false);
    }
    // A copy would close the same bracket a second time.
    AttachMark(const AttachMark&) = delete;
    AttachMark& operator=(const AttachMark&) = delete;

private:
    std::string label_;
};

// Grid repetition of the model: a repeat node under the model's frame holds it.
void RepeatOnGrid(const Visage::Animatrix& track, uint32_t handle, SpaceObject& sob, ISceneNode* model,
                  irr::u32 pass)
{
    // The repeat node hangs under this frame; without the frame the model stays as it is, shown
    // once.
    ISceneNode* frame = GetGraphNodeByRoleColumnA(handle, kFrameModel);
    const GridRepeatHooks& hooks = GetGridRepeatHooks();
    if (frame == nullptr)
        return;
    const auto spacingX = static_cast<float>(track.gridSpacing.x);
    const auto spacingY = static_cast<float>(track.gridSpacing.y);
    ISceneNode* repeat = nullptr;
    // A spacing equal to the object's own size on both axes, compared exactly, goes to the second
    // kind of repeat node, which is given the model at creation. Any other spacing goes to the
    // first kind, which takes the model as its child.
    if (track.gridSpacing.x == static_cast<double>(sob.m_size) &&
        track.gridSpacing.y == static_cast<double>(sob.m_size2))
    {
        if (hooks.makeGridRepeat2Node != nullptr)
            repeat = hooks.makeGridRepeat2Node(frame, model, sob.m_size, sob.m_size2, spacingX, spacingY,
                                               static_cast<int32_t>(pass));
        // The model leaves the scene only when its replacement exists. Its parent's reference goes
        // with it, so the pointer must not be used after this; SetUp looks the main node up again
        // for that reason.
        if (repeat != nullptr)
            model->remove();
    }
    else
    {
        if (hooks.makeGridRepeatNode != nullptr)
            repeat = hooks.makeGridRepeatNode(frame, spacingX, spacingY, static_cast<int32_t>(pass));
        // Irrlicht's addChild takes a reference and detaches the model from its old parent, so the
        // model is not drawn twice.
        if (repeat != nullptr)
            repeat->addChild(model);
    }
    // The repeat node's own pass follows the object's depth in both cases, whatever pass was
    // handed to the hook.
    if (repeat != nullptr)
        repeat->setRenderPass(sob.m_z > 0 ? kPassLate : kPassSkyBox);
}

// The model shown as a wavy water surface: a new node of its mesh takes its place in the model role.
void ShowAsWater(uint32_t handle, ISceneNode* model, irr::u32 pass)
{
    // Only a plain mesh node that has a mesh can become water. Other models, animated ones
    // included, keep their look.
    auto* meshNode = dynamic_cast<irr::scene::IMeshSceneNode*>(model);
    if (meshNode == nullptr || model->getType() != irr::scene::ESNT_MESH || meshNode->getMesh() == nullptr)
        return;
    // The numbers are the wave height, the wave speed and the wave length, in that order.
    ISceneNode* water = model->getSceneManager()->addWaterSurfaceSceneNode(meshNode->getMesh(), 2.0f, 500.0f,
                                                                           0.1f, nullptr, -1);
    if (water == nullptr)
        return;
    // The new node starts with default values, so the pass, the transform and the materials are
    // carried over before it replaces the model.
    water->setRenderPass(pass);
    water->setScale(model->getScale());
    water->setRotation(model->getRotation());
    water->setPosition(model->getPosition());
    // The two nodes may have different numbers of materials; the smaller count keeps both indices
    // in range.
    const irr::u32 count = std::min(water->getMaterialCount(), model->getMaterialCount());
    for (irr::u32 i = 0; i < count; ++i)
        water->getMaterial(i) = model->getMaterial(i);
    // Given a parent by the graph, the node lets its own reference go.
    SetGraphRole5Node(handle, water);
}

// One 8-bit channel of the colour between the two at f.
uint32_t Channel(uint32_t from, uint32_t to, int shift, float f)
{
    const float a = static_cast<float>((from >> shift) & 0xFF);
    const float b = static_cast<float>((to >> shift) & 0xFF);
    // The weights make f of 0 give exactly from and f of 1 exactly to. Between them the fraction
    // is cut off: 0 to 255 at 0.5 is 127.5 and gives 127.
    return (static_cast<uint32_t>(b * f + a * (1.0f - f)) & 0xFF) << shift;
}

void ColourModel(ISceneNode* model, uint32_t colour)
{
    // Without the hook the type is -1, which no material is compared with, so the other branch
    // colours them all.
    const int32_t shipType =
        GetPostProcessorHooks().shipMaterialType != nullptr ? GetPostProcessorHooks().shipMaterialType() : -1;
    for (irr::u32 i = 0; i < model->getMaterialCount(); ++i)
    {
        irr::video::SMaterial& material = model->getMaterial(i);
        // Diffuse and emissive colours act through lighting, so an unlit material is left alone.
        if (!material.Lighting)
            continue;
        if (shipType >= 0 && static_cast<int32_t>(material.MaterialType) == shipType)
        {
            material.DiffuseColor = irr::video::SColor(colour);
        }
        else
        {
            // The colour is split: alpha stays in the diffuse colour and red, green and blue go to
            // the emissive one, which shows without any light. 0x80FF4000 becomes diffuse
            // 0x80000000 and emissive 0x00FF4000.
            material.DiffuseColor = irr::video::SColor(colour & 0xFF000000u);
            material.EmissiveColor = irr::video::SColor(colour & 0x00FFFFFFu);
        }
    }
}

// The texture matrices of layers 2, 1 and 0 of every material that hold a texture.
template <typename Change> void ChangeTextureMatrices(ISceneNode* model, Change change)
{
    for (irr::u32 i = 0; i < model->getMaterialCount(); ++i)
    {
        irr::video::SMaterial& material = model->getMaterial(i);
        for (int layer = 2; layer >= 0; --layer)
            if (material.TextureLayer[layer].Texture != nullptr)
                change(material.TextureLayer[layer].getTextureMatrix());
    }
}

// The nodes a track animates, looked up once per graph and frame.
struct TrackNodes
{
    // A null member means that the frame is missing or that no flag asked for it. AnimateTrack
    // tests each node before it uses it.
    ISceneNode* root = nullptr;
    ISceneNode* orientation = nullptr;
    ISceneNode* scaled = nullptr;
    ISceneNode* model = nullptr;
};

// The node of a frame of the graph's transform chain (none is made on demand here).
ISceneNode* FrameNode(GraphRecord* graph, int frame)
{
    // The graph must not be null: its type is read to find the role.
    return GetRoleNode(graph, GetGraphTypeInfo(graph->type).columnA[frame]);
}

// Declared ahead because Visage::Animate calls it before its body appears.
void AnimateTrack(Visage::Animatrix& track, const TrackNodes& nodes, AnimatrixState& state, SpaceObject* sob,
                  const Visage* visage);

// The nodes of the steps the tracks' flags ask for: looking a node up reads its guard words, which costs a
// cache miss per node in a frame over many objects.
TrackNodes ResolveTrackNodes(GraphRecord* graph, uint32_t flags)
{
    // The position and orientation frames are looked up whatever the flags say, since the
    // visibility and rotation steps of AnimateTrack run without a flag.
    TrackNodes nodes{FrameNode(graph, kFramePosition), FrameNode(graph, kFrameOrientation), nullptr, nullptr};
    if ((flags & kTrackScale) != 0)
        nodes.scaled = FrameNode(graph, kFrameScale);
    if ((flags & (kTrackColour | kTrackTextureScroll | kTrackTextureScale)) != 0)
        nodes.model = GetRoleNode(graph, kRoleModel);
    return nodes;
}

} // namespace

void SetPerspectiveRecursive(ISceneNode* node, bool on)
{
    if (node == nullptr)
        return;
    // The flag reaches the nodes that exist now. A child added later does not get it, so callers
    // run this once the graph is built.
    node->setPerspectiveFlag(on);
    node->getChildren().forEach([on](ISceneNode* child) { SetPerspectiveRecursive(child, on); });
}

uint32_t Visage::Attach(SpaceObject* sob, Visage* parentVisage, uint32_t parentHandle, int32_t minimumLevel)
{
    // Building the label costs string work, so it is done only while profiling is on; an empty
    // label switches off the marks below.
    const std::string label = profiler::IsEnabled() ? kAttachLabel + std::to_string(VisageType()) + "->" : "";
    AttachMark whole(label, "1");
    int32_t level = minimumLevel;
    {
        AttachMark mark(label, "1.1");
        // The strictest level wins: a minimumLevel of 2 with tracks at -1 and 5 builds with 5.
        for (const Animatrix& track : animatrices)
            level = std::max(level, track.minimumLevel);
    }
    uint32_t handle = kNoVisageGraph;
    {
        AttachMark mark(label, "1.2");
        handle = CreateSceneNode(sob, parentVisage, parentHandle, level);
    }
    {
        AttachMark mark(label, "1.3");
        // The tracks change the nodes of the finished graph, so this has to follow
        // CreateSceneNode.
        for (const Animatrix& track : animatrices)
            track.SetUp(handle, sob, parentVisage);
    }
    // This comes after the tracks' set-up, so that nodes they put below the root get the flag too.
    if (sob != nullptr && OffPlane(sob->m_z))
    {
        SetPerspectiveRecursive(GetGraphRootNode(handle), true);
        offPlane = 1;
    }
    return handle;
}

uint32_t Visage::CreateSceneNode(SpaceObject*, Visage*, uint32_t, int32_t)
{
    return kNoVisageGraph;
}

void Visage::Animatrix::SetUp(uint32_t handle, SpaceObject* sob, Visage* parentVisage) const
{
    // A track can lift its graph off the plane while the object stays on it: an object at z 900
    // with a positionFrom.z of 200 gives 1100, above the limit of 1000. The parent is marked as
    // well, as it contains this graph.
    if ((flags & kTrackPositionFrom) != 0 && sob != nullptr && OffPlane(sob->m_z + positionFrom.z))
    {
        SetPerspectiveRecursive(GetGraphRootNode(handle), true);
        if (parentVisage != nullptr)
            parentVisage->offPlane = 1;
    }
    irr::u32 pass = kPassAutomatic;
    ISceneNode* model = GetGraphMainNode(handle);
    if ((flags & kTrackGrid) != 0 && (gridSpacing.x != 0.0 || gridSpacing.y != 0.0) && sob != nullptr &&
        model != nullptr)
    {
        model->setRenderPass(kPassAutomatic);
        // This choice also serves the water surface and the fixed rotation below, which set the
        // same pass on their nodes.
        if ((mode & kModeGridPassByDepth) != 0)
            pass = sob->m_z > 0 ? kPassLate : kPassSkyBox;
        RepeatOnGrid(*this, handle, *sob, model, pass);
    }
    // The main node is fetched again, because RepeatOnGrid may have removed the one held above
    // from the scene.
    if (meshMode == 1 && (model = GetGraphMainNode(handle)) != nullptr)
        ShowAsWater(handle, model, pass);
    const bool offset = rotationOffset.x != 0.0 || rotationOffset.y != 0.0 || rotationOffset.z != 0.0;
    const bool spins = rotationSpeed.x != 0.0 || rotationSpeed.y != 0.0 || rotationSpeed.z != 0.0;
    // The offset becomes a fixed rotation of the model only when the track does not spin; a
    // spinning track has its offset applied to the orientation frame by AnimateTrack. The node is
    // fetched once more because the water surface may have taken the model's role.
    if (offset && !spins && (model = GetGraphMainNode(handle)) != nullptr)
    {
        model->setRotation(ToSceneVector(rotationOffset));
        model->setRenderPass(pass);
    }
}

void Visage::SetupNode(uint32_t handle, SpaceObject* sob, Visage* parentVisage, uint32_t options)
{
    GraphRecord* graph = FindGraphRecord(handle);
    // Animate finds the visage of a nested graph through this pointer.
    if (graph != nullptr)
        graph->owner = this;
    const IrrSceneNodeParams* params = nodeParams.Get();
    // The record's position and rotation are added to what the builder already set, so a second
    // call on the same graph would move it twice.
    if ((options & kSetupAddRecordTransform) != 0 && params != nullptr)
        if (ISceneNode* frame = GetGraphNodeByRoleColumnA(handle, kFrameModel))
        {
            frame->setPosition(frame->getPosition() + ToSceneVector(params->position));
            frame->setRotation(frame->getRotation() + ToSceneVector(params->rotation));
        }
    // A part inside another visage does not turn to the object's heading by itself and is not
    // fitted to the object's size. The option has to be cleared before the graph flag is derived
    // from it below.
    if (parentVisage != nullptr)
    {
        SetGraphFlags(handle, kGraphFollowsOrientation, false);
        options &= ~kSetupFitModel;
    }
    SetGraphFlags(handle, kGraphFitModel, (options & kSetupFitModel) != 0);
    SetGraphFlags(handle, kGraphFitPerAxis, (options & kSetupFitPerAxis) != 0);
    if (sob != nullptr)
    {
        if (graph != nullptr && (graph->type == kGraphTypeObject || graph->type == kGraphTypeComposite))
        {
            GraphLayout& layout = *graph->Layout();
            const auto x = static_cast<float>(sob->m_size);
            const auto y = static_cast<float>(sob->m_size2);
            // The depth is the smaller side: an object of 120 by 80 gets a size of 120, 80, 80.
            layout.size = vector3df(x, y, std::min(x, y));
            graph->flags |= kGraphSizeSet;
            ApplyGraphLayout(graph, layout);
        }
        // Effects and tractors get no detection fade, even when the builder asks for it.
        if (sob->SobType() == SOB_EFFECT || sob->SobType() == SOB_TRACTOR)
            options &= ~kSetupEffectsFlag;
        // GetObjectEffectState creates the state when it is absent, so it is called only when
        // there is a flag to set.
        if ((options & kSetupEffectsFlag) != 0)
            if (ObjectEffectState* state = GetObjectEffectState(handle))
                state->flags |= kEffectDetectionFade;
        // Only the outermost graph of a husk gets these, otherwise each part of a composite would
        // add its own shield node. Without the hook there is no shield node, but the effect flags
        // are still set.
        if (sob->IsHusk() && parentVisage == nullptr)
        {
            if (ISceneNode* indicators = GetGraphNodeByRoleColumnB(handle, 0))
                if (const auto makeShield = GetVisageEffectHooks().makeShieldNode)
                    makeShield(indicators, *sob);
            if (ObjectEffectState* state = GetObjectEffectState(handle))
                state->flags |= kEffectCloak | kEffectStasis;
        }
    }
    // Runs for a null object too. The call is virtual, so a kind's own skin takes the place of the
    // base one.
    ApplySkin(handle, sob);
}

void Visage::ApplySkin(uint32_t handle, SpaceObject*)
{
    ISceneNode* model = GetGraphMainNode(handle);
    const IrrSceneNodeParams* params = nodeParams.Get();
    // A visage without a node record is left untouched, and then its animators are not applied
    // either.
    if (model == nullptr || params == nullptr)
        return;
    // A negative type keeps the material type the model already has.
    if (params->materialType >= 0)
        model->setMaterialType(static_cast<irr::video::E_MATERIAL_TYPE>(params->materialType));
    for (const IrrSceneNodeParams::MaterialFlag& flag : params->materialFlags)
        model->setMaterialFlag(static_cast<irr::video::E_MATERIAL_FLAG>(flag.flag), flag.value > 0);
    irr::scene::ISceneManager* scene = model->getSceneManager();
    irr::video::IVideoDriver* driver = scene != nullptr ? scene->getVideoDriver() : nullptr;
    for (const IrrSceneNodeParams::Texture& texture : params->textures)
    {
        irr::video::ITexture* loaded = driver != nullptr ? driver->getTexture(texture.name.c_str()) : nullptr;
        // A texture that does not load, or a layer outside 0 to 7, is passed over, and the model
        // keeps what it has in that layer.
        if (loaded != nullptr && texture.layer >= 0 && texture.layer < 8)
            model->setMaterialTexture(static_cast<irr::u32>(texture.layer), loaded);
    }
    if (scene != nullptr)
        for (const IrrAnimatorDisposer& entry : animators)
            if (entry.Get() != nullptr)
                if (irr::scene::ISceneNodeAnimator* animator = entry.Get()->CreateAnimator(scene))
                {
                    model->addAnimator(animator);
                    // addAnimator took a reference of its own, so the one from creation is given
                    // back here; without this the animator would outlive its node.
                    animator->drop();
                }
    const auto* animated = dynamic_cast<const IrrAniMeshSceneNodeParams*>(params);
    // The test of the node's type is what makes the static_cast below valid; the record's kind
    // alone says nothing about the node that was built.
    if (nodeParams.Kind() == 2 && animated != nullptr && model->getType() == irr::scene::ESNT_ANIMATED_MESH)
    {
        auto* node = static_cast<irr::scene::IAnimatedMeshSceneNode*>(model);
        node->setAnimationSpeed(static_cast<float>(animated->animationSpeed));
        node->setLoopMode(animated->loop != 0);
    }
}

void Visage::UpdateTransform(uint32_t handle, SpaceObject* sob)
{
    if (handle == kNoVisageGraph)
        return;
    if (GraphRecord* graph = FindGraphRecord(handle); graph != nullptr && sob != nullptr)
    {
        // A graph without this flag keeps the position its builder gave it, and is not marked as
        // placed here.
        if ((graph->flags & kGraphFollowsPosition) != 0)
            if (ISceneNode* root = FrameNode(graph, kFramePosition))
            {
                root->setPosition(ToEngine(SobPosition(handle, sob)));
                graph->flags |= kGraphPlaced;
            }
        if ((graph->flags & kGraphFollowsOrientation) != 0)
            if (ISceneNode* orientation = FrameNode(graph, kFrameOrientation))
                orientation->setRotation(ToEngine(SobRotation(handle, sob)));
    }
    // The nodes are placed first, because the first Animate call takes its base position and
    // rotation from them.
    Animate(handle, sob);
}

Vector3f Visage::SobPosition(uint32_t, SpaceObject* sob)
{
    if (sob == nullptr)
        return {};
    return {static_cast<float>(sob->m_x), static_cast<float>(sob->m_y), static_cast<float>(sob->m_z)};
}

Vector3f Visage::SobRotation(uint32_t handle, SpaceObject* sob)
{
    if (const GraphRecord* graph = FindGraphRecord(handle);
        graph != nullptr && (graph->flags & kGraphFollowsOrientation) != 0)
    {
        if (sob == nullptr)
            return {};
        // The roll about x comes first, then the heading about z: the engine's angles of that rotation are
        // the two angles themselves, each brought into [0, 360) as its matrix decomposition answers them.
        // Both are radians: the heading from the wire, the roll in quarter turns.
        const auto* ship = sob->SobType() == SOB_SPACESHIP ? dynamic_cast<const Spaceship*>(sob) : nullptr;
        // A bank angle of 1 is a quarter turn and gives 90 degrees. The heading is negated: a
        // quarter turn of heading comes out as 270. Objects other than spaceships do not roll.
        const double roll = ship != nullptr ? ship->m_bankAngle * 1.5707964 : 0.0;
        return {DegreesInTurn(roll), 0.0f, DegreesInTurn(-sob->m_heading)};
    }
    // A graph that does not follow the heading answers the rotation its frame has now, or zero
    // without an object or a frame.
    ISceneNode* orientation = sob != nullptr ? GetGraphNodeByRoleColumnA(handle, kFrameOrientation) : nullptr;
    return orientation != nullptr ? FromEngine(orientation->getRotation()) : Vector3f{};
}

void Visage::Animate(uint32_t handle, SpaceObject* sob)
{
    if (handle == kNoVisageGraph)
        return;
    GraphRecord* graph = FindGraphRecord(handle);
    if (!animatrices.empty())
    {
        AnimatrixState state;
        // The first lookup does not create, so a null result tells the first frame of this graph
        // from later ones. Only in the first frame are the base values taken from the nodes;
        // taking them later would pick up what the tracks had already changed.
        void* record = GetOrCreateGraphData(graph, kAnimatrixStateKind, false);
        if (record != nullptr)
        {
            std::memcpy(&state, record, sizeof state);
        }
        else if ((record = GetOrCreateGraphData(graph, kAnimatrixStateKind, true)) != nullptr)
        {
            if (ISceneNode* position = FrameNode(graph, kFramePosition))
                state.basePosition = FromEngine(position->getPosition());
            if (ISceneNode* orientation = FrameNode(graph, kFrameOrientation))
                state.baseRotation = FromEngine(orientation->getRotation());
            // Stands when the graph has no scale frame.
            state.baseScale = {1.f, 1.f, 1.f};
            if (ISceneNode* scale = FrameNode(graph, kFrameScale))
                state.baseScale = FromEngine(scale->getScale());
        }
        if (record != nullptr)
        {
            // Visibility is worked out afresh for each frame: the graph starts visible and
            // ungated, and the tracks below hide or gate it.
            state.visible = 1;
            state.missionGated = 0;
            state.missionMatch = 0;
            if ((graph->flags & kGraphAnimated) != 0)
            {
                uint32_t flags = 0;
                // The flags of all tracks are joined so that one lookup serves them all.
                for (const Animatrix& track : animatrices)
                    flags |= track.flags;
                const TrackNodes nodes = ResolveTrackNodes(graph, flags);
                // The tracks share one state and run in list order, so each sees the visibility,
                // base rotation and time left by the one before it.
                for (Animatrix& track : animatrices)
                    AnimateTrack(track, nodes, state, sob, this);
            }
            // The tracks worked on a local copy, so it has to be stored back to last until the
            // next frame.
            std::memcpy(record, &state, sizeof state);
        }
    }
    // Reached even when this visage has no tracks of its own, since the parts of a composite may
    // have some.
    ISceneNode* container =
        graph != nullptr && graph->type == kGraphTypeComposite ? GetRoleNode(graph, kRoleChildContainer) : nullptr;
    if (container == nullptr)
        return;
    container->getChildren().forEach(
        [sob](ISceneNode* child)
        {
            // A part's root node carries its graph handle as its scene id. Children with no graph
            // record or no owner are skipped.
            const auto childHandle = static_cast<uint32_t>(child->getID());
            if (const GraphRecord* part = FindGraphRecord(childHandle);
                part != nullptr && part->owner != nullptr)
                part->owner->Animate(childHandle, sob);
        });
}

namespace
{

// One step of a track over its graph's nodes (the root is the position frame).
void AnimateTrack(Visage::Animatrix& track, const TrackNodes& nodes, AnimatrixState& state, SpaceObject* sob,
                  const Visage* visage)
{
    ISceneNode* root = nodes.root;
    ISceneNode* position = nodes.root;
    ISceneNode* orientation = nodes.orientation;
    ISceneNode* scaled = nodes.scaled;
    ISceneNode* model = nodes.model;

    const int64_t clock = GameClock;
    // Time runs from the object's spawn, wraps at the period and then loses the delay, so the
    // delay comes again in every cycle. With clock 10500, spawn time 4000, period 2000 and delay
    // 200, t goes 6500, 500, 300; a duration of 600 then gives f = 0.5.
    int64_t t = clock - (sob != nullptr ? sob->m_spawnTime : 0);
    if (track.period > 0)
        t %= track.period;
    t -= track.delay;
    // During the delay the track changes nothing, visibility included.
    if (t < 0)
        return;
    // A track past its duration makes one last step, with f at 1, and sets done; while done stays
    // set, later steps end here. A track still running clears it again, as at the start of a new
    // period. A duration of 0 never finishes.
    if (track.duration > 0 && t >= track.duration)
    {
        if (state.done != 0)
            return;
        state.done = 1;
    }
    else
    {
        state.done = 0;
    }

    if ((track.mode & (kModeKeepVisibility | kModeHide | kModeMissionGated)) != 0 && root != nullptr)
    {
        if ((track.mode & kModeKeepVisibility) == 0 && (track.mode & kModeHide) != 0)
            state.visible = 0;
        if ((track.mode & kModeMissionGated) != 0)
        {
            // From here on the object shows only if some gated track finds its mission in the
            // wanted state.
            state.missionGated = 1;
            const auto lookUp = GetMissionStateHooks().missionState;
            const int32_t missionNow =
                track.missionId != -1 && lookUp != nullptr ? lookUp(track.missionId) : -1;
            // A missing hook, a missing mission id or a negative answer leaves the match as it
            // was. The result is joined with the earlier ones, so one matching track is enough for
            // the whole visage.
            if (missionNow >= 0 && missionNow != kMissionIgnoredState)
                state.missionMatch |=
                    track.missionState == kAnyMissionState ? 1 : (missionNow == track.missionState ? 1 : 0);
        }
    }
    if (sob != nullptr)
    {
        // Each track that gets here sets this again from the joined state, so the last one to do
        // so decides. A hidden visage stays hidden even when its mission matches.
        const bool shown =
            state.missionGated != 0 ? (state.visible != 0 && state.missionMatch != 0) : state.visible != 0;
        sob->m_shown = shown;
        if (root != nullptr)
            root->setVisible(shown);
    }

    // With a duration of 0, f stays 0, and the colour and position steps hold their starting
    // values.
    float f = 0.0f;
    if (state.done != 0)
        f = 1.0f;
    else if (track.duration > 0)
        f = static_cast<float>(t) / static_cast<float>(track.duration);

    if (orientation != nullptr)
    {
        // An offset counts even when its presence bit was not set. The bit is put into the track
        // itself, so it holds for later frames too.
        if (std::fabs(track.rotationOffset.x) > 1e-6 || std::fabs(track.rotationOffset.y) > 1e-6 ||
            std::fabs(track.rotationOffset.z) > 1e-6)
            track.flags |= kTrackRotationOffset;
        const vector3df offset = ToSceneVector(track.rotationOffset);
        vector3df base = ToEngine(state.baseRotation);
        // lastTime is 0 until a step has run to its end, so the offset is added to the base once.
        // The sum is stored as the new base below, and adding it again in each frame would turn
        // the graph without end.
        if ((track.flags & kTrackRotationOffset) != 0 && state.lastTime == 0)
        {
            base += offset;
            orientation->setRotation(base);
        }
        else if ((track.flags & kTrackSpin) != 0)
        {
            // A spinning track with an offset turns from the offset alone and drops the rotation
            // taken from the frame.
            if ((track.flags & kTrackRotationOffset) != 0)
                base = offset;
            // The speed is in degrees per 1000 units of the clock: 90 at a t of 500 adds 45
            // degrees.
            orientation->setRotation(base + ToSceneVector(track.rotationSpeed) * (static_cast<float>(t) * 0.001f));
        }
        else if (sob != nullptr && sob->GetVisage() != visage)
        {
            orientation->setRotation(base);
        }
        // The base is stored without the spin. The whole angle is worked out from t each time, so
        // frame times do not add up errors.
        state.baseRotation = FromEngine(base);
    }

    if ((track.flags & kTrackScale) != 0 && !(track.scaleFrom == 1.0 && track.scaleTo == 1.0))
    {
        double s = 1.0;
        // A duration of 0 holds scaleFrom. While the track runs the scale moves evenly: from 1 to
        // 3 at f = 0.5 gives 2.
        if (track.duration == 0)
            s = track.scaleFrom;
        else if (t < track.duration)
            s = track.scaleFrom + (track.scaleTo - track.scaleFrom) * f;
        // Multiplied with the base scale from the first frame, not with the current one, which
        // would grow from frame to frame.
        if (scaled != nullptr)
            scaled->setScale(ToEngine(state.baseScale) * static_cast<float>(s));
        // This step only raises the object's visual scale, so among several tracks the largest
        // counts.
        if (sob != nullptr && s > sob->m_visualScale)
            sob->m_visualScale = s;
    }

    if ((track.flags & kTrackColour) != 0 && model != nullptr)
    {
        // All four channels are mixed separately, alpha included: 0xFF000000 to 0xFFFF0000 at f =
        // 0.5 gives 0xFF7F0000.
        const uint32_t colour = Channel(track.colourFrom, track.colourTo, 0, f) |
                                Channel(track.colourFrom, track.colourTo, 8, f) |
                                Channel(track.colourFrom, track.colourTo, 16, f) |
                                Channel(track.colourFrom, track.colourTo, 24, f);
        ColourModel(model, colour);
    }

    // Either bit is enough, as an absent end stays at zero. Both ends are offsets from the base
    // position: from 0 to 10 at f = 0.5 puts the node 5 beyond it.
    if ((track.flags & (kTrackPositionFrom | kTrackPositionTo)) != 0 && position != nullptr)
        position->setPosition(ToEngine(state.basePosition) + ToSceneVector(track.positionFrom) +
                              (ToSceneVector(track.positionTo) - ToSceneVector(track.positionFrom)) * f);

    if ((track.flags & kTrackTextureScroll) != 0 && model != nullptr)
    {
        // The scroll follows the game clock and not t, so it does not jump when the period starts
        // again. Whole repeats are dropped: 0.25 at clock 10000 gives 2.5 and leaves 0.5.
        const float seconds = static_cast<float>(clock) * 0.001f;
        const float u = std::fmod(static_cast<float>(track.textureScroll.x) * seconds, 1.0f);
        const float v = std::fmod(static_cast<float>(track.textureScroll.y) * seconds, 1.0f);
        ChangeTextureMatrices(model,
                              [u, v](irr::core::matrix4& matrix) { matrix.setTextureTranslate(u, v); });
    }
    if ((track.flags & kTrackTextureScale) != 0 && model != nullptr)
    {
        const auto s = static_cast<float>(track.textureScale);
        ChangeTextureMatrices(model, [s](irr::core::matrix4& matrix) { matrix.setTextureScale(s, s); });
    }
    // Set at the end, because the rotation step above needs the value from before this step. Steps
    // that returned early leave it alone.
    state.lastTime = clock;
}

} // namespace

void Visage::Animatrix::Animate(uint32_t handle, AnimatrixState& state, SpaceObject* sob, Visage* visage)
{
    // Runs a single track on a state the caller keeps. The visibility fields are not reset and no
    // base values are taken here, as Visage::Animate does for its own tracks; the caller has to
    // prepare them.
    GraphRecord* graph = FindGraphRecord(handle);
    if (graph == nullptr || visage == nullptr || (graph->flags & kGraphAnimated) == 0)
        return;
    AnimateTrack(*this, ResolveTrackNodes(graph, flags), state, sob, visage);
}

ObjectEffectState* FindObjectEffectState(uint32_t handle)
{
    // Looks up without creating, so null means that the graph has no effect state yet.
    return static_cast<ObjectEffectState*>(GetOrCreateGraphData(handle, kGraphStateKind, false));
}

ObjectEffectState* FindObjectEffectState(GraphRecord* graph)
{
    return static_cast<ObjectEffectState*>(GetOrCreateGraphData(graph, kGraphStateKind, false));
}

ObjectEffectState* GetObjectEffectState(uint32_t handle)
{
    // A state that exists is returned as it is, so flags set earlier survive.
    if (ObjectEffectState* state = FindObjectEffectState(handle))
        return state;
    auto* state = static_cast<ObjectEffectState*>(GetOrCreateGraphData(handle, kGraphStateKind, true));
    // A new record is given the structure's default values before anyone reads it. Null comes back
    // when no record could be made, so callers test the result.
    if (state != nullptr)
        *state = ObjectEffectState{};
    return state;
}
