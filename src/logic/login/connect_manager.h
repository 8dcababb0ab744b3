// The login screen's window manager: the login form, the server choice, the connection attempt on a
// worker with automatic reconnection, the Steam login, the character list and the creation of characters
// and accounts. It never touches a widget: the login dialogs bind to its bound values and named slots under
// the name "ConnectManager". Main thread only, except the connection attempt (ConnectTask), which reads its
// own copies and `cancelConnect`.
#pragma once

#include "core/sigslot.h"
#include "gui/bound_values/bound_values.h"
#include "gui/toolkit/window_kit.h"
#include "logic/login/login_host.h"
#include "logic/login/login_scene.h"
#include "logic/login/server_status.h"
#include "managers/connect_manager.h"
#include "visage/character_preview.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class VisageSkin;


class ConnectManager;

// What the visages (above the login screen) do for the character previews. Each may stay empty; the
// manager then skips that step.
struct LoginScreenParts
{
    // A visage id adjusted by a skin that replaces the visage.
    std::function<int32_t(const VisageSkin&, int32_t visageId)> skinVisageId;
    // Releases a character entry's skin.
    std::function<void(VisageSkin*)> releaseSkin;
};

class ConnectManager final : public managers::ConnectManager
{
public:
    static constexpr const char* kHolderName = kName;
    // The element types and ids of the character previews.
    static constexpr int32_t kCharacterSelectElementId = 9513;
    static constexpr int32_t kFirstPreviewElementId = 1001;
    static constexpr int32_t kItemPreviewType = 132;

    struct ServerEntry
    {
        std::string displayName;
        std::wstring host;
        std::wstring port;
    };

    struct CharacterEntry
    {
        std::wstring name;
        int32_t id = 0;
        int64_t credits = -1;
        int16_t level = -1;
        int32_t visageId = -1;
        std::wstring info;
        std::wstring info2;
        std::wstring displayText;
        VisageSkin* skin = nullptr;
    };

    struct LoginFields
    {
        std::wstring login;
        std::wstring newLogin;
        // Always in the in-memory scrambled form (password_form.h).
        std::wstring password;
        std::wstring newCharacterName;
        std::wstring host;
        std::wstring port;
        int32_t selectedCharacter = 0;
        bool savePassword = false;
        bool showServer = false;
        std::wstring newPassword;
        std::wstring newPasswordVerify;
        std::wstring email;
        std::wstring emailVerify;
    };

    static constexpr std::string_view kFocusDefault = "focus_default";
    // Its named slots and bound values.
    static const qvgui::WindowDeclaration& Window();

    // Registers its slots, itself as holder and its bound values in the registry, which must outlive it.
    // The server status is asked of the host's web host.
    ConnectManager(qvgui::BindingRegistry& registry, LoginHost& host, LoginScreenParts parts = {});
    ~ConnectManager() override;
    ConnectManager(const ConnectManager&) = delete;
    ConnectManager& operator=(const ConnectManager&) = delete;

    // The contract of the server messages.
    void LogError(const std::wstring& text) override;
    void OnConnectFailed(const std::wstring& text, bool retry) override;
    void SetNewsText(const std::vector<std::string>& titles, const std::vector<std::string>& bodies) override;
    void SetLastLoginText() override;
    void SetLoginWidgetsVisible(bool visible) override;
    void SetCharSelectVisible(bool visible) override;
    void SetSpacePanelVisible(bool visible) override;
    void Connect() override;
    void ShowConnectState() override;
    void RequestReset() override { resetRequested = true; }
    void OnLoginDone() override;
    void OpenCharacterList() override;
    int32_t AddCharacter(int32_t id, const std::wstring& name, int32_t level, int64_t credits,
                         const std::wstring& info, const std::wstring& info2, int32_t visageId,
                         VisageSkin* skin) override;
    void SelectDefaultCharacter() override;
    void SetCharacterSlotLimit(int16_t limit) override { characterSlotLimit = limit; }
    void CheckBetaCompatibility() override;
    void LeaveLoginScene() override;
    void BuildLoginScene() override;
    void PrepareLoginScene() override;
    void PressedSteamLogin() override;
    bool IsSteamLoginMode() const override { return steamLoginMode; }
    bool SteamAccountsReceived() const override { return steamAccountsReceived; }
    void SetSteamAccounts(std::vector<std::string> names) override;
    void OnSteamAccountList() override;
    void AddLinkedAccount(const std::string& name) override { steamAccounts.push_back(name); }
    void ShowSteamId(const std::string& referral) override;
    std::wstring NewAccountLogin() const override { return fields.newLogin; }
    void SetLogin(const std::wstring& login) override { fields.login = login; }

    // The frame update (main loop stage "MainLoop->1.6.2").
    void AttemptReconnection();

