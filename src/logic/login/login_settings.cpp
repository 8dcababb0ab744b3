// The login settings in the form and the server choice.
#include "logic/login/connect_manager.h"

#include "logic/login/connect_manager_rules.h"
#include "core/config.h"
#include "core/process_values.h"
#include "logic/login/password_form.h"
#include "net/protocol.h"
#include "net/server_globals.h"
#include "services/game_state.h"
#include "services/steam_services.h"

using namespace login_detail;

// Copies the stored settings into both the fields and the dialog, using the defaults of
// ClientSettings when there is no configuration. The order matters in two places: the server list
// needs the host and port fields, and the Steam time stamp must be set after it.
void ConnectManager::LoadOptions()
{
    Config* config = host_.GetConfig();
    const bool beta = IsBetaClient();
    EmitFlag("set_BetaClient_visible", beta);
    if (beta)
        EmitText("set_BetaClientVersion_text", L"Beta Version:Live Build");
    const ClientSettings defaults;
    const ClientSettings& settings = config != nullptr ? config->Settings() : defaults;
    // The dialog is built again when the client returns to the login screen; loading the form into it
    // then must not cancel a reconnection that the return scheduled.
    const int64_t scheduledReconnection = reconnectDelay;
    SetLoginMode(IsSteamEnabled() && settings.useSteamLogin);
    // Only a positive delay is put back, and only from the second load on; 0 and -1 are left as
    // SetLoginMode leaves them.
    if (optionsLoaded && scheduledReconnection > 0)
        reconnectDelay = scheduledReconnection;
    fields.login = WidenBytes(settings.login);
    fields.host = WidenBytes(settings.host);
    fields.port = Decimal(settings.port);
    EmitText("edit_host_text", fields.host);
    EmitText("edit_port_text", fields.port);
    EmitText("edit_login_text", fields.login);
    if (settings.savePassword && config != nullptr)
    {
        // The password changes keys on its way: the settings' form is opened, shown in the edit
        // field, and scrambled again with the in-memory key. SavePrefs goes the opposite way, so
        // fields.password must hold the in-memory form.
        const std::wstring plain = UnscramblePassword(WidenBytes(config->GetPassword()), kSettingsPasswordKey);
        EmitText("edit_password_text", plain);
        fields.password = ScramblePassword(plain, kInMemoryPasswordKey);
        EmitText("check_save_pw_checked", L"true");
        fields.savePassword = true;
    }
    else
    {
        EmitText("edit_password_text", L"");
        EmitText("check_save_pw_checked", L"false");
        fields.savePassword = false;
    }
    // Besides setting the widgets, this call writes the value back to the configuration at once.
    ToggleShowServer(settings.showServer);
    EmitFlag("space_panel_visible", false);
    if (!AutoReconnectActive.load())
        EmitFlag("charselect_visible", false);
    SetLoginWidgetsVisible(true);
    // Looks up the saved server by fields.host and fields.port, so both must be filled by now. It
    // ends in SetServerDropdown, which logs out a connection that is not in the disconnected
    // state.
    FillServerDropdown();
    EmitFlag("button_toggleLoginMode_visible", IsSteamEnabled());
    RefreshAccountDropdown();
    optionsLoaded = true;
    // Must follow FillServerDropdown, whose SetServerDropdown call sets this stamp to 0.
    lastSteamAuthAttempt = GameClock - 500;
}

void ConnectManager::SavePrefs()
{
    Config* config = host_.GetConfig();
    if (config == nullptr)
        return;
    config->SetUseSteamLogin(steamLoginMode);
    config->SetHost(NarrowHost());
    config->SetPort(PortNumber());
    config->SetLogin(NarrowString(fields.login));
    config->SetSavePassword(fields.savePassword);
    // The keyring gets the settings' form; the file never holds the password.
    const std::wstring plain = UnscramblePassword(fields.password, kInMemoryPasswordKey);
    // With saving switched off the empty string replaces a password kept earlier, so clearing the
    // check box also removes the old one.
    config->SetPassword(fields.savePassword ? NarrowString(ScramblePassword(plain, kSettingsPasswordKey))
                                            : std::string());
    config->SetShowServer(fields.showServer);
    config->WriteDocument();
}

