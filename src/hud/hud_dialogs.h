// Where the HUD finds its dialogs ("floatyContainer", "radarDialog"): the client's dialog factory, given
// at set-up. Without one nothing is found.
#pragma once

#include <irrTypes.h>

namespace irr::gui
{
class IGUIElement;
}

namespace qvgui
{

class QVGUIFactory;

void SetHudDialogFactory(QVGUIFactory* (*dialogFactory)());
// The built dialog of that name and instance, or null.
irr::gui::IGUIElement* FindHudDialog(const char* name, irr::s32 instance);

} // namespace qvgui
