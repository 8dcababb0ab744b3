// Client messages of the connection, the logon and the login screen: globals, ping, logon and logout,
// characters, accounts and Steam.
#pragma once

#include "net/client_messages/client_message.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The answer to the server's ping: its two values, then fixed values the server expects (18 bytes).
class CSMpong final : public ClientMessage<CSMpong, 1>
{
public:
    CSMpong(int32_t valueA, int32_t valueB) : valueA(valueA), valueB(valueB) {}
    auto Fields() const
    {
        return std::tuple(valueA, valueB, uint16_t{64}, uint8_t{0}, uint16_t{0}, uint16_t{0}, uint16_t{0},
                          uint8_t{0});
    }

    int32_t valueA;
    int32_t valueB;
};

// What the logon messages tell a server that asks (docs/protocol.md): the client's protocol version as three
// bytes (major, minor, patch), its build number, and the revision of the login scrambling.
inline constexpr uint8_t kClientVersionBytes[3] = {1, 0, 0};
inline constexpr uint32_t kClientBuild = 1;
inline constexpr uint32_t kLoginScrambleRevision = 1;

// Feature bits that add fields to the logon messages.
inline constexpr uint32_t kHighFeatureLogonVersion = 0x00800000;
inline constexpr uint32_t kHighFeatureLogonBuild = 0x80000000;
inline constexpr uint32_t kLowFeatureScrambleRevision = 0x80000000;

// What both logon messages hold: account name and password, and the server's feature words, which decide the
// fields after the two strings (see docs/protocol.md).
template <typename Derived, uint8_t TypeNumber> class CSMlogonBase : public ClientMessage<Derived, TypeNumber>
{
public:
    CSMlogonBase(std::string login, std::string password,
                 ServerFeatureWords features = CurrentServerFeatures())
        : login(std::move(login)), password(std::move(password)), features(features)
    {
    }

    std::string login;
    std::string password;
    ServerFeatureWords features;
};

// Login and password as typed.
class CSMlogon final : public CSMlogonBase<CSMlogon, 241>
{
public:
    using CSMlogonBase::CSMlogonBase;
    void WritePayload(BufOut& out) const override;
};

// No payload: the client leaves the game server.
class CSMlogout final : public ClientMessage<CSMlogout, 243>
{
};

// CSMlogon with both login strings scrambled by encrypt; one more field when the low feature word asks.
class CSMSecureLogon final : public CSMlogonBase<CSMSecureLogon, 242>
{
public:
    using CSMlogonBase::CSMlogonBase;
    void WritePayload(BufOut& out) const override;
};

// No payload: asks for SC_serverglobals.
class CSMGetServerGlobals final : public ClientMessage<CSMGetServerGlobals, 240>
{
};

// No payload: asks the server for SC_rpong. Making one starts the round-trip time (PingSentAt).
class CSMrping final : public ClientMessage<CSMrping, 244>
{
public:
    CSMrping();
};

class CSMselectcharacter final : public ClientMessage<CSMselectcharacter, 56>
{
public:
    explicit CSMselectcharacter(int32_t characterId) : characterId(characterId) {}
    auto Fields() const { return std::tie(characterId); }

    int32_t characterId;
};

class CSMcharactercreate final : public ClientMessage<CSMcharactercreate, 57>
{
public:
    CSMcharactercreate(std::string name, uint8_t faction, uint8_t ship)
        : name(std::move(name)), faction(faction), ship(ship)
    {
    }
    auto Fields() const { return std::tie(name, faction, ship); }

    std::string name;
    uint8_t faction;
    uint8_t ship;
};

// Outside Steam mode the Steam id is 0 and the ticket empty.
class CSMcreateaccount final : public ClientMessage<CSMcreateaccount, 87>
{
public:
    CSMcreateaccount(std::string login, std::string password, std::string email, uint64_t steamId,
                     std::vector<uint8_t> ticket)
        : login(std::move(login)), password(std::move(password)), email(std::move(email)), steamId(steamId),
          ticket(std::move(ticket))
    {
    }
    void WritePayload(BufOut& out) const override;

    std::string login;
    std::string password;
    std::string email;
    uint64_t steamId;
    std::vector<uint8_t> ticket;
};

// No payload: asks for the referral that opens the new-account form.
class CSMrefer final : public ClientMessage<CSMrefer, 89>
{
};

class CSMoptions final : public ClientMessage<CSMoptions, 108>
{
public:
    explicit CSMoptions(TextMap options) : options(std::move(options)) {}
    void WritePayload(BufOut& out) const override { WriteTextMap(out, options); }

    TextMap options;
};

// The current Steam authentication ticket (SteamAuth_Manager), in the text form CSMcreateaccount uses.
class CSMSteamAuth final : public ClientMessage<CSMSteamAuth, 151>
{
public:
    void WritePayload(BufOut& out) const override;
};

// The stamp of the skill set the client holds for this server; the server sends the skills when it differs.
class CSMdoINeedSkillInfos final : public ClientMessage<CSMdoINeedSkillInfos, 163>
{
public:
    explicit CSMdoINeedSkillInfos(int64_t skillSetStamp) : skillSetStamp(skillSetStamp) {}
    auto Fields() const { return std::tie(skillSetStamp); }

    int64_t skillSetStamp;
};

// A Steam ticket as the wire carries it: two upper-case hexadecimal digits per byte.
std::string TicketText(std::span<const uint8_t> ticket);
