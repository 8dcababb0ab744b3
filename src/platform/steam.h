// The Steam client's interfaces as the game uses them: start-up, the per-frame callbacks, the user
// (identity and login tickets), friends (persona name, the overlay's web browser, rich presence) and
// utilities (whether the overlay is enabled). Without a running Steam client every accessor gives none.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform
{

// The interface versions a Steam implementation must ask the client for.
inline constexpr const char* kSteamFriendsVersion = "SteamFriends017";
inline constexpr const char* kSteamUtilsVersion = "SteamUtils010";

// Identifies one requested login ticket; 0 is no ticket.
using SteamAuthTicketHandle = uint32_t;
inline constexpr SteamAuthTicketHandle kNoSteamAuthTicket = 0;

// How the overlay shows a web page; the game always asks for the default.
enum class SteamOverlayPageMode : int32_t
{
    Default = 0,
};

class SteamUser
{
public:
    virtual ~SteamUser() = default;
    virtual uint64_t GetSteamID() = 0;
    // Asks for a session ticket for the game server. The ticket's bytes come back at once; Steam confirms
    // or refuses it later through the ticket callback. Gives kNoSteamAuthTicket when none can be made.
    virtual SteamAuthTicketHandle GetAuthSessionTicket(std::vector<uint8_t>& ticket) = 0;
    virtual void CancelAuthTicket(SteamAuthTicketHandle ticket) = 0;
};

class SteamFriends
{
public:
    virtual ~SteamFriends() = default;
    virtual std::string GetPersonaName() = 0;
    virtual void ActivateGameOverlayToWebPage(const std::string& url, SteamOverlayPageMode mode) = 0;
    // False when Steam refused the key or value.
    virtual bool SetRichPresence(const std::string& key, const std::string& value) = 0;
    virtual void ClearRichPresence() = 0;
};

class SteamUtils
{
public:
    virtual ~SteamUtils() = default;
    virtual bool IsOverlayEnabled() = 0;
};

// Steam's verdict on a requested session ticket.
struct SteamAuthTicketResponse
{
    SteamAuthTicketHandle ticket = kNoSteamAuthTicket;
    bool ok = false;
};
using SteamAuthTicketListener = std::function<void(const SteamAuthTicketResponse&)>;

class Steam
{
public:
    virtual ~Steam() = default;
    // Connects to the running Steam client; false when there is none. Called once at start-up.
    virtual bool Init() = 0;
    virtual void Shutdown() = 0;
    // Delivers what Steam answered since the last call; the main loop calls it once per frame, so the
    // listeners run on the main thread.
    virtual void RunCallbacks() = 0;
    virtual void SetAuthTicketListener(SteamAuthTicketListener listener) = 0;

    // None until Init succeeded and after Shutdown.
    virtual SteamUser* User() = 0;
    virtual SteamFriends* Friends() = 0;
    virtual SteamUtils* Utils() = 0;
};

// No Steam client: Init fails and every interface is absent, the same paths as with Steam switched off.
class NoSteam final : public Steam
{
public:
    bool Init() override { return false; }
    void Shutdown() override {}
    void RunCallbacks() override {}
    void SetAuthTicketListener(SteamAuthTicketListener) override {}
    SteamUser* User() override { return nullptr; }
    SteamFriends* Friends() override { return nullptr; }
    SteamUtils* Utils() override { return nullptr; }
};

// The process's Steam layer: NoSteam unless start-up (or a test) installed another. Install and remove on
// the main thread while nothing uses it.
Steam& ActiveSteam();
void SetActiveSteam(Steam* steam); // nullptr: NoSteam again

} // namespace platform
