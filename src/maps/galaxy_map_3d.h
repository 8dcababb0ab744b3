// The 3D galaxy map: the galaxies of one map layer as spheres on a plane under a camera that follows the
// game camera's tilt, with their links, the planned route, the autopilot's route and their markers. It
// draws into a render target over several frames (centre first) and shows that target every frame;
// dragging pans, the wheel or the slider zooms, a click plans a route, a double click flies there (or, on
// the slave-jump map, adds jump orders), and a galaxy under the pointer gets a tooltip with a small
// picture of it.
#pragma once

#include "maps/galaxy_map_3d_scene.h"
#include "maps/galaxy_map_model.h"
#include "maps/galaxy_map_windowed.h"

#include <matrix4.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace irr
{
namespace scene
{
class IMesh;
class ISceneManager;
} // namespace scene
namespace video
{
class ITexture;
class IVideoDriver;
} // namespace video
} // namespace irr

namespace qvgui
{

class QVGUI3DGalaxyMap : public QVGUIWindowedGalaxyMap
{
public:
    QVGUI3DGalaxyMap(IElementEnvironment* environment, IGUIElement* parent, s32 id, const irr::core::recti& rectangle);
    ~QVGUI3DGalaxyMap() override;

    const c8* getTypeName() const override { return "galaxymap"; }
    bool OnEvent(const irr::SEvent& event) override;
    void draw() override;
    void releaseNodes() override;
    void avoidSetsChanged() override { invalidateNodes(true); }
    void autopilotRouteChanged() override { invalidateNodes(true); }
    void invalidateNodes(bool force) override;
    int getMapKind() const override { return 1; }
    void GalaxyMapNewFrame() override;
    bool centreOnGalaxy(const std::string& galaxyName, bool select) override;

    // Clamped to 10 to 60; the slider reads zoom - 10.
    void setZoom(float zoom, bool fromSlider = false) override;
    float zoom() const override { return zoom_; }

    // The galaxy whose box the ray through a screen point meets nearest to the ray; none outside the map
    // or without a layer.
    std::optional<int32_t> hitTest(irr::core::position2di point) override;
    // One pass of the progressive redraw (the draw runs them when due); drawing needs the render target,
    // the rest runs without.
    void renderPass();
    // The tooltip of a galaxy: picture, title and body.
    void buildTooltip(int32_t galaxyId) override;

    const std::vector<Galaxy3DNode>& nodes() const { return nodes_; }
    irr::core::vector2df viewCentre() const { return {centreX_, centreZ_}; }
    bool centring() const { return centringActive_; }
    int redrawPass() const { return pass_; }
    bool redrawRequested() const { return redrawRequested_; }
    const GalaxyCamera& camera() const { return camera_; }
    irr::video::ITexture* renderTarget() const { return mapTarget_; }

protected:
    void invalidateView() override { invalidateNodes(true); }
    void onLaidOut() override { makeRenderTargets(); }
    void routesChanged() override { invalidateNodes(false); }

private:
    void makeRenderTargets();
    void updateCamera();
    void setTransforms();
    void moveCentring();
    void setMapCursor(s32 cursor);
    void rebuildNodes();
    void computeBoxes();
    void drawLinks(const GalaxyMap& held, const GalaxyPairs& autopilot);
    void drawNodes(const GalaxyMap& held, const GalaxyPairs& autopilot);
    void drawNode(const Galaxy3DNode& node, const GalaxyMap& held, const GalaxyPairs& autopilot,
                  const std::vector<int32_t>& beacons);
    void drawLabels(bool highlighted);
    void drawLabel(const Galaxy3DNode& node, irr::video::SColor colour, const irr::core::vector3df& at, float size);
    void drawSphere(const irr::core::vector3df& at, float size, irr::video::SColor colour, bool highlighted,
                    bool highDetail);
    void drawBillboard(irr::video::ITexture* texture, const irr::core::vector3df& at, float width, float height,
                       irr::video::SColor colour);
    void drawRibbon(const irr::core::vector3df& from, const irr::core::vector3df& to, float halfWidth,
                    irr::video::SColor start, irr::video::SColor end);
    void drawDot(const irr::core::vector3df& at, float radius, float angleDegrees, float size, irr::video::SColor colour);
    bool isHighlighted(int32_t galaxyId) const { return galaxyId == currentId_ || galaxyId == selected_; }

    bool colouredStarMap_ = false;

    float centreX_ = 0.0f, centreZ_ = 0.0f;
    float dragCentreX_ = 0.0f, dragCentreZ_ = 0.0f;
    irr::core::position2di dragStart_;
    bool dragging_ = false;
    float targetX_ = 0.0f, targetZ_ = 0.0f;
    float centringSpeed_ = 0.0f;
    bool centringActive_ = false;
    int64_t centringStart_ = 0;

    GalaxyCamera camera_;
    irr::core::matrix4 view_;
    irr::core::matrix4 projection_;
    float lastPitch_ = -1.0f;
    float zoom_ = kMin3DMapZoom;
    GalaxyWorldBounds bounds_;

    bool redrawRequested_ = true;
    int pass_ = 0;
    int64_t lastRedrawStart_ = 0;
    bool everDrawn_ = false;
    irr::core::recti innerRect_, outerRect_;
    irr::core::aabbox3df outerBox_, currentBox_;
    uint64_t passStamp_ = 0;
    bool sorted_ = false;
    bool preview_ = false;
    std::vector<Galaxy3DNode> nodes_;

    irr::video::IVideoDriver* driver_ = nullptr;
    irr::scene::ISceneManager* scene_ = nullptr;
    irr::video::ITexture* mapTarget_ = nullptr;
    irr::video::ITexture* textTarget_ = nullptr;
    irr::video::ITexture* tooltipTarget_ = nullptr;
    irr::scene::IMesh* sphere_ = nullptr;
    irr::scene::IMesh* sphereHQ_ = nullptr;
    // Grabbed for the map's life; any may be missing.
    enum Texture
    {
        kUpOverlay,
        kDownOverlay,
        kUpDownOverlay,
        kSelection,
        kGalaxies,
        kProtected,
        kWarpBeacon,
        kMissionAvailable,
        kMissionComplete,
        kMissionPointer,
        kTextureCount
    };
    irr::video::ITexture* textures_[kTextureCount] = {};
};

} // namespace qvgui
