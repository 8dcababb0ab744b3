// The client messages of connecting: asking for the server globals, the logon and the logout.
// Their payloads carry credentials: nothing here logs them.
#pragma once

#include "net/client_types.h"
#include "net/cs_message.h"

#include <string>

// The client's protocol version as the logon sends it when the server asks for it (high feature bit 23).
inline constexpr uint8_t kClientVersion[3] = {1, 0, 0};
// The client build the logon sends when the server asks for it (high feature bit 31).
inline constexpr int32_t kClientBuild = 1;
// The login scrambling the secure logon uses, sent when the server asks (low feature bit 31).
inline constexpr int32_t kLogonScrambleVersion = 1;

class CSMGetServerGlobals : public CSmessage
{
public:
    uint8_t Type() const override { return kClientTypeGetServerGlobals; }
};

class CSMlogout : public CSmessage
{
public:
    uint8_t Type() const override { return kClientTypeLogout; }
};

// Login and password in clear, then the fields the server's feature words ask for.
class CSMlogon : public CSmessage
{
public:
    CSMlogon(std::string login, std::string password)
        : login_(std::move(login)), password_(std::move(password))
    {
    }
    uint8_t Type() const override { return kClientTypeLogon; }
    void WritePayload(BufOut& out) const override;

protected:
    // The feature-dependent fields after the two strings.
    void WriteVersionFields(BufOut& out) const;

    std::string login_;
    std::string password_;
};

// As CSMlogon with both strings scrambled (encrypt, docs/protocol.md), and the scramble version.
class CSMSecureLogon : public CSMlogon
{
public:
    using CSMlogon::CSMlogon;
    uint8_t Type() const override { return kClientTypeSecureLogon; }
    void WritePayload(BufOut& out) const override;
};
