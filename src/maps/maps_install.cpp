#include "maps/maps_install.h"

#include "game/autopilot.h"
#include "game/ship_actions.h"
#include "game/universe/universe_info.h"
#include "maps/galaxy_map_base.h"

namespace qvgui
{

void InstallMaps(QVGUIFactory* (*dialogFactory)())
{
    SetGalaxyMapDialogFactory(dialogFactory);

    AutopilotHooks& autopilot = GetAutopilotHooks();
    autopilot.routeChanged = [] { ForEachGalaxyMap([](QVGUIGalaxyMapI& map) { map.autopilotRouteChanged(); }); };
    autopilot.avoidSetsChanged = [] { ForEachGalaxyMap([](QVGUIGalaxyMapI& map) { map.avoidSetsChanged(); }); };
    GetUniverseHooks().refreshGalaxyMaps = []
    { ForEachGalaxyMap([](QVGUIGalaxyMapI& map) { map.invalidateNodes(true); }); };
    GetKeyActionHooks().openGalaxyMapChoice = [](int32_t& galaxyId)
    {
        irr::gui::IGUIElement* dialog = FindGalaxyMapDialog(false);
        QVGUIGalaxyMapI* map = FindGalaxyMap(false);
        if (dialog == nullptr || !dialog->isVisible() || map == nullptr || map->getSelectedGalaxy() == 0)
            return false;
        galaxyId = map->getSelectedGalaxy();
        return true;
    };
}

} // namespace qvgui
