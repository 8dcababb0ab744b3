/*
 * Joins the login window to one object: layout events reach members through the slot table, and
 * the members answer by emitting values whose names stand in kConnectValues. Construction
 * registers both tables through kit_ and fills the server list. The text handlers store what was
 * entered in the shared fields, which connecting, account creation and character creation read
 * later; a changed host or port also drops the Steam accounts. Destruction unregisters the
 * manager, cancels a running connection attempt and waits for it, and releases the character skins
 * last.
 */
#include "logic/login/connect_manager.h"

#include "logic/login/connect_manager_rules.h"
#include "core/config.h"
#include "core/process_values.h"
#include "logic/login/password_form.h"
#include "services/logic_manager.h"

#include <glog/logging.h>

namespace
{

// The bound values: texts, then flags, then the default button's focus event.
constexpr qvgui::BoundValueName kConnectValues[] = {
    {"combo_character_text"},
    {"edit_host_text"},
    {"edit_port_text"},
    {"edit_login_text"},
    {"edit_nlogin_text"},
    {"edit_password_text"},
    {"NPassword_verify_color"},
    {"NEmail_verify_color"},
    {"button_adv_text"},
    {"button_connect_text"},
    {"button_character1_text"},
    {"button_character2_text"},
    {"button_character3_text"},
    {"button_character4_text"},
    {"button_character5_text"},
    {"static_log_text"},
    {"static_mostRecentLog_text"},
    {"set_BetaClientVersion_text"},
    {"news_text"},
    {"static_steam_linked_text"},
    {"check_save_pw_checked"},
    {"static_SteamName"},
    {"combo_accountdropdown_text"},
    {"combo_accountdropdown_selected"},
    {"last_login_text"},
    {"subscription_status_text"},
    {"static_steam_account_name"},
    {"combo_serverdropdown_selected"},
    {"combo_serverdropdown_text"},
    {"static_server_status_icon"},
    {"static_server_status_text"},
    {"space_panel_visible", qvgui::ValueKind::Flag},
    {"button_character1_visible", qvgui::ValueKind::Flag},
    {"button_character2_visible", qvgui::ValueKind::Flag},
    {"button_character3_visible", qvgui::ValueKind::Flag},
    {"button_character4_visible", qvgui::ValueKind::Flag},
    {"button_character5_visible", qvgui::ValueKind::Flag},
    {"entry_newcharacter_visible", qvgui::ValueKind::Flag},
    {"edit_login_visible", qvgui::ValueKind::Flag},
    {"edit_password_visible", qvgui::ValueKind::Flag},
    {"edit_host_visible", qvgui::ValueKind::Flag},
    {"edit_port_visible", qvgui::ValueKind::Flag},
    {"newaccount_visible", qvgui::ValueKind::Flag},
    {"static_steam_linked_visible", qvgui::ValueKind::Flag},
    {"check_save_pw_visible", qvgui::ValueKind::Flag},
    {"edit_login_enabled", qvgui::ValueKind::Flag},
    {"edit_password_enabled", qvgui::ValueKind::Flag},
    {"edit_host_enabled", qvgui::ValueKind::Flag},
    {"edit_port_enabled", qvgui::ValueKind::Flag},
    {"check_save_pw_enabled", qvgui::ValueKind::Flag},
    {"button_offsetinc_visible", qvgui::ValueKind::Flag},
    {"button_offsetdec_visible", qvgui::ValueKind::Flag},
    {"edit_serverdropdown_enabled", qvgui::ValueKind::Flag},
    {"button_new_account_visible", qvgui::ValueKind::Flag},
    {"set_connect_visible", qvgui::ValueKind::Flag},
    {"set_BetaClient_visible", qvgui::ValueKind::Flag},
    {"set_connecting_visible", qvgui::ValueKind::Flag},
    {"static_login_visible", qvgui::ValueKind::Flag},
    {"static_password_visible", qvgui::ValueKind::Flag},
    {"static_server_visible", qvgui::ValueKind::Flag},
    {"static_legacyLogin_visible", qvgui::ValueKind::Flag},
    {"static_steamLogin_visible", qvgui::ValueKind::Flag},
    {"button_toggleLoginMode_visible", qvgui::ValueKind::Flag},
    {"static_accountSelector_visible", qvgui::ValueKind::Flag},
    {"charselect_visible", qvgui::ValueKind::Flag},
    {"button_choose_visible", qvgui::ValueKind::Flag},
    {"button_char_create_visible", qvgui::ValueKind::Flag},
    {"combo_character_visible", qvgui::ValueKind::Flag},
    {"edit_new_char_name_visible", qvgui::ValueKind::Flag},
    {"button_choose_enabled", qvgui::ValueKind::Flag},
    {"combo_character_enabled", qvgui::ValueKind::Flag},
    {"options_dialog_visible", qvgui::ValueKind::Flag},
    {"factionselect_dialog_visible", qvgui::ValueKind::Flag},
    {"shipselectvolcom_dialog_visible", qvgui::ValueKind::Flag},
    {"shipselectcadet_dialog_visible", qvgui::ValueKind::Flag},
    {"static_server_status_text_visible", qvgui::ValueKind::Flag},
    {"static_server_status_text_long_visible", qvgui::ValueKind::Flag},
    {ConnectManager::kFocusDefault, qvgui::ValueKind::Event},
};

using Text = const irr::core::stringw&;

} // namespace

