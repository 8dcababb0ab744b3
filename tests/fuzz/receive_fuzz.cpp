// The receive path: bytes as they come off the socket, in reads of varying size, framed and dispatched
// (fragments, listeners and every registered message reader included) into a small world: the player's ship,
// a station, a planet and a wormhole in a galaxy, so that the messages about objects find some.
#include "game/game_status.h"
#include "messages/message_catalogue.h"
#include "messages/sob_payloads.h"
#include "net/dispatcher.h"
#include "net/fragments.h"
#include "net/framing.h"
#include "quiet_sending.h"
#include "services/game_values.h"

#include <algorithm>
#include <cstring>

namespace
{
const bool quiet = QuietSending();
const bool installed = []
{
    InstallGameStatusServices();
    InstallServerMessages();
    return true;
}();

void MakeSmallWorld()
{
    ServerFeaturesHigh = 0;
    ServerFeaturesLow = 0;
    ServerFeaturesExtra = 0;
    ResetGameStatus();
    CurrentGalaxyId = 3;
    constexpr uint8_t kNewSob = 8;
    constexpr uint8_t kNewControl = 9;
    DispatchPacket(kNewSob, ShipPayload(500, {0, 0, "Mine"}));
    DispatchPacket(kNewSob, StationPayload(600, {300, 0, "Haven"}));
    DispatchPacket(kNewSob, PlanetPayload(650, {-400, 200, "Rock"}));
    DispatchPacket(kNewSob, WormholePayload(700, {0, -500, "Rift"}, 4));
    DispatchPacket(kNewControl, std::vector<uint8_t>(WireBytes().I32(500)));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)quiet;
    (void)installed;
    MakeSmallWorld();
    // One framer for the whole run: a new one would zero its 128 KiB buffer for every input.
    static PacketFramer framer;
    framer.Clear();
    GetFragmentList().Clear();
    size_t at = 0;
    while (at < size)
    {
        // The first byte of each step says how many bytes the next read brings.
        const size_t read = std::min<size_t>(size - at - 1, data[at] * 16 + 1);
        ++at;
        framer.Compact();
        const size_t count = std::min(read, framer.FreeSpace().size());
        std::memcpy(framer.FreeSpace().data(), data + at, count);
        framer.Commit(count);
        at += count;
        Packet packet;
        while (framer.Next(packet))
            DispatchPacket(packet.type, packet.payload);
    }
    // Nothing outlives the input: objects left in the registry at the end of the run would read as leaks.
    ResetGameStatus();
    return 0;
}
