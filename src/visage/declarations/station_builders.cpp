/*
 * Builds the scene graphs of bases and drones from their declarations and registers the builders
 * for the object types. The generic builder fixes the sequence of mesh, materials, frame loop,
 * graph and attachment, while the derived classes choose the declaration table through
 * FindDeclaration. The AI base builder runs that sequence and then adds a glow map; the named
 * drone builder has a shorter sequence of its own and looks its declaration up by name. The graph
 * is created after the steps that can fail, so an early return leaves no graph behind.
 */
#include "visage/declarations/station_builders.h"

#include "visage/declarations/body_builders.h"
#include "visage/declarations/declared_visage_builders.h"

#include "core/profiler.h"
#include "model/objects/sob_type.h"
#include "model/objects/space_object.h"
#include "rendering/graph_services.h"
#include "rendering/object_scene_graph.h"
#include "rendering/post_processor.h"
#include "visage/base_materials.h"
#include "visage/declarations/visage_factory.h"
#include "visage/visage.h"

#include <IAnimatedMesh.h>
#include <IAnimatedMeshSceneNode.h>
#include <ISceneManager.h>
#include <IVideoDriver.h>

#include <glog/logging.h>

#include <optional>
#include <utility>

namespace
{

constexpr const char* kBaseStepLabel =
    "IndexedVisageSceneGraphFactory->BuildSceneGraph->SOB_SPACEBASE->BuildSceneGraph->";
constexpr float kBaseAnimationSpeed = 10.0f;
constexpr uint32_t kBaseOptions = 7;
constexpr int32_t kBaseGlowPassMode = 4;

// A step's start and stop marks, the stop also on an early return.
class BaseStepMark
{
public:
    explicit BaseStepMark(const char* step)
    {
        // An empty label records that profiling was off at the start, and the destructor then
        // sends no stop mark.
        if (profiler::IsEnabled())
        {
            label_ = std::string(kBaseStepLabel) + step;
            profiler::Mark(label_, true);
        }
    }
    ~BaseStepMark()
    {
        if (!label_.empty())
            profiler::Mark(label_, false);
    }
    // Two copies would each report the end of the same step.
    BaseStepMark(const BaseStepMark&) = delete;
    BaseStepMark& operator=(const BaseStepMark&) = delete;

private:
    std::string label_;
};

// 10 frames per second from the start frame to the end frame, or to the node's last with none.
void SetFrameLoop(irr::scene::IAnimatedMeshSceneNode& node, const DroneDeclaration& declaration)
{
    node.setAnimationSpeed(kBaseAnimationSpeed);
    // getEndFrame has to be read before setFrameLoop changes it; on a fresh node it is still the
    // last frame of the mesh. With endframe -1 and a last frame of 59, the loop runs from
    // startframe to 59.
    const float end = declaration.endframe < 0.0f ? static_cast<float>(node.getEndFrame()) : declaration.endframe;
    node.setFrameLoop(static_cast<irr::s32>(declaration.startframe), static_cast<irr::s32>(end));
}

// A visage that carries no index falls back to 0, which is then looked up like any other index.
int16_t VisageIndex(const Visage& visage)
{
    const auto* indexed = dynamic_cast<const IndexedVisage*>(&visage);
    return indexed != nullptr ? indexed->index : 0;
}

} // namespace

uint32_t GenericBaseIndexedVisageCreationCallback::BuildSceneGraph(Visage& visage, SpaceObject* sob,
                                                                   Visage* parentVisage, uint32_t)
{
    const DroneDeclaration* declaration = nullptr;
    // Lives until BuildFrom has returned, so step 1 encloses the marks 1.1 to 1.6 made there.
    BaseStepMark whole("1");
    {
        BaseStepMark mark("1.0");
        declaration = FindDeclaration(VisageIndex(visage));
    }
    // The declaration may be null here; BuildFrom checks it together with the scene manager.
    return BuildFrom(declaration, visage, sob, parentVisage);
}

