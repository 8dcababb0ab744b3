/*
 * Lets the model act on scene graphs by number, without handling Irrlicht nodes itself.
 * InstallGraphServices fills the model's two service tables with the functions here; each call
 * looks up the graph's node afresh and does nothing, or returns a failure value, when it is
 * missing. New and re-inserted graphs hang under the object root, or under the scene's own root
 * while no live object root is set. Deleted nodes are flushed separately, at a limited rate driven
 * by the game clock.
 */
#include "rendering/graph_services.h"

#include "model/objects/sob_services.h"
#include "rendering/object_scene_graph.h"

#include <IBillboardSceneNode.h>
#include <ISceneManager.h>
#include <ISceneNode.h>

using irr::scene::ISceneManager;
using irr::scene::ISceneNode;

namespace
{

// A function, not a stored manager, so every use asks for the current one.
ISceneManager* (*graphSceneManager)() = nullptr;
ISceneNode* objectSceneRoot = nullptr;
int64_t lastFlushMs = 0;

ISceneManager* SceneManager()
{
    return graphSceneManager != nullptr ? graphSceneManager() : nullptr;
}

// Takes the graph's root out of its parent (the graph keeps it) or hangs it under the object root.
bool SetGraphInScene(int32_t graph, bool inScene)
{
    ISceneNode* root = GetGraphRootNode(static_cast<uint32_t>(graph));
    if (root == nullptr)
        return false;
    if (!inScene)
    {
        root->remove();
        return true;
    }
    ISceneNode* parent = ObjectSceneRoot();
    if (parent == nullptr)
        return false;
    // Irrlicht's addChild first detaches the node from its old parent, so a repeated call does not
    // list it twice.
    parent->addChild(root);
    return true;
}

// The height of the graph's root node over the plane.
float GraphHeight(int32_t graph)
{
    ISceneNode* root = GetGraphRootNode(static_cast<uint32_t>(graph));
    // A missing graph also gives 0, the same as one lying on the plane.
    return root != nullptr ? root->getPosition().Z : 0.0f;
}

// The node a graph type names for scaling: its animated-scale frame (the root of a basic graph).
void ScaleGraph(int32_t graph, float scale)
{
    if (ISceneNode* node = GetGraphNodeByRoleColumnA(static_cast<uint32_t>(graph), 2))
        node->setScale(irr::core::vector3df(scale, scale, scale));
}

int32_t MakeBareGraph(SpaceObject&)
{
    ISceneManager* scene = SceneManager();
    // −1 tells the caller that no graph was made.
    if (scene == nullptr)
        return -1;
    return static_cast<int32_t>(
        CreateObjectSceneGraph(scene, ObjectSceneRoot(), kGraphTypeBasic, kVisageGraphFlags));
}

bool ScaleGraphRoot(int32_t graph, float x, float y, float z)
{
    ISceneNode* root = GetGraphRootNode(static_cast<uint32_t>(graph));
    if (root == nullptr)
        return false;
    root->setScale(irr::core::vector3df(x, y, z));
    return true;
}

bool SizeRootBillboard(int32_t graph, float width, float height)
{
    // The cast gives null for a missing graph and for a root of another node type alike.
    auto* billboard =
        dynamic_cast<irr::scene::IBillboardSceneNode*>(GetGraphRootNode(static_cast<uint32_t>(graph)));
    if (billboard == nullptr)
        return false;
    billboard->setSize(irr::core::dimension2df(width, height));
    return true;
}

} // namespace

void SetGraphSceneManager(ISceneManager* (*sceneManager)())
{
    graphSceneManager = sceneManager;
}

ISceneManager* GraphSceneManager()
{
    return SceneManager();
}

void SetObjectSceneRoot(ISceneNode* node)
{
    objectSceneRoot = node;
}

ISceneNode* ObjectSceneRoot()
{
    // The stored pointer may outlast its node, so it is checked on every use.
    if (IsLiveNode(objectSceneRoot))
        return objectSceneRoot;
    ISceneManager* scene = SceneManager();
    return scene != nullptr ? scene->getRootSceneNode() : nullptr;
}

void InstallGraphServices()
{
    SobServices& services = GetSobServices();
    services.releaseGraph = [](int32_t graph) { ReleaseObjectSceneGraph(static_cast<uint32_t>(graph)); };
    services.setGraphInScene = &SetGraphInScene;
    services.graphHeight = &GraphHeight;
    services.scaleGraph = &ScaleGraph;
    ProjectileServices& projectile = GetProjectileServices();
    projectile.makeBareGraph = &MakeBareGraph;
    projectile.scaleGraphRoot = &ScaleGraphRoot;
    projectile.sizeRootBillboard = &SizeRootBillboard;
}

void FlushDeletedNodesEvery100Ms(int64_t gameClockMs)
{
    // After a flush at 1000, a call at 1100 still returns; 1101 flushes again.
    if (gameClockMs - lastFlushMs <= 100)
        return;
    lastFlushMs = gameClockMs;
    FlushDeletedNodes();
}
