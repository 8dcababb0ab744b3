// The galaxy messages through the dispatcher over an arbitrary payload, in a small world: a known galaxy
// with a base, the player in it, a wormhole in view. The feature words come from the first eight bytes, the
// message (SC_galaxy, SC_galmap, SC_galcontext, SC_galaxylistend, SC_bulkgalmap, SC_wormholeupdate) from
// the ninth; then the world is emptied.
#include "game/game_status.h"
#include "game/universe/universe_info.h"
#include "messages/message_catalogue.h"
#include "model/objects/solar_body.h"
#include "net/dispatcher.h"
#include "services/game_values.h"
#include "quiet_sending.h"

namespace
{
const bool quiet = QuietSending();
const bool installed = []
{
    InstallGameStatusServices();
    InstallServerMessages();
    return true;
}();

void MakeWorld()
{
    GalaxyRecord& galaxy = galaxies[3];
    galaxy.id = 3;
    galaxy.bases[600].id = 600;
    CurrentGalaxyId = 3;
    auto* wormhole = new Wormhole();
    wormhole->SetId(700);
    wormhole->SetRegistry(&sobs);
    addSob(wormhole);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 9)
        return 0;
    SetFeatureWordsFrom(data);
    MakeWorld();
    constexpr uint8_t kTypes[] = {24, 45, 80, 87, 134, 165};
    const uint8_t type = kTypes[data[8] % 6];
    DispatchPacket(type, std::span<const uint8_t>(data + 9, size - 9));
    ClearAllSobs();
    SetPlayerShipId(0);
    galaxies.clear();
    galaxyListComplete = false;
    CurrentGalaxyId = 0;
    return 0;
}
