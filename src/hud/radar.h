// The radar of the flight view (type 139, "radar"): the objects around the player drawn into a render
// target with a small perspective camera, one mesh per kind (ships as a dart, stations as cubes, the rest as
// spheres) in the kind's colour, grey rings at the zoom ranges, a red ring at the selected weapon's range,
// the player's ship in the centre and a square around the target. A left click picks a target (repeated
// clicks cycle through overlapping blips), a right click sends the ship to the clicked point.
#pragma once

#include "gui/toolkit/qvgui_element.h"
#include "hud/radar_math.h"

#include <SMeshBuffer.h>

#include <array>
#include <cstdint>

class Config;
class SpaceObject;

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

constexpr s32 kRadarType = 139;
inline constexpr int32_t kRadarKinds = 34;

// The colour (ARGB) a kind is drawn in; 0: not drawn. Ships take their relation colour instead.
uint32_t RadarKindColour(int32_t sobType);
uint32_t RadarShipColour(int32_t relation, bool own);

class QVGUIRadar : public QVGUIElement
{
public:
    QVGUIRadar(IElementEnvironment* environment, IGUIElement* parent, const irr::core::recti& rectangle);
    ~QVGUIRadar() override;

    const c8* getTypeName() const override { return "radar"; }
    void draw() override;
    bool OnEvent(const irr::SEvent& event) override;
    void serializeAttributes(irr::io::IAttributes* out,
                             irr::io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(irr::io::IAttributes* in,
                               irr::io::SAttributeReadWriteOptions* options = nullptr) override;

    int32_t zoomLevel() const { return ZoomLevel; }
    // Clamped to 0..5; the next draw takes the new magnification.
    void setZoomLevel(int32_t level);
    void setPan(bool pan) { Pan = pan; }
    bool pan() const { return Pan; }
    double magnification() const { return Magnification; }
    double targetMagnification() const { return TargetMagnification; }
    double scale() const;
    bool drawsShip() const { return DrawShip; }
    bool drawsCrossHair() const { return DrawCrossHair; }
    // The object a left click at the screen point picks now (0: none), as the click does.
    int32_t pickAt(irr::core::position2di point);
    // The world point under a screen point on the radar plane; false without a reference or image.
    bool worldPointAt(irr::core::position2di point, int32_t& x, int32_t& y) const;
    // Advances the magnification by the game clock since the last draw (the draw's step 2).
    void stepMagnification();

    // The pick list of every radar.
    static RadarPickList& PickList();

private:
    static SpaceObject* ReferenceForDraw();
    static SpaceObject* ReferenceForOrders();
    bool rayThrough(irr::core::position2di point, irr::core::vector3df& start, irr::core::vector3df& direction) const;
    void makeRenderTargets(irr::core::dimension2du size);
    void releaseRenderTargets();
    void loadMeshes();
    void placeCamera();
    void renderRings(double scale, bool fixed, bool withWeapon, float weaponRange);
    void drawRing(irr::video::ITexture* target, double radius, double scale, bool weapon);
    void drawObject(const SpaceObject& object, const SpaceObject& reference, double scale, uint32_t colour,
                    irr::video::ITexture* texture, float sizeFactor, bool flatSquare);
    void render(const SpaceObject& reference);
    // Blips in a row that share a material go to the driver as one draw: their vertices are moved into
    // place here and gathered until the material changes or the frame ends.
    void queueBlip(const irr::scene::IMesh& mesh, const irr::core::matrix4& transform,
                   const irr::video::SMaterial& material);
    void flushBlips();

    irr::video::IVideoDriver* Driver = nullptr;
    irr::scene::ISceneManager* Scene = nullptr;
    irr::video::ITexture* Blip = nullptr;
    irr::video::ITexture* TargetTexture = nullptr;
    irr::video::ITexture* Ring = nullptr;
    std::array<irr::scene::IMesh*, kRadarKinds> Meshes{};
    irr::scene::IMesh* TargetCube = nullptr;
    irr::scene::SMeshBuffer BlipBatch;
    irr::video::ITexture* MainTarget = nullptr;
    irr::video::ITexture* RingsTarget = nullptr;
    irr::video::ITexture* DetectionTarget = nullptr;
    irr::video::ITexture* WeaponTarget = nullptr;
    bool DrawCrossHair = false;
    bool DrawShip = true;
    bool DrawFixedRanges = true;
    bool DrawWeaponRange = true;
    bool DrawDetectionRange = false;
    int32_t ZoomLevel = 0;
    bool Pan = false;
    double MaximumRange = 3000;
    double TargetMagnification = 1;
    double Magnification = 1;
    double UserScale = 1;
    double LastScale = 0;
    float LastWeaponRange = -1;
    float Tilt = 0;
    irr::core::matrix4 View;
    irr::core::matrix4 Projection;
    int64_t LastRender = 0;
    int64_t LastDraw = 0;
    bool Dirty = true;
    irr::core::recti LastScreen;
};

// The radar of the built "radarDialog", or null.
QVGUIRadar* FindRadar();
// The settings' pan switch reaches the built radar.
void ConnectRadarPan(Config& config);

} // namespace qvgui
