/*
 * Writes the logon payloads: two strings, then optional fields. The feature words are read during
 * writing, so they must already hold the server's answer.
 */
#include "net/logon_messages.h"

#include "core/game_terms.h"
#include "net/server_globals.h"

namespace
{
constexpr uint32_t kHighVersionBytes = 0x800000;
constexpr uint32_t kHighBuild = 0x80000000;
constexpr uint32_t kLowScrambleVersion = 0x80000000;
} // namespace

void CSMlogon::WriteVersionFields(BufOut& out) const
{
    // Loaded once for both tests: 0x80800000 adds three version bytes and then the build, 0 adds
    // nothing.
    const uint32_t high = ServerFeaturesHigh.load();
    if (high & kHighVersionBytes)
        for (uint8_t part : kClientVersion)
            out.WriteUInt8(part);
    if (high & kHighBuild)
        out.WriteInt32(kClientBuild);
}

void CSMlogon::WritePayload(BufOut& out) const
{
    out.WriteString(login_);
    out.WriteString(password_);
    WriteVersionFields(out);
}

void CSMSecureLogon::WritePayload(BufOut& out) const
{
    out.WriteString(encrypt(login_));
    out.WriteString(encrypt(password_));
    WriteVersionFields(out);
    if (ServerFeaturesLow.load() & kLowScrambleVersion)
        out.WriteInt32(kLogonScrambleVersion);
}
