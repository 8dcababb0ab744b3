#include "maps/galaxy_map_2d.h"

#include "core/config.h"
#include "core/process_values.h"
#include "gui/bound_values/bound_values.h"
#include "game/autopilot.h"
#include "game/universe/universe_info.h"
#include "maps/galaxy_map_tasks.h"
#include "net/server_globals.h"
#include "services/game_state.h"
#include "services/game_values.h"

#include <IAttributes.h>
#include <IGUIEnvironment.h>
#include <IVideoDriver.h>

#include <algorithm>
#include <cmath>

namespace qvgui
{

namespace
{

constexpr irr::u32 kNodeRequestInterval = 1000;
constexpr irr::u32 kCentringInterval = 1000;
constexpr irr::u32 kRouteMarkInterval = 100;
constexpr irr::u32 kRedrawInterval = 1000;
// The server colours the star map by region.
constexpr uint32_t kRegionColoursFeature = 0x8000;

// Shared by every 2D map: the route marks are recomputed for all of them together, and centring while the
// galaxy list is still arriving is limited for all.
bool routeMarksDirty = true;
irr::u32 lastRouteMarks = 0;
bool centredBefore = false;
irr::u32 lastCentring = 0;

constexpr NamedSlot kGalaxyMapSlots[] = {slotOf<GalaxyMapNewFrameC>(), slotOf<currentGalaxyChangedC>()};

irr::video::SColor LinkColour(uint32_t flags)
{
    if ((flags & kOnPath) && (flags & kOnAutopilotRoute))
        return irr::video::SColor(0xFFFF8000);
    if (flags & kOnPath)
        return irr::video::SColor(0xFFFFFF00);
    if (flags & kOnAutopilotRoute)
        return irr::video::SColor(0xFFFF0000);
    if (flags & kOnOrderRoute)
        return irr::video::SColor(0xFF00FF00);
    return irr::video::SColor(0x80A0A0FF);
}

} // namespace

QVGUI2DGalaxyMap::QVGUI2DGalaxyMap(IElementEnvironment* environment, IGUIElement* parent, s32 id,
                                   const irr::core::recti& rectangle)
    : QVGUIGalaxyMapI(environment, parent, id, rectangle)
{
    setZoom(1.75f);
    currentGalaxyChanged();
    BindingRegistry& registry = getBindingRegistry();
    registry.AddSlots(kGalaxyMapSlots);
    registry.ConnectToHolder(&bound::NewFrame, this, "GalaxyMapNewFrame");
    registry.ConnectToHolder(&bound::GalaxyChanged, this, "currentGalaxyChanged");
}

QVGUI2DGalaxyMap::~QVGUI2DGalaxyMap()
{
    disconnect_all();
}

irr::u32 QVGUI2DGalaxyMap::now() const
{
    return Services != nullptr ? Services->getGameTime() : 0;
}

MapView QVGUI2DGalaxyMap::view() const
{
    return MapView{AbsoluteRect.UpperLeftCorner.X, AbsoluteRect.UpperLeftCorner.Y, AbsoluteRect.getWidth(),
                   AbsoluteRect.getHeight(), centreX_, centreY_, scale_};
}

void QVGUI2DGalaxyMap::deserializeAttributes(irr::io::IAttributes* in, irr::io::SAttributeReadWriteOptions* options)
{
    QVGUIGalaxyMapI::deserializeAttributes(in, options);
    slaveJumpMap = in->existsAttribute("slaveJumpGM") && in->getAttributeAsBool("slaveJumpGM");
    staticMap = in->existsAttribute("StaticMap") && in->getAttributeAsBool("StaticMap");
}

void QVGUI2DGalaxyMap::applySavedView()
{
    if (Config* config = GetConfig())
    {
        const float stored = slaveJumpMap ? config->Settings().guiSJGalaxyMapZoom : config->Settings().guiGalaxyMapZoom;
        setZoom(stored);
        // A stored value outside the range is written back clamped even when the map already shows it.
        if (stored != zoom_)
            slaveJumpMap ? config->SetGuiSJGalaxyMapZoom(zoom_) : config->SetGuiGalaxyMapZoom(zoom_);
    }
    currentGalaxyChanged();
}

void QVGUI2DGalaxyMap::setZoom(float zoom)
{
    const float clamped = ClampMapZoom(zoom);
    if (clamped == zoom_)
        return;
    zoom_ = clamped;
    if (scale_ != 0.0f || !nodes_.empty())
        scale_ = zoom_ * zoom_;
    hits_.Forget();
    invalidateView();
    if (Config* config = GetConfig())
        slaveJumpMap ? config->SetGuiSJGalaxyMapZoom(zoom_) : config->SetGuiGalaxyMapZoom(zoom_);
}

void QVGUI2DGalaxyMap::setLayer(std::optional<int32_t> layerId)
{
    if (layerId == layer_)
        return;
    layer_ = layerId;
    invalidateNodes(true);
}

void QVGUI2DGalaxyMap::releaseNodes()
{
    nodes_.clear();
    layer_.reset();
    hits_.Forget();
    StartNewGalaxyNodeGeneration();
}

void QVGUI2DGalaxyMap::avoidSetsChanged()
{
    markRoutes(false);
    path_.target = 0;
    invalidateNodes(true);
}

void QVGUI2DGalaxyMap::invalidateNodes(bool)
{
    const irr::u32 time = now();
    if (!galaxyListComplete && nodeRequestMade_ && time - lastNodeRequest_ < kNodeRequestInterval)
        return;
    nodeRequestMade_ = true;
    lastNodeRequest_ = time;
    nodesDirty_ = true;
    invalidateView();
}

void QVGUI2DGalaxyMap::takeNodes(std::vector<GalaxyMapNode>& nodes)
{
    nodes_ = std::move(nodes);
    if (scale_ == 0.0f)
        scale_ = zoom_ * zoom_;
    hits_.Forget();
    markRoutes(false);
    invalidateView();
}

bool QVGUI2DGalaxyMap::requestPath(bool force, int32_t target)
{
    switch (RequestGalaxyPath(path_, currentId_, target, force, GameState >= kGameStateInGame))
    {
    case PathRequest::Refused:
        return false;
    case PathRequest::Updated:
        markRoutes(false);
        return true;
    case PathRequest::SearchNeeded:
        break;
    }
    const bool slaveJump = slaveJumpMap;
    const QVGUIGalaxyMapI* requester = this;
    if (!GalaxyPathTask::Launch(currentId_, path_.target, [slaveJump, requester](std::vector<int32_t>& route)
                                { DeliverGalaxyPath(slaveJump, route, requester); }))
        path_.searchRunning = false;
    return true;
}

void QVGUI2DGalaxyMap::setPathResult(std::vector<int32_t>& galaxies)
{
    const bool askAgain = ApplyGalaxyPathResult(path_, galaxies);
    galaxies.clear();
    markRoutes(false);
    invalidateView();
    if (askAgain)
        requestPath(false, path_.wantedTarget);
}

void QVGUI2DGalaxyMap::markRoutes(bool recompute)
{
    if (!recompute)
    {
        routeMarksDirty = true;
        return;
    }
    const irr::u32 time = now();
    if (!routeMarksDirty || time - lastRouteMarks < kRouteMarkInterval)
        return;
    lastRouteMarks = time;
    routeMarksDirty = false;
    if (nodes_.empty())
        return;
    MarkGalaxyRoutes(nodes_, path_.pairs, orderRoute_, RouteToPairs(currentId_, {Autopilot().route.begin(), Autopilot().route.end()}));
    invalidateView();
}

void QVGUI2DGalaxyMap::currentGalaxyChanged()
{
    if (!slaveJumpMap)
    {
        currentId_ = CurrentGalaxyId;
        currentName_ = CurrentGalaxyName;
    }
    if (!layer_ && currentId_ != 0)
    {
        const GalaxyRecord galaxy = GetGalaxy(currentId_);
        if (galaxy.id != 0)
            setLayer(galaxy.regionId);
    }
    if (centringMode_ || !centredOnce_)
        if (centreOnGalaxy(currentName_, false))
            centredOnce_ = true;
    requestPath(true, selected_);
}

bool QVGUI2DGalaxyMap::centreOnGalaxy(const std::string& galaxyName, bool select)
{
    if (!isVisible())
        return false;
    const irr::u32 time = now();
    if (!galaxyListComplete && centredBefore && time - lastCentring < kCentringInterval)
        return false;
    centredBefore = true;
    lastCentring = time;
    const std::optional<GalaxyRecord> galaxy = FindGalaxyByName(galaxyName);
    if (!galaxy)
        return false;
    setLayer(galaxy->regionId);
    if (select)
        selected_ = galaxy->id;
    targetX_ = static_cast<float>(galaxy->x * 100.0);
    targetY_ = static_cast<float>(galaxy->y * 100.0);
    animating_ = true;
    invalidateView();
    return true;
}

bool QVGUI2DGalaxyMap::selectGalaxy(const std::string& galaxyName)
{
    if (!isVisible())
        return false;
    const std::optional<GalaxyRecord> galaxy = FindGalaxyByName(galaxyName);
    if (!galaxy)
        return false;
    selected_ = galaxy->id;
    invalidateView();
    return true;
}

void QVGUI2DGalaxyMap::setOriginGalaxy(int32_t galaxyId, const std::string& galaxyName)
{
    currentId_ = galaxyId;
    currentName_ = galaxyName;
    currentGalaxyChanged();
}

void QVGUI2DGalaxyMap::setOrderRoute(const GalaxyPairs& route)
{
    if (&route != &orderRoute_)
        orderRoute_ = route;
    markRoutes(false);
}

void QVGUI2DGalaxyMap::setCentringMode(bool on)
{
    centringMode_ = on;
    if (on)
        centreOnGalaxy(currentName_, false);
}

std::optional<int32_t> QVGUI2DGalaxyMap::hitTest(irr::core::position2di point)
{
    return hits_.Test(nodes_, view(), point.X, point.Y);
}

void QVGUI2DGalaxyMap::GalaxyMapNewFrame()
{
    if (nodesDirty_)
    {
        const bool slaveJump = slaveJumpMap;
        const bool regionColours = (ServerFeaturesHigh.load() & kRegionColoursFeature) != 0;
        if (SharedGalaxyNodeTask()->Request(layer_, regionColours, [slaveJump](std::vector<GalaxyMapNode>& nodes) {
                if (auto* map = dynamic_cast<QVGUI2DGalaxyMap*>(FindGalaxyMap(slaveJump)))
                    map->takeNodes(nodes);
            }))
            nodesDirty_ = false;
    }
    markRoutes(true);
    if (animating_)
    {
        // Half the remaining way each frame; close enough ends the move.
        centreX_ += (targetX_ - centreX_) * 0.5f;
        centreY_ += (targetY_ - centreY_) * 0.5f;
        if (std::fabs(targetX_ - centreX_) < 0.5f && std::fabs(targetY_ - centreY_) < 0.5f)
        {
            centreX_ = targetX_;
            centreY_ = targetY_;
            animating_ = false;
        }
        hits_.Forget();
        invalidateView();
    }
}

bool QVGUI2DGalaxyMap::OnEvent(const irr::SEvent& event)
{
    if (event.EventType == irr::EET_GUI_EVENT && event.GUIEvent.EventType == irr::gui::EGET_ELEMENT_FOCUS_LOST)
    {
        panning_ = false;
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
        panning_ = true;
        pressPoint_ = point;
        pressCentreX_ = centreX_;
        pressCentreY_ = centreY_;
        return true;
    case irr::EMIE_LMOUSE_LEFT_UP:
        if (!panning_)
            if (const auto hit = hitTest(point))
            {
                selected_ = *hit;
                invalidateView();
                requestPath(false, *hit);
            }
        panning_ = false;
        return false;
    case irr::EMIE_MOUSE_MOVED:
        if (panning_ && point != pressPoint_ && scale_ > 0.0f)
        {
            centreX_ = pressCentreX_ - static_cast<float>(point.X - pressPoint_.X) / scale_;
            centreY_ = pressCentreY_ - static_cast<float>(point.Y - pressPoint_.Y) / scale_;
            centringMode_ = false;
            centredOnce_ = true;
            animating_ = false;
            hits_.Forget();
            invalidateView();
        }
        return false;
    case irr::EMIE_MOUSE_WHEEL:
        if (!inside)
            break;
        setZoom(zoom_ + event.MouseInput.Wheel * 0.05f);
        return true;
    case irr::EMIE_LMOUSE_DOUBLE_CLICK:
        if (const auto hit = hitTest(point))
        {
            selected_ = *hit;
            invalidateView();
            requestPath(false, *hit);
            if (!slaveJumpMap)
                AutopilotToGalaxy(*hit);
        }
        panning_ = false;
        return true;
    case irr::EMIE_RMOUSE_LEFT_UP:
        if (!inside)
            break;
        if (event.MouseInput.Shift)
            if (const auto hit = hitTest(point))
                AutopilotAvoidGalaxy(*hit, false);
        return true;
    case irr::EMIE_RMOUSE_DOUBLE_CLICK:
        if (!inside)
            break;
        centreOnGalaxy(currentName_, true);
        requestPath(false, selected_);
        return true;
    default:
        break;
    }
    return QVGUIGalaxyMapI::OnEvent(event);
}

void QVGUI2DGalaxyMap::draw()
{
    if (!isVisible())
        return;
    irr::gui::IGUIEnvironment* engine = Services != nullptr ? Services->getEngineEnvironment() : nullptr;
    irr::video::IVideoDriver* driver = engine != nullptr ? engine->getVideoDriver() : nullptr;
    if (driver != nullptr && scale_ > 0.0f)
    {
        const MapView v = view();
        const auto toScreen = [&](float x, float y)
        {
            return irr::core::position2di(
                static_cast<s32>(std::lround((x * 100.0f - v.centreX) * v.scale + v.left + v.width * 0.5f)),
                static_cast<s32>(std::lround((y * 100.0f - v.centreY) * v.scale + v.top + v.height * 0.5f)));
        };
        driver->draw2DRectangle(irr::video::SColor(0xC0000010), AbsoluteClippingRect);
        for (const GalaxyMapNode& node : nodes_)
            for (const GalaxyLink& link : node.links)
            {
                // Each link once, from its lower id; unknown galaxies are not drawn.
                if (link.flags & kLinkTargetMissing || link.targetId < node.galaxyId)
                    continue;
                const auto target = std::lower_bound(nodes_.begin(), nodes_.end(), link.targetId,
                                                     [](const GalaxyMapNode& n, int32_t id) { return n.galaxyId < id; });
                if (target == nodes_.end() || target->galaxyId != link.targetId)
                    continue;
                driver->draw2DLine(toScreen(node.x, node.y), toScreen(target->x, target->y), LinkColour(link.flags));
            }
        const s32 half = std::clamp(static_cast<s32>(v.scale * 5.0f), 4, 15);
        for (const GalaxyMapNode& node : nodes_)
        {
            const irr::core::position2di at = toScreen(node.x, node.y);
            irr::core::recti box(at.X - half / 2, at.Y - half / 2, at.X + half / 2 + 1, at.Y + half / 2 + 1);
            box.clipAgainst(AbsoluteClippingRect);
            if (!box.isValid())
                continue;
            if (node.galaxyId == selected_ || node.galaxyId == currentId_)
            {
                irr::core::recti ring(box.UpperLeftCorner - irr::core::position2di(2, 2),
                                      box.LowerRightCorner + irr::core::position2di(2, 2));
                ring.clipAgainst(AbsoluteClippingRect);
                driver->draw2DRectangle(irr::video::SColor(node.galaxyId == selected_ ? 0xFFFFFF00 : 0xFF00FF00), ring);
            }
            driver->draw2DRectangle(irr::video::SColor(node.colour), box);
        }
        lastRedraw_ = now() == 0 ? 1 : now();
    }
    QVGUIGalaxyMapI::draw();
}

} // namespace qvgui
