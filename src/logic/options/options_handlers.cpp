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
    // Anything else counts as not set, including "1", "yes" and an empty text.
    return EqualsIgnoringCase(ToStd(value), L"true");
}

// The base-10 integer the text starts with; 0 without digits or when it does not fit.
int32_t Number(Text value)
{
    // Text after the number is ignored, so "80%" gives 80. Since bad input gives 0, callers cannot
    // tell it from a real 0.
    return LeadingInteger(ToStd(value)).value_or(0);
}

// A volume's level: the number in hundredths, within 0 to 1.
float Level(int32_t number)
{
    // 75 gives 0.75, 150 gives 1 and -5 gives 0. Only the level handed to the sound is limited;
    // the number itself is kept as it came.
    return std::clamp(static_cast<float>(number) * 0.01f, 0.0f, 1.0f);
}

// The named slots: the name the layout binds and the member it calls.
#define OPTIONS_MANAGER_SLOTS(SLOT)                                                                           \
    SLOT(SubmitOptions, &OptionsManager::SubmitOptions)                                                       \
    SLOT(ManualAutoConfig, &OptionsManager::ManualAutoConfig)                                                 \
    SLOT(ResetTutorial, &OptionsManager::ResetTutorial)                                                       \
    SLOT(DefaultOptions, &OptionsManager::DefaultOptions)                                                     \
    SLOT(DisplayOptions, &OptionsManager::DisplayOptions)                                                     \
    SLOT(LoadConfigOptions, &OptionsManager::LoadConfigOptions)                                               \
    SLOT(SetCheckUseSound, &OptionsManager::SetCheckUseSound)                                                 \
    SLOT(SetCheckBackground, &OptionsManager::SetCheckBackground)                                             \
    SLOT(SetCheckOralSoap, &OptionsManager::SetCheckOralSoap)                                                 \
    SLOT(SetCheckFramerate, &OptionsManager::SetCheckFramerate)                                               \
    SLOT(SetCheckIgnoreInvites, &OptionsManager::SetCheckIgnoreInvites)                                       \
    SLOT(SetCheckTeamMemberStatus, &OptionsManager::SetCheckTeamMemberStatus)                                 \
    SLOT(SetCheckGfxPolite, &OptionsManager::SetCheckGfxPolite)                                               \
    SLOT(SetCheckTimestamps, &OptionsManager::SetCheckTimestamps)                                             \
    SLOT(SetSliderVolume, &OptionsManager::SetSliderVolume)                                                   \
    SLOT(SetSliderBgVolume, &OptionsManager::SetSliderBgVolume)                                               \
    SLOT(SetSliderFXVolume, &OptionsManager::SetSliderFXVolume)                                               \
    SLOT(SetSliderUIVolume, &OptionsManager::SetSliderUIVolume)                                               \
    SLOT(SetSliderTUTVolume, &OptionsManager::SetSliderTUTVolume)                                             \
    SLOT(SetSliderSpeed, &OptionsManager::SetSliderSpeed)                                                     \
    SLOT(SetSliderChatShade, &OptionsManager::SetSliderChatShade)                                             \
    SLOT(SetTutorial, &OptionsManager::SetTutorial)                                                           \
    SLOT(SetDisplayTargetFloaty, &OptionsManager::SetDisplayTargetFloaty)                                     \
    SLOT(SetDisplayAIBaseFloaty, &OptionsManager::SetDisplayAIBaseFloaty)                                     \
    SLOT(SetDisplayTeamBaseFloaty, &OptionsManager::SetDisplayTeamBaseFloaty)                                 \
    SLOT(SetDisplayWormholeFloaty, &OptionsManager::SetDisplayWormholeFloaty)                                 \
    SLOT(SetDisplaySunFloaty, &OptionsManager::SetDisplaySunFloaty)                                           \
    SLOT(SetDisplaySlaveFloaty, &OptionsManager::SetDisplaySlaveFloaty)                                       \
    SLOT(SetDisplayDroneFloaty, &OptionsManager::SetDisplayDroneFloaty)                                       \
    SLOT(SetDisplayDamagePopup, &OptionsManager::SetDisplayDamagePopup)                                       \
    SLOT(SetDisplayCritPopup, &OptionsManager::SetDisplayCritPopup)                                           \
    SLOT(SetDisplayScoopPopup, &OptionsManager::SetDisplayScoopPopup)                                         \
    SLOT(SetDisplayCreditsPopup, &OptionsManager::SetDisplayCreditsPopup)                                     \
    SLOT(SetDisplaySlaveCreditsPopup, &OptionsManager::SetDisplaySlaveCreditsPopup)                           \
    SLOT(SetDisplayBaseDamagePopup, &OptionsManager::SetDisplayBaseDamagePopup)                               \
    SLOT(SetDisplaySlaveDamagePopup, &OptionsManager::SetDisplaySlaveDamagePopup)                             \
    SLOT(SetDisplayDroneDamagePopup, &OptionsManager::SetDisplayDroneDamagePopup)                             \
    SLOT(SetDisplayPainPopup, &OptionsManager::SetDisplayPainPopup)                                           \
    SLOT(SetDisplayTradePopup, &OptionsManager::SetDisplayTradePopup)                                         \
    SLOT(SetDisplayPanRadar, &OptionsManager::SetDisplayPanRadar)                                             \
    SLOT(SetDisplayMissionTracker, &OptionsManager::SetDisplayMissionTracker)                                 \
    SLOT(SetMouseSelectionMode, &OptionsManager::SetMouseSelectionMode)                                       \
    SLOT(SetFontBaseSize, &OptionsManager::SetFontBaseSize)                                                   \
    SLOT(SetMouseZoomToggle, &OptionsManager::SetMouseZoomToggle)
