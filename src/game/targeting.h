// Targeting: the player's one current target (TargetId in game_status.h), how it is chosen and reported to
// the server, and the cycling operations of the targeting keys. Main thread only.
//
// Candidates are the objects of targetableSobs in id order. One qualifies for the cycling when it is
// targetable, the player sees it, it is shown and it is not the player's own ship (selecting that one is
// ignored, so a walk that stopped on it would never move on).
#pragma once

#include "model/math/vec2d.h"

#include <cstdint>
#include <string>

class SpaceObject;

// Game-clock time at which the ship cycle last started from the nearest ship.
extern int64_t lastShipCycleStart;

// The kind of other players' ships; ships of a role add it to this.
inline constexpr int32_t kShipTargetKind = 34;

// Makes the object the current target (null clears it); unless silent, tells the server with CSMtarget.
// The player's own ship is ignored; a ship docked in the player's base clears the target.
void SelectTarget(SpaceObject* object, bool silent);

// The forward walk of the next-target key: the first qualifying candidate after the target.
void SelectNextTarget();
void SelectPreviousTarget();
// The best-placed qualifying object of the kind (the lowest score, the lowest id on a tie), other than skip,
// that passes the friend-or-foe filter (1: relations below 2, 2: relations 2 and above, else all).
void SelectNearestOfKind(int32_t kind, const SpaceObject* skip, int8_t filter);
// The nearest ship, or within 3000 ms of that start the next ship by id.
void CycleShipsForward();
void CycleShipsBackward();
// The next or previous object of the target's kind; planets, moons, suns, wormholes, stations and asteroids
// ignore the filter.
void SelectNextOfKind(int8_t filter);
void SelectPreviousOfKind(int8_t filter);
// The first qualifying object of the next (previous) kind number after the target's, wrapping once.
void SelectNextTargetKind();
void SelectPreviousTargetKind();
// The first candidate of the kind that the player sees and that is shown (targetable or not).
SpaceObject* FindVisibleTargetOfKind(int32_t kind);

// How well an object at t suits a ship at p heading along f: forward distance plus twice the sideways one;
// an object behind costs 500 plus its distance behind.
double TargetScore(const Vec2d& p, const Vec2d& f, const Vec2d& t);

// Steps of SelectTarget that belong to later subsystems; an empty entry is skipped.
struct TargetingHooks
{
    // The previous target's floating label goes when the label settings hide its kind.
    void (*dropHiddenFloatingLabel)(SpaceObject& previous) = nullptr;
    // A sound of the interface in the targeting's sound category (3).
    void (*playSelectionSound)(const std::string& file, float volume) = nullptr;
    // The inside and outside target markers are released (the marker update builds them again).
    void (*releaseTargetMarkers)() = nullptr;
    // The target-options panel asks for the new target's options.
    void (*requestTargetOptions)() = nullptr;
    // The previous target's selection ring takes the look of its order again.
    void (*restoreOrderRing)(SpaceObject& previous) = nullptr;
};
TargetingHooks& GetTargetingHooks();
