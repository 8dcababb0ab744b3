// The floaty container's operations: they make a floaty for a space object when the game asks and the
// settings allow it, take floaties away when their kind is switched off, when their object leaves space and
// on a galaxy change, and lay every floaty out once per frame along the border of the "floatyContainer"
// dialog so that none overlap. Floaties are kept by object id. Main thread only.
#pragma once

#include "hud/floaty.h"

#include <cstdint>
#include <map>

class SpaceObject;

namespace qvgui
{

// Tests: an element that stands for the container (null: the dialog factory's again).
void SetFloatyContainerForTests(IGUIElement* container);
// The root of the dialog "floatyContainer", or null.
IGUIElement* getFloatyContainer();

// The kind of an object by its type; AI bases and team bases by the player's team (another team's base
// counts as a wormhole where the settings are asked).
E_FLOATY_TYPE FloatyKindOf(const SpaceObject& object, bool forSettings);

// Makes sure the object has a floaty (with kind 0 the kind comes from the object); waits on the main-thread
// task queue while there is no player ship.
void updateFloaty(SpaceObject* object, E_FLOATY_TYPE kind);
// Takes the object's floaty away when the settings no longer allow it.
void shouldShowFloaty(SpaceObject* object);
void removeFloaty(int32_t objectId);
void removeAllFloaties();
// The per-frame layout.
void layoutFloaties();

// The seconds between two pictures of one floaty, set by every layout (0.1 at the start).
float& FloatyPictureInterval();
// The floaties by object id; an entry without a floaty waits for a container.
const std::map<int32_t, QVGUIFloaty*>& Floaties();

// What the layout's picture interval reads: the graphics level (0 to 3) and the lag killer's detail value.
struct FloatyDetail
{
    int32_t graphicsLevel = 3;
    float detail = 0;
};
FloatyDetail CurrentFloatyDetail();
float FloatyPictureIntervalFor(const FloatyDetail& detail, int32_t visibleFloaties);

// The hooks of the game that the floaties answer (updateFloaty, the object's leaving, the frame's layout).
void InstallFloatyHooks();

} // namespace qvgui
