// The messages that frame the player's stay in the game: "SC_hello" (the login succeeded: off the login
// screen and into the game), "SC_alert" (a message box), "SC_loginfail" (a refused login) and
// "SC_actionfailed" (the server refused something the player did). SC_ping lives with the protocol.
#pragma once

#include "net/sc_message.h"

#include <cstdint>
#include <string>

// The login screen shows the failure (the text widened) and returns to its login widgets; nothing when the
// login manager is not registered.
void ShowConnectFailure(const std::string& text);

// Payload: a value the client ignores (i32); flags (u8: bit 0 may ban players, bit 1 moderator).
class SCMhello : public SCmessage
{
public:
    static constexpr uint8_t kMayBan = 0x1;
    static constexpr uint8_t kModerator = 0x2;
    static constexpr const char* kGameMusic = "QuorvaneThemev2";
    static constexpr const char* kModeratorChannel = "Moderator";

    explicit SCMhello(BufIn& in);
    // With the login manager: the game's music, login state 3, the login screen left, the saved window
    // layout applied, the lag killer's settings and the character sheet, the moderator buttons and the
    // bottom bar. Always: the "Moderator" channel shown or hidden, and the stamp of the skill set held for
    // the configured host (else "Default") sent in CSMdoINeedSkillInfos.
    void Action() override;

    uint8_t flags = 0;
};

// Payload: text. Shown widened in a modal box "Quorvane Error" with OK only.
class SCMalert : public SCmessage
{
public:
    static constexpr const wchar_t* kCaption = L"Quorvane Error";
    static constexpr int32_t kStyle = 2;

    explicit SCMalert(BufIn& in) : text(in.ReadString()) {}
    void Action() override;

    std::string text;
};

// Payload: text. The login screen shows it (ShowConnectFailure).
class SCMloginfail : public SCmessage
{
public:
    explicit SCMloginfail(BufIn& in) : text(in.ReadString()) {}
    void Action() override { ShowConnectFailure(text); }

    std::string text;
};

// Payload: text. "Invalid Ship id (errno:8)" first turns every open inventory window back to the player's
// own ship. Before the character list is handled the login screen shows the text; in the game the
// possessions list is asked for again and the text goes to the "Event" channel.
class SCMactionfailed : public SCmessage
{
public:
    static constexpr const char* kInvalidShip = "Invalid Ship id (errno:8)";

    explicit SCMactionfailed(BufIn& in) : text(in.ReadString()) {}
    void Action() override;

    std::string text;
};
