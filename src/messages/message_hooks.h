// Steps of the server messages that belong to subsystems built later (target markers, visage skins); an
// empty entry is skipped. The window managers are called through their contracts (src/managers).
#pragma once

#include <cstdint>

class BufIn;
class SpaceObject;

struct ServerMessageHooks
{
    // The object's target marker, fetched or made, shows the object's state.
    void (*refreshTargetMarker)(SpaceObject& object) = nullptr;
    void (*removeTargetMarker)(int32_t id) = nullptr;
    // Reads one visage-skin record (as "SC_visageskin" carries it) and applies it; to preferred when the
    // record names preferred's id. False when the record cannot be used (an unknown skin kind); a record
    // cut short throws the reader's text.
    bool (*readVisageSkin)(BufIn& in, SpaceObject& preferred) = nullptr;
};
ServerMessageHooks& GetServerMessageHooks();
