/*
 * Manages the billboards tied to space objects: a backdrop image at a fixed attachment point of
 * the object's graph, and mission markers under a station's main node. The model reaches these
 * functions through the services table that the install function fills. The backdrop is made on
 * the first show call and reused later, while changes of the hidden state switch its render pass
 * or detach it. Backdrops belong to the graph, but a marker's maker owns a reference and must
 * release it.
 */
#include "rendering/object_billboards.h"

#include "model/objects/sob_services.h"
#include "model/objects/space_object.h"
#include "rendering/extended_billboard_node.h"
#include "rendering/object_scene_graph.h"

#include <algorithm>

namespace rendering
{
namespace
{

// Attachment points (the graph type's second role column), not roles: the backdrop is the icon under the
// root, and the thrusters hang at points 4 to 6.
constexpr int kBackdropAttachment = 2;
constexpr int kThrusterAttachments[] = {4, 5, 6};
constexpr float kBackdropSortBias = -10.0f;
// Source alpha onto one, modulated, from the vertex colour and the texture's alpha.
constexpr float kBackdropBlend = 12647.0f;

// Null both for an object without a graph (handle -1) and for a handle that has no record, so
// callers need only one test.
GraphRecord* ObjectGraph(const SpaceObject& object)
{
    const int32_t handle = object.GetSceneObjectId();
    return handle != -1 ? FindGraphRecord(static_cast<uint32_t>(handle)) : nullptr;
}

ExtendedBillboardSceneNode* MakeBackdrop(SpaceObject& object, GraphRecord* graph, irr::scene::ISceneManager* scene)
{
    // The backdrop is a square of the smaller size, so 40 and 64 give a side of 40.
    const float side = static_cast<float>(std::min(object.m_size, object.m_size2));
    auto* node = new ExtendedBillboardSceneNode(nullptr, scene, -1, irr::core::vector3df(),
                                                irr::core::dimension2df(side, side), irr::video::SColor(0xFFFFFFFF),
                                                irr::video::SColor(0xFFFFFFFF), irr::scene::ESNRP_TRANSPARENT);
    node->setSortBias(kBackdropSortBias);
    irr::video::SMaterial& material = node->getMaterial(0);
    material.ZBuffer = irr::video::ECFN_NEVER;
    material.ZWriteEnable = false;
    material.Lighting = false;
    material.MaterialType = irr::video::EMT_ONETEXTURE_BLEND;
    material.MaterialTypeParam = kBackdropBlend;
    if (irr::video::IVideoDriver* driver = scene->getVideoDriver())
    {
        irr::video::ITexture* image = driver->getTexture(object.TargetPanelImage().c_str());
        for (irr::u32 layer = 0; layer < irr::video::MATERIAL_MAX_TEXTURES; ++layer)
            material.setTexture(layer, image);
    }
    // The node is created without a parent and handed to the graph here. The creation reference is
    // then dropped in either case: a placed node lives on through the graph, while a refused one
    // is destroyed, so null is returned instead of its pointer.
    const bool placed = ReplaceChecked(graph->handle, kBackdropAttachment, node);
    node->drop();
    return placed ? node : nullptr;
}

} // namespace

void* MakeMissionMarker(SpaceObject& base, const MissionMarkerLook& look)
{
    const int32_t handle = base.GetSceneObjectId();
    irr::scene::ISceneNode* main = handle != -1 ? GetGraphMainNode(static_cast<uint32_t>(handle)) : nullptr;
    if (main == nullptr)
        return nullptr;
    irr::scene::ISceneManager* scene = main->getSceneManager();
    // The caller holds the creation reference; the main node holds the other.
    auto* marker = new ExtendedBillboardSceneNode(main, scene, -1, irr::core::vector3df(look.x, look.y, look.z),
                                                  irr::core::dimension2df(look.width, look.height),
                                                  irr::video::SColor(0xFFFFFFFF), irr::video::SColor(0xFFFFFFFF),
                                                  irr::scene::ESNRP_TRANSPARENT);
    irr::video::SMaterial& material = marker->getMaterial(0);
    material.MaterialType = irr::video::EMT_TRANSPARENT_ALPHA_CHANNEL;
    material.Lighting = false;
    if (look.overAll)
    {
        // Without the depth test and depth writes, the marker shows through geometry and hides
        // nothing drawn after it by depth.
        material.ZBuffer = irr::video::ECFN_NEVER;
        material.ZWriteEnable = false;
    }
    // The driver keeps a loaded texture for the process.
    if (irr::video::IVideoDriver* driver = scene->getVideoDriver())
        material.setTexture(0, driver->getTexture(look.texture));
    return marker;
}

void ReleaseMissionMarker(void* marker)
{
    auto* node = static_cast<ExtendedBillboardSceneNode*>(marker);
    if (node == nullptr)
        return;
    // The node must leave its parent before the caller's reference goes, because the drop may
    // destroy it.
    node->remove();
    node->drop();
}

bool ShowMissionMarker(void* marker, bool shown)
{
    auto* node = static_cast<ExtendedBillboardSceneNode*>(marker);
    if (node == nullptr || !node->hasLiveGuardWords())
        return false;
    node->setVisible(shown);
    return true;
}

// Returns a borrowed pointer that the caller must not drop, or null when there is no root or the
// backdrop could not be placed. Each call sets the colours again, so repeated calls with a
// changing alpha fade the same node.
void* ShowNameBillboard(SpaceObject& object, float alpha)
{
    GraphRecord* graph = ObjectGraph(object);
    irr::scene::ISceneNode* root = graph != nullptr ? GetOrCreateRoleNode(graph, 0) : nullptr;
    if (root == nullptr)
        return nullptr;
    irr::scene::ISceneNode* held = GetGraphNodeByRoleColumnB(graph->handle, kBackdropAttachment);
    // The type is checked before the downcast because the attachment point may hold another kind
    // of node; in that case, as when it is empty, a new backdrop is made for that point.
    auto* node = held != nullptr && held->getType() == static_cast<irr::scene::ESCENE_NODE_TYPE>(kExtendedBillboardType)
                     ? static_cast<ExtendedBillboardSceneNode*>(held)
                     : MakeBackdrop(object, graph, root->getSceneManager());
    if (node == nullptr)
        return nullptr;
    // Alpha is expected in 0..1 and the fraction is cut off, so 0.5 gives 127.
    const auto a = static_cast<irr::u32>(alpha * 255.0f);
    node->setColor(irr::video::SColor(a, 255, 255, 255), irr::video::SColor(a, 224, 224, 255));
    return node;
}

void RemoveNameBillboard(SpaceObject& object)
{
    GraphRecord* graph = ObjectGraph(object);
    // Only detaches the node: this code holds no reference of its own to drop.
    if (irr::scene::ISceneNode* node =
            graph != nullptr ? GetGraphNodeByRoleColumnB(graph->handle, kBackdropAttachment) : nullptr)
        node->remove();
}

void GraphFollowsHiddenState(SpaceObject& object, int32_t state, const SpaceObject* target)
{
    GraphRecord* graph = ObjectGraph(object);
    // Unlike the show function, this only looks the root up, so a change of state never creates
    // one.
    irr::scene::ISceneNode* root = graph != nullptr ? GetRoleNode(graph, 0) : nullptr;
    if (root == nullptr)
        return;
    root->setVisible(state == 0);
    if (auto* backdrop = static_cast<ExtendedBillboardSceneNode*>(object.NameBillboard()))
    {
        const auto friendly = GetSobServices().isFriendlyToPlayer;
        // The backdrop stays only for a friendly object that is either hidden or the current
        // target. A friendly target in state 0 keeps it in the overlay pass, and a friendly object
        // in state 2 keeps it in the transparent pass. A friendly object in state 0 that is not
        // the target loses it, as does every object while the friendliness service is unset.
        if (friendly != nullptr && friendly(object) && (state != 0 || &object == target))
        {
            backdrop->setBillboardPass(state == 0 ? irr::scene::ESNRP_TRANSPARENT_OVERLAY
                                                  : irr::scene::ESNRP_TRANSPARENT);
            // An earlier call may have detached the backdrop; one already under the root is left
            // in place.
            if (backdrop->getParent() != root)
                root->addChild(backdrop);
        }
        else
            backdrop->remove();
    }
    // Runs with or without a backdrop. Thrusters have their own flag, cleared only in state 2,
    // whereas the root is hidden in every state but 0.
    for (int attachment : kThrusterAttachments)
        if (irr::scene::ISceneNode* node = GetGraphNodeByRoleColumnB(graph->handle, attachment))
            node->setVisible(state != 2);
}

void InstallObjectBillboardServices()
{
    // The friendliness callback read above sits in the same table but is not set here.
    SobServices& services = GetSobServices();
    services.showNameBillboard = &ShowNameBillboard;
    services.removeNameBillboard = &RemoveNameBillboard;
    services.makeMissionMarker = &MakeMissionMarker;
    services.releaseMissionMarker = &ReleaseMissionMarker;
    services.showMissionMarker = &ShowMissionMarker;
}

} // namespace rendering
