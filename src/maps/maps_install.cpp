/*
 * Connects the maps to the rest of the program: element names get their builders, and the
 * autopilot, universe and key actions get callbacks that reach the maps. InstallMaps must run
 * before those names or callbacks are needed.
 */
#include "maps/maps_install.h"

#include "game/autopilot.h"
#include "game/ship_actions.h"
#include "game/universe/universe_info.h"
#include "gui/toolkit/qvgui_element_factory.h"
#include "gui/toolkit/qvgui_environment.h"
#include "maps/galaxy_map_2d.h"
#include "maps/galaxy_map_3d.h"
#include "maps/galaxy_map_base.h"
#include "maps/galaxy_plate.h"

namespace qvgui
{

namespace
{

// The parent keeps the map alive; the factory's caller gets no reference of its own.
irr::gui::IGUIElement* Build2DGalaxyMap(QVGUIEnvironment& environment, irr::gui::IGUIElement* parent)
{
    auto* map = new QVGUI2DGalaxyMap(&environment, parent, -1, irr::core::recti(0, 0, 256, 256));
    // Needs a non-null parent: without one this drop would release the last reference and the
    // returned pointer would dangle.
    map->drop();
    return map;
}

irr::gui::IGUIElement* Build3DGalaxyMap(QVGUIEnvironment& environment, irr::gui::IGUIElement* parent)
{
    auto* map = new QVGUI3DGalaxyMap(&environment, parent, -1, irr::core::recti(0, 0, 256, 256));
    map->drop();
    return map;
}

irr::gui::IGUIElement* BuildGalaxyPlate(QVGUIEnvironment& environment, irr::gui::IGUIElement* parent)
{
    // The height of 30 matches the plate's frame texture and leaves its icon 24 pixels square.
    auto* plate = new galaxyplate::QVGUIGalaxyPlate(&environment, parent, irr::core::recti(0, 0, 160, 30));
    plate->drop();
    return plate;
}

} // namespace

void InstallMaps(QVGUIFactory* (*dialogFactory)())
{
    // The plain name stands for the 3D map; the 2D map has to be asked for by its own.
    SetElementBuilder("galaxymap", &Build3DGalaxyMap);
    SetElementBuilder("galaxymap2d", &Build2DGalaxyMap);
    SetElementBuilder("galaxyplate", &BuildGalaxyPlate);
    SetGalaxyMapDialogFactory(dialogFactory);

    AutopilotHooks& autopilot = GetAutopilotHooks();
    // The callbacks capture no map and go through the maps at the time of the call, so maps may
    // come and go after installation.
    autopilot.routeChanged = [] { ForEachGalaxyMap([](QVGUIGalaxyMapI& map) { map.autopilotRouteChanged(); }); };
    autopilot.avoidSetsChanged = [] { ForEachGalaxyMap([](QVGUIGalaxyMapI& map) { map.avoidSetsChanged(); }); };
    GetUniverseHooks().refreshGalaxyMaps = []
    { ForEachGalaxyMap([](QVGUIGalaxyMapI& map) { map.invalidateNodes(true); }); };
    GetKeyActionHooks().openGalaxyMapChoice = [](int32_t& galaxyId)
    {
        irr::gui::IGUIElement* dialog = FindGalaxyMapDialog(false);
        QVGUIGalaxyMapI* map = FindGalaxyMap(false);
        // A choice counts only while the dialog is visible and a galaxy is selected. With galaxy
        // 42 selected the caller gets 42 and true; once the dialog is hidden it gets false and
        // galaxyId keeps its value.
        if (dialog == nullptr || !dialog->isVisible() || map == nullptr || map->getSelectedGalaxy() == 0)
            return false;
        galaxyId = map->getSelectedGalaxy();
        return true;
    };
}

} // namespace qvgui
