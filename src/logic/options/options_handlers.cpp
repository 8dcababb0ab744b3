// The game options window's named slots and their handlers.
#include "logic/options/options_manager.h"

#include "core/config.h"
#include "logic/login/connect_manager_rules.h"
#include "sound/music_and_ambient.h"
#include "sound/sound_controller.h"

#include <algorithm>

using namespace login_detail;

namespace
{

using Text = const irr::core::stringw&;

// A check box's value counts as set when it is "true", letter case ignored.
bool Checked(Text value)
{
    return EqualsIgnoringCase(ToStd(value), L"true");
}

// The base-10 integer the text starts with; 0 without digits or when it does not fit.
int32_t Number(Text value)
{
    return LeadingInteger(ToStd(value)).value_or(0);
}

// A volume's level: the number in hundredths, within 0 to 1.
float Level(int32_t number)
{
    return std::clamp(static_cast<float>(number) * 0.01f, 0.0f, 1.0f);
}

// The handlers' connectors: each binds only a signal of its kind to an OptionsManager.
QVGUI_SLOT_CONNECTOR(SubmitOptions, OptionsManager, &OptionsManager::SubmitOptions)
QVGUI_SLOT_CONNECTOR(ManualAutoConfig, OptionsManager, &OptionsManager::ManualAutoConfig)
QVGUI_SLOT_CONNECTOR(ResetTutorial, OptionsManager, &OptionsManager::ResetTutorial)
QVGUI_SLOT_CONNECTOR(DefaultOptions, OptionsManager, &OptionsManager::DefaultOptions)
QVGUI_SLOT_CONNECTOR(DisplayOptions, OptionsManager, &OptionsManager::DisplayOptions)
QVGUI_SLOT_CONNECTOR(LoadConfigOptions, OptionsManager, &OptionsManager::LoadConfigOptions)
QVGUI_SLOT_CONNECTOR(SetCheckUseSound, OptionsManager, &OptionsManager::SetCheckUseSound, Text)
QVGUI_SLOT_CONNECTOR(SetCheckBackground, OptionsManager, &OptionsManager::SetCheckBackground, Text)
QVGUI_SLOT_CONNECTOR(SetCheckOralSoap, OptionsManager, &OptionsManager::SetCheckOralSoap, Text)
QVGUI_SLOT_CONNECTOR(SetCheckFramerate, OptionsManager, &OptionsManager::SetCheckFramerate, Text)
QVGUI_SLOT_CONNECTOR(SetCheckIgnoreInvites, OptionsManager, &OptionsManager::SetCheckIgnoreInvites, Text)
QVGUI_SLOT_CONNECTOR(SetCheckTeamMemberStatus, OptionsManager, &OptionsManager::SetCheckTeamMemberStatus,
                     Text)
QVGUI_SLOT_CONNECTOR(SetCheckGfxPolite, OptionsManager, &OptionsManager::SetCheckGfxPolite, Text)
QVGUI_SLOT_CONNECTOR(SetCheckTimestamps, OptionsManager, &OptionsManager::SetCheckTimestamps, Text)
QVGUI_SLOT_CONNECTOR(SetSliderVolume, OptionsManager, &OptionsManager::SetSliderVolume, Text)
QVGUI_SLOT_CONNECTOR(SetSliderBgVolume, OptionsManager, &OptionsManager::SetSliderBgVolume, Text)
QVGUI_SLOT_CONNECTOR(SetSliderFXVolume, OptionsManager, &OptionsManager::SetSliderFXVolume, Text)
QVGUI_SLOT_CONNECTOR(SetSliderUIVolume, OptionsManager, &OptionsManager::SetSliderUIVolume, Text)
QVGUI_SLOT_CONNECTOR(SetSliderTUTVolume, OptionsManager, &OptionsManager::SetSliderTUTVolume, Text)
QVGUI_SLOT_CONNECTOR(SetSliderSpeed, OptionsManager, &OptionsManager::SetSliderSpeed, Text)
QVGUI_SLOT_CONNECTOR(SetSliderChatShade, OptionsManager, &OptionsManager::SetSliderChatShade, Text)
QVGUI_SLOT_CONNECTOR(SetTutorial, OptionsManager, &OptionsManager::SetTutorial, Text)
QVGUI_SLOT_CONNECTOR(SetDisplayTargetFloaty, OptionsManager, &OptionsManager::SetDisplayTargetFloaty, Text)
QVGUI_SLOT_CONNECTOR(SetDisplayAIBaseFloaty, OptionsManager, &OptionsManager::SetDisplayAIBaseFloaty, Text)
QVGUI_SLOT_CONNECTOR(SetDisplayTeamBaseFloaty, OptionsManager, &OptionsManager::SetDisplayTeamBaseFloaty,
                     Text)
QVGUI_SLOT_CONNECTOR(SetDisplayWormholeFloaty, OptionsManager, &OptionsManager::SetDisplayWormholeFloaty,
                     Text)
QVGUI_SLOT_CONNECTOR(SetDisplaySunFloaty, OptionsManager, &OptionsManager::SetDisplaySunFloaty, Text)
QVGUI_SLOT_CONNECTOR(SetDisplaySlaveFloaty, OptionsManager, &OptionsManager::SetDisplaySlaveFloaty, Text)
QVGUI_SLOT_CONNECTOR(SetDisplayDroneFloaty, OptionsManager, &OptionsManager::SetDisplayDroneFloaty, Text)
QVGUI_SLOT_CONNECTOR(SetDisplayDamagePopup, OptionsManager, &OptionsManager::SetDisplayDamagePopup, Text)
QVGUI_SLOT_CONNECTOR(SetDisplayCritPopup, OptionsManager, &OptionsManager::SetDisplayCritPopup, Text)
QVGUI_SLOT_CONNECTOR(SetDisplayScoopPopup, OptionsManager, &OptionsManager::SetDisplayScoopPopup, Text)
QVGUI_SLOT_CONNECTOR(SetDisplayCreditsPopup, OptionsManager, &OptionsManager::SetDisplayCreditsPopup, Text)
QVGUI_SLOT_CONNECTOR(SetDisplaySlaveCreditsPopup, OptionsManager,
                     &OptionsManager::SetDisplaySlaveCreditsPopup, Text)
QVGUI_SLOT_CONNECTOR(SetDisplayBaseDamagePopup, OptionsManager, &OptionsManager::SetDisplayBaseDamagePopup,
                     Text)
QVGUI_SLOT_CONNECTOR(SetDisplaySlaveDamagePopup, OptionsManager, &OptionsManager::SetDisplaySlaveDamagePopup,
                     Text)
QVGUI_SLOT_CONNECTOR(SetDisplayDroneDamagePopup, OptionsManager, &OptionsManager::SetDisplayDroneDamagePopup,
                     Text)
QVGUI_SLOT_CONNECTOR(SetDisplayPainPopup, OptionsManager, &OptionsManager::SetDisplayPainPopup, Text)
QVGUI_SLOT_CONNECTOR(SetDisplayTradePopup, OptionsManager, &OptionsManager::SetDisplayTradePopup, Text)
QVGUI_SLOT_CONNECTOR(SetDisplayPanRadar, OptionsManager, &OptionsManager::SetDisplayPanRadar, Text)
QVGUI_SLOT_CONNECTOR(SetDisplayMissionTracker, OptionsManager, &OptionsManager::SetDisplayMissionTracker,
                     Text)
QVGUI_SLOT_CONNECTOR(SetMouseSelectionMode, OptionsManager, &OptionsManager::SetMouseSelectionMode, Text)
QVGUI_SLOT_CONNECTOR(SetFontBaseSize, OptionsManager, &OptionsManager::SetFontBaseSize, Text)
QVGUI_SLOT_CONNECTOR(SetMouseZoomToggle, OptionsManager, &OptionsManager::SetMouseZoomToggle, Text)

constexpr qvgui::NamedSlot kOptionsSlots[] = {
    qvgui::slotOf<SubmitOptionsC>(),
    qvgui::slotOf<ManualAutoConfigC>(),
    qvgui::slotOf<ResetTutorialC>(),
    qvgui::slotOf<DefaultOptionsC>(),
    qvgui::slotOf<DisplayOptionsC>(),
    qvgui::slotOf<LoadConfigOptionsC>(),
    qvgui::slotOf<SetCheckUseSoundC>(),
    qvgui::slotOf<SetCheckBackgroundC>(),
    qvgui::slotOf<SetCheckOralSoapC>(),
    qvgui::slotOf<SetCheckFramerateC>(),
    qvgui::slotOf<SetCheckIgnoreInvitesC>(),
    qvgui::slotOf<SetCheckTeamMemberStatusC>(),
    qvgui::slotOf<SetCheckGfxPoliteC>(),
    qvgui::slotOf<SetCheckTimestampsC>(),
    qvgui::slotOf<SetSliderVolumeC>(),
    qvgui::slotOf<SetSliderBgVolumeC>(),
    qvgui::slotOf<SetSliderFXVolumeC>(),
    qvgui::slotOf<SetSliderUIVolumeC>(),
    qvgui::slotOf<SetSliderTUTVolumeC>(),
    qvgui::slotOf<SetSliderSpeedC>(),
    qvgui::slotOf<SetSliderChatShadeC>(),
    qvgui::slotOf<SetTutorialC>(),
    qvgui::slotOf<SetDisplayTargetFloatyC>(),
    qvgui::slotOf<SetDisplayAIBaseFloatyC>(),
    qvgui::slotOf<SetDisplayTeamBaseFloatyC>(),
    qvgui::slotOf<SetDisplayWormholeFloatyC>(),
    qvgui::slotOf<SetDisplaySunFloatyC>(),
    qvgui::slotOf<SetDisplaySlaveFloatyC>(),
    qvgui::slotOf<SetDisplayDroneFloatyC>(),
    qvgui::slotOf<SetDisplayDamagePopupC>(),
    qvgui::slotOf<SetDisplayCritPopupC>(),
    qvgui::slotOf<SetDisplayScoopPopupC>(),
    qvgui::slotOf<SetDisplayCreditsPopupC>(),
    qvgui::slotOf<SetDisplaySlaveCreditsPopupC>(),
    qvgui::slotOf<SetDisplayBaseDamagePopupC>(),
    qvgui::slotOf<SetDisplaySlaveDamagePopupC>(),
    qvgui::slotOf<SetDisplayDroneDamagePopupC>(),
    qvgui::slotOf<SetDisplayPainPopupC>(),
    qvgui::slotOf<SetDisplayTradePopupC>(),
    qvgui::slotOf<SetDisplayPanRadarC>(),
    qvgui::slotOf<SetDisplayMissionTrackerC>(),
    qvgui::slotOf<SetMouseSelectionModeC>(),
    qvgui::slotOf<SetFontBaseSizeC>(),
    qvgui::slotOf<SetMouseZoomToggleC>(),
};

} // namespace

