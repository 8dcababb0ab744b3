// Where the rest of the client reaches the sound: the GUI's sound player and interface volume, and the
// space objects' sound hooks.
#pragma once

namespace qvgui
{
class QVGUIEnvironment;
class QVGUIFactory;
} // namespace qvgui

// Fills the model's SobServices entries that the sound answers: the objects' looping sounds, their one-shot
// sounds and the silencing when sound is off.
void InstallSoundServices();
// Gives the GUI environment its sound player and the dialog factory the interface volume (either may be
// none).
void ConnectSoundToInterface(qvgui::QVGUIEnvironment* environment, qvgui::QVGUIFactory* factory);
