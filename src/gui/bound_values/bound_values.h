// The global bound values: single values that no one window owns (HUD texts, frame statistics, indicator
// images, button states, the per-frame tick). Each is a process-wide signal; the game set-up registers it
// with the GUI binding registry under an owner name and a value name, a layout binds a widget's slot to
// those names, and whoever computes the value emits it. Nothing else keeps the value.
//
// All of them are defined in one translation unit, so they are created in the order below and destroyed
// in the reverse order after main returns.
#pragma once

#include "core/sigslot.h"

#include <irrString.h>
#include <irrTypes.h>
#include <rect.h>

#include <cstdint>
#include <string>
#include <utility>

namespace bound
{

using NoneValue = sigslot::signal0;
using TextValue = sigslot::signal1<const irr::core::stringw&>;
using FlagValue = sigslot::signal1<bool>;
using RectValue = sigslot::signal1<const irr::core::rect<irr::s32>&>;

// The key of a named signal: its owner name and its own name.
using SignalKey = std::pair<std::string, std::string>;

// What registration needs of the GUI binding registry (qvgui::BindingRegistry): it keeps the first signal
// registered under a key and completes the bindings waiting for it. The signal is passed untyped; its
// dynamic type is exact.
class ISignalRegistry
{
public:
    virtual bool AddSignal(const SignalKey& key, sigslot::_signal_base* signal) = 0;

protected:
    ~ISignalRegistry() = default;
};

// The owner name of most values below and the holder name of the game manager's own named slots (the
// message box answers): code names it only through this constant, e.g. a manager that binds a per-frame
// slot to (kGameManager, "new_frame").
inline constexpr const char* kGameManager = "GameManager";

// ("ConnectManager", ...)
extern FlagValue StationDialogVisible;
// (kGameManager, ...): the player's ship
extern NoneValue WarpActiveEnable;
extern NoneValue WarpActiveDisable;
extern NoneValue DockActiveEnable;
extern NoneValue DockActiveDisable;
extern TextValue DockTooltip;
// ("LagKillerIndicator", ...)
extern TextValue LagKillerIndicatorBg;
extern TextValue LagKillerIndicatorTxt;
extern TextValue LagKillerIndicatorTooltipTxt;
extern TextValue StringLagKillerLevels;
// ("bgloadindicator", ...): the background-loading indicator; the rectangle is the part of the image to
// fill, in pixels
extern TextValue BgLoadIndicatorImg;
extern TextValue BgLoadIndicatorImgTt;
extern TextValue BgLoadIndicatorImgF;
extern RectValue BgLoadIndicatorImgFRect;
// (kGameManager, ...): main loop, rendering and galaxy
extern FlagValue WindowRestoreButtonVisible;
extern NoneValue NewFrame;
extern NoneValue GalaxyChanged;
// (kGameManager, ...): HUD texts, experience bar and frame statistics
extern TextValue PlayerShields;
extern TextValue PlayerShieldTooltip;
extern TextValue PlayerVisibility;
extern TextValue PlayerVisibilityProgress;
extern TextValue PlayerVisibilityTooltip;
extern TextValue PlayerEnergy;
extern TextValue PlayerEnergyTooltip;
extern TextValue PlayerEnergyFuel;
extern TextValue PlayerHullUsage;
extern TextValue PlayerCargoUsage;
extern TextValue XpBarValue;
extern TextValue XpBarText;
extern TextValue XpBarTooltip;
extern TextValue FpStatusTextPrism;
extern TextValue FpStatusTextFps;
extern TextValue FpStatusTextLfps;
extern TextValue FpStatusTextDelay;
extern TextValue FpStatusTextBand;
extern TextValue PlayerShieldsText;
extern TextValue PlayerEnergyText;
extern TextValue PlayerCreditsText;
extern TextValue PlayerCreditsTooltip;
extern TextValue PlayerDamageText;
extern TextValue PlayerDamageTooltip;
extern TextValue PlayerSpeedText;
extern TextValue PlayerHullSpaceText;
extern TextValue PlayerHullSpaceTooltip;
extern TextValue PlayerCargoSpaceText;
extern TextValue PlayerCargoSpaceTooltip;
// ("Autopilot", "ap_status_text"): registered by the autopilot's set-up, after the bindings file is read
extern TextValue ApStatusText;

// Registers every value above except the autopilot's, in the order above. The game set-up calls it before
// it loads the dialog list and the bindings file.
void RegisterGameValues(ISignalRegistry& registry);

// Registers the autopilot's status text.
void RegisterAutopilotStatusText(ISignalRegistry& registry);

} // namespace bound

// Not registered by name; code connects to them directly.
// An item changed: its item id and the id of the space object that holds it.
extern sigslot::signal2<int32_t, int32_t> ItemChangedSignal;
// A quick-key slot changed: its number, or -1 when every slot was cleared.
extern sigslot::signal1<int32_t> QuickKeyChangedSignal;
