/*
 * Writes the logon, account and Steam payloads and starts the ping timing. Both logons write two
 * strings, then one shared tail chosen by the feature words they hold. Steam tickets pass through
 * a single text conversion.
 */
#include "net/client_messages/connection_messages.h"

#include "services/steam_services.h"
#include "core/game_terms.h"
#include "core/process_values.h"
#include "net/client_messages/client_message_hooks.h"
#include "net/ping.h"

namespace
{
// The fields both logon messages append after their two strings, as the server's words ask for them.
void WriteLogonTail(BufOut& out, ServerFeatureWords features)
{
    // With both high bits set the tail is seven bytes: three of version, then four of build
    // number.
    if (features.high & kHighFeatureLogonVersion)
        for (uint8_t versionByte : kClientVersionBytes)
            WriteField(out, versionByte);
    if (features.high & kHighFeatureLogonBuild)
        WriteField(out, kClientBuild);
}
} // namespace

void CSMlogon::WritePayload(BufOut& out) const
{
    WriteFields(out, login, password);
    WriteLogonTail(out, features);
}

void CSMSecureLogon::WritePayload(BufOut& out) const
{
    // The members keep the text they were given; encrypt runs on each write.
    WriteFields(out, encrypt(login), encrypt(password));
    WriteLogonTail(out, features);
    if (features.low & kLowFeatureScrambleRevision)
        WriteField(out, kLoginScrambleRevision);
}

CSMrping::CSMrping()
{
    PingSentAt = GameClock;
}

void CSMcreateaccount::WritePayload(BufOut& out) const
{
    WriteFields(out, login, password, email, steamId, TicketText(ticket));
}

void CSMSteamAuth::WritePayload(BufOut& out) const
{
    // The ticket is fetched while writing, not when the message is built.
    WriteField(out, TicketText(SteamAuth_Manager::Instance().GetTicket()));
}

std::string TicketText(std::span<const uint8_t> ticket)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(ticket.size() * 2);
    for (uint8_t byte : ticket)
    {
        // High half first, so 0x3F becomes "3F".
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 0xF]);
    }
    return text;
}