// Builds the table from the list above. A new handler needs its line there, otherwise the window's
// declaration does not carry its name.
QVGUI_SLOT_TABLE(kOptionsSlots, OPTIONS_MANAGER_SLOTS)

// The bound values, all texts (check boxes take "true" or "false").
constexpr qvgui::BoundValueName kOptionsValues[] = {
    {"static_volume_text"},
    {"static_bgvolume_text"},
    {"static_fxvolume_text"},
    {"static_uivolume_text"},
    {"static_tutvolume_text"},
    {"static_chatshade_text"},
    {"static_speed_text"},
    {"check_usesound_text"},
    {"check_background_text"},
    {"check_oralsoap_text"},
    {"check_framerate_text"},
    {"check_ignoreinvites_text"},
    {"check_teammemberstatus_text"},
    {"check_gfxpolite_text"},
    {"check_targetfloaty_text"},
    {"check_aibasefloaty_text"},
    {"check_wormholefloaty_text"},
    {"check_slavefloaty_text"},
    {"check_dronefloaty_text"},
    {"check_damagepopup_text"},
    {"check_critpopup_text"},
    {"check_scooppopup_text"},
    {"check_creditspopup_text"},
    {"check_slavecreditspopup_text"},
    {"check_slavedamage_text"},
    {"check_basedamage_text"},
    {"check_dronedamage_text"},
    {"check_pain_text"},
    {"check_trade_text"},
    {"combo_mouse_selection_mode"},
    {"combo_mouse_selection_mode_text"},
    {"combo_font_base_size"},
    {"combo_font_base_size_text"},
    {"check_timestamp_text"},
    {"slider_volume_text"},
    {"slider_volume"},
    {"slider_bgvolume_text"},
    {"slider_fxvolume_text"},
    {"slider_uivolume_text"},
    {"slider_tutvolume_text"},
    {"slider_speed_text"},
    {"slider_chatshade_text"},
    {"combo_tutorial_text"},
    {"combo_tutorial_select"},
    {"check_radar_text"},
    {"check_mission_tracker_text"},
    {"check_mouse_zoom_toggle"},
};

// Joins the window's name with the two tables. All of it is constant data that lasts as long as
// the program, so Window can hand out a reference.
constexpr qvgui::WindowDeclaration kOptionsWindow{OptionsManager::kName, kOptionsSlots, kOptionsValues};

} // namespace