    // Form handlers (named slots).
    void HostChanged(const irr::core::stringw& text);
    void PortChanged(const irr::core::stringw& text);
    void LoginChanged(const irr::core::stringw& text);
    void NLoginChanged(const irr::core::stringw& text);
    void PasswordChanged(const irr::core::stringw& text);
    void NPasswordChanged(const irr::core::stringw& text);
    void NPasswordVerifyChanged(const irr::core::stringw& text);
    void NEmailChanged(const irr::core::stringw& text);
    void NEmailVerifyChanged(const irr::core::stringw& text);
    void CharNameChanged(const irr::core::stringw& text);
    void SavePWChanged(const irr::core::stringw& text);
    void CharacterSelectionChanged(const irr::core::stringw& text);
    void SetServerDropdown(const irr::core::stringw& text);
    void SetAccountDropdown(const irr::core::stringw& text);
    void ShowServerChanged(bool show);
    void Disconnect();
    void Cancel();
    void ToggleLoginMode();
    void HostUnfocused() {}
    void Choose();
    void NewAccount();
    void CreateAccount();
    void CancelCreateAccount();
    void OpenNews();
    void OpenSurvey();
    void Adv();
    void LoadOptions();
    void SavePrefs();
    void CharCreate();
    void CharSwitchButton();
    void SelectCharacter1();
    void SelectCharacter2();
    void SelectCharacter3();
    void SelectCharacter4();
    void SelectCharacter5();
    void IncCharOffset();
    void DecCharOffset();
    void CharCreateVolcom();
    void CharCreateCadet();
    void CharCreateVolcomRF();
    void CharCreateCadetRF();
    void CharCreateVolcomCF();
    void CharCreateCadetCF();
    void CharCreateVolcomSF();
    void CharCreateCadetSF();
    void CharCreateVolcomFF();
    void CharCreateCadetFF();

    // The rest of the login screen's operations.
    void SetLoginMode(bool steam);
    void SendSteamAuth();
    void RefreshAccountDropdown();
    void UpdateSteamStatusText();
    void OpenConnection(const std::string& login, const std::string& password);
    bool IsConnectResultReady() const;
    void ToggleShowServer(bool show);
    void FillServerDropdown();
    void SetLoginFieldsEnabled(bool enabled);
    void ResetSteamAccounts();
    void ValidateNewAccount();
    void SelectCharacterSlot(int32_t index);
    void ShowCharacterPreview(int32_t slot, int32_t visageId, VisageSkin* skin);
    void SetCharacterButtonVisible(int32_t number, bool visible);
    void SetCharacterButtonText(int32_t number, const std::wstring& text);
    void SetCharacterSelectVisible(bool visible);

    // The members, as the login screen's parts share them.
    int16_t characterSlotLimit = 0;
    std::future<std::string> connectFuture;
    std::atomic<bool> cancelConnect{false};
    int64_t lastConnectAttempt = 0;
    int64_t reconnectDelay = 0;
    int64_t lastSteamAuthAttempt = 0;
    int64_t steamAuthRetryDelay = 1000;
    int64_t lastSlowTick = 0;
    std::wstring errorLog;
    bool resetRequested = false;
    bool passwordsMatch = false;
    bool emailsMatch = false;
    bool emailValid = false;
    bool accountCreationPending = false;
    bool newsPending = false;
    std::vector<std::string> newsTitles;
    std::vector<std::string> newsBodies;
    std::wstring newsText;
    bool optionsLoaded = false;
    bool steamLoginMode = false;
    bool steamAccountsReceived = false;
    std::string steamAccountName;
    std::vector<std::string> steamAccounts;
    int32_t characterOffset = 0;
    bool errorBoxPending = false;
    LoginFields fields;
    std::vector<ServerEntry> servers;
    std::vector<CharacterEntry> characters;
    // The scene behind the dialogs, and the status of the chosen server (asked again whenever the host or
    // port changes, shown by the 250 ms step).
    LoginScene loginScene;
    ServerStatusRequests statusRequests;

    // Emits a bound value; a name the manager does not register is a programming error (logged).
    void EmitText(std::string_view name, const std::wstring& text);
    void EmitFlag(std::string_view name, bool value);

private:
    // The body of a connection attempt, on its worker.
    static std::string ConnectTask(LoginHost& host, const std::atomic<bool>& cancel, std::string canceledText,
                                   std::string hostName, int32_t port, std::string login,
                                   std::string password, bool previousJustClosed);
    // What a login button does while a login is under way: a scheduled reconnection is stopped (and, when
    // asked, the form reset on the next frame); a running attempt, or a login past the character list, is
    // cancelled and the form reset at once. True when the press was used up so.
    bool StopLoginUnderWay(bool resetWhenStopping);
    // Starts an attempt with the form's login and password, shows the connecting look and logs it.
    void StartLoginAttempt(const std::wstring& logLine);
    void SendCharacterCreate(const std::string& name, uint8_t faction, uint8_t ship);
    void ClearCharacters();
    void SelectCurrentCharacter(const CharacterEntry& entry);
    bool AttemptRunningOrWaiting() const;
    // Opens the connection without credentials for the new-account form; false on failure.
    bool OpenWithoutLogin(int32_t thirdArgument);
    std::string NarrowHost() const;
    int32_t PortNumber() const;

    LoginHost& host_;
    LoginScreenParts parts_;
    qvgui::WindowKit kit_;
    // A layout without the character previews is reported once, not for every preview of every list.
    bool missingPreviewsReported_ = false;
    // The four values the status is shown on.
    ServerStatusOutputs statusOutputs_;
};
