/*
 * Shared writers for map-shaped payloads, plus the process-wide feature words and hooks that
 * messages consult.
 */
#include "net/client_messages/client_message.h"

#include "net/client_messages/client_message_hooks.h"
#include "net/server_globals.h"

void WriteItemCounts(BufOut& out, const ItemCounts& items)
{
    for (const auto& [itemId, count] : items)
        WriteFields(out, itemId, count);
}

void WriteTextMap(BufOut& out, const TextMap& entries)
{
    for (const auto& [key, value] : entries)
        WriteFields(out, key, value);
}

ServerFeatureWords CurrentServerFeatures()
{
    return {ServerFeaturesHigh.load(), ServerFeaturesLow.load(), ServerFeaturesExtra.load()};
}

ClientMessageHooks& GetClientMessageHooks()
{
    // Built on the first call, so code filling the hooks at start-up finds them already
    // constructed.
    static ClientMessageHooks hooks;
    return hooks;
}
