// The 2D galaxy map: the galaxies of one map layer with their links, the path to the selected galaxy and
// the autopilot's route; dragging pans, the wheel zooms, a double click flies there. Its nodes come from
// the node task, its paths from the route task.
#pragma once

#include "maps/galaxy_map_base.h"
#include "maps/galaxy_map_model.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Region;

namespace qvgui
{

class QVGUIButton;
class QVGUIContainer;
class QVGUISlider;
class QVGUIWindow;

class QVGUI2DGalaxyMap : public QVGUIGalaxyMapI
{
public:
    QVGUI2DGalaxyMap(IElementEnvironment* environment, IGUIElement* parent, s32 id, const irr::core::recti& rectangle);
    ~QVGUI2DGalaxyMap() override;

    const c8* getTypeName() const override { return "galaxymap"; }
    bool OnEvent(const irr::SEvent& event) override;
    void draw() override;
    // "slaveJumpGM" and "StaticMap", after the element's own.
    void deserializeAttributes(irr::io::IAttributes* in, irr::io::SAttributeReadWriteOptions* options = nullptr) override;
    // Besides its own name the map holds the context menu's signals and slot under "galaxyMap2d".
    void registerSignals() override;
    void unregisterSignals() override;

    // Also run by the map's first draw when nothing ran it before.
    void applySavedView() override;
    void setModeRect(const irr::core::recti& screenRect) override;
    void releaseNodes() override;
    int32_t getSelectedGalaxy() const override { return selected_; }
    void toggleFullScreen() override;
    void hideGalaxyTooltip() override { OnHideGal(); }
    void cancelPendingRelayout() override { relayoutPending_ = false; }
    void avoidSetsChanged() override;
    void autopilotRouteChanged() override { markRoutes(false); }
    void invalidateNodes(bool force) override;
    bool requestPath(bool force, int32_t target) override;
    void setPathResult(std::vector<int32_t>& galaxies) override;
    int getMapKind() const override { return 2; }
    void currentGalaxyChanged() override;
    void GalaxyMapNewFrame() override;
    bool centreOnGalaxy(const std::string& galaxyName, bool select) override;
    bool selectGalaxy(const std::string& galaxyName) override;
    void setOriginGalaxy(int32_t galaxyId, const std::string& galaxyName) override;
    void setOrderRoute(const GalaxyPairs& route) override;
    void pathSearchDropped() override { path_.searchRunning = false; }

    // GalaxyMapKeys.
    void ApplyPendingRefresh() override { currentGalaxyChanged(); }
    void ToggleFullMapMode() override { toggleFullScreen(); }

    // The window's size modes (galaxy_map_size_modes.h); false for a static map, one outside a window or
    // without the usable screen area.
    bool setSizeMode(int mode);
    int sizeMode() const { return sizeMode_; }
    int previousSizeMode() const { return previousSizeMode_; }
    // A size button (normal, double, full) was clicked.
    void sizeButtonClicked(int button);
    // The normal, double and full-screen buttons show the mode that is on.
    void updateSizeButtons();
    // One layer up (+1) or down (-1) in the universe's layer order; false past either end.
    bool stepLayer(int step);

    // The map's buttons: the side panel's layer-up, layer-down and centring buttons and zoom slider, the top
    // panel's three size buttons (normal, double, full screen).
    QVGUIContainer* sidePanel() const { return sidePanel_; }
    QVGUIContainer* topPanel() const { return topPanel_; }
    QVGUIButton* layerButton(int step) const { return step > 0 ? layerUp_ : layerDown_; }
    QVGUIButton* centringButton() const { return centring_; }
    QVGUIButton* sizeButton(int mode) const { return sizeButtons_[mode]; }
    QVGUISlider* zoomSlider() const { return zoomSlider_; }

    // false marks the route marks dirty; true recomputes them when dirty and 100 ms passed.
    void markRoutes(bool recompute);
    // Clamped and written to the settings; unless from the slider the slider follows silently.
    void setZoom(float zoom, bool fromSlider = false);
    float zoom() const { return zoom_; }
    float scale() const { return scale_; }
    // The layer of that id; none hides every galaxy.
    void setLayer(std::optional<int32_t> layerId);
    std::optional<int32_t> displayedLayer() const { return layer_; }
    std::optional<int32_t> hitTest(irr::core::position2di point);
    void setCentringMode(bool on);