std::span<const qvgui::NamedSlot> OptionsManager::Slots()
{
    return kOptionsSlots;
}

void OptionsManager::SetCheckUseSound(Text value)
{
    useSound = Checked(value);
    if (useSound)
        PlayAmbientSet();
    else
        StopMusicAndAmbient();
    if (Config* config = host_.GetConfig())
        config->SetUseSound(useSound);
}

void OptionsManager::SetCheckBackground(Text value)
{
    background = Checked(value);
}

void OptionsManager::SetCheckOralSoap(Text value)
{
    oralSoap = Checked(value);
}

void OptionsManager::SetCheckFramerate(Text value)
{
    framerate = Checked(value);
}

void OptionsManager::SetCheckIgnoreInvites(Text value)
{
    ignoreInvites = Checked(value);
}

void OptionsManager::SetCheckTeamMemberStatus(Text value)
{
    teamMemberStatus = Checked(value);
}

void OptionsManager::SetCheckGfxPolite(Text value)
{
    gfxPolite = Checked(value);
}

void OptionsManager::SetCheckTimestamps(Text value)
{
    timestamps = Checked(value);
}

void OptionsManager::SetSliderVolume(Text value)
{
    volume = Number(value);
    SetMasterVolume(Level(volume));
    if (Config* config = host_.GetConfig())
        config->SetVolume(volume);
}

