// Steps of the server messages that belong to subsystems built later (windows, target markers, visage
// cache and skins, tutorial); an empty entry is skipped.
#pragma once

#include <cstdint>
#include <string>

class BufIn;
class SpaceObject;
class Visage;
class VisageSkin;

struct ServerMessageHooks
{
    // The player's ship arrived or changed: the ship inventory window and every open inventory window refill.
    void (*refillShipItems)() = nullptr;
    // The ship information window shows the player's ship again.
    void (*refreshShipInfo)() = nullptr;
    // The station's trade tab and ship list follow the ships in the base.
    void (*refreshStationShips)() = nullptr;
    // The object's target marker, fetched or made, shows the object's state.
    void (*refreshTargetMarker)(SpaceObject& object) = nullptr;
    void (*removeTargetMarker)(int32_t id) = nullptr;

    // The visage cache keeps the visage under its id with a share of its own (the caller keeps its share;
    // the visage factory, reader and shares are GetSobServices()'s).
    void (*registerCachedVisage)(Visage& visage) = nullptr;
    // A new skin of a kind with its name, or null for a kind the skins do not know.
    VisageSkin* (*createVisageSkin)(const std::string& name, int32_t kind) = nullptr;
    // The skin reads its own fields (throwing the reader's texts on a short payload).
    void (*readVisageSkinFields)(VisageSkin& skin, BufIn& in) = nullptr;
    void (*releaseVisageSkin)(VisageSkin* skin) = nullptr;
    // The object takes the skin (null: it loses the one it has) and shows it.
    void (*setVisageSkin)(SpaceObject& object, VisageSkin* skin) = nullptr;

    // A tutorial event from the server: kept per id (values, text, time, count), then the tutorial is
    // weighed again.
    void (*recordTutorialEvent)(int16_t eventId, int32_t valueA, int32_t valueB, const std::string& text) = nullptr;
};
ServerMessageHooks& GetServerMessageHooks();
