/*
 * Keeps the game options window's working copies and moves them between three places: the client
 * settings, the window's bound values and the game server. CopySettings fills the copies from the
 * settings, LoadConfigOptions and DisplayOptions send values out to the window, and SubmitOptions
 * saves the copies and then puts the stored settings into effect. The ten pop-up flags take a
 * separate path: they arrive in the server's options message, are applied through their handlers
 * and go back as one complete set in SendOptions. Three tables tie server keys, members and check
 * boxes together, so a new flag has to be added to each of them.
 */
#include "logic/options/options_manager.h"

#include "core/config.h"
#include "logic/login/connect_manager_rules.h"
#include "net/client_messages/connection_messages.h"
#include "net/server_globals.h"
#include "services/message_box.h"
#include "services/settings_file.h"
#include "sound/music_and_ambient.h"

#include <IGUIElement.h>

#include <glog/logging.h>

using namespace login_detail;

namespace
{

// Holds the same ten keys as kPopups but in another order, so the two tables can't be matched by
// index.
constexpr const char* kPopupKeys[] = {"showbasedamage",  "showcredits", "showcrit",  "showdamage",
                                      "showdronedamage", "showpain",    "showscoop", "showslvcredits",
                                      "showslvdamage",   "showtrade"};

// The pop-up members by server key, in the order the server's reply is applied.
struct PopupFlag
{
    const char* key;
    bool OptionsManager::*member;
    // The server's value goes through this handler as text, just as a click in the window would,
    // instead of being written to the member directly.
    void (OptionsManager::*handler)(const irr::core::stringw&);
    const char* valueName;
};
// Used in both directions: OnOptionsReply applies the reply through the handlers, and SendOptions
// reads the members. A flag left out here would be neither received nor sent.
constexpr PopupFlag kPopups[] = {
    {"showdamage", &OptionsManager::damagePopup, &OptionsManager::SetDisplayDamagePopup,
     "check_damagepopup_text"},
    {"showbasedamage", &OptionsManager::baseDamagePopup, &OptionsManager::SetDisplayBaseDamagePopup,
     "check_basedamage_text"},
    {"showslvdamage", &OptionsManager::slaveDamagePopup, &OptionsManager::SetDisplaySlaveDamagePopup,
     "check_slavedamage_text"},
    {"showdronedamage", &OptionsManager::droneDamagePopup, &OptionsManager::SetDisplayDroneDamagePopup,
     "check_dronedamage_text"},
    {"showpain", &OptionsManager::painPopup, &OptionsManager::SetDisplayPainPopup, "check_pain_text"},
    {"showtrade", &OptionsManager::tradePopup, &OptionsManager::SetDisplayTradePopup, "check_trade_text"},
    {"showcrit", &OptionsManager::critPopup, &OptionsManager::SetDisplayCritPopup, "check_critpopup_text"},
    {"showscoop", &OptionsManager::scoopPopup, &OptionsManager::SetDisplayScoopPopup,
     "check_scooppopup_text"},
    {"showcredits", &OptionsManager::creditsPopup, &OptionsManager::SetDisplayCreditsPopup,
     "check_creditspopup_text"},
    {"showslvcredits", &OptionsManager::slaveCreditsPopup, &OptionsManager::SetDisplaySlaveCreditsPopup,
     "check_slavecreditspopup_text"},
};

// The ten pop-up check boxes in the order of the members.
constexpr std::pair<const char*, bool OptionsManager::*> kPopupBoxes[] = {
    {"check_damagepopup_text", &OptionsManager::damagePopup},
    {"check_critpopup_text", &OptionsManager::critPopup},
    {"check_scooppopup_text", &OptionsManager::scoopPopup},
    {"check_creditspopup_text", &OptionsManager::creditsPopup},
    {"check_slavecreditspopup_text", &OptionsManager::slaveCreditsPopup},
    {"check_slavedamage_text", &OptionsManager::slaveDamagePopup},
    {"check_basedamage_text", &OptionsManager::baseDamagePopup},
    {"check_dronedamage_text", &OptionsManager::droneDamagePopup},
    {"check_pain_text", &OptionsManager::painPopup},
    {"check_trade_text", &OptionsManager::tradePopup},
};

constexpr const wchar_t* kResetTutorialText = L"Reset the tutorial and start from scratch?";

} // namespace

OptionsHooks& GetOptionsHooks()
{
    // Created on the first call and shared by the whole process, so whatever fills the hooks and
    // whatever calls them see the same object. Both pointers are null until then, which is why
    // callers test them first.
    static OptionsHooks hooks;
    return hooks;
}

std::span<const char* const> OptionsManager::PopupKeys()
{
    return kPopupKeys;
}

