#include "logic/login/connect_manager.h"

#include "logic/login/connect_manager_rules.h"
#include "core/config.h"
#include "core/process_values.h"
#include "logic/login/password_form.h"
#include "services/logic_manager.h"

#include <glog/logging.h>

namespace
{

const std::vector<std::string_view> kTextValues = {
    "combo_character_text",
    "edit_host_text",
    "edit_port_text",
    "edit_login_text",
    "edit_nlogin_text",
    "edit_password_text",
    "NPassword_verify_color",
    "NEmail_verify_color",
    "button_adv_text",
    "button_connect_text",
    "button_character1_text",
    "button_character2_text",
    "button_character3_text",
    "button_character4_text",
    "button_character5_text",
    "static_log_text",
    "static_mostRecentLog_text",
    "set_BetaClientVersion_text",
    "news_text",
    "static_steam_linked_text",
    "check_save_pw_checked",
    "static_SteamName",
    "combo_accountdropdown_text",
    "combo_accountdropdown_selected",
    "last_login_text",
    "subscription_status_text",
    "static_steam_account_name",
    "combo_serverdropdown_selected",
    "combo_serverdropdown_text",
    "static_server_status_icon",
    "static_server_status_text",
};

const std::vector<std::string_view> kFlagValues = {
    "space_panel_visible",
    "button_character1_visible",
    "button_character2_visible",
    "button_character3_visible",
    "button_character4_visible",
    "button_character5_visible",
    "entry_newcharacter_visible",
    "edit_login_visible",
    "edit_password_visible",
    "edit_host_visible",
    "edit_port_visible",
    "newaccount_visible",
    "static_steam_linked_visible",
    "check_save_pw_visible",
    "edit_login_enabled",
    "edit_password_enabled",
    "edit_host_enabled",
    "edit_port_enabled",
    "check_save_pw_enabled",
    "button_offsetinc_visible",
    "button_offsetdec_visible",
    "edit_serverdropdown_enabled",
    "button_new_account_visible",
    "set_connect_visible",
    "set_BetaClient_visible",
    "set_connecting_visible",
    "static_login_visible",
    "static_password_visible",
    "static_server_visible",
    "static_legacyLogin_visible",
    "static_steamLogin_visible",
    "button_toggleLoginMode_visible",
    "static_accountSelector_visible",
    "charselect_visible",
    "button_choose_visible",
    "button_char_create_visible",
    "combo_character_visible",
    "edit_new_char_name_visible",
    "button_choose_enabled",
    "combo_character_enabled",
    "options_dialog_visible",
    "factionselect_dialog_visible",
    "shipselectvolcom_dialog_visible",
    "shipselectcadet_dialog_visible",
    "static_server_status_text_visible",
    "static_server_status_text_long_visible",
};

using Text = const irr::core::stringw&;

} // namespace

using namespace login_detail;

// The named slots. A connector named N calls ConnectManager::N, except "DisconectButton" (Disconnect).
QVGUI_SLOT_CONNECTOR(HostChanged, ConnectManager, &ConnectManager::HostChanged, Text)
QVGUI_SLOT_CONNECTOR(PortChanged, ConnectManager, &ConnectManager::PortChanged, Text)
QVGUI_SLOT_CONNECTOR(LoginChanged, ConnectManager, &ConnectManager::LoginChanged, Text)
QVGUI_SLOT_CONNECTOR(NLoginChanged, ConnectManager, &ConnectManager::NLoginChanged, Text)
QVGUI_SLOT_CONNECTOR(PasswordChanged, ConnectManager, &ConnectManager::PasswordChanged, Text)
QVGUI_SLOT_CONNECTOR(NPasswordChanged, ConnectManager, &ConnectManager::NPasswordChanged, Text)
QVGUI_SLOT_CONNECTOR(NPasswordVerifyChanged, ConnectManager, &ConnectManager::NPasswordVerifyChanged, Text)
QVGUI_SLOT_CONNECTOR(NEmailChanged, ConnectManager, &ConnectManager::NEmailChanged, Text)
QVGUI_SLOT_CONNECTOR(NEmailVerifyChanged, ConnectManager, &ConnectManager::NEmailVerifyChanged, Text)
QVGUI_SLOT_CONNECTOR(CharNameChanged, ConnectManager, &ConnectManager::CharNameChanged, Text)
QVGUI_SLOT_CONNECTOR(SavePWChanged, ConnectManager, &ConnectManager::SavePWChanged, Text)
QVGUI_SLOT_CONNECTOR(CharacterSelectionChanged, ConnectManager, &ConnectManager::CharacterSelectionChanged,
                     Text)
