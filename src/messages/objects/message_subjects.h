// Look-ups of the object a message is about that several messages share.
#pragma once

#include <cstdint>

class SpaceObject;

// The object in space, else the player's ship while it is docked (docked ships are not in space).
SpaceObject* FindInSpaceOrOwnDockedShip(int32_t id);
