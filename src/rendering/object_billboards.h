// The billboards of space objects: a station's mission markers (under the base's main scene node, each
// with its texture and alpha-channel transparency) and an object's backdrop billboard (the node of role 2
// of its graph, with the object's target-panel image).
#pragma once

struct MissionMarkerLook;
class SpaceObject;

namespace rendering
{

// The marker, held by the caller, or null when the base has no main node.
void* MakeMissionMarker(SpaceObject& base, const MissionMarkerLook& look);
void ReleaseMissionMarker(void* marker);
// False (and nothing changed) when the marker's guard words are broken.
bool ShowMissionMarker(void* marker, bool shown);
// The backdrop billboard at the opacity, made on first use; null when the object has no graph.
void* ShowNameBillboard(SpaceObject& object, float alpha);
// Takes the backdrop billboard out of the scene (the graph keeps it).
void RemoveNameBillboard(SpaceObject& object);
// Fills the model's mission-marker and backdrop-billboard services with these.
void InstallObjectBillboardServices();

} // namespace rendering
