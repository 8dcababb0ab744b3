// The receive path: bytes as they come off the socket, in reads of varying size, framed and dispatched
// (fragments, listeners and every registered message reader included). Each input meets a small world
// (the player's ship, a station, a planet on its orbit, a wormhole, an effect; ids 1 to 5), so that the
// messages about objects reach their actions; the feature words come from the first eight bytes.
#include "game/game_status.h"
#include "messages/message_catalogue.h"
#include "model/objects/effect.h"
#include "model/objects/solar_body.h"
#include "model/objects/space_base.h"
#include "model/objects/spaceship.h"
#include "net/dispatcher.h"
#include "net/fragments.h"
#include "net/framing.h"
#include "quiet_sending.h"

#include <algorithm>
#include <cstring>

namespace
{
const bool installed = []
{
    QuietSending();
    FLAGS_minloglevel = 3;
    InstallGameStatusServices();
    InstallServerMessages();
    return true;
}();

template <class Kind> Kind& Place(int32_t id, int32_t x)
{
    auto* object = new Kind();
    object->SetId(id);
    object->SetRegistry(&sobs);
    object->SetPosition(x, 0, 0.0);
    addSob(object);
    return *object;
}

void MakeWorld()
{
    Place<Spaceship>(1, 0);
    SetPlayerShipId(1);
    Place<SpaceBase>(2, 500);
    Place<Planet>(3, -500).m_orbiting = 1;
    Place<Wormhole>(4, 900);
    Place<Effect>(5, 50);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)installed;
    if (size < 8)
        return 0;
    SetFeatureWordsFrom(data);
    data += 8;
    size -= 8;
    MakeWorld();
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
    ResetGameStatus();
    return 0;
}