using namespace login_detail;

namespace
{

// The named slots: the name the layout binds and the member it calls ("DisconectButton" calls Disconnect).
#define CONNECT_MANAGER_SLOTS(SLOT)                                                                           \
    SLOT(HostChanged, &ConnectManager::HostChanged)                                                           \
    SLOT(PortChanged, &ConnectManager::PortChanged)                                                           \
    SLOT(LoginChanged, &ConnectManager::LoginChanged)                                                         \
    SLOT(NLoginChanged, &ConnectManager::NLoginChanged)                                                       \
    SLOT(PasswordChanged, &ConnectManager::PasswordChanged)                                                   \
    SLOT(NPasswordChanged, &ConnectManager::NPasswordChanged)                                                 \
    SLOT(NPasswordVerifyChanged, &ConnectManager::NPasswordVerifyChanged)                                     \
    SLOT(NEmailChanged, &ConnectManager::NEmailChanged)                                                       \
    SLOT(NEmailVerifyChanged, &ConnectManager::NEmailVerifyChanged)                                           \
    SLOT(CharNameChanged, &ConnectManager::CharNameChanged)                                                   \
    SLOT(SavePWChanged, &ConnectManager::SavePWChanged)                                                       \
    SLOT(CharacterSelectionChanged, &ConnectManager::CharacterSelectionChanged)                               \
    SLOT(SetServerDropdown, &ConnectManager::SetServerDropdown)                                               \
    SLOT(SetAccountDropdown, &ConnectManager::SetAccountDropdown)                                             \
    SLOT(ShowServerChanged, &ConnectManager::ShowServerChanged)                                               \
    SLOT(Connect, &ConnectManager::Connect)                                                                   \
    SLOT(Disconnect, &ConnectManager::Disconnect)                                                             \
    SLOT(DisconectButton, &ConnectManager::Disconnect)                                                        \
    SLOT(Cancel, &ConnectManager::Cancel)                                                                     \
    SLOT(PressedSteamLogin, &ConnectManager::PressedSteamLogin)                                               \
    SLOT(ToggleLoginMode, &ConnectManager::ToggleLoginMode)                                                   \
    SLOT(HostUnfocused, &ConnectManager::HostUnfocused)                                                       \
    SLOT(Choose, &ConnectManager::Choose)                                                                     \
    SLOT(NewAccount, &ConnectManager::NewAccount)                                                             \
    SLOT(CreateAccount, &ConnectManager::CreateAccount)                                                       \
    SLOT(CancelCreateAccount, &ConnectManager::CancelCreateAccount)                                           \
    SLOT(OpenNews, &ConnectManager::OpenNews)                                                                 \
    SLOT(OpenSurvey, &ConnectManager::OpenSurvey)                                                             \
    SLOT(Adv, &ConnectManager::Adv)                                                                           \
    SLOT(LoadOptions, &ConnectManager::LoadOptions)                                                           \
    SLOT(SavePrefs, &ConnectManager::SavePrefs)                                                               \
    SLOT(CharCreate, &ConnectManager::CharCreate)                                                             \
    SLOT(CharSwitchButton, &ConnectManager::CharSwitchButton)                                                 \
    SLOT(SelectCharacter1, &ConnectManager::SelectCharacter1)                                                 \
    SLOT(SelectCharacter2, &ConnectManager::SelectCharacter2)                                                 \
    SLOT(SelectCharacter3, &ConnectManager::SelectCharacter3)                                                 \
    SLOT(SelectCharacter4, &ConnectManager::SelectCharacter4)                                                 \
    SLOT(SelectCharacter5, &ConnectManager::SelectCharacter5)                                                 \
    SLOT(IncCharOffset, &ConnectManager::IncCharOffset)                                                       \
    SLOT(DecCharOffset, &ConnectManager::DecCharOffset)                                                       \
    SLOT(CharCreateVolcom, &ConnectManager::CharCreateVolcom)                                                 \
    SLOT(CharCreateCadet, &ConnectManager::CharCreateCadet)                                                   \
    SLOT(CharCreateVolcomRF, &ConnectManager::CharCreateVolcomRF)                                             \
    SLOT(CharCreateCadetRF, &ConnectManager::CharCreateCadetRF)                                               \
    SLOT(CharCreateVolcomCF, &ConnectManager::CharCreateVolcomCF)                                             \
    SLOT(CharCreateCadetCF, &ConnectManager::CharCreateCadetCF)                                               \
    SLOT(CharCreateVolcomSF, &ConnectManager::CharCreateVolcomSF)                                             \
    SLOT(CharCreateCadetSF, &ConnectManager::CharCreateCadetSF)                                               \
    SLOT(CharCreateVolcomFF, &ConnectManager::CharCreateVolcomFF)                                             \
    SLOT(CharCreateCadetFF, &ConnectManager::CharCreateCadetFF)
// Expands the list above into the slot table. A new slot needs just one line there, and its first
// argument must match the name used in the layout. Two names may share a member, as Disconnect
// shows.
QVGUI_SLOT_TABLE(kConnectSlots, CONNECT_MANAGER_SLOTS)

} // namespace

