#include "net/client_messages/station_messages.h"

#include "net/client_messages/client_message_hooks.h"

#include <string_view>

namespace
{
// One chunk is one message.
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
    // to the limit. A single line that long is cut into pieces below the limit, each a chunk of its own, so
    // that no message reaches it.
    std::string chunk;
    const std::string_view rest(text);
    for (size_t start = 0; start < rest.size();)
    {
        const size_t newline = rest.find('\n', start);
        const size_t end = newline == std::string_view::npos ? rest.size() : newline + 1;
        std::string_view line = rest.substr(start, end - start);
        start = end;
        if (!chunk.empty() && chunk.size() + line.size() >= kChunkLimit)
        {
            SendChunk(std::move(chunk));
            chunk.clear();
        }
        while (line.size() >= kChunkLimit)
        {
            SendChunk(std::string(line.substr(0, kChunkLimit - 1)));
            line.remove_prefix(kChunkLimit - 1);
        }
        chunk.append(line);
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
