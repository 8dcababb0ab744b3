// The words of the patch server's handshake, shared with the server (docs/protocol.md). They tell a patch
// server from something else listening on its port; they are not secrets and protect nothing.
#pragma once

#include <cstdint>
#include <string>

namespace refitter
{

// The whole reply to "validate".
inline const std::string kValidationWord = "REFITTER-READY";
// The whole reply to the second "authenticate" when the answer matched.
inline const std::string kAcceptanceWord = "REFITTER-ACCEPTED";

// The answer to the server's number, sent as decimal text.
inline uint32_t HandshakeAnswer(int32_t serverNumber)
{
    return static_cast<uint32_t>(serverNumber) * 2654435761u + 40503u;
}

} // namespace refitter