// Joins the manager's name with its slot and value tables, which the constructor hands to kit_. A
// value emitted anywhere in the class needs its entry in kConnectValues, with the Flag kind for
// values sent through EmitFlag.
const qvgui::WindowDeclaration& ConnectManager::Window()
{
    // Static, so the returned reference stays valid for the whole run; the declaration refers to
    // the two tables, which are constants of this file.
    static constexpr qvgui::WindowDeclaration kWindow{kName, kConnectSlots, kConnectValues};
    return kWindow;
}

// The last Steam attempt starts 2000 before the current clock, so a wait of up to that length
// counts as already over. The status address is taken from the host parameter and not from host_,
// so it does not depend on the order in which the members are initialised.
ConnectManager::ConnectManager(qvgui::BindingRegistry& registry, LoginHost& host, LoginScreenParts parts)
    : lastSteamAuthAttempt(GameClock - 2000), statusRequests(ServerStatusUrl(host.WebHost())), host_(host),
      parts_(std::move(parts)), kit_(registry, Window(), this)
{
    // The order counts here, because the four outputs are assigned by position: the icon, the
    // text, then the flags for the short and the long text. They are fetched from kit_, which must
    // therefore be constructed already.
    statusOutputs_ = {kit_.Text("static_server_status_icon"), kit_.Text("static_server_status_text"),
                      kit_.Flag("static_server_status_text_visible"),
                      kit_.Flag("static_server_status_text_long_visible")};
    // Ends a packet replay that may still be running before this window can open a connection of
    // its own.
    host_.StopPacketReplay();

    // Each entry holds the name shown, the host and the port. The port is text because the port
    // field is text too, and PortNumber turns it into a number when a connection is opened.
    servers.push_back({"Halcyon (Main Server)", WidenBytes(kDefaultGameHost), L"3030"});
    // This entry and the next three use indexes 0 to 3, so kLoginServerHosts must keep at least
    // four hosts.
    servers.push_back({"Public Test Server", WidenBytes(kLoginServerHosts[0]), L"3030"});
    servers.push_back({"Test Server 2 (Dev Server)", WidenBytes(kLoginServerHosts[1]), L"3030"});
    servers.push_back({"Test Server 3 (Dev Server)", WidenBytes(kLoginServerHosts[2]), L"3030"});
    servers.push_back({"Livetest (Dev Server)", WidenBytes(kLoginServerHosts[3]), L"3030"});
    servers.push_back({"Local Server (Dev Use Only)", L"localhost", L"3030"});
}

// The order matters: first nobody can find the manager any more, then the connection attempt ends,
// and only then is the character list taken apart.
ConnectManager::~ConnectManager()
{
    // The logic manager may already be gone at shutdown. Passing this as well as the name
    // identifies which handler is meant, should another one use the same name.
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
    // An attempt still running ends on its own (Logout makes its Open give up); its result is not needed.
    cancelConnect = true;
    // Without an attempt the future is not valid, and waiting on such a future is undefined.
    if (connectFuture.valid())
    {
        // Must come before the wait, which would otherwise last as long as the connection attempt
        // takes by itself.
        host_.Logout();
        // Keeps the members alive until the attempt has returned, since it may still be using
        // them.
        connectFuture.wait();
    }
    // Releases the skins through parts_, which is still intact while the destructor body runs.
    ClearCharacters();
}

