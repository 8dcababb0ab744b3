// The login screen's manager as the server messages see it: the character list, the connection-screen
// texts, the Steam-linked accounts, the account information and the greeting that leaves the login screen.
// The login windows implement it (src/logic/login).
#pragma once

#include "services/logic_manager.h"

#include <cstdint>
#include <string>
#include <vector>

class VisageSkin;

namespace managers
{

class ConnectManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "ConnectManager";

    // The manager when the logic manager holds one under kName; else null.
    static ConnectManager* Find() { return LogicManager::Find<ConnectManager>(kName); }

    // Text output of the login screen.
    // A line for the log area, time-stamped, newest first; the caller supplies any line end.
    virtual void LogError(const std::wstring& text) = 0;
    // A failed connection or account creation; with retry the automatic reconnection starts once.
    virtual void OnConnectFailed(const std::wstring& text, bool retry) = 0;
    virtual void SetNewsText(const std::vector<std::string>& titles,
                             const std::vector<std::string>& bodies) = 0;
    // The last-login and subscription lines from the process-wide account information.
    virtual void SetLastLoginText() = 0;
    virtual void SetLoginWidgetsVisible(bool visible) = 0;
    virtual void SetCharSelectVisible(bool visible) = 0;
    virtual void SetSpacePanelVisible(bool visible) = 0;

    // The connection and the login form.
    virtual void Connect() = 0;
    // Back to the idle login form (closes the connection).
    virtual void ShowConnectState() = 0;
    // The form returns to idle on the next frame.
    virtual void RequestReset() = 0;

    // The character list, in the order the character-list message calls them.
    virtual void OnLoginDone() = 0;
    virtual void OpenCharacterList() = 0;
    // Appends one character (the skin, when given, passes to the entry); answers its index.
    virtual int32_t AddCharacter(int32_t id, const std::wstring& name, int32_t level, int64_t credits,
                                 const std::wstring& info, const std::wstring& info2, int32_t visageId,
                                 VisageSkin* skin) = 0;
    virtual void SelectDefaultCharacter() = 0;
    virtual void SetCharacterSlotLimit(int16_t limit) = 0;
    virtual void CheckBetaCompatibility() = 0;

    // The game's greeting arrived: the game status is reset for the new login and the scene cleared.
    virtual void LeaveLoginScene() = 0;
    // Builds the 3D scene behind the login screen.
    virtual void BuildLoginScene() = 0;
    // The game set-up, once the star field is enabled: allows the scene and builds it.
    virtual void PrepareLoginScene() = 0;

    // Steam and accounts.
    virtual void PressedSteamLogin() = 0;
    virtual bool IsSteamLoginMode() const = 0;
    virtual bool SteamAccountsReceived() const = 0;
    // The list message replaces the names, sets the received flag, then calls OnSteamAccountList.
    virtual void SetSteamAccounts(std::vector<std::string> names) = 0;
    virtual void OnSteamAccountList() = 0;
    // An account created in Steam mode joins the linked accounts.
    virtual void AddLinkedAccount(const std::string& name) = 0;
    // The referral answer: opens the new-account form.
    virtual void ShowSteamId(const std::string& referral) = 0;
    // The new account's login name, and the login name the form logs in with.
    virtual std::wstring NewAccountLogin() const = 0;
    virtual void SetLogin(const std::wstring& login) = 0;
};

} // namespace managers