// Works from a declaration already found, so the lookup stays with the derived class. Returns
// kNoVisageGraph if the declaration, scene manager, mesh or node is missing, and otherwise the
// handle of a graph already attached to the visage.
uint32_t GenericBaseIndexedVisageCreationCallback::BuildFrom(const DroneDeclaration* declaration,
                                                             Visage& visage, SpaceObject* sob,
                                                             Visage* parentVisage) const
{
    irr::scene::ISceneManager* scene = GraphSceneManager();
    if (declaration == nullptr || scene == nullptr)
        return kNoVisageGraph;
    irr::scene::IAnimatedMeshSceneNode* node = nullptr;
    {
        BaseStepMark mark("1.1");
        const std::string modelPath = ModelFolder() + declaration->hull.model;
        irr::scene::IAnimatedMesh* mesh = nullptr;
        {
            BaseStepMark load("1.1.0");
            mesh = scene->getMesh(modelPath.c_str());
        }
        {
            BaseStepMark add("1.1.1");
            if (mesh == nullptr)
            {
                // The full path is logged because the caller sees just kNoVisageGraph, which does
                // not tell a missing model from a missing declaration.
                LOG(ERROR) << "IndexedVis->BuildSceneGraph:: nullirrmesh path:" << modelPath;
                return kNoVisageGraph;
            }
            mesh->setDebugName(modelPath.c_str());
            // With no parent given, the scene manager hangs the node under its root. It is handed
            // to the object graph further down, once materials and frames are set.
            node = scene->addAnimatedMeshSceneNode(mesh, nullptr, -1);
            if (node == nullptr)
                return kNoVisageGraph;
        }
        // Starts and stops at once, as the block ends here; it marks a step that has no work in
        // it.
        BaseStepMark nothing("1.1.2");
    }
    {
        BaseStepMark mark("1.2");
        node->setName("base_mesh");
        const std::string texturePath = TextureFolder() + declaration->hull.texture;
        SetupBaseMaterials(node, texturePath.c_str(), declaration->shininess, declaration->specularcolor.color);
    }
    {
        BaseStepMark mark("1.3");
        SetFrameLoop(*node, *declaration);
    }
    uint32_t handle = kNoVisageGraph;
    {
        BaseStepMark mark("1.4");
        handle = CreateObjectSceneGraph(scene, nullptr, kGraphTypeObject, kVisageGraphFlags);
    }
    {
        BaseStepMark mark("1.5");
        // Rotation and scale go on this graph node, not on the mesh node. If the graph has no such
        // node, the model keeps its default orientation and size.
        if (irr::scene::ISceneNode* orientation = GetGraphNodeByRoleColumnA(handle, 4))
        {
            orientation->setRotation(declaration->rotationoffset);
            orientation->setScale(declaration->scale);
        }
        SetGraphRole5Node(handle, node);
        // The offset is given to the graph, whereas the ship builder passes its centre offset to
        // the mesh node when creating it.
        SetGraphModelOffset(handle, declaration->centeroffset);
    }
    {
        BaseStepMark mark("1.6");
        // Comes last, because the visage is attached to a graph that should already hold its
        // model, orientation and offset.
        visage.SetupNode(handle, sob, parentVisage, kBaseOptions);
    }
    return handle;
}

// Runs the generic build and then registers the glow. The glow is an extra: once the graph exists,
// a missing glow map, post processor, driver or texture still returns the valid handle.
uint32_t AiBaseIndexedVisageCreationCallback::BuildSceneGraph(Visage& visage, SpaceObject* sob,
                                                              Visage* parentVisage, uint32_t parentHandle)
{
    const uint32_t handle =
        GenericBaseIndexedVisageCreationCallback::BuildSceneGraph(visage, sob, parentVisage, parentHandle);
    if (handle == kNoVisageGraph)
        return handle;
    // Looked up a second time because the generic build returns only a handle. Both lookups go
    // through this class's FindDeclaration with the same index.
    const DroneDeclaration* declaration = FindDeclaration(VisageIndex(visage));
    irr::scene::ISceneNode* model = GetGraphMainNode(handle);
    if (declaration == nullptr || model == nullptr || declaration->hull.glow_texture.empty())
        return handle;
    // Without a post processor the glow map has no use: it is not loaded.
    rendering::PostProcessor* postProcessor = rendering::GetPostProcessor();
    irr::video::IVideoDriver* driver = model->getSceneManager()->getVideoDriver();
    if (postProcessor == nullptr || driver == nullptr)
        return handle;
    const std::string glowPath = TextureFolder() + declaration->hull.glow_texture;
    // A texture that fails to load is not registered, so the bright pass gets no entry for this
    // base.
    if (irr::video::ITexture* glow = driver->getTexture(glowPath.c_str()))
        postProcessor->AddBrightPassNode(model, kBaseGlowPassMode, glow, irr::video::SColor(0xFFFFFFFF));
    return handle;
}

const DroneDeclaration* AiBaseIndexedVisageCreationCallback::FindDeclaration(int16_t index) const
{
    const VisageFactory* factory = GetVisageFactory();
    return factory != nullptr ? factory->FindAiBaseDeclaration(index) : nullptr;
}

