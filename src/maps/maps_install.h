// The galaxy maps' part of the client's set-up: where they find their dialogs, and the game model's hooks
// they answer (the autopilot's route and avoid sets, the universe's galaxy changes). The client calls it
// once at set-up; what the layers above the maps ask of them (server messages, chat) the application
// connects to the functions of galaxy_map_base.h.
#pragma once

namespace qvgui
{

class QVGUIFactory;

void InstallMaps(QVGUIFactory* (*dialogFactory)());

} // namespace qvgui