QVGUI_SLOT_CONNECTOR(SetServerDropdown, ConnectManager, &ConnectManager::SetServerDropdown, Text)
QVGUI_SLOT_CONNECTOR(SetAccountDropdown, ConnectManager, &ConnectManager::SetAccountDropdown, Text)
QVGUI_SLOT_CONNECTOR(ShowServerChanged, ConnectManager, &ConnectManager::ShowServerChanged, bool)
QVGUI_SLOT_CONNECTOR(Connect, ConnectManager, &ConnectManager::Connect)
QVGUI_SLOT_CONNECTOR(Disconnect, ConnectManager, &ConnectManager::Disconnect)
QVGUI_SLOT_CONNECTOR(DisconectButton, ConnectManager, &ConnectManager::Disconnect)
QVGUI_SLOT_CONNECTOR(Cancel, ConnectManager, &ConnectManager::Cancel)
QVGUI_SLOT_CONNECTOR(PressedSteamLogin, ConnectManager, &ConnectManager::PressedSteamLogin)
QVGUI_SLOT_CONNECTOR(ToggleLoginMode, ConnectManager, &ConnectManager::ToggleLoginMode)
QVGUI_SLOT_CONNECTOR(HostUnfocused, ConnectManager, &ConnectManager::HostUnfocused)
QVGUI_SLOT_CONNECTOR(Choose, ConnectManager, &ConnectManager::Choose)
QVGUI_SLOT_CONNECTOR(NewAccount, ConnectManager, &ConnectManager::NewAccount)
QVGUI_SLOT_CONNECTOR(CreateAccount, ConnectManager, &ConnectManager::CreateAccount)
QVGUI_SLOT_CONNECTOR(CancelCreateAccount, ConnectManager, &ConnectManager::CancelCreateAccount)
QVGUI_SLOT_CONNECTOR(OpenNews, ConnectManager, &ConnectManager::OpenNews)
QVGUI_SLOT_CONNECTOR(OpenSurvey, ConnectManager, &ConnectManager::OpenSurvey)
QVGUI_SLOT_CONNECTOR(Adv, ConnectManager, &ConnectManager::Adv)
QVGUI_SLOT_CONNECTOR(LoadOptions, ConnectManager, &ConnectManager::LoadOptions)
QVGUI_SLOT_CONNECTOR(SavePrefs, ConnectManager, &ConnectManager::SavePrefs)
QVGUI_SLOT_CONNECTOR(CharCreate, ConnectManager, &ConnectManager::CharCreate)
QVGUI_SLOT_CONNECTOR(CharSwitchButton, ConnectManager, &ConnectManager::CharSwitchButton)
QVGUI_SLOT_CONNECTOR(SelectCharacter1, ConnectManager, &ConnectManager::SelectCharacter1)
QVGUI_SLOT_CONNECTOR(SelectCharacter2, ConnectManager, &ConnectManager::SelectCharacter2)
QVGUI_SLOT_CONNECTOR(SelectCharacter3, ConnectManager, &ConnectManager::SelectCharacter3)
QVGUI_SLOT_CONNECTOR(SelectCharacter4, ConnectManager, &ConnectManager::SelectCharacter4)
QVGUI_SLOT_CONNECTOR(SelectCharacter5, ConnectManager, &ConnectManager::SelectCharacter5)
QVGUI_SLOT_CONNECTOR(IncCharOffset, ConnectManager, &ConnectManager::IncCharOffset)
QVGUI_SLOT_CONNECTOR(DecCharOffset, ConnectManager, &ConnectManager::DecCharOffset)
QVGUI_SLOT_CONNECTOR(CharCreateVolcom, ConnectManager, &ConnectManager::CharCreateVolcom)
QVGUI_SLOT_CONNECTOR(CharCreateCadet, ConnectManager, &ConnectManager::CharCreateCadet)
QVGUI_SLOT_CONNECTOR(CharCreateVolcomRF, ConnectManager, &ConnectManager::CharCreateVolcomRF)
QVGUI_SLOT_CONNECTOR(CharCreateCadetRF, ConnectManager, &ConnectManager::CharCreateCadetRF)
QVGUI_SLOT_CONNECTOR(CharCreateVolcomCF, ConnectManager, &ConnectManager::CharCreateVolcomCF)
QVGUI_SLOT_CONNECTOR(CharCreateCadetCF, ConnectManager, &ConnectManager::CharCreateCadetCF)
QVGUI_SLOT_CONNECTOR(CharCreateVolcomSF, ConnectManager, &ConnectManager::CharCreateVolcomSF)
QVGUI_SLOT_CONNECTOR(CharCreateCadetSF, ConnectManager, &ConnectManager::CharCreateCadetSF)
QVGUI_SLOT_CONNECTOR(CharCreateVolcomFF, ConnectManager, &ConnectManager::CharCreateVolcomFF)
QVGUI_SLOT_CONNECTOR(CharCreateCadetFF, ConnectManager, &ConnectManager::CharCreateCadetFF)

