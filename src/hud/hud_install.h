// The HUD's part of the client's set-up: the element factory's builders of the HUD's widgets and the
// game model's hooks the HUD answers. The client calls it once at set-up.
#pragma once

#include <string>

namespace qvgui
{

class QVGUIFactory;

// The dialog factory's accessor finds the HUD's dialogs ("floatyContainer"); null: none.
void InstallHud(QVGUIFactory* (*dialogFactory)() = nullptr);

// Emits the action bar's warp and dock states and the dock tooltip when they change.
void PublishPlayerDockState(bool wormholeNear, bool dockNear, const std::string& tooltip);

} // namespace qvgui
