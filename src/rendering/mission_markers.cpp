/*
 * Hangs billboards under a station's main scene node and lets the model create, show and release
 * them through function pointers in its services table. The model sees a marker only as an untyped
 * pointer, so the pointer passed back must be one that the make function returned.
 */
#include "rendering/mission_markers.h"

#include "model/objects/sob_services.h"
#include "model/objects/space_object.h"
#include "rendering/extended_billboard_node.h"
#include "rendering/object_scene_graph.h"

namespace rendering
{

void* MakeMissionMarker(SpaceObject& base, const MissionMarkerLook& look)
{
    // A handle of -1 means the object has no scene graph, so it is tested before the cast to
    // unsigned.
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
        // ECFN_NEVER turns the depth test off, so nearer geometry does not cover the marker.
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
    // Detaching gives up the parent's reference while the caller's still keeps the node alive; the
    // drop then gives up the caller's, after which the pointer must not be used.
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

void InstallMissionMarkerServices()
{
    SobServices& services = GetSobServices();
    services.makeMissionMarker = &MakeMissionMarker;
    services.releaseMissionMarker = &ReleaseMissionMarker;
    services.showMissionMarker = &ShowMissionMarker;
}

} // namespace rendering