    // The tooltip of the galaxy under the pointer: title, body and position; none without nodes or a node
    // of that galaxy.
    void buildTooltip(int32_t galaxyId);
    int32_t tooltipGalaxy() const { return tooltipGalaxy_; }
    // The map's dialog is hidden: the shared tooltip fades out.
    void OnHideGal();
    // A right click: selects the galaxy hit and emits the menu's texts, data and position.
    void openContextMenu(irr::core::position2di point);
    // The menu's selection: autopilot, avoid the galaxy or its team, or share it to the chat.
    void OnMenuMap(const irr::core::stringw& data);
    // The chat's input line gets the galaxy's link token.
    void shareGalaxyToChat(int32_t galaxyId);

    TextSignal map_context_text;
    TextSignal map_context_data;
    TextSignal map_context_popup;

    const std::vector<GalaxyMapNode>& nodes() const { return nodes_; }
    const GalaxyPath& path() const { return path_; }
    int32_t currentGalaxy() const { return currentId_; }
    MapView view() const;
    // The node list from the node task (main thread).
    void takeNodes(std::vector<GalaxyMapNode>& nodes);

    bool slaveJumpMap = false;
    bool staticMap = false;

private:
    void invalidateView()
    {
        lastRedraw_ = 0;
        tooltipGalaxy_ = 0;
    }
    void checkHover();
    // The window that holds the map, when it may size it: none for a static map or another parent.
    QVGUIWindow* sizingWindow() const;
    bool applyModeChrome(int mode);
    void setSpacePanelShade(bool visible);
    void trackParentWindow();
    // The draw's first step: follows screen and window changes and lays out again when asked.
    void relayout();
    void writeSizeMode() const;
    void buildButtons();
    void placePanels();
    irr::u32 now() const;

    int32_t currentId_ = 0;
    std::string currentName_;
    int32_t selected_ = 0;
    GalaxyPath path_;
    GalaxyPairs orderRoute_;
    std::vector<GalaxyMapNode> nodes_;
    bool nodesDirty_ = true;
    irr::u32 lastNodeRequest_ = 0;
    bool nodeRequestMade_ = false;
    std::optional<int32_t> layer_;

    float zoom_ = 1.75f;
    // 0 until the first node list arrives.
    float scale_ = 0.0f;
    float centreX_ = 0.0f, centreY_ = 0.0f;
    float targetX_ = 0.0f, targetY_ = 0.0f;
    bool animating_ = false;
    bool centringMode_ = true;
    bool centredOnce_ = false;

    bool panning_ = false;
    irr::core::position2di pressPoint_;
    float pressCentreX_ = 0.0f, pressCentreY_ = 0.0f;
    irr::u32 lastRedraw_ = 0;
    GalaxyHitTester hits_;
    int32_t tooltipGalaxy_ = 0;

    int sizeMode_ = 0;
    int previousSizeMode_ = 0;
    std::optional<irr::core::recti> storedWindowRects_[4];
    irr::core::recti beforeFullScreen_{0, 0, 0, 0};
    irr::core::recti lastRootRect_{-1, -1, -1, -1};
    irr::core::recti lastWindowRect_{-1, -1, -1, -1};
    bool relayoutPending_ = true;
    bool reapplyMode_ = false;
    bool skipNextRelayout_ = true;
    bool savedViewApplied_ = false;

    QVGUIContainer* sidePanel_ = nullptr;
    QVGUIContainer* topPanel_ = nullptr;
    QVGUIButton* layerUp_ = nullptr;
    QVGUIButton* layerDown_ = nullptr;
    QVGUIButton* centring_ = nullptr;
    QVGUIButton* sizeButtons_[3] = {nullptr, nullptr, nullptr};
    QVGUISlider* zoomSlider_ = nullptr;
};

QVGUI_SLOT_CONNECTOR(GalaxyMapNewFrame, QVGUI2DGalaxyMap, &QVGUI2DGalaxyMap::GalaxyMapNewFrame)
QVGUI_SLOT_CONNECTOR(currentGalaxyChanged, QVGUI2DGalaxyMap, &QVGUI2DGalaxyMap::currentGalaxyChanged)
QVGUI_SLOT_CONNECTOR(OnHideGal, QVGUI2DGalaxyMap, &QVGUI2DGalaxyMap::OnHideGal)
QVGUI_SLOT_CONNECTOR(OnMenuMap, QVGUI2DGalaxyMap, &QVGUI2DGalaxyMap::OnMenuMap, const irr::core::stringw&)

// Where the maps reach the chat above them; empty until the client fills it (nothing is shared then).
struct GalaxyMapHooks
{
    void (*shareToChat)(const std::wstring& text) = nullptr;
    // A galaxy picked on the slave-jump map: the route from the map's origin to it, both included (empty
    // when there is none), for the slave order window.
    void (*slaveJumpPicked)(const std::vector<int32_t>& route) = nullptr;
};
GalaxyMapHooks& GetGalaxyMapHooks();

} // namespace qvgui
