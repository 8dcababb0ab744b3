/*
 * Writes item counts and text entries as back-to-back pairs, with no count or end mark, and holds
 * the shared message hooks.
 */
#include "net/messages/client_message.h"

#include "net/messages/client_message_hooks.h"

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

ClientMessageHooks& GetClientMessageHooks()
{
    static ClientMessageHooks hooks;
    return hooks;
}
