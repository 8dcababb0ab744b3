// The world of the item message tests: the player flies ship 500; ship 501, station 600 and planet 700 are
// in view; item changes are recorded as "changed <item id> <container id>".
#pragma once

#include "messages/message_hooks.h"
#include "messages/sob_payloads.h"
#include "support/message_harness.h"

#include <cstdint>
#include <string>
#include <vector>

inline void EnterItemWorld(MessageHarness& harness)
{
    constexpr uint8_t kNewSob = 8;
    constexpr uint8_t kNewControl = 9;
    for (const std::vector<uint8_t>& object :
         {ShipPayload(500, {}), ShipPayload(501, {}), StationPayload(600, {}), PlanetPayload(700, {})})
        harness.Dispatch(kNewSob, object);
    harness.Dispatch(kNewControl, WireBytes().I32(500));
    GetServerMessageHooks().itemChanged = [](int32_t item, int32_t container)
    { MessageHarness::RecordCall("changed " + std::to_string(item) + " " + std::to_string(container)); };
}