namespace
{

constexpr qvgui::NamedSlot kConnectSlots[] = {
    qvgui::slotOf<HostChangedC>(),
    qvgui::slotOf<PortChangedC>(),
    qvgui::slotOf<LoginChangedC>(),
    qvgui::slotOf<NLoginChangedC>(),
    qvgui::slotOf<PasswordChangedC>(),
    qvgui::slotOf<NPasswordChangedC>(),
    qvgui::slotOf<NPasswordVerifyChangedC>(),
    qvgui::slotOf<NEmailChangedC>(),
    qvgui::slotOf<NEmailVerifyChangedC>(),
    qvgui::slotOf<CharNameChangedC>(),
    qvgui::slotOf<SavePWChangedC>(),
    qvgui::slotOf<CharacterSelectionChangedC>(),
    qvgui::slotOf<SetServerDropdownC>(),
    qvgui::slotOf<SetAccountDropdownC>(),
    qvgui::slotOf<ShowServerChangedC>(),
    qvgui::slotOf<ConnectC>(),
    qvgui::slotOf<DisconnectC>(),
    qvgui::slotOf<DisconectButtonC>(),
    qvgui::slotOf<CancelC>(),
    qvgui::slotOf<PressedSteamLoginC>(),
    qvgui::slotOf<ToggleLoginModeC>(),
    qvgui::slotOf<HostUnfocusedC>(),
    qvgui::slotOf<ChooseC>(),
    qvgui::slotOf<NewAccountC>(),
    qvgui::slotOf<CreateAccountC>(),
    qvgui::slotOf<CancelCreateAccountC>(),
    qvgui::slotOf<OpenNewsC>(),
    qvgui::slotOf<OpenSurveyC>(),
    qvgui::slotOf<AdvC>(),
    qvgui::slotOf<LoadOptionsC>(),
    qvgui::slotOf<SavePrefsC>(),
    qvgui::slotOf<CharCreateC>(),
    qvgui::slotOf<CharSwitchButtonC>(),
    qvgui::slotOf<SelectCharacter1C>(),
    qvgui::slotOf<SelectCharacter2C>(),
    qvgui::slotOf<SelectCharacter3C>(),
    qvgui::slotOf<SelectCharacter4C>(),
    qvgui::slotOf<SelectCharacter5C>(),
    qvgui::slotOf<IncCharOffsetC>(),
    qvgui::slotOf<DecCharOffsetC>(),
    qvgui::slotOf<CharCreateVolcomC>(),
    qvgui::slotOf<CharCreateCadetC>(),
    qvgui::slotOf<CharCreateVolcomRFC>(),
    qvgui::slotOf<CharCreateCadetRFC>(),
    qvgui::slotOf<CharCreateVolcomCFC>(),
    qvgui::slotOf<CharCreateCadetCFC>(),
    qvgui::slotOf<CharCreateVolcomSFC>(),
    qvgui::slotOf<CharCreateCadetSFC>(),
    qvgui::slotOf<CharCreateVolcomFFC>(),
    qvgui::slotOf<CharCreateCadetFFC>(),
};

} // namespace

const std::vector<std::string_view>& ConnectManager::TextValueNames()
{
    return kTextValues;
}

const std::vector<std::string_view>& ConnectManager::FlagValueNames()
{
    return kFlagValues;
}

std::span<const qvgui::NamedSlot> ConnectManager::Slots()
{
    return kConnectSlots;
}

