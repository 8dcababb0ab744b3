// What the 2D and the 3D galaxy map share: their hold on the window they fill (the size modes with their
// chrome, the full-screen shade, the window's moves and resizes, the stored mode and zoom), their buttons
// (the side panel's layer-up, layer-down and centring buttons with the zoom slider, the top panel's normal,
// double and full-screen buttons), and what they do alike with galaxies: the origin and the selection, the
// displayed layer, centring mode, route requests and results, the tooltip's hover, the clicks that plan,
// fly or avoid.
#pragma once

#include "maps/galaxy_map_base.h"
#include "maps/team_flag_images.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qvgui
{

class QVGUIButton;
class QVGUIContainer;
class QVGUISlider;
class QVGUIWindow;

class QVGUIWindowedGalaxyMap : public QVGUIGalaxyMapI
{
public:
    // The zoom slider runs 0 to sliderMax.
    QVGUIWindowedGalaxyMap(IElementEnvironment* environment, IGUIElement* parent, s32 id,
                           const irr::core::recti& rectangle, s32 sliderMax);

    void setModeRect(const irr::core::recti& screenRect) override;
    void toggleFullScreen() override;
    void cancelPendingRelayout() override { relayoutPending_ = false; }
    // GalaxyMapKeys.
    void ToggleFullMapMode() override { toggleFullScreen(); }
    void ApplyPendingRefresh() override { currentGalaxyChanged(); }

    // Besides the element's own, the title signal under (own name, "set_title_text"); the player's map binds
    // it to the title text of its dialog.
    void registerSignals() override;
    void unregisterSignals() override;
    // "slaveJumpGM", after the element's own.
    void deserializeAttributes(irr::io::IAttributes* in, irr::io::SAttributeReadWriteOptions* options = nullptr) override;
    // The stored size mode and zoom, clamped and written back when out of range; also run by the map's first
    // draw when nothing ran it before.
    void applySavedView() override;
    int32_t getSelectedGalaxy() const override { return selected_; }
    // When the map's tooltip shows, the shared tooltip fades out.
    void hideGalaxyTooltip() override;
    bool requestPath(bool advance, int32_t target) override;
    void setPathResult(std::vector<int32_t>& galaxies) override;
    void currentGalaxyChanged() override;
    bool selectGalaxy(const std::string& galaxyName) override;
    void setOriginGalaxy(int32_t galaxyId, const std::string& galaxyName) override;
    void setOrderRoute(const GalaxyPairs& route) override;
    void pathSearchDropped() override { path_.searchRunning = false; }

    // Clamped to the map's range and written to the settings when it changed; unless from the slider the
    // slider follows silently.
    virtual void setZoom(float zoom, bool fromSlider = false) = 0;
    virtual float zoom() const = 0;
    // The galaxy under a screen point, if any.
    virtual std::optional<int32_t> hitTest(irr::core::position2di point) = 0;
    // The tooltip of a galaxy: title, body (and the 3D map's picture); the galaxy becomes the hovered one.
    virtual void buildTooltip(int32_t galaxyId) = 0;

    // One layer up (+1) or down (-1) in the universe's layer order; false past either end.
    bool stepLayer(int step);
    std::optional<int32_t> displayedLayer() const { return layer_; }
    // On: the map follows the current galaxy (and centres on it now).
    void setCentringMode(bool on);
    bool centringMode() const { return centringMode_; }
    const GalaxyPath& path() const { return path_; }
    int32_t currentGalaxy() const { return currentId_; }
    int32_t hoveredGalaxy() const { return hovered_; }

    // The window's size modes (galaxy_map_size_modes.h); false for a static map, one outside a window or
    // without the usable screen area.
    bool setSizeMode(int mode);
    int sizeMode() const { return sizeMode_; }
    int previousSizeMode() const { return previousSizeMode_; }
    // A size button (normal, double, full) was clicked.
    void sizeButtonClicked(int button);
    // The normal, double and full-screen buttons show the mode that is on.
    void updateSizeButtons();

    QVGUIContainer* sidePanel() const { return sidePanel_; }
    QVGUIContainer* topPanel() const { return topPanel_; }
    QVGUIButton* layerButton(int step) const { return step > 0 ? layerUp_ : layerDown_; }
    QVGUIButton* centringButton() const { return centring_; }
    QVGUIButton* sizeButton(int mode) const { return sizeButtons_[mode]; }
    QVGUISlider* zoomSlider() const { return zoomSlider_; }

    // The owning teams' flags the map draws beside their galaxies.
    TeamFlagImages& teamFlags() { return teamFlags_; }

    bool slaveJumpMap = false;
    bool staticMap = false;
    TextSignal set_title_text;

protected:
    // The map's title: the displayed layer's name before the string table's map header.
    stringw titleText() const;
    void emitTitle() { set_title_text.emit(titleText()); }
    // The view must be drawn again (forced: at once).
    virtual void invalidateView() = 0;
    // The map's own size changed in a relayout (the 3D map makes its render targets again).
    virtual void onLaidOut() {}
    // The planned, order or autopilot route changed: the map shows it again.
    virtual void routesChanged() = 0;
    // The displayed layer changed; order compares the old layer's position with the new one's (1: the old
    // lies above, -1 below, 0 same or unknown).
    virtual void layerChanged(int /*order*/) {}
    // A route result was taken into the path.
    virtual void pathResultTaken() { routesChanged(); }

    // The layer of that id (none hides every galaxy); the nodes are made again.
    void setLayer(std::optional<int32_t> layerId);
    // The per-frame check: a hidden map (or its dialog) fades its tooltip, hides the shade and applies its
    // chrome again when next drawn.
    void checkHidden();
    // After drawing: the galaxy under the pointer gets the shared tooltip; none fades it.
    void checkHover();
    // A click on a galaxy: selected, and the path to it planned.
    void pickGalaxy(int32_t galaxyId);
    // A double click on a galaxy: picked, then the autopilot flies there, or, on the slave-jump map, the
    // route to it goes to the slave orders.
    void flyToGalaxy(int32_t galaxyId);
    // True when the caller was one of the size buttons (its mode is then applied).
    bool sizeButtonEvent(const irr::gui::IGUIElement* caller);
    // The jumps to the galaxy for its tooltip: known for the selection once its search ended.
    void selectionJumps(int32_t galaxyId, int& jumps, bool& noValidPath) const;
    // The draw's first step: follows screen and window changes and lays out again when asked.
    void relayout();
    void trackParentWindow();
    bool relayoutPending() const { return relayoutPending_; }
    // Writes the mode to the map's setting.
    void writeSizeMode() const;

    int sizeMode_ = 0;
    int previousSizeMode_ = 0;

    int32_t currentId_ = 0;
    std::string currentName_;
    int32_t selected_ = 0;
    int32_t hovered_ = 0;
    GalaxyPath path_;
    GalaxyPairs orderRoute_;
    std::optional<int32_t> layer_;
    bool centringMode_ = true;
    // The view was centred once or moved by the player.
    bool viewPlaced_ = false;
    bool savedViewApplied_ = false;

    QVGUIContainer* sidePanel_ = nullptr;
    QVGUIContainer* topPanel_ = nullptr;
    QVGUIButton* layerUp_ = nullptr;
    QVGUIButton* layerDown_ = nullptr;
    QVGUIButton* centring_ = nullptr;
    QVGUIButton* sizeButtons_[3] = {nullptr, nullptr, nullptr};
    QVGUISlider* zoomSlider_ = nullptr;
    TeamFlagImages teamFlags_;

private:
    // The window that holds the map, when it may size it: none for a static map or another parent.
    QVGUIWindow* sizingWindow() const;
    bool applyModeChrome(int mode);
    void setSpacePanelShade(bool visible);
    void buildButtons(s32 sliderMax);
    void placePanels();

    std::optional<irr::core::recti> storedWindowRects_[4];
    irr::core::recti beforeFullScreen_{0, 0, 0, 0};
    irr::core::recti lastRootRect_{-1, -1, -1, -1};
    irr::core::recti lastWindowRect_{-1, -1, -1, -1};
    bool relayoutPending_ = true;
    bool reapplyMode_ = false;
    bool skipNextRelayout_ = true;
};

} // namespace qvgui
