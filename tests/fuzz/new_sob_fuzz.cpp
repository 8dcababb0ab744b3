// The new-object messages through the dispatcher over an arbitrary payload: the feature words from the first
// eight bytes, the message (SC_newsob, SC_newsobnopos, SC_newdockedsob) from the ninth. Each payload goes
// twice, so the second reading re-reads a known object; then the world is emptied.
#include "game/game_status.h"
#include "messages/message_catalogue.h"
#include "net/dispatcher.h"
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
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 9)
        return 0;
    SetFeatureWordsFrom(data);
    constexpr uint8_t kTypes[] = {8, 66, 25};
    const uint8_t type = kTypes[data[8] % 3];
    const std::span<const uint8_t> payload(data + 9, size - 9);
    DispatchPacket(type, payload);
    DispatchPacket(type, payload);
    ClearAllSobs();
    SetPlayerShipId(0);
    return 0;
}