// The kit receives this before the body has run, when the option members still hold no value. The
// body therefore fills them all before it calls Register.
OptionsManager::OptionsManager(qvgui::BindingRegistry& registry, OptionsHost& host)
    : host_(host), kit_(registry, Window(), this)
{
    // The option members have no initialisers, and TakeConfigSnapshot changes nothing when there
    // is no config. Without this line they would then be read uninitialised.
    CopySettings(ClientSettings{});
    // CopySettings doesn't cover the pop-up flags, so they need a starting value of their own.
    // They stay off until the server's reply or a handler changes them.
    for (const auto& [name, member] : kPopupBoxes)
        this->*member = false;
    TakeConfigSnapshot();
    Register();
}

OptionsManager::~OptionsManager()
{
    // The logic manager may already be gone at shutdown, hence the test. Unregistering keeps it
    // from holding a pointer to a destroyed object.
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

void OptionsManager::OnLogicEvent(int32_t event)
{
    if (event == kLogicEventGuiCreated)
        ApplyOptions();
}

bool OptionsManager::OnMessage(SCmessage& message, BufIn&)
{
    return OnOptionsReply(message);
}

bool OptionsManager::OnOptionsReply(SCmessage& message)
{
    // The pointer form of dynamic_cast gives null for a message of another type, so unrelated
    // messages end here without touching a flag.
    const auto* options = dynamic_cast<const SCMoptions*>(&message);
    if (options == nullptr)
        return false;
    for (const PopupFlag& popup : kPopups)
    {
        // A key that is missing or has an empty value counts as "false". A reply that holds only
        // showcrit = "true" therefore turns that flag on and runs the other nine handlers with
        // "false".
        const auto found = options->Options().find(popup.key);
        const std::string value =
            found == options->Options().end() || found->second.empty() ? "false" : found->second;
        (this->*popup.handler)(irr::core::stringw(value.c_str()));
    }
    return false;
}

void OptionsManager::Emit(std::string_view name, const std::wstring& text)
{
    kit_.EmitText(name, ToIrr(text));
}

void OptionsManager::EmitCheck(std::string_view name, bool value)
{
    // The same two words that the check boxes send to their handlers, so a value reads alike in
    // both directions.
    Emit(name, value ? L"true" : L"false");
}

void OptionsManager::EmitNumber(std::string_view name, int64_t value)
{
    Emit(name, Decimal(value));
}

void OptionsManager::TakeConfigSnapshot()
{
    // Without a config the copies keep what they held before, which in the constructor means the
    // defaults.
    if (const Config* config = host_.GetConfig())
        CopySettings(config->Settings());
}

// Copies every option member except the ten pop-up flags, which have no counterpart in the
// settings. A new option needs its line here, or its member starts without a value.
void OptionsManager::CopySettings(const ClientSettings& settings)
{
    useSound = settings.useSound;
    background = settings.bkrndAuto;
    oralSoap = settings.oralSoap;
    framerate = settings.framerate;
    ignoreInvites = settings.ignoreInvite;
    teamMemberStatus = settings.teamMemberStatus;
    gfxPolite = settings.gfxPolite;
    targetFloaty = settings.showFloatiesTarget;
    aiBaseFloaty = settings.showFloatiesBase;
    teamBaseFloaty = settings.showFloatiesTeamBase;
    sunFloaty = settings.showFloatiesSun;
    wormholeFloaty = settings.showFloatiesWormhole;
    slaveFloaty = settings.showFloatiesSlave;
    droneFloaty = settings.showFloatiesDrone;
    panRadar = settings.panGuiRadar;
    missionTracker = settings.missionTracker;
    timestamps = settings.timestamps;
    mouseZoomToggle = settings.mouseZoom;
    volume = settings.volume;
    bgVolume = settings.bgVolume;
    fxVolume = settings.fxVolume;
    uiVolume = settings.uiVolume;
    tutVolume = settings.tutVolume;
    speed = settings.speed;
    chatShade = settings.chatShade;
    tutorial = settings.tutorial;
    mouseSelectionMode = settings.mouseSelectionMode;
    fontBaseSize = settings.fontBaseSize;
}

// Shows what the settings hold and not the working copies, apart from the pop-up flags and the
// mouse zoom. Without a config it sends nothing, whereas DisplayOptions falls back to defaults.
void OptionsManager::LoadConfigOptions()
{
    const Config* config = host_.GetConfig();
    if (config == nullptr)
        return;
    const ClientSettings& settings = config->Settings();
    EmitCheck("check_usesound_text", settings.useSound);
    EmitCheck("check_background_text", settings.bkrndAuto);
    EmitCheck("check_oralsoap_text", settings.oralSoap);
    EmitCheck("check_framerate_text", settings.framerate);
    EmitCheck("check_ignoreinvites_text", settings.ignoreInvite);
    EmitCheck("check_teammemberstatus_text", settings.teamMemberStatus);
    EmitCheck("check_gfxpolite_text", settings.gfxPolite);
    EmitNumber("combo_mouse_selection_mode", settings.mouseSelectionMode);
    EmitNumber("combo_font_base_size", settings.fontBaseSize);
    EmitCheck("check_timestamp_text", settings.timestamps);
    const std::pair<int32_t, const char*> volumes[] = {{settings.volume, "volume"},
                                                       {settings.bgVolume, "bgvolume"},
                                                       {settings.fxVolume, "fxvolume"},
                                                       {settings.uiVolume, "uivolume"},
                                                       {settings.tutVolume, "tutvolume"}};
    // Each volume feeds two bound values, a number label and a slider: "bgvolume" becomes
    // "static_bgvolume_text" and "slider_bgvolume_text". A renamed entry must match both names in
    // the window.
    for (const auto& [value, name] : volumes)
    {
        EmitNumber(std::string("static_") + name + "_text", value);
        EmitNumber(std::string("slider_") + name + "_text", value);
    }
    // Speed and chat shade go through their slider handlers as decimal text, as if the user had
    // moved the sliders, and are not emitted here directly.
    SetSliderSpeed(ToIrr(Decimal(settings.speed)));
    SetSliderChatShade(ToIrr(Decimal(settings.chatShade)));
    for (const auto& [name, member] : kPopupBoxes)
        EmitCheck(name, this->*member);
    EmitCheck("check_radar_text", settings.panGuiRadar);
    EmitCheck("check_mission_tracker_text", settings.missionTracker);
    EmitCheck("check_mouse_zoom_toggle", mouseZoomToggle);
}

void OptionsManager::DisplayOptions()
{
    const Config* config = host_.GetConfig();
    // A named object, so that the reference below stays valid to the end of the method when there
    // is no config.
    const ClientSettings defaults;
    const ClientSettings& settings = config != nullptr ? config->Settings() : defaults;
    // For each of the three lists the entries go out before the selected index. The index counts
    // from 0 along the bars: tutorial 2 selects "Text and Voice" in "None|Text|Text and Voice".
    Emit("combo_tutorial_text", kTutorialModes);
    EmitNumber("combo_tutorial_select", settings.tutorial);
    EmitCheck("check_targetfloaty_text", settings.showFloatiesTarget);
    EmitCheck("check_aibasefloaty_text", settings.showFloatiesBase);
    EmitCheck("check_wormholefloaty_text", settings.showFloatiesWormhole);
    EmitCheck("check_slavefloaty_text", settings.showFloatiesSlave);
    EmitCheck("check_dronefloaty_text", settings.showFloatiesDrone);
    Emit("combo_mouse_selection_mode_text", kSelectionModes);
    EmitNumber("combo_mouse_selection_mode", settings.mouseSelectionMode);
    Emit("combo_font_base_size_text", kFontSizes);
    EmitNumber("combo_font_base_size", settings.fontBaseSize);
    for (const auto& [name, member] : kPopupBoxes)
        EmitCheck(name, this->*member);
    EmitCheck("check_radar_text", settings.panGuiRadar);
    EmitCheck("check_mission_tracker_text", settings.missionTracker);
    EmitCheck("check_mouse_zoom_toggle", mouseZoomToggle);
    SetSliderChatShade(ToIrr(Decimal(settings.chatShade)));
}

// Resets through handlers where one is called and by plain assignment for the rest. Speed, chat
// shade, font size, the floaties, the radar and the mission tracker are not assigned a default
// here.
void OptionsManager::DefaultOptions()
{
    SetCheckUseSound(L"true");
    SetSliderVolume(L"100");
    SetSliderBgVolume(L"50");
    SetSliderFXVolume(L"50");
    SetSliderUIVolume(L"50");
    SetSliderTUTVolume(L"50");
    // List indexes passed as text: "2" is "Text and Voice" for the tutorial, and "0" on the next
    // line is "Standard" for the selection mode.
    SetTutorial(L"2");
    SetMouseSelectionMode(L"0");

    background = true;
    oralSoap = true;
    framerate = false;
    ignoreInvites = false;
    teamMemberStatus = false;
    gfxPolite = false;
    timestamps = true;
    for (const auto& [name, member] : kPopupBoxes)
        this->*member = false;
    mouseZoomToggle = true;

    // Has to follow the loop that clears the flags, because the message is built from the members.
    // All ten leave as "false".
    SendOptions();
    LoadConfigOptions();
    DisplayOptions();
}

// Saving comes first because ApplyOptions takes the chat shade, selection mode and font size from
// the settings. In the other order it would apply the values from before the submit.
void OptionsManager::SubmitOptions()
{
    SaveConfigOptions();
    ApplyOptions();
}

void OptionsManager::SaveConfigOptions()
{
    // Sent before the config is looked at, so the pop-up flags reach the server even when there is
    // no config or the file can't be written.
    SendOptions();
    Config* config = host_.GetConfig();
    if (config != nullptr)
    {
        config->SetUseSound(useSound);
        config->SetVolume(volume);
        config->SetBgVolume(bgVolume);
        config->SetFxVolume(fxVolume);
        config->SetUiVolume(uiVolume);
        config->SetTutVolume(tutVolume);
        // The settings that have no setter of their own: stored as well as written, so that ApplyOptions and
        // the next LoadConfigOptions see what was just submitted.
        config->StoreInt("bkrnd_auto", background);
        config->StoreInt("speed", speed);
        config->StoreInt("chat_shade", chatShade);
        config->StoreInt("oral_soap", oralSoap);
        config->StoreInt("framerate", framerate);
        config->StoreInt("ignore_invite", ignoreInvites);
        config->StoreInt("team_member_status", teamMemberStatus);
        config->StoreInt("gfx_polite", gfxPolite);
        config->SetTutorial(tutorial);
        config->StoreInt("mouse_selection_mode", mouseSelectionMode);
        config->SetMouseZoom(mouseZoomToggle);
        config->StoreInt("font_base_size", fontBaseSize);
        // The team bases' flag is written by its handler only.
        config->SetShowFloaties(targetFloaty, 0);
        // The second argument chooses the floaty: 0 target, 1 AI base, 3 wormhole, 4 sun, 5 slave,
        // 6 drone. The calls don't follow that numbering, so check the number and not the position
        // when changing one.
        config->SetShowFloaties(aiBaseFloaty, 1);
        config->SetShowFloaties(sunFloaty, 4);
        config->SetShowFloaties(droneFloaty, 6);
        config->SetShowFloaties(slaveFloaty, 5);
        config->SetShowFloaties(wormholeFloaty, 3);
        config->SetPanGuiRadar(panRadar);
        config->SetMissionTracker(missionTracker);
        config->StoreInt("timestamps", timestamps);
    }
    // The order of the tests matters: each one guards the next, so no document is asked of a null
    // config and no write is tried without a document. A failure only reports; nothing is rolled
    // back, and SubmitOptions still goes on to ApplyOptions.
    if (config == nullptr || config->GetDocument() == nullptr || !config->WriteDocument())
    {
        LOG(ERROR) << "The game options could not be saved to the settings file";
        ShowMessageBox(
            {.text = kConfigSaveErrorText, .caption = kConfigSaveErrorCaption, .buttons = kMessageBoxOk});
    }
}

// Sends the full set of ten each time, not just the changed flags, so the message needs no
// knowledge of what the server held before.
void OptionsManager::SendOptions()
{
    TextMap options;
    for (const PopupFlag& popup : kPopups)
        options[popup.key] = this->*popup.member ? "true" : "false";
    CSMoptions(std::move(options)).Send();
}

void OptionsManager::ApplyOptions()
{
    // Works from the stored settings, or from defaults when there is no config, so it can also run
    // on the GUI event before anything was submitted.
    const Config* config = host_.GetConfig();
    const ClientSettings defaults;
    const ClientSettings& settings = config != nullptr ? config->Settings() : defaults;
    ApplyChatShade(settings.chatShade);
    if (settings.bgVolume != bgVolume)
    {
        StopMusicAndAmbient();
        PlayAmbientSet();
    }
    if (GetOptionsHooks().setDragSelectionMode)
        GetOptionsHooks().setDragSelectionMode(settings.mouseSelectionMode);
    host_.LoadFonts(settings.fontBaseSize);
    LOG(INFO) << "Game options applied (chat shade " << settings.chatShade << ", selection mode "
              << settings.mouseSelectionMode << ", font size " << settings.fontBaseSize << ")";
}

void OptionsManager::ApplyChatShade(int32_t shade)
{
    irr::gui::IGUIElement* dialog = host_.FindDialog(kChatDialog, 1);
    // Casting a null pointer gives null, so a chat dialog that isn't built is skipped by the same
    // test as one without a shade. The setting is in hundredths: 75 becomes 0.75.
    if (auto* chat = dynamic_cast<IChatFrameShade*>(dialog))
        chat->setChatShade(static_cast<float>(shade) * 0.01f);
}

void OptionsManager::ResetTutorial()
{
    // The answer is needed before going on, since nothing here can bring the progress back after
    // the hook has run.
    const int32_t answer = ShowMessageBox({.text = kResetTutorialText,
                                           .caption = L"",
                                           .buttons = kMessageBoxYes | kMessageBoxNo,
                                           .imageFile = OptionsManager::kQuestionMarkIcon});
    // Only an explicit Yes: a box closed without a button keeps the progress.
    if (answer == kMessageBoxAnsweredYes && GetOptionsHooks().resetTutorial)
        GetOptionsHooks().resetTutorial();
}
