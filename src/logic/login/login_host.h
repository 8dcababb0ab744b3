// What the login manager needs of the client application and the connection, which it reaches only
// through this interface: the application lives above the window managers, and the tests put doubles here
// (a fake Open, short worker sleeps, a recorded reset).
#pragma once

#include "net/protocol.h"

#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>

class Config;

namespace irr::gui
{
class IGUIElement;
}

class LoginHost
{
public:
    virtual ~LoginHost() = default;

    // The dialog factory: a string-table text (the id itself without a table), a dialog destroyed by name
    // (its entry stays, so it can be built again), a dialog hidden (false when it is not built).
    virtual std::wstring GetString(const char* id) = 0;
    virtual void DestroyDialog(const std::wstring& name) = 0;
    virtual bool HideDialog(const std::string& name, int32_t instance) = 0;
    // The GUI environment's root element; null without a GUI.
    virtual irr::gui::IGUIElement* GuiRoot() = 0;

    // The client application.
    virtual Config* GetConfig() = 0;
    // Closes the connection, resets the in-game state; with showLogin shows "connectionDialog".
    virtual void ResetToLoginScreen(bool showLogin) = 0;
    virtual void ShutdownAndExit() = 0;
    // True once the program is on its way out.
    virtual bool IsExiting() = 0;
    // Stops a packet playback and a packet recording that run.
    virtual void StopPacketReplay() = 0;
    // The per-character files of the chosen character: its chat ignore list and its star-map cache.
    virtual void LoadCharacterFiles(const std::string& characterName) = 0;
    // On the main thread later: log out and open the connection again with the stored values.
    virtual void ReopenConnectionLater() = 0;
    virtual void OpenUrl(const std::string& address) = 0;
    // The game's web site (host, or host:port), which also serves the server status.
    virtual std::string WebHost() = 0;

    // The connection (QuorvaneProtocol); Open may run on a worker while Logout comes from the main thread.
    virtual bool Open(const std::string& host, int32_t port, bool wait, const std::string& login,
                      const std::string& password) = 0;
    virtual void Logout() = 0;
    virtual ConnectionValues CurrentConnection() = 0;
    // Seconds since 1970 for the log's time stamps and the account texts.
    virtual std::time_t WallClock() = 0;
    // The connection attempt's pauses, on its worker.
    virtual void Sleep(std::chrono::milliseconds duration) = 0;
};
