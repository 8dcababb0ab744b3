/*
 * Draws the galaxy map as a 3D scene into a texture of its own, which draw() copies to the screen
 * each frame, so the costly drawing runs only after a change. A redraw is spread over several
 * passes, one per frame: pass 0 clears the texture, rebuilds the nodes and draws the links, and
 * later passes add the nodes further out. Input, zoom, centring and camera pitch change shared
 * view state and call invalidateNodes, which sends the drawing back to pass 0. The tooltip picture
 * goes through the same drawing methods with preview_ set and the camera members swapped for the
 * time being.
 */
#include "maps/galaxy_map_3d.h"

#include "core/config.h"
#include "core/process_values.h"
#include "core/wide_text_rules.h"
#include "game/autopilot.h"
#include "game/game_status.h"
#include "game/universe/galaxy_route.h"
#include "gui/bound_values/bound_values.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/widgets/qvgui_button.h"
#include "gui/widgets/values/qvgui_slider.h"
#include "maps/galaxy_map_tasks.h"
#include "maps/galaxy_map_tooltip.h"
#include "maps/galaxy_map_2d.h"
#include "maps/galaxy_map_size_modes.h"
#include "model/objects/husk.h"
#include "rendering/game_view.h"
#include "rendering/line_drawing.h"
#include "rendering/rendering_manager.h"
#include "services/game_state.h"
#include "services/game_values.h"

#include <glog/logging.h>

