// What a space object asks of its neighbours: the game status (registry look-ups, the player's ship), the
// visages, the sound and the floating labels. The game status fills its part when it is linked in; the
// others are filled by the subsystems that own them. An empty entry means the neighbour is missing: the
// object then does without (no look-up result, no visage, no sound).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class BufIn;
class BufOut;
class SpaceObject;
class Visage;

// The per-object looping sound source.
class SoundEmitter
{
public:
    virtual ~SoundEmitter() = default;
    virtual void SetPosition(float x, float y, float z) = 0;
};

struct SobServices
{
    // The registered object of an id (not the detached ones).
    SpaceObject* (*findSob)(int32_t id) = nullptr;
    SpaceObject* (*playerShip)() = nullptr;
    bool (*isFriendlyToPlayer)(const SpaceObject& object) = nullptr;

    // The visage factory and cache. createVisage(type) makes a visage of that kind or answers null.
    Visage* (*createVisage)(int32_t visageType) = nullptr;
    Visage* (*findCachedVisage)(int32_t visageId) = nullptr;
    void (*unserializeVisage)(Visage& visage, BufIn& in) = nullptr;
    void (*serializeVisage)(const Visage& visage, BufOut& out) = nullptr;
    int32_t (*visageId)(const Visage& visage) = nullptr;
    int8_t (*visageTypeId)(const Visage& visage) = nullptr;
    // Visages are shared by reference count (a copied object shares its original's); the cache holds
    // its own share.
    void (*grabVisage)(Visage* visage) = nullptr;
    void (*releaseVisage)(Visage* visage) = nullptr;

    // Starts the name (".wav" already appended) looping at a position, or answers null when sound is off.
    std::shared_ptr<SoundEmitter> (*playLoopingSound)(const std::string& file, float x, float y, float z,
                                                      float minDistance, float maxDistance) = nullptr;
    void (*updateFloaty)(SpaceObject& object, bool flag) = nullptr;
};

SobServices& GetSobServices();
