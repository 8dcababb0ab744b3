// A station's mission markers: extended billboards under the base's main scene node, each with its
// texture (loaded once through the driver) and alpha-channel transparency.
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
// Fills the model's mission-marker services with these.
void InstallMissionMarkerServices();

} // namespace rendering
