// The 2D galaxy map: the galaxies of one map layer with their links, the path to the selected galaxy and
// the autopilot's route; dragging pans, the wheel zooms, a double click flies there. Its nodes come from
// the node task, its paths from the route task.
#pragma once

#include "maps/galaxy_map_2d_drawing.h"
#include "maps/galaxy_map_model.h"
#include "maps/galaxy_map_windowed.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct Region;

namespace qvgui
{

class QVGUI2DGalaxyMap : public QVGUIWindowedGalaxyMap
{
public:
    QVGUI2DGalaxyMap(IElementEnvironment* environment, IGUIElement* parent, s32 id, const irr::core::recti& rectangle);
    ~QVGUI2DGalaxyMap() override;

    const c8* getTypeName() const override { return "galaxymap"; }
    bool OnEvent(const irr::SEvent& event) override;
    void draw() override;
    // "StaticMap", after the shared attributes.
    void deserializeAttributes(irr::io::IAttributes* in, irr::io::SAttributeReadWriteOptions* options = nullptr) override;
    // Besides its own name the map holds the context menu's signals and slot under "galaxyMap2d".
    void registerSignals() override;
    void unregisterSignals() override;

    void releaseNodes() override;
    void avoidSetsChanged() override;
    void autopilotRouteChanged() override { markRoutes(false); }
    void invalidateNodes(bool force) override;
    int getMapKind() const override { return 2; }
    void GalaxyMapNewFrame() override;
    bool centreOnGalaxy(const std::string& galaxyName, bool select) override;

    // false marks the route marks dirty; true recomputes them when dirty and 100 ms passed.
    void markRoutes(bool recompute);
    void setZoom(float zoom, bool fromSlider = false) override;
    float zoom() const override { return zoom_; }
    float scale() const { return scale_; }
    LayerTransition layerTransition() const { return transition_; }
    std::optional<int32_t> hitTest(irr::core::position2di point) override;

    // The tooltip of the galaxy under the pointer: title, body and position; none without nodes or a node
    // of that galaxy.
    void buildTooltip(int32_t galaxyId) override;
    // The map's dialog is hidden: the shared tooltip fades out.
    void OnHideGal() { hideGalaxyTooltip(); }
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
    MapView view() const;
    // The picture the map draws from, and the tooltip's picture of one galaxy.
    irr::video::ITexture* renderTarget() const { return renderTarget_; }
    irr::video::ITexture* tooltipTarget() const { return tooltipTarget_; }
    bool animating() const { return animating_; }
    // The node list from the node task (main thread).
    void takeNodes(std::vector<GalaxyMapNode>& nodes);

protected:
    void invalidateView() override
    {
        lastRedraw_ = 0;
        hovered_ = 0;
    }
    void routesChanged() override { markRoutes(false); }
    void layerChanged(int order) override;
    // The marks follow, and a shown tooltip of the selection gets its jump line.
    void pathResultTaken() override;

private:
    irr::u32 now() const;
    // Keeps the render target the widget's size, redraws it when due and draws it.
    void renderMap();
    // The galaxies as the painter sees them now.
    GalaxyPaintView paintView() const;
    // Moves the view toward the centring target (after its start time).
    void animateCentre();
    void paintTooltipImage(const GalaxyMapNode& node);

    irr::video::IVideoDriver* driver_ = nullptr;
    std::unique_ptr<GalaxyMapPainter> painter_;
    irr::video::ITexture* renderTarget_ = nullptr;
    irr::video::ITexture* tooltipTarget_ = nullptr;
    irr::core::matrix4 projection_;

    std::vector<GalaxyMapNode> nodes_;
    bool nodesDirty_ = true;
    irr::u32 lastNodeRequest_ = 0;
    bool nodeRequestMade_ = false;

    float zoom_ = 1.75f;
    LayerTransition transition_ = LayerTransition::None;
    // 0 until the first node list arrives.
    float scale_ = 0.0f;
    float centreX_ = 0.0f, centreY_ = 0.0f;
    float targetX_ = 0.0f, targetY_ = 0.0f;
    // Map units per second; the move starts at animationStart_ (game clock).
    float animationSpeed_ = 0.0f;
    irr::u32 animationStart_ = 0;
    irr::u32 lastAnimationStep_ = 0;
    bool animating_ = false;

    bool panning_ = false;
    irr::core::position2di pressPoint_;
    float pressCentreX_ = 0.0f, pressCentreY_ = 0.0f;
    irr::u32 lastRedraw_ = 0;
    GalaxyHitTester hits_;
};

QVGUI_SLOT_CONNECTOR(OnHideGal, QVGUI2DGalaxyMap, &QVGUI2DGalaxyMap::OnHideGal)
QVGUI_SLOT_CONNECTOR(OnMenuMap, QVGUI2DGalaxyMap, &QVGUI2DGalaxyMap::OnMenuMap, const irr::core::stringw&)


} // namespace qvgui
