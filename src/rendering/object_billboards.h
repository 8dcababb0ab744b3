// The billboards of space objects: a station's mission markers (under the base's main scene node, each
// with its texture and alpha-channel transparency) and an object's backdrop billboard (the icon under the
// root, attachment point 2 of its graph, with the object's target-panel image).
#pragma once

#include <cstdint>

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
// The graph's side of an object's hidden state (0 shown, 1 hidden, 2 hidden with its extra parts): the root
// is shown exactly at 0; the backdrop billboard of a friendly object hangs under the root (pass 128 at 0, 32
// otherwise) while hidden, or at 0 while it is the target, and is out of the scene otherwise; the nodes at
// the graph's attachment points 4, 5 and 6 (the thrusters) show exactly when the state is not 2.
void GraphFollowsHiddenState(SpaceObject& object, int32_t state, const SpaceObject* target);
// Fills the model's mission-marker and backdrop-billboard services with these.
void InstallObjectBillboardServices();

} // namespace rendering