// The button's text names what the next press does: "id_less" while the server fields show,
// "id_more" while they are hidden. The choice is written at once and does not wait for SavePrefs.
void ConnectManager::ToggleShowServer(bool show)
{
    EmitFlag("static_server_visible", show);
    EmitFlag("edit_host_visible", show);
    EmitFlag("edit_port_visible", show);
    fields.showServer = show;
    EmitText("button_adv_text", host_.GetString(show ? "id_less" : "id_more"));
    if (Config* config = host_.GetConfig())
    {
        config->SetShowServer(show);
        config->WriteDocument();
    }
}

void ConnectManager::Adv()
{
    ToggleShowServer(!fields.showServer);
}

// Joins the names with bars and puts "Custom" last. Two servers A and B give "A|B|Custom" with the
// indices 0, 1 and 2, so the index of "Custom" equals servers.size().
void ConnectManager::FillServerDropdown()
{
    std::wstring text;
    for (const ServerEntry& server : servers)
        text += WidenBytes(server.displayName) + L"|";
    text += L"Custom";
    EmitText("combo_serverdropdown_text", text);
    // A saved host and port that no listed server has stay as they are: "Custom".
    std::size_t selected = servers.size();
    // Host and port are compared as exact text. The loop runs to the end, so of several equal
    // entries the last is selected.
    for (std::size_t i = 0; i < servers.size(); ++i)
        if (servers[i].host == fields.host && servers[i].port == fields.port)
            selected = i;
    EmitText("combo_serverdropdown_selected", Decimal(static_cast<int64_t>(selected)));
    // Takes the same path as a choice by the player, so the edit fields are locked or opened to
    // match and the server's state is reset.
    SetServerDropdown(ToIrr(Decimal(static_cast<int64_t>(selected))));
}

// Expects the entry's index as text; text without a leading integer, or with a negative one,
// changes nothing. A listed server overwrites host and port and locks their fields, while an index
// at or past the end of the list means "Custom" and keeps the values for editing.
void ConnectManager::SetServerDropdown(const irr::core::stringw& text)
{
    const std::optional<int32_t> index = LeadingInteger(ToStd(text));
    if (!index || *index < 0)
        return;
    if (static_cast<std::size_t>(*index) < servers.size())
    {
        const ServerEntry& server = servers[static_cast<std::size_t>(*index)];
        fields.host = server.host;
        EmitText("edit_host_text", server.host);
        fields.port = server.port;
        EmitText("edit_port_text", server.port);
        EmitFlag("edit_host_enabled", false);
        EmitFlag("edit_port_enabled", false);
    }
    else
    {
        EmitFlag("edit_host_enabled", true);
        EmitFlag("edit_port_enabled", true);
    }
    // What the previous server announced does not hold for the next one, so it is dropped along
    // with any connection. This happens even when the same entry is chosen again.
    ServerFeaturesHigh = 0;
    ServerGlobalsReceived = false;
    lastSteamAuthAttempt = 0;
    if (LoginState.load() != kLoginStateDisconnected)
        host_.Logout();
}

// Host and port are left out because SetServerDropdown decides about them by the chosen entry.
void ConnectManager::SetLoginFieldsEnabled(bool enabled)
{
    for (const char* name : {"edit_login_enabled", "edit_password_enabled", "check_save_pw_enabled",
                             "edit_serverdropdown_enabled"})
        EmitFlag(name, enabled);
}

// Puts the account list back to its state before any answer, with a retry delay of 1000 and a
// fresh request count. The dropdown is refreshed last, after the list has been emptied.
void ConnectManager::ResetSteamAccounts()
{
    steamAccountsReceived = false;
    steamAccounts.clear();
    steamAuthRetryDelay = 1000;
    SteamAuth_Manager::Instance().ResetRequestCount();
    lastSteamAuthAttempt = GameClock - 500;
    RefreshAccountDropdown();
}
