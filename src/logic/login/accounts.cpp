// The new-account form and the Steam-linked accounts.
#include "logic/login/connect_manager.h"

#include "logic/login/connect_manager_rules.h"
#include "logic/login/password_form.h"
#include "net/client_messages/connection_messages.h"
#include "platform/steam.h"
#include "services/message_box.h"
#include "services/steam_services.h"

using namespace login_detail;

// Keeps the password twice: as typed, for the comparison and for CreateAccount, and scrambled in
// the field that PasswordChanged also fills, with the same key.
void ConnectManager::NPasswordChanged(const irr::core::stringw& text)
{
    fields.newPassword = ToStd(text);
    fields.password = ScramblePassword(fields.newPassword, kInMemoryPasswordKey);
    ValidateNewAccount();
}

void ConnectManager::NPasswordVerifyChanged(const irr::core::stringw& text)
{
    fields.newPasswordVerify = ToStd(text);
    ValidateNewAccount();
}

void ConnectManager::NEmailChanged(const irr::core::stringw& text)
{
    fields.email = ToStd(text);
    ValidateNewAccount();
}

void ConnectManager::NEmailVerifyChanged(const irr::core::stringw& text)
{
    fields.emailVerify = ToStd(text);
    ValidateNewAccount();
}

// Recomputes all three result flags and the two colours after each edit. CreateAccount relies on
// these flags and does not check the texts again.
void ConnectManager::ValidateNewAccount()
{
    passwordsMatch = emailsMatch = emailValid = true;
    // A password under six characters is treated like a mismatch, even when both entries are
    // equal.
    if (fields.newPassword == fields.newPasswordVerify && fields.newPassword.size() >= 6)
        EmitText("NPassword_verify_color", kMatchColour);
    else
    {
        EmitText("NPassword_verify_color", kMismatchColour);
        passwordsMatch = false;
    }
    const std::size_t at = fields.email.rfind(L'@');
    const std::size_t dot = fields.email.rfind(L'.');
    const bool wellFormed =
        at != std::wstring::npos && dot != std::wstring::npos && at < dot && dot + 1 < fields.email.size();
    // An empty address is not a format error. It goes on to the comparison, so leaving both email
    // fields empty passes.
    if (!wellFormed && !fields.email.empty())
    {
        EmitText("NEmail_verify_color", kMismatchColour);
        emailValid = false;
        // Leaves emailsMatch true, so CreateAccount reports the bad format and not a mismatch as
        // well.
        return;
    }
    if (fields.email == fields.emailVerify)
        EmitText("NEmail_verify_color", kMatchColour);
    else
    {
        EmitText("NEmail_verify_color", kMismatchColour);
        emailsMatch = false;
    }
}

// Opens the connection to the host and port now in the fields, with both trailing arguments empty.
// Any nonzero argument is passed on as true.
bool ConnectManager::OpenWithoutLogin(int32_t thirdArgument)
{
    return host_.Open(NarrowHost(), PortNumber(), thirdArgument != 0, {}, {});
}

void ConnectManager::NewAccount()
{
    // The Steam name is only a suggestion: it fills an empty login field and never replaces a
    // typed one. Without Steam the pointer is null and the field stays as it is.
    platform::SteamFriends* friends = IsSteamEnabled() ? platform::ActiveSteam().Friends() : nullptr;
    if (fields.newLogin.empty() && friends != nullptr)
        fields.newLogin = WidenBytes(friends->GetPersonaName());
    ShowConnectState();
    lastSteamAuthAttempt = 0;
    EmitText("edit_nlogin_text", fields.newLogin);
    if (OpenWithoutLogin(0))
        CSMrefer().Send();
    else
        OnConnectFailed(L"Failed to open socket", true);
}

void ConnectManager::ShowSteamId(const std::string& referral)
{
    (void)referral;
    fields.email.clear();
    fields.emailVerify.clear();
    EmitFlag("newaccount_visible", true);
    platform::Steam& steam = platform::ActiveSteam();
    if (steamLoginMode && IsSteamEnabled() && steam.User() != nullptr)
    {
        EmitFlag("static_steam_linked_visible", true);
        // Gives "Name - ID: 123", or just "ID: 123" when there is no friends interface or the name
        // is empty.
        std::wstring text =
            steam.Friends() != nullptr ? WidenBytes(steam.Friends()->GetPersonaName()) : std::wstring();
        if (!text.empty())
            text += L" - ";
        text += L"ID: " + WidenBytes(std::to_string(steam.User()->GetSteamID()));
        EmitText("static_steam_linked_text", text);
    }
    else
        EmitFlag("static_steam_linked_visible", false);
}