// The same index means different things in the AI base, user base and drone tables, so each
// builder must ask for its own. As with the others, no factory means no declaration.
const DroneDeclaration* UserBaseIndexedVisageCreationCallback::FindDeclaration(int16_t index) const
{
    const VisageFactory* factory = GetVisageFactory();
    return factory != nullptr ? factory->FindUserBaseDeclaration(index) : nullptr;
}

const DroneDeclaration* DroneIndexedVisageCreationCallback::FindDeclaration(int16_t index) const
{
    const VisageFactory* factory = GetVisageFactory();
    return factory != nullptr ? factory->FindDroneDeclaration(index) : nullptr;
}

// Finds the declaration by the builder's name, so the visage's index plays no part. The folders
// are fixed, a failed model load returns without a log entry, and the declared scale is not
// applied, unlike in BuildFrom.
uint32_t DroneNamedVisageCreationCallback::BuildSceneGraph(Visage& visage, SpaceObject* sob,
                                                           Visage* parentVisage, uint32_t)
{
    irr::scene::ISceneManager* scene = GraphSceneManager();
    const VisageFactory* factory = GetVisageFactory();
    const DroneDeclaration* declaration = factory != nullptr ? factory->FindNamedDroneDeclaration(Name()) : nullptr;
    if (declaration == nullptr || scene == nullptr)
        return kNoVisageGraph;
    irr::scene::IAnimatedMesh* mesh = scene->getMesh(("Models/Drones/" + declaration->hull.model).c_str());
    // The node takes the object's id, or -1 without an object; the generic builder uses -1
    // throughout. A null mesh gives a null node, so the single test below covers both failures.
    irr::scene::IAnimatedMeshSceneNode* node =
        mesh != nullptr ? scene->addAnimatedMeshSceneNode(mesh, nullptr, sob != nullptr ? sob->m_id : -1) : nullptr;
    if (node == nullptr)
        return kNoVisageGraph;
    node->setName("drone_animated_mesh");
    SetupBaseMaterials(node, ("Textures/Drones/" + declaration->hull.texture).c_str(), declaration->shininess,
                       declaration->specularcolor.color);
    SetFrameLoop(*node, *declaration);
    // From here on nothing returns early, so the graph is sure to reach SetupNode.
    const uint32_t handle = CreateObjectSceneGraph(scene, nullptr, kGraphTypeObject, kVisageGraphFlags);
    if (irr::scene::ISceneNode* orientation = GetGraphNodeByRoleColumnA(handle, 4))
        orientation->setRotation(declaration->rotationoffset);
    SetGraphRole5Node(handle, node);
    SetGraphModelOffset(handle, declaration->centeroffset);
    visage.SetupNode(handle, sob, parentVisage, kBaseOptions);
    return handle;
}

// Fills both factories, which take ownership of the builders. Some types borrow a builder:
// SOB_PILLBOX is built as an indexed drone and SOB_TORPEDO as debris. Objects of a type need its
// registration first, so this belongs before the first build.
void RegisterDeclarationBuilders(IndexedVisageSceneGraphFactory& factory, NamedVisageSceneGraphFactory& named)
{
    named.Register("drones", std::make_unique<DroneNamedVisageCreationCallback>());
    // Ships and planets register through their own function, which is not handed either factory.
    RegisterShipAndPlanetBuilders();
    factory.Register(SOB_ASTEROID, std::make_unique<AsteroidIndexedVisageCreationCallback>());
    factory.Register(SOB_MOON, std::make_unique<MoonIndexedVisageCreationCallback>());
    factory.Register(SOB_SPACEBASE, std::make_unique<AiBaseIndexedVisageCreationCallback>());
    factory.Register(SOB_USERBASE, std::make_unique<UserBaseIndexedVisageCreationCallback>());
    factory.Register(SOB_PILLBOX, std::make_unique<DroneIndexedVisageCreationCallback>());
    factory.Register(SOB_SUN, std::make_unique<SunIndexedVisageCreationCallback>());
    // Every debris key has a builder of its own.
    for (int32_t key : {SOB_DEBRIS, SOB_DEBRISCREDITS, SOB_DEBRISBLACKBOX, SOB_DEBRISAUGMENTER, SOB_TORPEDO})
        factory.Register(key, std::make_unique<DebrisIndexedVisageCreationCallback>());
    factory.Register(SOB_WORMHOLE, std::make_unique<WormholeIndexedVisageCreationCallback>());
    factory.Register(SOB_TRACTOR, std::make_unique<TractorBeamIndexedVisageCreationCallback>());
    factory.Register(SOB_WAVE, std::make_unique<ShockwaveIndexedVisageCreationCallback>());
}
