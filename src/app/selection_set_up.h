// The markers, rings, picking, drag box and order feedback joined to the client: their hooks, the frame's
// and the registry's calls into them, and the events over the 3D view.
#pragma once

namespace irr
{
struct SEvent;
}

// At the client's hooks' set-up.
void InstallSelectionHooks();
// The game set-up, once the game view exists; and the end of the client's run.
void BeginSelection();
void EndSelection();
// An input event: the drag box's capture takes it first (every key event also tells the space panel of Alt);
// a click that no window took is the player's input in space (the space panel acts on it). True when the
// event was used.
bool RouteCapturedEvent(const irr::SEvent& event);
bool RouteSpaceViewEvent(const irr::SEvent& event);
