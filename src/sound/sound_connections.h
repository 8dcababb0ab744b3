// Where the rest of the client reaches the sound: the GUI's sound player and interface volume, and the
// space objects' sound hooks.
#pragma once

namespace qvgui
{
class QVGUIEnvironment;
class QVGUIFactory;
} // namespace qvgui

// Fills the space objects' sound hooks.
void ConnectSoundToObjects();
// Gives the GUI environment its sound player and the dialog factory the interface volume (either may be
// none).
void ConnectSoundToInterface(qvgui::QVGUIEnvironment* environment, qvgui::QVGUIFactory* factory);
