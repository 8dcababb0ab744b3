// Steps of the server messages that belong to subsystems built later (windows, target markers, visage
// skins); an empty entry is skipped.
#pragma once

#include <cstdint>
#include <string>

class BufIn;
class SpaceObject;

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
    // Reads one visage-skin record (as "SC_visageskin" carries it) and applies it; to preferred when the
    // record names preferred's id.
    void (*readVisageSkin)(BufIn& in, SpaceObject& preferred) = nullptr;
    // The galaxy map dialog opens and centres on the galaxy of that name.
    void (*showGalaxyOnMap)(const std::string& galaxyName) = nullptr;
    // The star field is made again in the galaxy's colour word.
    void (*rebuildStarField)(uint32_t colour) = nullptr;
    // Every floating label over a space object goes.
    void (*removeAllFloaties)() = nullptr;
    // The player's ship has no accepted position stamp any more (a new galaxy starts them again).
    void (*forgetPositionStamps)() = nullptr;
};
ServerMessageHooks& GetServerMessageHooks();