// Checks the stored validation results, opens a connection and sends the request, with or without
// Steam data. Each failure shows its own message and ends the attempt, so accountCreationPending
// is set only after a request was sent.
void ConnectManager::CreateAccount()
{
    if (!passwordsMatch)
    {
        ShowMessageBox(
            {.text = L"The passwords entered did not match.", .caption = L"Password verification failed"});
        return;
    }
    if (!emailValid)
    {
        ShowMessageBox({.text = L"The email is not a valid format", .caption = L"Invalid email"});
        return;
    }
    if (!emailsMatch)
    {
        ShowMessageBox(
            {.text = L"The emails entered did not match.", .caption = L"Email verification failed"});
        return;
    }
    const std::string email = NarrowString(fields.email);
    const std::string login = NarrowString(fields.newLogin);
    const std::string password = NarrowString(fields.newPassword);
    // The form is hidden before the connection is tried, so the failures below leave it closed,
    // while the validation failures above leave it open for correction.
    EmitFlag("newaccount_visible", false);
    // Without a connection nothing can be sent: report it as a failed connection.
    if (!OpenWithoutLogin(0))
    {
        OnConnectFailed(L"Failed to open socket", false);
        return;
    }
    if (!steamLoginMode)
    {
        // A plain account is sent with Steam id 0 and an empty ticket.
        CSMcreateaccount(login, password, email, 0, {}).Send();
        accountCreationPending = true;
        // Carries the new name over to the login field, where OnSteamAccountList looks for the
        // account to preselect.
        fields.login = fields.newLogin;
        return;
    }
    platform::Steam& steam = platform::ActiveSteam();
    // Steam login mode alone does not prove that Steam is running, so the user interface is
    // checked before its id is read below.
    if (!IsSteamEnabled() || steam.User() == nullptr)
    {
        ShowMessageBox(
            {.text = L"Steam API not connected", .caption = L"Steam Linked Account creation failed"});
        return;
    }
    std::vector<uint8_t> ticket = SteamAuth_Manager::Instance().GetTicket();
    // An empty ticket means there is nothing to prove the Steam identity with, so no request is
    // sent.
    if (ticket.empty())
    {
        ShowMessageBox({.text = L"Unable to connect to Steam Auth Server",
                        .caption = L"Steam Linked Account creation failed"});
        return;
    }
    CSMcreateaccount(login, password, email, steam.User()->GetSteamID(), std::move(ticket)).Send();
    accountCreationPending = true;
    fields.login = fields.newLogin;
}

void ConnectManager::CancelCreateAccount()
{
    EmitFlag("newaccount_visible", false);
    accountCreationPending = false;
}

// Only stores the list; OnSteamAccountList shows it. The flag tells an empty answer from no answer
// yet.
void ConnectManager::SetSteamAccounts(std::vector<std::string> names)
{
    steamAccounts = std::move(names);
    steamAccountsReceived = true;
}

void ConnectManager::OnSteamAccountList()
{
    EmitFlag("static_accountSelector_visible", true);
    reconnectDelay = 0;
    EmitFlag("set_connecting_visible", false);
    EmitFlag("set_connect_visible", true);
    RefreshAccountDropdown();
    // Cleared first because SetAccountDropdown leaves the name alone when the index does not fit.
    // With an empty list the name therefore ends up empty and not as a leftover from an earlier
    // list.
    steamAccountName.clear();
    EmitText("combo_accountdropdown_selected", L"0");
    SetAccountDropdown(L"0");
    // Entry 0 is already selected as the fallback; a match with the login field replaces it. With
    // accounts "ann" and "bob" and login "bob", the selection becomes "1".
    if (fields.login.size() >= 2)
    {
        const std::string login = NarrowString(fields.login);
        for (std::size_t k = 0; k < steamAccounts.size(); ++k)
            if (steamAccounts[k] == login)
            {
                EmitText("combo_accountdropdown_selected", Decimal(static_cast<int64_t>(k)));
                // Called directly as well as emitted, so steamAccountName is set without depending
                // on the control reporting the change.
                SetAccountDropdown(ToIrr(Decimal(static_cast<int64_t>(k))));
                break;
            }
    }
    LogError(L"Found " + Decimal(static_cast<int64_t>(steamAccounts.size())) +
             L" steam linked accounts.\r\n");
    // With no linked account there is nothing to choose, so the new-account step starts at once.
    if (steamAccounts.empty())
        NewAccount();
}

// The dropdown reports an index as text. Text without a number, a negative index or one past the
// list keeps the earlier choice.
void ConnectManager::SetAccountDropdown(const irr::core::stringw& text)
{
    const std::optional<int32_t> index = LeadingInteger(ToStd(text));
    if (index && *index >= 0 && static_cast<std::size_t>(*index) < steamAccounts.size())
        steamAccountName = steamAccounts[static_cast<std::size_t>(*index)];
}
