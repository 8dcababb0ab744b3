// What the 2D and the 3D galaxy map share as widgets: their hold on the window they fill (the size modes
// with their chrome, the full-screen shade, the window's moves and resizes, the stored mode) and their
// buttons (the side panel's layer-up, layer-down and centring buttons with the zoom slider, the top panel's
// normal, double and full-screen buttons).
#pragma once

#include "maps/galaxy_map_base.h"

#include <optional>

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

    bool slaveJumpMap = false;
    bool staticMap = false;

protected:
    // The view must be drawn again (forced: at once).
    virtual void invalidateView() = 0;
    // The map's own size changed in a relayout (the 3D map makes its render targets again).
    virtual void onLaidOut() {}

    // The per-frame check: a hidden map (or its dialog) hides the shade and applies its chrome again when
    // next drawn.
    void checkHidden();
    // The draw's first step: follows screen and window changes and lays out again when asked.
    void relayout();
    void trackParentWindow();
    bool relayoutPending() const { return relayoutPending_; }
    // Writes the mode to the map's setting.
    void writeSizeMode() const;

    int sizeMode_ = 0;
    int previousSizeMode_ = 0;

    QVGUIContainer* sidePanel_ = nullptr;
    QVGUIContainer* topPanel_ = nullptr;
    QVGUIButton* layerUp_ = nullptr;
    QVGUIButton* layerDown_ = nullptr;
    QVGUIButton* centring_ = nullptr;
    QVGUIButton* sizeButtons_[3] = {nullptr, nullptr, nullptr};
    QVGUISlider* zoomSlider_ = nullptr;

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
