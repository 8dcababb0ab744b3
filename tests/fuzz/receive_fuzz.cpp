// The receive path: bytes as they come off the socket, in reads of varying size, framed and dispatched
// (fragments, listeners and every message reader the client installs included) into a small world: the
// player's ship, a station, a player base, a pillbox, a planet and a wormhole in a galaxy, with fake visages and
// skins, and items on the ship and the station, so that the messages about objects and items find some. The
// player is docked at the station, where a second ship of the player's is docked too. Each input starts from
// that world with the feature words 0.
#include "game/game_status.h"
#include "messages/item_payloads.h"
#include "messages/message_catalogue.h"
#include "messages/sob_payloads.h"
#include "net/dispatcher.h"
#include "net/fragments.h"
#include "net/framing.h"
#include "quiet_sending.h"
#include "model/items/dummy_items.h"
#include "services/game_values.h"
#include "services/message_box.h"
#include "support/fake_visages.h"
#include "support/platform_doubles.h"

#include <glog/logging.h>

#include <algorithm>
#include <cstring>

namespace
{
// Web pages the server asks for are kept, never opened; boxes answer at once without a word on stderr.
RecordingLauncher launcher;
struct AnsweringBoxes : MessageBoxPresenter
{
    int32_t Show(const MessageBoxRequest&) override { return kMessageBoxAnsweredOk; }
    int32_t ShowTextInput(const TextInputBoxRequest&, std::wstring&) override { return kMessageBoxAnsweredCancel; }
} boxes;

const bool quiet = QuietSending();
const bool installed = []
{
    // Fuzzed replies log errors of their own (an unexpected request id); not worth a line each.
    FLAGS_minloglevel = google::GLOG_FATAL;
    InstallGameStatusServices();
    InstallServerMessages();
    platform::SetActiveLauncher(&launcher);
    SetMessageBoxPresenter(&boxes);
    return true;
}();

void MakeWorld()
{
    ServerFeaturesHigh = 0;
    ServerFeaturesLow = 0;
    ServerFeaturesExtra = 0;
    CurrentGalaxyId = 3;
    constexpr uint8_t kNewSob = 8;
    constexpr uint8_t kNewControl = 9;
    constexpr uint8_t kDock = 18;
    constexpr uint8_t kNewDockedSob = 25;
    for (const std::vector<uint8_t>& object :
         {ShipPayload(500, {}), StationPayload(600, {300, 0, "Haven"}), UserBasePayload(601, {}),
          PillboxPayload(660, {100, 100, "Guard"}, 601), PlanetPayload(650, {-400, 200, "Rock"}),
          WormholePayload(700, {0, -500, "Rift"}, 4)})
        DispatchPacket(kNewSob, object);
    DispatchPacket(kNewControl, std::vector<uint8_t>(WireBytes().I32(500)));
    constexpr uint8_t kItemList = 91;
    DispatchPacket(kItemList, ItemListMessage(500, {ItemWire().Id(1).Kind(1).Quantity(2).Flags(ItemWire::kEquipped),
                                                    ItemWire().Id(2).Mods(0x4).Rolls(1), ItemWire().Id(3)}));
    // The station's items while the player is docked there.
    dockedBaseId = 600;
    DispatchPacket(kItemList, ItemListMessage(600, {ItemWire().Id(4), ItemWire().Id(5).Quantity(9)}));
    dockedBaseId = 0;
    DispatchPacket(kDock, std::vector<uint8_t>(
                              WireBytes().I32(600).I16(1).Str("Haven").U64(0).U64(0).U8(0).U8(0).U8(0)));
    DispatchPacket(kNewDockedSob, ShipPayload(502, {}));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FakeVisages visages([](std::string) {});
    // One framer for the whole run: a new one would zero its 128 KiB buffer for every input.
    static PacketFramer framer;
    framer.Clear();
    GetFragmentList().Clear();
    MakeWorld();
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
    // Nothing outlives the input (objects left in the registry at the end of the run would read as leaks).
    ResetGameStatus();
    DummyItems::Instance().Clear();
    visages.visages.clear();
    visages.skins.clear();
    visages.cache.clear();
    launcher.opened.clear();
    return 0;
}