void OptionsManager::SetCategoryLevel(int32_t category, int32_t& member, void (Config::*setter)(int32_t),
                                      Text value)
{
    member = Number(value);
    // An equal level changes nothing in the sound; a new one re-applies the playing sounds' volumes.
    SetCategoryVolume(category, Level(member));
    if (Config* config = host_.GetConfig())
        (config->*setter)(member);
}

void OptionsManager::SetSliderBgVolume(Text value)
{
    SetCategoryLevel(kSoundBackground, bgVolume, &Config::SetBgVolume, value);
}

void OptionsManager::SetSliderFXVolume(Text value)
{
    SetCategoryLevel(kSoundEffects, fxVolume, &Config::SetFxVolume, value);
}

void OptionsManager::SetSliderUIVolume(Text value)
{
    SetCategoryLevel(kSoundInterface, uiVolume, &Config::SetUiVolume, value);
}

void OptionsManager::SetSliderTUTVolume(Text value)
{
    SetCategoryLevel(kSoundTutorial, tutVolume, &Config::SetTutVolume, value);
}

void OptionsManager::SetSliderSpeed(Text value)
{
    speed = Number(value);
    Emit("static_speed_text", ToStd(value));
}

void OptionsManager::SetSliderChatShade(Text value)
{
    chatShade = Number(value);
    Emit("static_chatshade_text", ToStd(value));
    Emit("slider_chatshade_text", ToStd(value));
    ApplyChatShade(chatShade);
}

