/*
 * Defines the signals behind the values that layouts can bind to, and publishes them under owner
 * and value names. A table ties each name pair to the address of its signal; RegisterGameValues
 * walks it and passes the rows to the registry, while the autopilot text has its own function. The
 * registry receives pointers to these globals, not objects of its own. Two further signals at the
 * end stay outside this naming scheme.
 */
#include "gui/bound_values/bound_values.h"

#include <iterator>

namespace bound
{

// These objects have static storage, so the addresses kept in the table hold for the whole run of
// the program.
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
// Goes out as "galaxy_changed", the value that the galaxyChanged entry of UniverseHooks is there
// to emit.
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
// The one value of this list that is absent from kGameValues; RegisterAutopilotStatusText
// publishes it.
TextValue ApStatusText;

namespace
{

// One row of the table: the two names that form the key, and the signal they lead to.
struct Registration
{
    const char* owner;
    const char* value;
    // The common base of sigslot signals, so that flag, text, rect and plain values fit one table.
    // The row does not record which kind it holds.
    sigslot::_signal_base* signal;
};

// In the order the game set-up registers them; layouts and the bindings file name them by these pairs.
const Registration kGameValues[] = {
    {"ConnectManager", "station_dialog_visible", &StationDialogVisible},
    {kGameManager, "warpactiveenable", &WarpActiveEnable},
    {kGameManager, "warpactivedisable", &WarpActiveDisable},
    {kGameManager, "dockactiveenable", &DockActiveEnable},
    {kGameManager, "dockactivedisable", &DockActiveDisable},
    {kGameManager, "docktooltip", &DockTooltip},
    {"LagKillerIndicator", "lagkillerindicatorbg", &LagKillerIndicatorBg},
    {"LagKillerIndicator", "lagkillerindicatortxt", &LagKillerIndicatorTxt},
    {"LagKillerIndicator", "lagkillerindicatortooltiptxt", &LagKillerIndicatorTooltipTxt},
    {"LagKillerIndicator", "string_lagkillerlevels", &StringLagKillerLevels},
    {"bgloadindicator", "bgloadindicatorimg", &BgLoadIndicatorImg},
    {"bgloadindicator", "bgloadindicatorimgtt", &BgLoadIndicatorImgTt},
    {"bgloadindicator", "bgloadindicatorimgf", &BgLoadIndicatorImgF},
    {"bgloadindicator", "bgloadindicatorimgfrect", &BgLoadIndicatorImgFRect},
    {kGameManager, "windowrestorebutton_visible", &WindowRestoreButtonVisible},
    {kGameManager, "new_frame", &NewFrame},
    {kGameManager, "galaxy_changed", &GalaxyChanged},
    {kGameManager, "player_shields", &PlayerShields},
    {kGameManager, "player_shield_tooltip", &PlayerShieldTooltip},
    {kGameManager, "player_visibility", &PlayerVisibility},
    {kGameManager, "player_visibility_progress", &PlayerVisibilityProgress},
    {kGameManager, "player_visibility_tooltip", &PlayerVisibilityTooltip},
    {kGameManager, "player_energy", &PlayerEnergy},
    {kGameManager, "player_energy_tooltip", &PlayerEnergyTooltip},
    {kGameManager, "player_energy_fuel", &PlayerEnergyFuel},
    {kGameManager, "player_hull_usage", &PlayerHullUsage},
    {kGameManager, "player_cargo_usage", &PlayerCargoUsage},
    {kGameManager, "xp_bar_value", &XpBarValue},
    {kGameManager, "xp_bar_text", &XpBarText},
    {kGameManager, "xp_bar_tooltip", &XpBarTooltip},
    {kGameManager, "fpstatus_text_prism", &FpStatusTextPrism},
    {kGameManager, "fpstatus_text_fps", &FpStatusTextFps},
    {kGameManager, "fpstatus_text_lfps", &FpStatusTextLfps},
    {kGameManager, "fpstatus_text_delay", &FpStatusTextDelay},
    {kGameManager, "fpstatus_text_band", &FpStatusTextBand},
    {kGameManager, "player_shields_text", &PlayerShieldsText},
    {kGameManager, "player_energy_text", &PlayerEnergyText},
    {kGameManager, "player_credits_text", &PlayerCreditsText},
    {kGameManager, "player_credits_tooltip", &PlayerCreditsTooltip},
    {kGameManager, "player_damage_text", &PlayerDamageText},
    {kGameManager, "player_damage_tooltip", &PlayerDamageTooltip},
    {kGameManager, "player_speed_text", &PlayerSpeedText},
    {kGameManager, "player_hull_space_text", &PlayerHullSpaceText},
    {kGameManager, "player_hull_space_tooltip", &PlayerHullSpaceTooltip},
    {kGameManager, "player_cargo_space_text", &PlayerCargoSpaceText},
    {kGameManager, "player_cargo_space_tooltip", &PlayerCargoSpaceTooltip},
};
// Catches a row added or lost by accident: 47 values are defined above and ApStatusText is left
// out, which gives 46. It can't notice a name paired with the wrong signal, so check that by eye.
// A new value needs its definition, its row and a higher number here.
static_assert(std::size(kGameValues) == 46);

} // namespace

// Registers in table order, one call for each row.
void RegisterGameValues(ISignalRegistry& registry)
{
    for (const Registration& row : kGameValues)
        registry.AddSignal({row.owner, row.value}, row.signal);
}

// Kept apart from the table, so a caller that wants every bound value must call both functions, in
// either order as far as this code goes.
void RegisterAutopilotStatusText(ISignalRegistry& registry)
{
    registry.AddSignal({"Autopilot", "ap_status_text"}, &ApStatusText);
}

} // namespace bound

// Global rather than in namespace bound, and handed to the registry by neither function above:
// code that wants these two signals has to connect to the objects directly.
sigslot::signal2<int32_t, int32_t> ItemChangedSignal;
sigslot::signal1<int32_t> QuickKeyChangedSignal;
