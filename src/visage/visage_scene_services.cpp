#include "visage/visage_scene_services.h"

#include "model/objects/sob_services.h"
#include "model/objects/space_object.h"
#include "rendering/graph_services.h"
#include "rendering/object_scene_graph.h"
#include "visage/visage.h"
#include "visage/visage_scene_hooks.h"

#include <ISceneNode.h>

namespace
{

// Attachment points 0 to 2 (indicators, buffs, icon) carry what effects and labels hung on the object.
constexpr int kMovedAttachmentPoints = 3;

// The node of an attachment point, not made on demand.
irr::scene::ISceneNode* AttachmentNode(uint32_t handle, int index)
{
    GraphRecord* graph = FindGraphRecord(handle);
    if (graph == nullptr)
        return nullptr;
    return GetRoleNode(graph, GetGraphTypeInfo(graph->type).columnB[index]);
}

int32_t AttachVisageGraph(SpaceObject& object, int32_t oldGraph)
{
    Visage* visage = object.GetVisage();
    if (visage == nullptr)
        return -1;
    const uint32_t handle = visage->Attach(&object, nullptr, kNoVisageGraph, -1);
    if (FindGraphRecord(handle) == nullptr)
        return -1;
    // Only points the old graph has: an empty one would push out what the new graph made there (its shield).
    const auto old = static_cast<uint32_t>(oldGraph);
    for (int index = 0; oldGraph != -1 && index < kMovedAttachmentPoints; ++index)
        if (AttachmentNode(old, index) != nullptr)
            CopyRoleNode(old, handle, index);
    if (irr::scene::ISceneNode* root = GetGraphRootNode(handle))
        if (irr::scene::ISceneNode* parent = ObjectSceneRoot())
            parent->addChild(root);
    return static_cast<int32_t>(handle);
}

void PlaceVisageGraph(SpaceObject& object, int32_t graph, int64_t)
{
    if (Visage* visage = object.GetVisage())
        visage->UpdateTransform(static_cast<uint32_t>(graph), &object);
    if (const auto update = GetVisageEffectHooks().updateGraphStateRecord)
        update(object, static_cast<uint32_t>(graph));
}

} // namespace

void InstallVisageSceneServices()
{
    SobServices& services = GetSobServices();
    services.attachVisageGraph = &AttachVisageGraph;
    services.placeVisageGraph = &PlaceVisageGraph;
}
