#include "net/client_messages/station_messages.h"

#include "net/client_messages/client_message_hooks.h"

#include <string_view>

namespace
{
// One chunk is one message, sent as it is even when a single long line made it reach the limit.
void SendChunk(std::string chunk)
{
    CSMImportVendibles message(std::move(chunk));
    message.CSmessage::Send();
}
} // namespace

void CSMImportVendibles::Send()
{
    if (text.size() < kChunkLimit)
    {
        CSmessage::Send();
        return;
    }
    // Whole lines (each with its "\n") packed in order; a chunk goes out before the line that would bring it
    // to the limit, so only a single line that long makes a longer chunk.
    std::string chunk;
    const std::string_view rest(text);
    for (size_t start = 0; start < rest.size();)
    {
        const size_t newline = rest.find('\n', start);
        const size_t end = newline == std::string_view::npos ? rest.size() : newline + 1;
        const std::string_view line = rest.substr(start, end - start);
        if (!chunk.empty() && chunk.size() + line.size() >= kChunkLimit)
        {
            SendChunk(std::move(chunk));
            chunk.clear();
        }
        chunk.append(line);
        start = end;
    }
    if (!chunk.empty())
        SendChunk(std::move(chunk));
}

void CSMRequestSkins::WritePayload(BufOut& out) const
{
    if (const auto& hook = GetClientMessageHooks().beginSkinSelection)
        hook(visageId);
    WriteField(out, shipId);
}