// The one place where the class's wide strings are converted to the toolkit's string type on their
// way to a bound value.
void ConnectManager::EmitText(std::string_view name, const std::wstring& text)
{
    kit_.EmitText(name, ToIrr(text));
}

void ConnectManager::EmitFlag(std::string_view name, bool value)
{
    kit_.EmitFlag(name, value);
}

// Stores the host and reacts to a real change only: the Steam accounts belong to the server they
// came from, so they are dropped when the host differs.
void ConnectManager::HostChanged(const irr::core::stringw& text)
{
    const std::wstring host = ToStd(text);
    // Compared before the assignment below, after which both texts would be equal.
    const bool changed = host != fields.host;
    fields.host = host;
    if (changed)
        ResetSteamAccounts();
    // Done even when the text is unchanged, so entering the same host again still asks for a new
    // server status.
    statusRequests.MarkDirty();
}

// Follows the same steps as HostChanged, since another port can mean another server. The texts are
// compared and not the numbers, so "03030" after "3030" counts as a change.
void ConnectManager::PortChanged(const irr::core::stringw& text)
{
    const std::wstring port = ToStd(text);
    const bool changed = port != fields.port;
    fields.port = port;
    if (changed)
        ResetSteamAccounts();
    statusRequests.MarkDirty();
}

// Besides the login itself, this name decides which linked account OnSteamAccountList preselects,
// provided it has at least two characters.
void ConnectManager::LoginChanged(const irr::core::stringw& text)
{
    fields.login = ToStd(text);
}

// Kept apart from the login field until CreateAccount has sent the request and copies it over.
// Text entered here also stops NewAccount from suggesting the Steam name.
void ConnectManager::NLoginChanged(const irr::core::stringw& text)
{
    fields.newLogin = ToStd(text);
}

// Only stored here. CharCreate and the two faction handlers read it when their button is pressed,
// so later edits no longer affect a request already sent.
void ConnectManager::CharNameChanged(const irr::core::stringw& text)
{
    fields.newCharacterName = ToStd(text);
}

// Only the scrambled form is stored, so code that needs the typed password must reverse it with
// the same key. NPasswordChanged writes to this field as well, and the later of the two edits
// wins.
void ConnectManager::PasswordChanged(const irr::core::stringw& text)
{
    fields.password = ScramblePassword(ToStd(text), kInMemoryPasswordKey);
}

// The checkbox reports its state as text. "true" in any letter case switches saving on, and any
// other text, including an empty one, switches it off.
void ConnectManager::SavePWChanged(const irr::core::stringw& text)
{
    fields.savePassword = EqualsIgnoringCase(ToStd(text), L"true");
}

void ConnectManager::ShowServerChanged(bool show)
{
    fields.showServer = show;
}

// The selection arrives as a number in text form, "2" for the third character. It is not compared
// with the list here; Choose does that when it uses the index.
void ConnectManager::CharacterSelectionChanged(const irr::core::stringw& text)
{
    fields.selectedCharacter = LeadingDigits(ToStd(text));
}

// Builds the value name from the button number, so 2 gives "button_character2_visible". Numbers
// outside 1 to kCharactersPerPage are ignored, which CheckBetaCompatibility relies on when it runs
// past the page. The value table has names for five buttons, so a larger page needs more entries
// there.
void ConnectManager::SetCharacterButtonVisible(int32_t number, bool visible)
{
    if (number >= 1 && number <= kCharactersPerPage)
        EmitFlag("button_character" + std::to_string(number) + "_visible", visible);
}

// Uses the same numbering and range check as the visibility above. CheckBetaCompatibility sends an
// empty text first, so a hidden button does not keep the former character's text.
void ConnectManager::SetCharacterButtonText(int32_t number, const std::wstring& text)
{
    if (number >= 1 && number <= kCharactersPerPage)
        EmitText("button_character" + std::to_string(number) + "_text", text);
}

// Converted from the field on each call, so a connection uses the host as it stands at that
// moment, and there is no second copy to keep up to date.
std::string ConnectManager::NarrowHost() const
{
    return NarrowString(fields.host);
}

// Parsed from the field on each call, like the host. The value is not checked against the range of
// valid ports here.
int32_t ConnectManager::PortNumber() const
{
    return LeadingDigits(fields.port);
}
