/*
 * Finds the two galaxy map widgets through their dialogs and passes them requests from outside,
 * such as centring, selecting and route results. A lookup runs from FindMapsDialog through
 * FindGalaxyMapDialog to FindGalaxyMap and gives null as soon as a step fails, on which the
 * callers skip their work. The factory getter, the finder and the set of living maps are shared by
 * the whole process; a map enters the set in its constructor and leaves it in its destructor.
 */
#include "maps/galaxy_map_base.h"

#include "gui/toolkit/qvgui_factory.h"

#include <algorithm>
#include <set>

namespace qvgui
{

namespace
{
QVGUIFactory* (*dialogFactoryGetter)() = nullptr;
std::function<irr::gui::IGUIElement*(const std::string&)> dialogFinder;
// Every map that exists (main thread).
std::set<QVGUIGalaxyMapI*> livingMaps;
}

QVGUIGalaxyMapI::QVGUIGalaxyMapI(IElementEnvironment* environment, IGUIElement* parent, s32 id,
                                 const irr::core::recti& rectangle)
    : QVGUIElement(kGalaxyMapType, environment, parent, id, rectangle)
{
    livingMaps.insert(this);
}

QVGUIGalaxyMapI::~QVGUIGalaxyMapI()
{
    livingMaps.erase(this);
}

GalaxyMapHooks& GetGalaxyMapHooks()
{
    static GalaxyMapHooks hooks;
    return hooks;
}

bool& GalaxyMapTooltipShown()
{
    static bool shown = false;
    return shown;
}

void SetGalaxyMapDialogFactory(QVGUIFactory* (*dialogFactory)())
{
    dialogFactoryGetter = dialogFactory;
    // Drops an earlier finder, which FindMapsDialog would otherwise go on preferring to the
    // factory. A finder meant to win has to be set after the factory.
    dialogFinder = nullptr;
}

void SetGalaxyMapDialogFinder(std::function<irr::gui::IGUIElement*(const std::string&)> finder)
{
    dialogFinder = std::move(finder);
}

irr::core::stringw GalaxyMapString(const char* id)
{
    QVGUIFactory* factory = dialogFactoryGetter != nullptr ? dialogFactoryGetter() : nullptr;
    return factory != nullptr ? factory->GetString(id) : irr::core::stringw(id);
}

irr::gui::IGUIElement* FindMapsDialog(const std::string& name)
{
    if (dialogFinder)
        return dialogFinder(name);
    QVGUIFactory* factory = dialogFactoryGetter != nullptr ? dialogFactoryGetter() : nullptr;
    return factory != nullptr ? factory->GetTopLevelElementForGuiDialog(name, 1) : nullptr;
}

irr::gui::IGUIElement* FindGalaxyMapDialog(bool slaveJump)
{
    return FindMapsDialog(slaveJump ? "slaveJumpGalaxyMapDialog" : "galaxyMapDialog");
}

QVGUIGalaxyMapI* FindGalaxyMap(bool slaveJump)
{
    irr::gui::IGUIElement* dialog = FindGalaxyMapDialog(slaveJump);
    irr::gui::IGUIElement* element = dialog != nullptr ? dialog->getElementFromId(1, true) : nullptr;
    // The cast turns an element with id 1 that is no galaxy map into null, and a null element
    // stays null.
    return dynamic_cast<QVGUIGalaxyMapI*>(element);
}

void ForEachGalaxyMap(const std::function<void(QVGUIGalaxyMapI&)>& action)
{
    for (const bool slaveJump : {false, true})
        if (QVGUIGalaxyMapI* map = FindGalaxyMap(slaveJump))
            action(*map);
}

void DeliverGalaxyPath(bool slaveJump, std::vector<int32_t>& route, const QVGUIGalaxyMapI* requester)
{
    if (QVGUIGalaxyMapI* map = FindGalaxyMap(slaveJump))
    {
        map->setPathResult(route);
        return;
    }
    // The requester may be destroyed by now, so only its address is compared, and the call goes
    // through the pointer held in the set. A null or unknown requester matches nothing and the
    // route is dropped.
    const auto living = std::find(livingMaps.begin(), livingMaps.end(), requester);
    if (living != livingMaps.end())
        (*living)->pathSearchDropped();
}

void ShowGalaxyOnMap(const std::string& galaxyName)
{
    // The dialog is built on first open.
    QVGUIFactory* factory = dialogFactoryGetter != nullptr ? dialogFactoryGetter() : nullptr;
    if (factory != nullptr && FindGalaxyMapDialog(false) == nullptr)
        factory->CreateGuiDialog(L"galaxyMapDialog");
    // Looked up a second time, because the dialog may have been built just above.
    irr::gui::IGUIElement* dialog = FindGalaxyMapDialog(false);
    if (dialog == nullptr)
        return;
    dialog->setVisible(true);
    if (QVGUIGalaxyMapI* map = FindGalaxyMap(false))
        map->centreOnGalaxy(galaxyName, true);
}

bool CentreGalaxyMapOn(const std::string& galaxyName, bool select)
{
    QVGUIGalaxyMapI* map = FindGalaxyMap(false);
    return map != nullptr && map->centreOnGalaxy(galaxyName, select);
}

bool SelectGalaxyOnMap(const std::string& galaxyName)
{
    QVGUIGalaxyMapI* map = FindGalaxyMap(false);
    return map != nullptr && map->selectGalaxy(galaxyName);
}

} // namespace qvgui
