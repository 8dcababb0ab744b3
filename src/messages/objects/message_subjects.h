// Look-ups of the object a message is about that several messages share.
#pragma once

#include <cstdint>

class Husk;
class SpaceObject;

// The object in space, else the player's ship while it is docked (docked ships are not in space).
SpaceObject* FindInSpaceOrOwnDockedShip(int32_t id);

// That object as a hull; otherwise null, with the warning "Subject of <message> <id> not found." or
// "Subject of <message> <id> <notHull>".
Husk* FindHullSubject(int32_t id, const char* message, const char* notHull);
