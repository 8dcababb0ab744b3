// The server message classes by type. Types without an entry take the "no such message" path.
#include "net/dispatcher.h"
#include "net/fragments.h"
#include "net/listener_messages.h"
#include "net/ping.h"
#include "net/request_manager.h"
#include "net/server_globals.h"

#include <array>

namespace
{
struct ServerMessageEntry
{
    uint8_t type;
    ServerMessageReader read;
};

constexpr ServerMessageEntry kServerMessages[] = {
    {1, ReadServerMessage<SCMping>},
    {28, ReadServerMessage<SCMvendlist>},
    {44, ReadServerMessage<SCMtopplayers>},
    {50, ReadServerMessage<SCMtopteams>},
    {103, ReadServerMessage<SCMtoolargemessage>},
    {125, ReadServerMessage<SCMoptions>},
    {127, ReadServerMessage<SCMserverglobals>},
    {131, ReadServerMessage<SCMrpong>},
    {175, ReadServerMessage<SCMResponseItemRaritiesBulk>},
    {176, ReadServerMessage<SCMResponseStationNamesBulk>},
};

constexpr bool TypesAreUnique()
{
    for (size_t i = 0; i < std::size(kServerMessages); ++i)
        for (size_t j = i + 1; j < std::size(kServerMessages); ++j)
            if (kServerMessages[i].type == kServerMessages[j].type)
                return false;
    return true;
}
static_assert(TypesAreUnique(), "one class per server type");

const std::array<ServerMessageReader, 256>& ReaderTable()
{
    static const std::array<ServerMessageReader, 256> table = []
    {
        std::array<ServerMessageReader, 256> readers{};
        for (const ServerMessageEntry& entry : kServerMessages)
            readers[entry.type] = entry.read;
        return readers;
    }();
    return table;
}
} // namespace

ServerMessageReader FindServerMessageReader(uint8_t type)
{
    return ReaderTable()[type];
}