const qvgui::WindowDeclaration& OptionsManager::Window()
{
    return kOptionsWindow;
}

// Takes effect at once: the ambient sounds start or the music and ambient stop before the choice
// goes to the configuration.
void OptionsManager::SetCheckUseSound(Text value)
{
    useSound = Checked(value);
    if (useSound)
        PlayAmbientSet();
    else
        StopMusicAndAmbient();
    // The configuration may be absent. The member and the sound have changed by then, so the
    // choice still holds and is just not passed on.
    if (Config* config = host_.GetConfig())
        config->SetUseSound(useSound);
}

// Keeps the choice in the member alone. Unlike the sound switch above, nothing is applied or
// handed to the configuration here, so whoever needs the value has to read the member.
void OptionsManager::SetCheckBackground(Text value)
{
    background = Checked(value);
}

void OptionsManager::SetCheckOralSoap(Text value)
{
    oralSoap = Checked(value);
}

// Follows the same pattern as the background box: the member changes and nothing else happens in
// the handler.
void OptionsManager::SetCheckFramerate(Text value)
{
    framerate = Checked(value);
}

void OptionsManager::SetCheckIgnoreInvites(Text value)
{
    ignoreInvites = Checked(value);
}

// A text that is not "true" clears the choice instead of leaving it as it was; this holds for
// every check box in the window.
void OptionsManager::SetCheckTeamMemberStatus(Text value)
{
    teamMemberStatus = Checked(value);
}

void OptionsManager::SetCheckGfxPolite(Text value)
{
    gfxPolite = Checked(value);
}

// Does not touch the configuration, so a change made here lives only in the manager until other
// code passes it on.
void OptionsManager::SetCheckTimestamps(Text value)
{
    timestamps = Checked(value);
}

// Sets the master level directly, while the sliders for single categories go through
// SetCategoryLevel.
void OptionsManager::SetSliderVolume(Text value)
{
    volume = Number(value);
    SetMasterVolume(Level(volume));
    // The configuration gets the number as typed, not the limited level: "150" plays at level 1
    // but is passed on as 150.
    if (Config* config = host_.GetConfig())
        config->SetVolume(volume);
}

// The shared path of the four category sliders. The caller names the sound category, the member
// that keeps the number and the Config setter. The three must belong together, since nothing here
// checks that they do.
void OptionsManager::SetCategoryLevel(int32_t category, int32_t& member, void (Config::*setter)(int32_t),
                                      Text value)
{
    // The member is a reference to the caller's field, so this assignment changes the manager's
    // own value before the sound and the configuration get it.
    member = Number(value);
    // An equal level changes nothing in the sound; a new one re-applies the playing sounds' volumes.
    SetCategoryVolume(category, Level(member));
    // Calls whichever setter was passed in. It receives the whole number, so 75 goes to the
    // configuration as 75 and to the sound as 0.75.
    if (Config* config = host_.GetConfig())
        (config->*setter)(member);
}

// Touches the background category alone; the master level set by SetSliderVolume stays as it is.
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

// A further category would need the same set as here: a category constant, a member, a Config
// setter and a line in the slot list.
void OptionsManager::SetSliderTUTVolume(Text value)
{
    SetCategoryLevel(kSoundTutorial, tutVolume, &Config::SetTutVolume, value);
}

// Keeps the number and shows the text next to the slider. The speed is neither applied nor passed
// to the configuration in this handler.
void OptionsManager::SetSliderSpeed(Text value)
{
    speed = Number(value);
    // Shows the text as it came, not the parsed number: "12abc" is displayed in full while 12 is
    // kept.
    Emit("static_speed_text", ToStd(value));
}

// Unlike the speed, the shade takes effect while the slider moves, because ApplyChatShade runs on
// each change.
void OptionsManager::SetSliderChatShade(Text value)
{
    chatShade = Number(value);
    Emit("static_chatshade_text", ToStd(value));
    // The slider's own bound text gets the value too, so that it and the label show the same.
    Emit("slider_chatshade_text", ToStd(value));
    ApplyChatShade(chatShade);
}