#include <IAttributes.h>
#include <IGUIEnvironment.h>
#include <IGUIFont.h>
#include <IGUISkin.h>
#include <IMeshCache.h>
#include <ISceneManager.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qvgui
{

namespace
{

// Names in the scene manager's mesh cache, which is asked for them before a sphere is made, so a
// second map finds the meshes of the first.
constexpr const char* kSphereMesh = "galaxy_map_sphere";
constexpr const char* kSphereMeshHQ = "galaxy_map_sphere_HQ";
// The position in this list is the index into textures_, so the order has to match constants such
// as kSelection and kGalaxies.
constexpr const char* kMap3dTextureFiles[] = {
    "UI/Images/GalaxyMap/up_overlay.png",      "UI/Images/GalaxyMap/down_overlay.png",
    "UI/Images/GalaxyMap/updown_overlay.png",  "UI/Images/GalaxyMap/selection.png",
    "UI/Images/GalaxyMap/galaxies.png",        "UI/Images/GalaxyMap/protected.png",
    "UI/Images/GalaxyMap/warpbeacon.png",      "UI/Images/Map/missionMapAvail.png",
    "UI/Images/Map/missionMapComplete.png",    "UI/Images/Map/missionMapPointer.png"};
// Messages for the first textures of the list, up to and including kSelection. A later texture
// that fails to load leaves its slot null without a log line.
constexpr const char* kMap3dTextureErrors[] = {
    "Failed to load galaxy map up overlay texture", "Failed to load galaxy map down overlay texture",
    "Failed to load galaxy map upDown overlay texture", "Failed to load galaxy map selection.png texture"};

constexpr irr::u32 kTextTargetSize = 256;
constexpr irr::u32 kTooltipTargetSize = 128;
// Times here are in milliseconds, as GameClock is: moveCentring multiplies a GameClock difference
// by 0.001 to get seconds.
constexpr int64_t kMap3dCentringInterval = 1000;
constexpr int64_t kLagKillerHoldOff = 2500;
constexpr float kPreviewZoom = 6.0f;
constexpr float kFarPlane = 1000.0f;
// The label font of the skin.
constexpr int kLabelFont = 14;

constexpr uint32_t kRingOrdinary = 0xA0FFFFFF;
constexpr uint32_t kRingSelected = 0xFF70D1D2;
constexpr uint32_t kRingCurrent = 0xFFFF8800;
constexpr uint32_t kBeaconColour = 0xC0FFFFFF;
constexpr uint32_t kLabelCurrent = 0xFFFF8800;
constexpr uint32_t kLabelOther = 0xFF70D1D2;

// Shared by every 3D map: centring while the galaxy list is still arriving is limited for all, and each
// redraw gets a stamp of its own.
bool map3dCentredBefore = false;
int64_t lastMap3dCentring = 0;
// Incremented before use, so the first stamp is 1. As all maps draw from the one counter, a stamp
// is not repeated by another map or an earlier redraw.
uint64_t passCounter = 0;

// The pair is ordered: a list holding only (5, 7) matches from 5 to 7 but not from 7 to 5. The
// search is linear and runs for each drawn link.
bool OnPairs(const GalaxyPairs& pairs, int32_t from, int32_t to)
{
    return std::find(pairs.begin(), pairs.end(), std::make_pair(from, to)) != pairs.end();
}

// The route is copied from its list into a vector for RouteToPairs, with the current galaxy as the
// start, so the first leg out of it can be matched too.
GalaxyPairs AutopilotPairs(int32_t current)
{
    const std::list<int32_t>& route = Autopilot().route;
    return RouteToPairs(current, std::vector<int32_t>(route.begin(), route.end()));
}

// A vertical field of view of 45 degrees, with near and far planes at 1 and 1000 units. The aspect
// has to be that of the target drawn into: the map's own for mapTarget_, 1 for the square tooltip
// picture.
irr::core::matrix4 Perspective(float aspect)
{
    irr::core::matrix4 projection;
    projection.buildProjectionMatrixPerspectiveFovLH(irr::core::PI / 4.0f, aspect, 1.0f, kFarPlane);
    return projection;
}

// Alpha is the product of texture and vertex alpha, so a caller can fade a texture through its
// colour alone. Depth is neither tested nor written: whatever is drawn later covers what is there,
// which is why links, nodes and labels are drawn in a fixed order.
irr::video::SMaterial BlendMaterial(irr::video::ITexture* texture)
{
    irr::video::SMaterial material;
    material.MaterialType = irr::video::EMT_ONETEXTURE_BLEND;
    material.MaterialTypeParam =
        irr::video::pack_textureBlendFunc(irr::video::EBF_SRC_ALPHA, irr::video::EBF_ONE_MINUS_SRC_ALPHA,
                                          irr::video::EMFN_MODULATE_1X,
                                          irr::video::EAS_VERTEX_COLOR | irr::video::EAS_TEXTURE);
    material.setTexture(0, texture);
    material.Lighting = false;
    material.ZBuffer = irr::video::ECFN_NEVER;
    material.ZWriteEnable = false;
    material.BackfaceCulling = false;
    return material;
}

} // namespace

// The slider runs from 0 to kMax3DMapZoom - kMin3DMapZoom, so its value is the zoom less the
// minimum; setZoom and the slider event convert between the two. The render targets and zoom are
// set up before the slots are connected, so a signal finds them in place.
QVGUI3DGalaxyMap::QVGUI3DGalaxyMap(IElementEnvironment* environment, IGUIElement* parent, s32 id,
                                   const irr::core::recti& rectangle)
    : QVGUIWindowedGalaxyMap(environment, parent, id, rectangle, static_cast<s32>(kMax3DMapZoom - kMin3DMapZoom))
{
    zoomSlider_->setSmallStep(10);
    zoomSlider_->setBigStep(8);
    if (const Config* config = GetConfig())
        colouredStarMap_ = config->Settings().gfxColoredStarmap;
    // With any other environment driver_ and scene_ keep their initial values, and the code below
    // and the drawing methods test them for null before use.
    if (auto* toolkit = dynamic_cast<QVGUIEnvironment*>(environment))
    {
        driver_ = toolkit->getVideoDriver();
        if (toolkit->getDevice() != nullptr)
            scene_ = toolkit->getDevice()->getSceneManager();
    }
    if (driver_ != nullptr)
    {
        // This reference is held until the end of the destructor, which still needs the driver to
        // remove the render targets.
        driver_->grab();
        for (int i = 0; i < kTextureCount; ++i)
        {
            textures_[i] = driver_->getTexture(kMap3dTextureFiles[i]);
            if (textures_[i] != nullptr)
                textures_[i]->grab();
            else if (i <= kSelection)
                LOG(ERROR) << kMap3dTextureErrors[i];
        }
    }
    if (scene_ != nullptr)
    {
        // Finds or makes a sphere of radius 60 and takes a reference to its first frame, which the
        // destructor drops. The static hint lets the driver keep the vertices in a hardware
        // buffer. The result is null when the mesh can't be made, and drawSphere then draws
        // nothing.
        const auto sphere = [this](const char* name, irr::u32 segments, irr::u32 rings)
        {
            irr::scene::IAnimatedMesh* mesh = scene_->getMeshCache()->getMeshByName(name);
            if (mesh == nullptr)
                mesh = scene_->addSphereMesh(name, 60.0f, segments, rings);
            irr::scene::IMesh* first = mesh != nullptr ? mesh->getMesh(0) : nullptr;
            if (first != nullptr)
            {
                first->setHardwareMappingHint(irr::scene::EHM_STATIC);
                first->grab();
            }
            return first;
        };
        sphere_ = sphere(kSphereMesh, 12, 8);
        sphereHQ_ = sphere(kSphereMeshHQ, 128, 128);
    }
    makeRenderTargets();
    setZoom(kMin3DMapZoom);
    currentGalaxyChanged();
    BindingRegistry& registry = getBindingRegistry();
    static constexpr NamedSlot kSlots[] = {slotOf<GalaxyMapNewFrameC>(), slotOf<currentGalaxyChangedC>()};
    registry.AddSlots(kSlots);
    registry.ConnectToHolder(&bound::NewFrame, this, "GalaxyMapNewFrame");
    registry.ConnectToHolder(&bound::GalaxyChanged, this, "currentGalaxyChanged");
}

// Slots are disconnected first so that no signal reaches a map that is half torn down. A tooltip
// owned by this map is hidden, and its image cleared, before the texture it shows is removed. The
// driver is dropped last because the removals go through it.
QVGUI3DGalaxyMap::~QVGUI3DGalaxyMap()
{
    disconnect_all();
    if (Services != nullptr && Services->getToolTipOwner() == this)
        hideGalaxyTooltip();
    for (irr::video::ITexture* texture : textures_)
        if (texture != nullptr)
            texture->drop();
    for (irr::scene::IMesh* mesh : {sphere_, sphereHQ_})
        if (mesh != nullptr)
            mesh->drop();
    if (driver_ != nullptr)
    {
        setToolTipImage(nullptr);
        for (irr::video::ITexture* target : {mapTarget_, textTarget_, tooltipTarget_})
            if (target != nullptr)
                driver_->removeTexture(target);
        driver_->drop();
    }
}

// Makes the map's target anew at the element's present size, together with the matching
// projection, while the text target has a fixed size and is made once. An element without width or
// height keeps its old target and aspect, which also avoids dividing by zero. The object's address
// in the names keeps the targets of two maps apart.
void QVGUI3DGalaxyMap::makeRenderTargets()
{
    if (driver_ == nullptr)
        return;
    const irr::core::dimension2di size = RelativeRect.getSize();
    if (size.Width > 0 && size.Height > 0)
    {
        if (mapTarget_ != nullptr)
            driver_->removeTexture(mapTarget_);
        char name[64];
        std::snprintf(name, sizeof name, "galaxy_map_render_target_%p", static_cast<void*>(this));
        mapTarget_ = driver_->addRenderTargetTexture(
            irr::core::dimension2du(static_cast<irr::u32>(size.Width), static_cast<irr::u32>(size.Height)), name,
            irr::video::ECF_A8R8G8B8);
        camera_.aspect = static_cast<float>(size.Width) / static_cast<float>(size.Height);
        projection_ = Perspective(camera_.aspect);
    }
    if (textTarget_ == nullptr)
    {
        char name[64];
        std::snprintf(name, sizeof name, "galaxy_map_text_render_target_%p", static_cast<void*>(this));
        textTarget_ = driver_->addRenderTargetTexture(irr::core::dimension2du(kTextTargetSize, kTextTargetSize), name,
                                                      irr::video::ECF_A8R8G8B8);
    }
}

// Takes the zoom from the slider, the wheel or code, clamps it, and saves it under one of two
// settings depending on slaveJumpMap. Larger values show more galaxies with less detail: ordinary
// labels go at 25 and the markers at 40.
void QVGUI3DGalaxyMap::setZoom(float zoom, bool fromSlider)
{
    const float clamped = Clamp3DMapZoom(zoom);
    // Skipped for a change that came from the slider itself, so the value isn't written back to
    // it. The cast drops the fraction: a zoom 10.7 above the minimum puts the slider at 10 while
    // zoom_ keeps the 10.7.
    if (!fromSlider && zoomSlider_ != nullptr)
        zoomSlider_->setValue(static_cast<s32>(clamped - kMin3DMapZoom), false);
    // An unchanged zoom, such as a wheel turn at either limit, neither redraws the map nor writes
    // the setting.
    if (clamped == zoom_)
        return;
    zoom_ = clamped;
    invalidateNodes(true);
    if (Config* config = GetConfig())
        slaveJumpMap ? config->SetGuiSJGalaxyMapZoom(zoom_) : config->SetGuiGalaxyMapZoom(zoom_);
}

void QVGUI3DGalaxyMap::releaseNodes()
{
    nodes_.clear();
    hovered_ = 0;
}

// Asks for a redraw from pass 0, abandoning any passes still to come, since what they would add
// belongs to the old view. The hovered galaxy is forgotten as well. The drawing itself waits for
// draw().
void QVGUI3DGalaxyMap::invalidateNodes(bool force)
{
    redrawRequested_ = true;
    pass_ = 0;
    hovered_ = 0;
    // With the last start at 0 the interval test in draw() passes at the next frame; without force
    // the redraw may wait 100 or 300 ms.
    if (force)
        lastRedrawStart_ = 0;
}

// Sets up a glide to the named galaxy and switches to its layer; moveCentring then does the
// moving. Returns false, with nothing selected or moved, when the map is hidden, the name is
// unknown or a request comes too soon while the galaxy list is still arriving.
bool QVGUI3DGalaxyMap::centreOnGalaxy(const std::string& galaxyName, bool select)
{
    if (!isVisible())
        return false;
    const int64_t time = GameClock;
    if (!galaxyListComplete && map3dCentredBefore && time - lastMap3dCentring < kMap3dCentringInterval)
        return false;
    // Noted before the lookup, so a name that isn't found also uses up the one attempt per second
    // allowed while the list is incomplete.
    map3dCentredBefore = true;
    lastMap3dCentring = time;
    const std::optional<GalaxyRecord> galaxy = FindGalaxyByName(galaxyName);
    if (!galaxy)
        return false;
    // A region that is unknown or has a negative mapLayer gives no layer. Without a layer no nodes
    // are built, no links are drawn and nothing can be hit.
    setLayer(FindRegion(galaxy->regionId) != nullptr && FindRegion(galaxy->regionId)->mapLayer >= 0
                 ? std::optional<int32_t>(galaxy->regionId)
                 : std::nullopt);
    if (select)
        selected_ = galaxy->id;
    const irr::core::vector3df target = GalaxyWorldPosition(galaxy->x, galaxy->y);
    targetX_ = target.X;
    targetZ_ = target.Z;
    // Twice the distance per second, so a glide takes about half a second however far it goes. A
    // distance of 100 gives a speed of 200 and a start after 250 + 200 = 450 ms; at 300 the speed
    // is 600 and the wait reaches its limit of 500 ms.
    centringSpeed_ = 2.0f * irr::core::vector2df(targetX_ - centreX_, targetZ_ - centreZ_).getLength();
    centringActive_ = true;
    centringStart_ = time + 250 + std::min(static_cast<int64_t>(centringSpeed_), int64_t{250});
    return true;
}

void QVGUI3DGalaxyMap::GalaxyMapNewFrame()
{
    checkHidden();
}

// Derives the camera and view matrix from the centre, zoom and pitch, after pulling the centre
// back inside the bounds. It has to run after any of these changes and before camera_ or view_ is
// used. The pitch is remembered so that draw() can tell when it has changed.
void QVGUI3DGalaxyMap::updateCamera()
{
    ClampToBounds(centreX_, centreZ_, bounds_);
    const irr::core::dimension2di size = AbsoluteRect.getSize();
    // PlaceGalaxyCamera returns a whole new camera, so the aspect set by makeRenderTargets is
    // carried over; it belongs to the render target and not to the view.
    const float aspect = camera_.aspect;
    camera_ = PlaceGalaxyCamera(centreX_, centreZ_, zoom_, GameCamera.currentPitch, size.Width, size.Height);
    camera_.aspect = aspect;
    view_.buildCameraLookAtMatrixLH(camera_.position, camera_.target, camera_.up);
    lastPitch_ = GameCamera.currentPitch;
}

void QVGUI3DGalaxyMap::setTransforms()
{
    driver_->setTransform(irr::video::ETS_VIEW, view_);
    driver_->setTransform(irr::video::ETS_PROJECTION, projection_);
    driver_->setTransform(irr::video::ETS_WORLD, irr::core::matrix4());
}

// Casts a ray from the camera through the screen point and tests it against a cube two units wide
// around each hittable node. Among several hits the node whose centre lies closest to the ray
// wins, not the one nearest the camera; on a tie the earlier in the list stays. The camera is
// updated first because the centre may have moved since the last pass.
std::optional<int32_t> QVGUI3DGalaxyMap::hitTest(irr::core::position2di point)
{
    if (!layer_ || !AbsoluteRect.isPointInside(point))
        return std::nullopt;
    updateCamera();
    const irr::core::line3df ray =
        GalaxyCameraRay(camera_, static_cast<float>(point.X - AbsoluteRect.UpperLeftCorner.X),
                        static_cast<float>(point.Y - AbsoluteRect.UpperLeftCorner.Y), AbsoluteRect.getWidth(),
                        AbsoluteRect.getHeight());
    std::optional<int32_t> best;
    double nearest = 9987979897.0;
    for (const Galaxy3DNode& node : nodes_)
    {
        if (!node.hittable)
            continue;
        const irr::core::aabbox3df box(node.position - irr::core::vector3df(1.0f), node.position + irr::core::vector3df(1.0f));
        if (!box.intersectsWithLine(ray))
            continue;
        const double distance = ray.getClosestPoint(node.position).getDistanceFrom(node.position);
        if (distance < nearest)
        {
            nearest = distance;
            best = node.galaxy.id;
        }
    }
    return best;
}

// Moves the centre toward its target by speed times the time since the last render, so the pace
// doesn't depend on the frame rate: at speed 200 and 16 ms the step is 3.2 units. Without a
// rendering manager a step of 0.05 s is assumed.
void QVGUI3DGalaxyMap::moveCentring()
{
    if (!centringActive_ || GameClock <= centringStart_)
        return;
    rendering::RenderingManager* manager = rendering::GetRenderingManager();
    const float dt = manager != nullptr ? static_cast<float>(GameClock - manager->LastRenderTime()) * 0.001f : 0.05f;
    if (dt <= 0.0f)
        return;
    // A flat vector over the map plane: its Y holds the world's Z.
    irr::core::vector2df toTarget(targetX_ - centreX_, targetZ_ - centreZ_);
    const float remaining = toTarget.getLength();
    const float step = centringSpeed_ * dt;
    // The last step lands exactly on the target, so the glide can't overshoot and swing back. It
    // asks for one more redraw because draw() stops doing so once centringActive_ is false.
    if (step >= remaining)
    {
        centreX_ = targetX_;
        centreZ_ = targetZ_;
        centringActive_ = false;
        invalidateNodes(false);
        return;
    }
    if (toTarget.getLengthSQ() > 1e-6f)
        toTarget.normalize();
    centreX_ += toTarget.X * step;
    centreZ_ += toTarget.Y * step;
}

// Builds the nodes for the current layer, with their distances taken from camera_.position, so the
// camera must be up to date. Without a layer the list stays empty.
void QVGUI3DGalaxyMap::rebuildNodes()
{
    nodes_.clear();
    if (!layer_)
        return;
    {
        // The galaxies are locked only while the nodes are built; the label measuring below runs
        // after the lock is released.
        ReadLockedGalaxies held;
        nodes_ = BuildGalaxy3DNodes(held.get(), *layer_, camera_.position, bounds_);
    }
    irr::gui::IGUISkin* skin = Services != nullptr ? Services->getSkinOfType(0) : nullptr;
    irr::gui::IGUIFont* font = skin != nullptr ? skin->getFont(static_cast<irr::gui::EGUI_DEFAULT_FONT>(kLabelFont)) : nullptr;
    if (font != nullptr)
        for (Galaxy3DNode& node : nodes_)
            node.labelSize = font->getDimension(WidenBytes(node.galaxy.name).c_str());
    // The new list is in no known order, so drawNodes has to sort it before drawing.
    sorted_ = false;
}

// Turns screen rectangles into world boxes for this pass. The outer box serves the links, which
// are drawn in pass 0 alone and so need the full extent at once; the current box, which depends on
// pass_, limits the nodes and labels.
void QVGUI3DGalaxyMap::computeBoxes()
{
    const int w = AbsoluteRect.getWidth();
    const int h = AbsoluteRect.getHeight();
    innerRect_ = InnerCullRect(w, h, zoom_, GameCamera.currentPitch);
    outerRect_ = OuterCullRect(w, h, GameCamera.currentPitch);
    outerBox_ = CullBox(camera_, outerRect_, w, h);
    currentBox_ = CullBox(camera_, PassCullRect(innerRect_, outerRect_, pass_), w, h);
}

// Draws one pass and moves pass_ on. The request is cleared at the start, so one made after this
// pass is kept for a later frame. Passes above 0 need the nodes and the picture left by those
// before them.
void QVGUI3DGalaxyMap::renderPass()
{
    // Moves these times to 2.5 seconds from now, so passes that follow one another more closely
    // keep pushing them ahead.
    for (int64_t& after : LagKiller.measureAfter)
        after = GameClock + kLagKillerHoldOff;
    redrawRequested_ = false;
    lastRedrawStart_ = GameClock;
    everDrawn_ = true;
    updateCamera();
    if (pass_ == 0)
        rebuildNodes();
    if (!viewPlaced_ && isVisible())
    {
        currentGalaxyChanged();
        viewPlaced_ = true;
    }
    // Placed a second time because currentGalaxyChanged may have moved the centre, and the boxes
    // and transforms below have to fit the final view.
    updateCamera();
    computeBoxes();
    const bool drawing = driver_ != nullptr && mapTarget_ != nullptr;
    if (drawing)
    {
        rendering::ResetVideoDriverState(*driver_);
        // Only pass 0 clears the colours; later passes add to the picture. It is cleared to zero
        // alpha, so what lies behind the map shows through where nothing is drawn.
        driver_->setRenderTarget(mapTarget_, pass_ == 0, true, irr::video::SColor(0));
        setTransforms();
    }
    if (layer_)
    {
        // The links go first so that the nodes cover their ends, and the lock is held until both
        // are drawn because they look up records in the map of galaxies.
        const GalaxyPairs autopilot = AutopilotPairs(currentId_);
        ReadLockedGalaxies held;
        if (pass_ == 0)
            drawLinks(held.get(), autopilot);
        drawNodes(held.get(), autopilot);
    }
    // After the last pass it returns to 0, where draw() does nothing more until a redraw is asked
    // for.
    pass_ = pass_ >= kGalaxyMapLastPass ? 0 : pass_ + 1;
    if (drawing)
    {
        driver_->setRenderTarget(nullptr, false, false);
        rendering::ResetVideoDriverState(*driver_);
    }
    emitTitle();
}

// Draws a line as a flat band turned toward the camera, with soft edges. When both ends are the
// same point the direction is zero, the sideways offset with it, and the band covers no area. The
// full width is twice halfWidth: 0.06 for a stub gives 0.12 units.
void QVGUI3DGalaxyMap::drawRibbon(const irr::core::vector3df& from, const irr::core::vector3df& to, float halfWidth,
                                  irr::video::SColor start, irr::video::SColor end)
{
    if (driver_ == nullptr || mapTarget_ == nullptr)
        return;
    // Five strips across: transparent at both edges, the colours running from start to end along it.
    const irr::core::vector3df direction = (to - from).normalize();
    const irr::core::vector3df view = (from - camera_.position).normalize();
    // At right angles to both the line and the direction from the camera, so the band shows its
    // broad side whatever the pitch.
    const irr::core::vector3df side = direction.crossProduct(view).normalize() * halfWidth;
    irr::video::S3DVertex vertices[10];
    const float across[5] = {1.0f, 0.5f, 0.0f, -0.5f, -1.0f};
    for (int k = 0; k < 5; ++k)
    {
        // The outer rows keep their colour and lose only their alpha, so the edge fades out
        // without darkening.
        const bool edge = k == 0 || k == 4;
        const irr::video::SColor a = edge ? irr::video::SColor(0, start.getRed(), start.getGreen(), start.getBlue()) : start;
        const irr::video::SColor b = edge ? irr::video::SColor(0, end.getRed(), end.getGreen(), end.getBlue()) : end;
        const irr::core::vector3df offset = side * across[k];
        vertices[2 * k] = irr::video::S3DVertex(from + offset, irr::core::vector3df(0, 1, 0), a, irr::core::vector2df(0, 0));
        vertices[2 * k + 1] = irr::video::S3DVertex(to + offset, irr::core::vector3df(0, 1, 0), b, irr::core::vector2df(1, 0));
    }
    irr::u16 indices[24];
    // Neighbouring rows share their vertices: s = 0 uses 0, 1, 2 and 1, 3, 2, and s = 3 uses 6, 7,
    // 8 and 7, 9, 8. Four quads give 24 indices and 8 triangles.
    for (irr::u16 s = 0, i = 0; s < 4; ++s)
    {
        const irr::u16 b = static_cast<irr::u16>(2 * s);
        const irr::u16 quad[6] = {b, static_cast<irr::u16>(b + 1), static_cast<irr::u16>(b + 2),
                                  static_cast<irr::u16>(b + 1), static_cast<irr::u16>(b + 3), static_cast<irr::u16>(b + 2)};
        for (irr::u16 index : quad)
            indices[i++] = index;
    }
    irr::video::SMaterial material;
    material.MaterialType = irr::video::EMT_TRANSPARENT_VERTEX_ALPHA;
    material.Lighting = false;
    material.ZBuffer = irr::video::ECFN_NEVER;
    material.ZWriteEnable = false;
    material.BackfaceCulling = false;
    driver_->setTransform(irr::video::ETS_WORLD, irr::core::matrix4());
    driver_->setMaterial(material);
    driver_->drawVertexPrimitiveList(vertices, 10, indices, 8, irr::video::EVT_STANDARD, irr::scene::EPT_TRIANGLES,
                                     irr::video::EIT_16BIT);
}

void QVGUI3DGalaxyMap::drawBillboard(irr::video::ITexture* texture, const irr::core::vector3df& at, float width,
                                     float height, irr::video::SColor colour)
{
    if (driver_ == nullptr || mapTarget_ == nullptr)
        return;
    driver_->setTransform(irr::video::ETS_WORLD, irr::core::matrix4());
    driver_->setMaterial(BlendMaterial(texture));
    const irr::video::SColor colours[4] = {colour, colour, colour, colour};
    rendering::DrawFacingQuad3D(driver_, colours, at, camera_.position, camera_.target, width / 2.0f, height / 2.0f);
}

// Places a dot on a ring lying in the map plane, not facing the screen, so the ring flattens as
// the camera tilts. Angle 0 points along +X and 90 along +Z; radius 0.9 at 45 degrees is about
// (0.64, 0, 0.64) from the centre.
void QVGUI3DGalaxyMap::drawDot(const irr::core::vector3df& at, float radius, float angleDegrees, float size,
                               irr::video::SColor colour)
{
    const float t = angleDegrees * irr::core::DEGTORAD;
    drawBillboard(textures_[kSelection], at + irr::core::vector3df(radius * std::cos(t), 0.0f, radius * std::sin(t)),
                  size, size, colour);
}

// Size 1 draws a sphere of radius 0.6, as the mesh radius of 60 is scaled by 0.01. The fine mesh
// falls back to the plain one when it couldn't be made. The world transform is put back to
// identity because the other shapes give their points in world coordinates.
void QVGUI3DGalaxyMap::drawSphere(const irr::core::vector3df& at, float size, irr::video::SColor colour,
                                  bool highlighted, bool highDetail)
{
    irr::scene::IMesh* mesh = highDetail && sphereHQ_ != nullptr ? sphereHQ_ : sphere_;
    if (driver_ == nullptr || mapTarget_ == nullptr || mesh == nullptr)
        return;
    irr::core::matrix4 world;
    world.setTranslation(at);
    // In Irrlicht setScale writes only the matrix diagonal, so the translation set above stays in
    // place and isn't scaled.
    world.setScale(size * 0.01f);
    driver_->setTransform(irr::video::ETS_WORLD, world);
    irr::video::SMaterial material = BlendMaterial(textures_[kGalaxies]);
    material.Lighting = true;
    // Makes lighting use the colours set on the material here in place of the mesh's vertex
    // colours.
    material.ColorMaterial = irr::video::ECM_NONE;
    irr::video::SColor diffuse = highlighted ? colour.getInterpolated(irr::video::SColor(0xFFFFFFFF), 0.5f) : colour;
    diffuse.setAlpha(highlighted ? 255 : 204);
    material.DiffuseColor = diffuse;
    // A third of the colour glows by itself, so the side turned away from the light keeps its hue.
    material.EmissiveColor = irr::video::SColor(255, diffuse.getRed() / 3, diffuse.getGreen() / 3, diffuse.getBlue() / 3);
    const irr::u32 specular = highlighted ? 180 : 96;
    const irr::u32 ambient = highlighted ? 12 : 8;
    material.SpecularColor = irr::video::SColor(255, specular, specular, specular);
    material.AmbientColor = irr::video::SColor(255, ambient, ambient, ambient);
    material.Shininess = 10.0f;
    driver_->setMaterial(material);
    for (irr::u32 i = 0; i < mesh->getMeshBufferCount(); ++i)
        driver_->drawMeshBuffer(mesh->getMeshBuffer(i));
    driver_->setTransform(irr::video::ETS_WORLD, irr::core::matrix4());
}

// Goes through the galaxies and their links, which are listed at both ends, and draws each pair
// from one end only. A link to a galaxy that isn't in the map becomes a short stub. In preview
// only links that touch the hovered galaxy are drawn, shifted to where it stands.
void QVGUI3DGalaxyMap::drawLinks(const GalaxyMap& held, const GalaxyPairs& autopilot)
{
    const auto inOuter = [this](const irr::core::vector3df& p) { return outerBox_.isPointInside(p); };
    const auto* ship = dynamic_cast<const Husk*>(GetPlayerShip());
    const int32_t playerTeam = ship != nullptr ? ship->m_teamId : 0;
    for (const auto& [id, g] : held)
    {
        // A cross-layer galaxy takes part on each layer, while others do so only on their own.
        const bool onLayer = g.regionId == *layer_;
        if (!g.onMap || !(onLayer || g.crossLayer))
            continue;
        if (preview_ && id != hovered_)
        {
            // In the preview only the hovered galaxy's links show; their far ends may be any galaxy.
            if (g.links.count(hovered_) == 0)
                continue;
        }
        StubCounters counters{};
        irr::core::vector3df from = GalaxyWorldPosition(g.x, g.y);
        const uint32_t base = id == currentId_ ? CurrentGalaxyPulse(GameClock) : 0xAA70D1D2;
        for (const int32_t t : g.links)
        {
            // The current galaxy's links are left to its own turn, where they get the pulsing
            // colour as their base. With 9 as the current galaxy, link 3 to 9 is passed over at 3
            // and drawn at 9.
            if (t == currentId_)
                continue;
            if (preview_ && id != hovered_ && t != hovered_)
                continue;
            const auto target = held.find(t);
            if (target == held.end())
            {
                // Stubs are drawn for galaxies of this layer alone: on the map when the near end
                // is inside the outer box, in the preview when the galaxy is the hovered one.
                if (!onLayer || (!preview_ && !inOuter(from)) || (preview_ && id != hovered_))
                    continue;
                const StubEnd end = NextLinkStub(counters, g.x, g.y);
                irr::core::vector3df start = from;
                if (preview_)
                    start = irr::core::vector3df(-1.0f, 0.0f, 0.0f);
                drawRibbon(start, start + irr::core::vector3df(end.dx, 0.0f, end.dz), 0.06f,
                           irr::video::SColor(kStubStart), irr::video::SColor(kStubEnd));
                continue;
            }
            const GalaxyRecord& other = target->second;
            const irr::core::vector3df to = GalaxyWorldPosition(other.x, other.y);
            if (!preview_ && !inOuter(to) && !inOuter(from))
                continue;
            if (!(other.regionId == *layer_ || other.crossLayer) || !other.onMap)
                continue;
            // Keeps the second listing of a link from being drawn: 3 to 5 is drawn at 3 and
            // skipped at 5. The current galaxy is exempt because its neighbours have skipped their
            // side of the link.
            if (t < id && id != currentId_)
                continue;
            // Links drawn so far are counted by side, +Z in slot 0 and the rest in slot 5, and
            // these counts go to NextLinkStub with the next stub of this galaxy.
            ++counters[to.Z > from.Z ? 0 : 5];
            Galaxy3DLinkFacts facts;
            facts.baseColour = base;
            // Owner 0 means no team, so two unowned galaxies don't count as sharing one. It also
            // keeps a player without a ship, whose team is taken as 0, from matching here.
            if (g.owningTeamId != 0 && g.owningTeamId == other.owningTeamId)
            {
                facts.sharedOwner = g.owningTeamId;
                facts.playersTeam = g.owningTeamId == playerTeam;
            }
            facts.onPlannedRoute = OnPairs(path_.pairs, id, t);
            facts.onOrderRoute = slaveJumpMap && OnPairs(orderRoute_, id, t);
            facts.onAutopilotRoute = OnPairs(autopilot, id, t);
            const Galaxy3DLinkLook look = LinkLook(facts);
            irr::core::vector3df a = from;
            irr::core::vector3df b = to;
            if (preview_)
            {
                // The hovered galaxy stands at (-1, 0, 0) in the preview.
                const irr::core::vector3df anchor(-1.0f, 0.0f, 0.0f);
                if (id == hovered_)
                {
                    // The offset between the two galaxies is kept and only the hovered one is
                    // moved. From (10, 0, 4) to (13, 0, 8) becomes (-1, 0, 0) to (2, 0, 4).
                    b = anchor + (to - from);
                    a = anchor;
                }
                else
                {
                    a = anchor + (from - to);
                    b = anchor;
                }
            }
            drawRibbon(a, b, look.halfWidth, irr::video::SColor(look.start), irr::video::SColor(look.end));
        }
    }
}

// Draws the nodes that fall to this pass, each once per redraw, then their labels. Nodes are
// sorted far to near because nothing tests depth, and the order is kept until the list is rebuilt.
void QVGUI3DGalaxyMap::drawNodes(const GalaxyMap& held, const GalaxyPairs& autopilot)
{
    if (pass_ == 0)
        passStamp_ = ++passCounter;
    std::vector<int32_t> beacons;
    if (const auto list = GetGalaxyMapHooks().transwarpBeacons)
        beacons = list();
    if (!sorted_)
    {
        std::stable_sort(nodes_.begin(), nodes_.end(),
                         [](const Galaxy3DNode& a, const Galaxy3DNode& b) { return a.distanceSq > b.distanceSq; });
        sorted_ = true;
    }
    for (Galaxy3DNode& node : nodes_)
    {
        // A node drawn by an earlier pass of the same redraw carries its stamp and is skipped, so
        // overlapping boxes don't blend it twice.
        if (node.drawnPass == passStamp_)
            continue;
        // Only nodes of the current layer wait for a pass whose box holds them. Those of other
        // regions skip this test and are drawn in pass 0.
        if (node.galaxy.regionId == *layer_ && !currentBox_.isPointInside(node.position))
            continue;
        node.drawnPass = passStamp_;
        drawNode(node, held, autopilot, beacons);
    }
    // Labels come after the spheres of the pass so that these don't cover them, and the
    // highlighted ones last so that they lie on top of the others.
    drawLabels(false);
    drawLabels(true);
}

// Builds one galaxy from the bottom up: ring, sphere, beacon, team flag, mission marks and ring
// dots. A galaxy that is both selected and current gets both rings, with the current one's on top.
// In preview it stands at (-1, 0, 0) whatever its real position.
void QVGUI3DGalaxyMap::drawNode(const Galaxy3DNode& node, const GalaxyMap& held, const GalaxyPairs& autopilot,
                                const std::vector<int32_t>& beacons)
{
    const GalaxyRecord& g = node.galaxy;
    const irr::core::vector3df at = preview_ ? irr::core::vector3df(-1.0f, 0.0f, 0.0f) : node.position;
    const bool highlighted = isHighlighted(g.id);
    // The galaxy's predecessor and successor on the autopilot's route.
    const auto autopilotNeighbour = [&](int32_t other) { return OnPairs(autopilot, g.id, other); };

    if (g.id == selected_)
        drawBillboard(textures_[kSelection], at, 2.0f, 2.0f, irr::video::SColor(kRingSelected));
    if (g.id == currentId_)
        drawBillboard(textures_[kSelection], at, 2.0f, 2.0f, irr::video::SColor(kRingCurrent));
    if (!highlighted)
        drawBillboard(textures_[kSelection], at, 2.0f, 2.0f, irr::video::SColor(kRingOrdinary));

    const bool avoided = IsGalaxyAvoided(g.id, g.owningTeamId);
    drawSphere(at, 1.0f, irr::video::SColor(Galaxy3DSphereColour(g.danger, colouredStarMap_, avoided)), highlighted,
               preview_);
    if (std::find(beacons.begin(), beacons.end(), g.id) != beacons.end())
        drawBillboard(textures_[kWarpBeacon], at, 0.51f, 0.51f, irr::video::SColor(kBeaconColour));
    if (irr::video::ITexture* texture = teamFlags_.TextureFor(g))
    {
        const irr::core::dimension2du size = texture->getOriginalSize();
        const float aspect =
            size.Height > 0 ? static_cast<float>(size.Width) / static_cast<float>(size.Height) : 1.0f;
        // Half the flag's width is part of the offset, so the edge toward the sphere stays 0.3
        // from its centre along Z for any aspect. A flag twice as wide as high is 1.2 wide and
        // centred at -0.9.
        drawBillboard(texture, at + irr::core::vector3df(0.3f, 0.0f, -0.3f - 0.3f * aspect), 0.6f * aspect, 0.6f,
                      irr::video::SColor(0xFFFFFFFF));
    }
    if (zoom_ >= 40.0f && !preview_)
        return;

    const irr::core::vector3df raised = at + irr::core::vector3df(0.0f, 1.05f, 0.0f);
    const irr::video::SColor white(0xFFFFFFFF);
    // The available mark needs the player to be in the galaxy; the two below don't. All three use
    // the same spot, so the one drawn later covers the earlier.
    if (g.id == currentId_ && g.missionAvailable)
        drawBillboard(textures_[kMissionAvailable], raised, 1.5f, 1.5f, white);
    if (g.missionComplete)
        drawBillboard(textures_[kMissionComplete], raised, 1.5f, 1.5f, white);
    if (g.missionPointer)
        drawBillboard(textures_[kMissionPointer], raised, 1.5f, 1.5f, white);

    int n = 0;
    for (const MarkerDot& dot : BaseAndHiddenLinkDots(g, n))
        drawDot(at, dot.radius, dot.angleDegrees, dot.size, irr::video::SColor(dot.colour));
    const float step = MarkerDotStep(g);
    for (const int32_t t : g.links)
    {
        const auto other = held.find(t);
        if (other == held.end())
            continue;
        const int kind = SpecialGalaxyKind(other->second.name);
        if (kind < 0)
            continue;
        // Dots stand step degrees apart from 45 on: with a step of 30 the dot for n = 2 is at 105.
        // Links that are skipped above don't raise n, so they leave no gap.
        const float angle = 45.0f + static_cast<float>(n) * step;
        // Route marks are larger dots under the galaxy's own, of which a rim stays visible: 0.3
        // against 0.2. Red is the planned route, yellow the autopilot's, and orange covers the red
        // when the link is on both.
        const bool routeSpecial = !other->second.crossLayer && OnPairs(path_.pairs, g.id, t);
        if (routeSpecial)
            drawDot(at, 0.9f, angle, 0.3f, irr::video::SColor(0xFFFF0000));
        if (autopilotNeighbour(t))
            drawDot(at, 0.9f, angle, 0.3f, irr::video::SColor(routeSpecial ? 0xFFFF8000 : 0xFFFFFF00));
        drawDot(at, 0.9f, angle, 0.2f, irr::video::SColor(SpecialGalaxyColour(kind)));
        ++n;
    }
}

// Ordinary labels vanish from zoom 25 on, while highlighted ones remain at any zoom. Unlike the
// nodes, labels of other regions also wait for the pass whose box holds them, so they carry a
// stamp of their own.
void QVGUI3DGalaxyMap::drawLabels(bool highlighted)
{
    if (!highlighted && zoom_ >= 25.0f)
        return;
    for (Galaxy3DNode& node : nodes_)
    {
        if (isHighlighted(node.galaxy.id) != highlighted)
            continue;
        if (!currentBox_.isPointInside(node.position) || node.labelledPass == passStamp_)
            continue;
        node.labelledPass = passStamp_;
        drawLabel(node, irr::video::SColor(node.galaxy.id == currentId_ ? kLabelCurrent : kLabelOther), node.position,
                  LabelSize(zoom_, highlighted, sizeMode_));
    }
}

// Writes the name into the shared text target and places that as a square billboard on the
// picture. Since the next label overwrites the target, each has to be put on the picture before
// another is written. Text beyond the 256 by 256 area is cut off.
void QVGUI3DGalaxyMap::drawLabel(const Galaxy3DNode& node, irr::video::SColor colour, const irr::core::vector3df& at,
                                 float size)
{
    if (driver_ == nullptr || textTarget_ == nullptr || mapTarget_ == nullptr)
        return;
    irr::gui::IGUISkin* skin = Services != nullptr ? Services->getSkinOfType(0) : nullptr;
    irr::gui::IGUIFont* font = skin != nullptr ? skin->getFont(static_cast<irr::gui::EGUI_DEFAULT_FONT>(kLabelFont)) : nullptr;
    if (font == nullptr)
        return;
    irr::video::ITexture* back = preview_ ? tooltipTarget_ : mapTarget_;
    // Cleared to the label's colour with no alpha: a glyph's soft edges blend toward its own colour, not
    // toward black, so the name keeps its colour when the map shows it.
    driver_->setRenderTarget(textTarget_, true, true,
                             irr::video::SColor(0, colour.getRed(), colour.getGreen(), colour.getBlue()));
    font->draw(WidenBytes(node.galaxy.name).c_str(), irr::core::recti(0, 0, kTextTargetSize, kTextTargetSize), colour,
               true, true);
    // Back to the picture without clearing its colours, which would wipe what has been drawn. The
    // transforms are set again because the text was drawn in 2D.
    driver_->setRenderTarget(back, false, true);
    setTransforms();
    if (preview_)
    {
        // setTransforms has just put in the map's projection, but the tooltip picture is square,
        // so it needs an aspect of 1.
        driver_->setTransform(irr::video::ETS_VIEW, view_);
        driver_->setTransform(irr::video::ETS_PROJECTION, Perspective(1.0f));
    }
    // One unit above the node along the camera's up direction (in the preview, below the sphere).
    const irr::core::vector3df up = GalaxyScreenUp(camera_);
    drawBillboard(textTarget_, at + up * (preview_ ? -1.3f : 1.0f), size, size, irr::video::SColor(0xFFFFFFFF));
}

// Paints the galaxy's tooltip picture and sets its texts. hovered_ is set first because drawLinks
// picks the links by it. A galaxy without a node on this layer gets neither a new picture nor new
// text.
void QVGUI3DGalaxyMap::buildTooltip(int32_t galaxyId)
{
    hovered_ = galaxyId;
    const GalaxyRecord galaxy = GetGalaxy(galaxyId);
    const auto node = std::find_if(nodes_.begin(), nodes_.end(),
                                   [galaxyId](const Galaxy3DNode& n) { return n.galaxy.id == galaxyId; });
    if (driver_ != nullptr && tooltipTarget_ == nullptr)
    {
        char name[64];
        std::snprintf(name, sizeof name, "galaxy_map_tooltip_render_target_%p", static_cast<void*>(this));
        tooltipTarget_ = driver_->addRenderTargetTexture(irr::core::dimension2du(kTooltipTargetSize, kTooltipTargetSize),
                                                         name, irr::video::ECF_A8R8G8B8);
        setToolTipImage(tooltipTarget_);
    }
    if (node == nodes_.end())
        return;
    if (driver_ != nullptr && tooltipTarget_ != nullptr && mapTarget_ != nullptr)
    {
        // The picture: the galaxy from above with its links, lit from above.
        rendering::ResetVideoDriverState(*driver_);
        // The drawing methods read these members, so they are saved and put back afterwards. zoom_
        // is assigned directly because setZoom would move the slider, save the preview's zoom and
        // restart the map's redraw.
        const float zoom = zoom_;
        const GalaxyCamera saved = camera_;
        const irr::core::matrix4 savedView = view_;
        zoom_ = kPreviewZoom;
        // Slightly off the vertical on purpose: the up vector is also vertical, and looking
        // straight down along it would leave the view matrix without a sideways direction.
        camera_.position = irr::core::vector3df(0.010390158f, 5.9531155f, 0.0f);
        camera_.target = irr::core::vector3df(0.0f);
        camera_.up = irr::core::vector3df(0.0f, 1.0f, 0.0f);
        view_.buildCameraLookAtMatrixLH(camera_.position, camera_.target, camera_.up);
        driver_->setRenderTarget(tooltipTarget_, true, true, irr::video::SColor(0));
        driver_->setTransform(irr::video::ETS_VIEW, view_);
        driver_->setTransform(irr::video::ETS_PROJECTION, Perspective(1.0f));
        irr::video::SLight light;
        light.Type = irr::video::ELT_DIRECTIONAL;
        light.Direction = irr::core::vector3df(0.0f, -1.0f, 0.0f);
        light.DiffuseColor = irr::video::SColorf(1.0f, 1.0f, 1.0f);
        light.SpecularColor = irr::video::SColorf(1.0f, 1.0f, 1.0f);
        driver_->addDynamicLight(light);
        driver_->setAmbientLight(irr::video::SColorf(1.0f, 1.0f, 1.0f));
        // From here on the helpers place the galaxy at (-1, 0, 0), drop the culling of links and
        // send labels back to the tooltip target. It has to be false again before the map's next
        // pass.
        preview_ = true;
        {
            const GalaxyPairs autopilot = AutopilotPairs(currentId_);
            ReadLockedGalaxies held;
            if (layer_)
                drawLinks(held.get(), autopilot);
            drawSphere(irr::core::vector3df(-1.0f, -1.3f, 0.0f), 0.2f, irr::video::SColor(0x4070D1D2), false, true);
            std::vector<int32_t> beacons;
            if (const auto list = GetGalaxyMapHooks().transwarpBeacons)
                beacons = list();
            drawNode(*node, held.get(), autopilot, beacons);
        }
        // 6 × 0.32 + 0.96 makes the label 2.88 units wide and high. The lock has been released by
        // this point.
        drawLabel(*node, irr::video::SColor(kLabelOther), irr::core::vector3df(-1.0f, 0.0f, 0.0f),
                  kPreviewZoom * 0.32f + 0.96f);
        preview_ = false;
        zoom_ = zoom;
        camera_ = saved;
        view_ = savedView;
        driver_->setRenderTarget(nullptr, false, false);
        rendering::ResetVideoDriverState(*driver_);
    }
    // Takes the window's own position out of the point: a window at (300, 120) gives (-298, -118).
    if (IGUIElement* window = getParent())
        ToolTipPosition = irr::core::position2di(2 - window->getRelativePosition().UpperLeftCorner.X,
                                                 2 - window->getRelativePosition().UpperLeftCorner.Y);
    Galaxy3DTooltipFacts facts;
    selectionJumps(galaxyId, facts.jumps, facts.noValidPath);
    setToolTipBodyText(WidenBytes(Galaxy3DTooltipBody(galaxy, facts)).c_str());
    setToolTipText(WidenBytes(galaxy.name).c_str());
}

void QVGUI3DGalaxyMap::setMapCursor(s32 cursor)
{
    if (ICursorSelector* selector = Services != nullptr ? Services->getCursorSelector() : nullptr)
        selector->SetCursor(cursor);
}

// Moves the view, decides whether a pass is due, then copies the finished texture and draws the
// child elements over it. Centring goes before the decision so that a pass shows the newest
// position.
void QVGUI3DGalaxyMap::draw()
{
    if (!isVisible())
        return;
    // The dialog is built on first use: its first draw applies the stored size mode and zoom.
    if (!savedViewApplied_)
        applySavedView();
    relayout();
    moveCentring();
    const bool pitchChanging = GameCamera.cameraChanged;
    // Skipped when a redraw is already waiting, as that one will read the new pitch anyway.
    if (!redrawRequested_ && GameCamera.currentPitch != lastPitch_)
        invalidateNodes(false);
    if (centringActive_ && GameClock > centringStart_)
        invalidateNodes(false);
    if (dragging_)
    {
        // Forced each frame, so the map follows the pointer without waiting for the interval. It
        // also restarts at pass 0 each time, so during a drag only that pass is drawn and the
        // outer nodes follow after the release.
        invalidateNodes(true);
        centringActive_ = false;
    }
    if (!galaxyListComplete)
        invalidateNodes(false);
    // Redraws start at most every 100 ms, or 300 ms while galaxies are arriving or the camera
    // turns. After a start at 5000, a request at 5040 is drawn in the first frame from 5100 on.
    const int64_t interval = galaxyListComplete && !pitchChanging ? 100 : 300;
    // Passes already begun go on each frame without regard to the interval. The interval is also
    // waived for the first picture, a glide and a drag.
    if (pass_ > 0 || (redrawRequested_ && (centringActive_ || dragging_ || !everDrawn_ ||
                                           GameClock - lastRedrawStart_ >= interval)))
        renderPass();
    if (driver_ != nullptr && mapTarget_ != nullptr)
    {
        const irr::core::dimension2du size = mapTarget_->getSize();
        driver_->draw2DImage(mapTarget_, AbsoluteRect,
                             irr::core::recti(0, 0, static_cast<s32>(size.Width), static_cast<s32>(size.Height)),
                             &AbsoluteClippingRect, nullptr, true);
    }
    QVGUIGalaxyMapI::draw();
    checkHover();
}

// Handles the map's buttons, slider and mouse. Branches that return true consume the event; the
// others do their work and still pass it on to the base class.
bool QVGUI3DGalaxyMap::OnEvent(const irr::SEvent& event)
{
    if (event.EventType == irr::EET_GUI_EVENT)
    {
        const irr::gui::IGUIElement* caller = event.GUIEvent.Caller;
        switch (static_cast<int>(event.GUIEvent.EventType))
        {
        case irr::gui::EGET_ELEMENT_FOCUS_LOST:
            // The button's release may go to another element, so a drag ends with the loss of
            // focus.
            dragging_ = false;
            invalidateNodes(false);
            break;
        case irr::gui::EGET_BUTTON_CLICKED:
            if (caller != nullptr && (caller == layerUp_ || caller == layerDown_))
            {
                stepLayer(caller == layerUp_ ? 1 : -1);
                return true;
            }
            if (caller != nullptr && caller == centring_)
            {
                setCentringMode(true);
                return true;
            }
            if (sizeButtonEvent(caller))
                return true;
            break;
        case EGET_SLIDER_CHANGED:
            if (caller != nullptr && caller == zoomSlider_)
            {
                setZoom(static_cast<float>(zoomSlider_->getValue()) + kMin3DMapZoom, true);
                return true;
            }
            break;
        default:
            break;
        }
        return QVGUIGalaxyMapI::OnEvent(event);
    }
    if (event.EventType != irr::EET_MOUSE_INPUT_EVENT)
        return QVGUIGalaxyMapI::OnEvent(event);
    const irr::core::position2di point(event.MouseInput.X, event.MouseInput.Y);
    const bool inside = AbsoluteRect.isPointInside(point);
    switch (event.MouseInput.Event)
    {
    case irr::EMIE_LMOUSE_PRESSED_DOWN:
        if (!inside)
            break;
        dragging_ = true;
        // Moves are measured from this point and centre and not from the previous event, so
        // rounding doesn't add up over a long drag.
        dragStart_ = point;
        dragCentreX_ = centreX_;
        dragCentreZ_ = centreZ_;
        setMapCursor(7);
        if (IMouseCapture* capture = Services != nullptr ? Services->getMouseCapture() : nullptr)
            capture->SetCapture();
        break;
    case irr::EMIE_MOUSE_MOVED:
        if (dragging_)
        {
            // Moving the pointer sideways shifts the world's Z and moving it up or down shifts X.
            // The minus makes the picture follow the pointer: 50 pixels to the right lower
            // centreZ_ by 50 / kGalaxyWorldScale.
            centreZ_ = dragCentreZ_ - static_cast<float>(point.X - dragStart_.X) / kGalaxyWorldScale;
            centreX_ = dragCentreX_ - static_cast<float>(point.Y - dragStart_.Y) / kGalaxyWorldScale;
            // Keeps renderPass from centring the view on its first visible pass once the player
            // has moved it.
            viewPlaced_ = true;
            invalidateNodes(false);
            if (centringMode_)
            {
                centringMode_ = false;
                if (centring_ != nullptr)
                    centring_->setPressed(false);
            }
        }
        else if (inside)
            setMapCursor(hitTest(point) ? 6 : getCursor());
        break;
    case irr::EMIE_LMOUSE_LEFT_UP:
        // Picking happens on release, at the point where the pointer then is, also at the end of a
        // drag. Outside the map hitTest finds nothing.
        if (const auto hit = hitTest(point))
            pickGalaxy(*hit);
        invalidateNodes(true);
        if (dragging_)
        {
            setMapCursor(getCursor());
            if (IMouseCapture* capture = Services != nullptr ? Services->getMouseCapture() : nullptr)
                capture->ReleaseCapture();
        }
        dragging_ = false;
        break;
    case irr::EMIE_LMOUSE_DOUBLE_CLICK:
        if (const auto hit = hitTest(point))
            flyToGalaxy(*hit);
        invalidateNodes(true);
        // Ends the drag begun by the press, so further mouse moves don't pull the view away from
        // the flight or cancel it.
        dragging_ = false;
        break;
    case irr::EMIE_RMOUSE_PRESSED_DOWN:
        if (!inside || event.MouseInput.Shift)
            break;
        // With select set, a successful call has already changed selected_ when the path is
        // requested below. With Shift held the press is left alone, as the release then marks the
        // galaxy to avoid.
        centreOnGalaxy(currentName_, true);
        if (requestPath(false, selected_))
            invalidateNodes(false);
        return true;
    case irr::EMIE_RMOUSE_LEFT_UP:
        if (!event.MouseInput.Shift)
            break;
        if (const auto hit = hitTest(point))
            AutopilotAvoidGalaxy(*hit, false);
        break;
    case irr::EMIE_MOUSE_WHEEL:
        if (!inside)
            break;
        // Turning the wheel forward lowers the zoom value, which brings the map closer. setZoom
        // does the clamping and moves the slider along.
        setZoom(zoom_ - event.MouseInput.Wheel);
        return true;
    default:
        break;
    }
    return QVGUIGalaxyMapI::OnEvent(event);
}

} // namespace qvgui
