// The common base of the 2D and 3D galaxy maps, and how code outside the maps reaches them: the map is the
// element with id 1 of the dialog "galaxyMapDialog" (the player's) or "slaveJumpGalaxyMapDialog" (the one
// that plans a slave ship's jumps), instance 1; when any step of the lookup fails the caller skips its call.
#pragma once

#include "game/universe/universe_info.h"
#include "gui/toolkit/qvgui_element.h"
#include "maps/galaxy_map_model.h"
#include "rendering/game_view.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qvgui
{

class QVGUIFactory;

// The type both maps report ("galaxymap"); the factory builds the 2D map for "galaxymap2d" (145).
constexpr s32 kGalaxyMapType = 134;

class QVGUIGalaxyMapI : public QVGUIElement, public GalaxyMapKeys
{
public:
    QVGUIGalaxyMapI(IElementEnvironment* environment, IGUIElement* parent, s32 id, const irr::core::recti& rectangle);
    ~QVGUIGalaxyMapI() override;

    virtual void applySavedView() = 0;
    virtual void setModeRect(const irr::core::recti& screenRect) = 0;
    virtual void releaseNodes() = 0;
    virtual int32_t getSelectedGalaxy() const = 0;
    virtual void toggleFullScreen() = 0;
    virtual void hideGalaxyTooltip() = 0;
    virtual void cancelPendingRelayout() = 0;
    virtual void avoidSetsChanged() = 0;
    virtual void autopilotRouteChanged() = 0;
    virtual void invalidateNodes(bool force) = 0;
    virtual bool requestPath(bool force, int32_t target) = 0;
    // The route task's result ([start, ..., goal], empty for none); the map takes the ids out of it.
    virtual void setPathResult(std::vector<int32_t>& galaxies) = 0;
    // 0 the base, 1 the 3D map, 2 the 2D map.
    virtual int getMapKind() const { return 0; }
    virtual void currentGalaxyChanged() = 0;
    virtual void GalaxyMapNewFrame() = 0;
    virtual bool centreOnGalaxy(const std::string& galaxyName, bool select) = 0;
    virtual bool selectGalaxy(const std::string& /*galaxyName*/) { return false; }
    virtual void setOriginGalaxy(int32_t galaxyId, const std::string& galaxyName) = 0;
    virtual void setOrderRoute(const GalaxyPairs& route) = 0;
    // A route search of this map ended without a dialog to receive it: the map may plan again.
    virtual void pathSearchDropped() = 0;
};

// Both maps follow the frames and the current galaxy through these.
QVGUI_SLOT_CONNECTOR(GalaxyMapNewFrame, QVGUIGalaxyMapI, &QVGUIGalaxyMapI::GalaxyMapNewFrame)
QVGUI_SLOT_CONNECTOR(currentGalaxyChanged, QVGUIGalaxyMapI, &QVGUIGalaxyMapI::currentGalaxyChanged)

// Where the maps reach the windows and the chat above them; an empty entry does nothing.
struct GalaxyMapHooks
{
    void (*shareToChat)(const std::wstring& text) = nullptr;
    // The galaxies that hold a known transwarp beacon (the transwarp window's list).
    std::vector<int32_t> (*transwarpBeacons)() = nullptr;
    // A galaxy picked on the slave-jump map: the route from the map's origin to it, both included (empty
    // when there is none), for the slave order window.
    void (*slaveJumpPicked)(const std::vector<int32_t>& route) = nullptr;
};
GalaxyMapHooks& GetGalaxyMapHooks();

// A galaxy map shows the environment's shared tooltip (one flag for every map).
bool& GalaxyMapTooltipShown();

// Where the maps find their dialogs: the application's dialog factory. Set at set-up.
void SetGalaxyMapDialogFactory(QVGUIFactory* (*dialogFactory)());
// Or any lookup of a dialog by name (tests hand their own windows).
void SetGalaxyMapDialogFinder(std::function<irr::gui::IGUIElement*(const std::string&)> finder);

// The string table's text for the id (the id itself without a table).
irr::core::stringw GalaxyMapString(const char* id);

// A built dialog of the application (instance 1), or null.
irr::gui::IGUIElement* FindMapsDialog(const std::string& name);

// The root element of the map's dialog, or null.
irr::gui::IGUIElement* FindGalaxyMapDialog(bool slaveJump);
// The map of that dialog, or null.
QVGUIGalaxyMapI* FindGalaxyMap(bool slaveJump);
// Each map that exists: the player's, then the slave-jump map.
void ForEachGalaxyMap(const std::function<void(QVGUIGalaxyMapI&)>& action);

// Hands a route result to the map of the dialog named by slaveJump. Without one, the requesting map, when
// it still exists, is told so that its pending search ends (it could never plan again). The requester is
// looked up among the living maps before it is followed: it may be gone.
void DeliverGalaxyPath(bool slaveJump, std::vector<int32_t>& route, const QVGUIGalaxyMapI* requester);

// The server's galaxy-map message: the player's map shows, centres on the galaxy and selects it.
void ShowGalaxyOnMap(const std::string& galaxyName);

// The player's map centres on (and selects) a galaxy by name; false when there is no map or no such galaxy.
bool CentreGalaxyMapOn(const std::string& galaxyName, bool select);
// The player's map selects a galaxy by name.
bool SelectGalaxyOnMap(const std::string& galaxyName);

} // namespace qvgui