void OptionsManager::SetTutorial(Text value)
{
    // An index outside the list changes nothing.
    const int32_t index = Number(value);
    // Accepts 0, 1 and 2. Text without digits reads as 0 and so selects the first entry instead of
    // being ignored.
    if (index < 0 || index > 2)
        return;
    tutorial = index;
    if (Config* config = host_.GetConfig())
        config->SetTutorial(tutorial);
}

// The shared path of the floaty check boxes: it sets the caller's member through the reference,
// then passes the same state on with the number of its kind.
void OptionsManager::SetFloaty(bool& member, int32_t kind, Text value)
{
    member = Checked(value);
    // The kind tells the configuration which floaty is meant. Each handler below passes its own
    // number from 0 to 6, and swapping two of them would store one choice under the other.
    if (Config* config = host_.GetConfig())
        config->SetShowFloaties(member, kind);
}

// The member and the kind are a fixed pair, here targetFloaty with 0. The slot's name plays no
// part in the choice, so both must be right in this call.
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

// Uses 6, the highest kind in this group. A new floaty needs a number that no other handler passes
// and that the configuration knows.
void OptionsManager::SetDisplayDroneFloaty(Text value)
{
    SetFloaty(droneFloaty, 6, value);
}

// The popup choices, from here to the trade popup, change only their members. The floaty choices
// above differ in that they reach the configuration at once.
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

// Kept apart from creditsPopup, so either can be on without the other.
void OptionsManager::SetDisplaySlaveCreditsPopup(Text value)
{
    slaveCreditsPopup = Checked(value);
}

// The base, slave and drone damage choices each have a member of their own. Clearing damagePopup
// does not clear them.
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

// Sets painPopup without looking at the damage choices, so the order in which the boxes are
// handled does not matter.
void OptionsManager::SetDisplayPainPopup(Text value)
{
    painPopup = Checked(value);
}

void OptionsManager::SetDisplayTradePopup(Text value)
{
    tradePopup = Checked(value);
}

// Returns to the pattern of passing the choice on: the member changes first, then the
// configuration gets the same value if there is one.
void OptionsManager::SetDisplayPanRadar(Text value)
{
    panRadar = Checked(value);
    if (Config* config = host_.GetConfig())
        config->SetPanGuiRadar(panRadar);
}

// The configuration is given the member, not the text, so both hold the same result of the "true"
// test.
void OptionsManager::SetDisplayMissionTracker(Text value)
{
    missionTracker = Checked(value);
    if (Config* config = host_.GetConfig())
        config->SetMissionTracker(missionTracker);
}

// Changes the member only, while the tutorial choice, which is also an index from 0 to 2, is
// passed to the configuration as well.
void OptionsManager::SetMouseSelectionMode(Text value)
{
    // An index outside the list (negative or 3 and above) changes nothing.
    const int32_t mode = Number(value);
    // "2" is taken and "3" leaves the former mode. Text without digits reads as 0 and therefore
    // selects mode 0.
    if (mode >= 0 && mode < 3)
        mouseSelectionMode = mode;
}

// Maps the entry's wording to a size from 0 to 2. The comparison is exact, letter case included,
// so the words here must stay the same as those the drop-down sends.
void OptionsManager::SetFontBaseSize(Text value)
{
    const std::wstring entry = ToStd(value);
    if (entry == L"Standard")
        fontBaseSize = 0;
    else if (entry == L"Larger")
        fontBaseSize = 1;
    else if (entry == L"Largest")
        fontBaseSize = 2;
    // Runs for an unknown entry too, which then loads the fonts again at the size already set.
    host_.LoadFonts(fontBaseSize);
}

// Passes the choice to the configuration at once, as the radar and mission tracker boxes do, so it
// does not depend on a later submit to get there.
void OptionsManager::SetMouseZoomToggle(Text value)
{
    mouseZoomToggle = Checked(value);
    if (Config* config = host_.GetConfig())
        config->SetMouseZoom(mouseZoomToggle);
}