void OptionsManager::SetTutorial(Text value)
{
    // An index outside the list changes nothing.
    const int32_t index = Number(value);
    if (index < 0 || index > 2)
        return;
    tutorial = index;
    if (Config* config = host_.GetConfig())
        config->SetTutorial(tutorial);
}

void OptionsManager::SetFloaty(bool& member, int32_t kind, Text value)
{
    member = Checked(value);
    if (Config* config = host_.GetConfig())
        config->SetShowFloaties(member, kind);
}

void OptionsManager::SetDisplayTargetFloaty(Text value)
{
    SetFloaty(targetFloaty, 0, value);
}

void OptionsManager::SetDisplayAIBaseFloaty(Text value)
{
    SetFloaty(aiBaseFloaty, 1, value);
}

void OptionsManager::SetDisplayTeamBaseFloaty(Text value)
{
    SetFloaty(teamBaseFloaty, 2, value);
}

void OptionsManager::SetDisplayWormholeFloaty(Text value)
{
    SetFloaty(wormholeFloaty, 3, value);
}

void OptionsManager::SetDisplaySunFloaty(Text value)
{
    SetFloaty(sunFloaty, 4, value);
}

void OptionsManager::SetDisplaySlaveFloaty(Text value)
{
    SetFloaty(slaveFloaty, 5, value);
}

void OptionsManager::SetDisplayDroneFloaty(Text value)
{
    SetFloaty(droneFloaty, 6, value);
}

void OptionsManager::SetDisplayDamagePopup(Text value)
{
    damagePopup = Checked(value);
}

void OptionsManager::SetDisplayCritPopup(Text value)
{
    critPopup = Checked(value);
}

void OptionsManager::SetDisplayScoopPopup(Text value)
{
    scoopPopup = Checked(value);
}

void OptionsManager::SetDisplayCreditsPopup(Text value)
{
    creditsPopup = Checked(value);
}

void OptionsManager::SetDisplaySlaveCreditsPopup(Text value)
{
    slaveCreditsPopup = Checked(value);
}

void OptionsManager::SetDisplayBaseDamagePopup(Text value)
{
    baseDamagePopup = Checked(value);
}

void OptionsManager::SetDisplaySlaveDamagePopup(Text value)
{
    slaveDamagePopup = Checked(value);
}

void OptionsManager::SetDisplayDroneDamagePopup(Text value)
{
    droneDamagePopup = Checked(value);
}

void OptionsManager::SetDisplayPainPopup(Text value)
{
    painPopup = Checked(value);
}

void OptionsManager::SetDisplayTradePopup(Text value)
{
    tradePopup = Checked(value);
}

void OptionsManager::SetDisplayPanRadar(Text value)
{
    panRadar = Checked(value);
    if (Config* config = host_.GetConfig())
        config->SetPanGuiRadar(panRadar);
}

void OptionsManager::SetDisplayMissionTracker(Text value)
{
    missionTracker = Checked(value);
    if (Config* config = host_.GetConfig())
        config->SetMissionTracker(missionTracker);
}

void OptionsManager::SetMouseSelectionMode(Text value)
{
    // An index outside the list (negative or 3 and above) changes nothing.
    const int32_t mode = Number(value);
    if (mode >= 0 && mode < 3)
        mouseSelectionMode = mode;
}

void OptionsManager::SetFontBaseSize(Text value)
{
    const std::wstring entry = ToStd(value);
    if (entry == L"Standard")
        fontBaseSize = 0;
    else if (entry == L"Larger")
        fontBaseSize = 1;
    else if (entry == L"Largest")
        fontBaseSize = 2;
    host_.LoadFonts(fontBaseSize);
}

void OptionsManager::SetMouseZoomToggle(Text value)
{
    mouseZoomToggle = Checked(value);
    if (Config* config = host_.GetConfig())
        config->SetMouseZoom(mouseZoomToggle);
}
