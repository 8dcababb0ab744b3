#include "gui/bound_values/bound_values.h"

#include <iterator>

namespace bound
{

FlagValue StationDialogVisible;
NoneValue WarpActiveEnable;
NoneValue WarpActiveDisable;
NoneValue DockActiveEnable;
NoneValue DockActiveDisable;
TextValue DockTooltip;
TextValue LagKillerIndicatorBg;
TextValue LagKillerIndicatorTxt;
TextValue LagKillerIndicatorTooltipTxt;
TextValue StringLagKillerLevels;
TextValue BgLoadIndicatorImg;
TextValue BgLoadIndicatorImgTt;
TextValue BgLoadIndicatorImgF;
RectValue BgLoadIndicatorImgFRect;
FlagValue WindowRestoreButtonVisible;
NoneValue NewFrame;
NoneValue GalaxyChanged;
TextValue PlayerShields;
TextValue PlayerShieldTooltip;
TextValue PlayerVisibility;
TextValue PlayerVisibilityProgress;
TextValue PlayerVisibilityTooltip;
TextValue PlayerEnergy;
TextValue PlayerEnergyTooltip;
TextValue PlayerEnergyFuel;
TextValue PlayerHullUsage;
TextValue PlayerCargoUsage;
TextValue XpBarValue;
TextValue XpBarText;
TextValue XpBarTooltip;
TextValue FpStatusTextPrism;
TextValue FpStatusTextFps;
TextValue FpStatusTextLfps;
TextValue FpStatusTextDelay;
TextValue FpStatusTextBand;
TextValue PlayerShieldsText;
TextValue PlayerEnergyText;
TextValue PlayerCreditsText;
TextValue PlayerCreditsTooltip;
TextValue PlayerDamageText;
TextValue PlayerDamageTooltip;
TextValue PlayerSpeedText;
TextValue PlayerHullSpaceText;
TextValue PlayerHullSpaceTooltip;
TextValue PlayerCargoSpaceText;
TextValue PlayerCargoSpaceTooltip;
TextValue ApStatusText;

namespace
{

struct Registration
{
    const char* owner;
    const char* value;
    sigslot::_signal_base* signal;
};

// In the order the game set-up registers them; layouts and the bindings file name them by these pairs.
const Registration kGameValues[] = {
    {"ConnectManager", "station_dialog_visible", &StationDialogVisible},
    {"GameManager", "warpactiveenable", &WarpActiveEnable},
    {"GameManager", "warpactivedisable", &WarpActiveDisable},
    {"GameManager", "dockactiveenable", &DockActiveEnable},
    {"GameManager", "dockactivedisable", &DockActiveDisable},
    {"GameManager", "docktooltip", &DockTooltip},
    {"LagKillerIndicator", "lagkillerindicatorbg", &LagKillerIndicatorBg},
    {"LagKillerIndicator", "lagkillerindicatortxt", &LagKillerIndicatorTxt},
    {"LagKillerIndicator", "lagkillerindicatortooltiptxt", &LagKillerIndicatorTooltipTxt},
    {"LagKillerIndicator", "string_lagkillerlevels", &StringLagKillerLevels},
    {"bgloadindicator", "bgloadindicatorimg", &BgLoadIndicatorImg},
    {"bgloadindicator", "bgloadindicatorimgtt", &BgLoadIndicatorImgTt},
    {"bgloadindicator", "bgloadindicatorimgf", &BgLoadIndicatorImgF},
    {"bgloadindicator", "bgloadindicatorimgfrect", &BgLoadIndicatorImgFRect},
    {"GameManager", "windowrestorebutton_visible", &WindowRestoreButtonVisible},
    {"GameManager", "new_frame", &NewFrame},
    {"GameManager", "galaxy_changed", &GalaxyChanged},
    {"GameManager", "player_shields", &PlayerShields},
    {"GameManager", "player_shield_tooltip", &PlayerShieldTooltip},
    {"GameManager", "player_visibility", &PlayerVisibility},
    {"GameManager", "player_visibility_progress", &PlayerVisibilityProgress},
    {"GameManager", "player_visibility_tooltip", &PlayerVisibilityTooltip},
    {"GameManager", "player_energy", &PlayerEnergy},
    {"GameManager", "player_energy_tooltip", &PlayerEnergyTooltip},
    {"GameManager", "player_energy_fuel", &PlayerEnergyFuel},
    {"GameManager", "player_hull_usage", &PlayerHullUsage},
    {"GameManager", "player_cargo_usage", &PlayerCargoUsage},
    {"GameManager", "xp_bar_value", &XpBarValue},
    {"GameManager", "xp_bar_text", &XpBarText},
    {"GameManager", "xp_bar_tooltip", &XpBarTooltip},
    {"GameManager", "fpstatus_text_prism", &FpStatusTextPrism},
    {"GameManager", "fpstatus_text_fps", &FpStatusTextFps},
    {"GameManager", "fpstatus_text_lfps", &FpStatusTextLfps},
    {"GameManager", "fpstatus_text_delay", &FpStatusTextDelay},
    {"GameManager", "fpstatus_text_band", &FpStatusTextBand},
    {"GameManager", "player_shields_text", &PlayerShieldsText},
    {"GameManager", "player_energy_text", &PlayerEnergyText},
    {"GameManager", "player_credits_text", &PlayerCreditsText},
    {"GameManager", "player_credits_tooltip", &PlayerCreditsTooltip},
    {"GameManager", "player_damage_text", &PlayerDamageText},
    {"GameManager", "player_damage_tooltip", &PlayerDamageTooltip},
    {"GameManager", "player_speed_text", &PlayerSpeedText},
    {"GameManager", "player_hull_space_text", &PlayerHullSpaceText},
    {"GameManager", "player_hull_space_tooltip", &PlayerHullSpaceTooltip},
    {"GameManager", "player_cargo_space_text", &PlayerCargoSpaceText},
    {"GameManager", "player_cargo_space_tooltip", &PlayerCargoSpaceTooltip},
};
static_assert(std::size(kGameValues) == 46);

} // namespace

void RegisterGameValues(ISignalRegistry& registry)
{
    for (const Registration& row : kGameValues)
        registry.AddSignal({row.owner, row.value}, row.signal);
}

void RegisterAutopilotStatusText(ISignalRegistry& registry)
{
    registry.AddSignal({"Autopilot", "ap_status_text"}, &ApStatusText);
}

} // namespace bound

sigslot::signal2<int32_t, int32_t> ItemChangedSignal;