ConnectManager::ConnectManager(qvgui::BindingRegistry& registry, LoginHost& host, LoginScreenParts parts)
    : lastSteamAuthAttempt(GameClock - 2000), statusRequests(ServerStatusUrl(host.WebHost())), host_(host),
      parts_(std::move(parts)), registry_(registry), values_(kName, kTextValues, kFlagValues)
{
    registration_ = qvgui::BindingRegistration(registry, kConnectSlots, kHolderName, this);
    values_.Register(registry);
    registry.AddSignal({kName, std::string(kFocusDefault)}, &focusDefault_);
    statusOutputs_ = {values_.Text("static_server_status_icon"), values_.Text("static_server_status_text"),
                      values_.Flag("static_server_status_text_visible"),
                      values_.Flag("static_server_status_text_long_visible")};
    host_.StopPacketReplay();

    servers.push_back({"Halcyon (Main Server)", WidenBytes(kDefaultGameHost), L"3030"});
    servers.push_back({"Public Test Server", WidenBytes(kLoginServerHosts[0]), L"3030"});
    servers.push_back({"Test Server 2 (Dev Server)", WidenBytes(kLoginServerHosts[1]), L"3030"});
    servers.push_back({"Test Server 3 (Dev Server)", WidenBytes(kLoginServerHosts[2]), L"3030"});
    servers.push_back({"Livetest (Dev Server)", WidenBytes(kLoginServerHosts[3]), L"3030"});
    servers.push_back({"Local Server (Dev Use Only)", L"localhost", L"3030"});
}

ConnectManager::~ConnectManager()
{
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
    // An attempt still running ends on its own (Logout makes its Open give up); its result is not needed.
    cancelConnect = true;
    if (connectFuture.valid())
    {
        host_.Logout();
        connectFuture.wait();
    }
    ClearCharacters();
    registration_.clear();
    values_.Unregister(registry_);
    registry_.RemoveSignal({kName, std::string(kFocusDefault)}, &focusDefault_);
}

void ConnectManager::EmitText(std::string_view name, const std::wstring& text)
{
    values_.EmitText(name, ToIrr(text));
}

void ConnectManager::EmitFlag(std::string_view name, bool value)
{
    values_.EmitFlag(name, value);
}

void ConnectManager::HostChanged(const irr::core::stringw& text)
{
    const std::wstring host = ToStd(text);
    const bool changed = host != fields.host;
    fields.host = host;
    if (changed)
        ResetSteamAccounts();
    statusRequests.MarkDirty();
}

void ConnectManager::PortChanged(const irr::core::stringw& text)
{
    const std::wstring port = ToStd(text);
    const bool changed = port != fields.port;
    fields.port = port;
    if (changed)
        ResetSteamAccounts();
    statusRequests.MarkDirty();
}

void ConnectManager::LoginChanged(const irr::core::stringw& text)
{
    fields.login = ToStd(text);
}

void ConnectManager::NLoginChanged(const irr::core::stringw& text)
{
    fields.newLogin = ToStd(text);
}

void ConnectManager::CharNameChanged(const irr::core::stringw& text)
{
    fields.newCharacterName = ToStd(text);
}

void ConnectManager::PasswordChanged(const irr::core::stringw& text)
{
    fields.password = ScramblePassword(ToStd(text), kInMemoryPasswordKey);
}

void ConnectManager::SavePWChanged(const irr::core::stringw& text)
{
    fields.savePassword = EqualsIgnoringCase(ToStd(text), L"true");
}

void ConnectManager::ShowServerChanged(bool show)
{
    fields.showServer = show;
}

void ConnectManager::CharacterSelectionChanged(const irr::core::stringw& text)
{
    fields.selectedCharacter = LeadingDigits(ToStd(text));
}

void ConnectManager::SetCharacterButtonVisible(int32_t number, bool visible)
{
    if (number >= 1 && number <= kCharactersPerPage)
        EmitFlag("button_character" + std::to_string(number) + "_visible", visible);
}

void ConnectManager::SetCharacterButtonText(int32_t number, const std::wstring& text)
{
    if (number >= 1 && number <= kCharactersPerPage)
        EmitText("button_character" + std::to_string(number) + "_text", text);
}

std::string ConnectManager::NarrowHost() const
{
    return NarrowString(fields.host);
}

int32_t ConnectManager::PortNumber() const
{
    return LeadingDigits(fields.port);
}
