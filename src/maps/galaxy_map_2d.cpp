/*
 * Draws a galaxy map into an off-screen texture, shows that texture on screen, and turns mouse
 * input into panning, zooming, routes and chat links. Changes set flags: the new-frame slot
 * requests nodes and redoes route marks, while draw() lays out, moves the centre, repaints the
 * texture when due and then draws the child elements over it. Nodes arrive later through
 * takeNodes(), which starts a scale transition. Painting and hit testing share one centre and
 * scale, so code that changes either, or the nodes, must also make hits_ forget. Route-mark and
 * centring limits are shared by all maps.
 */
#include "maps/galaxy_map_2d.h"

#include "core/config.h"
#include "core/process_values.h"
#include "gui/bound_values/bound_values.h"
#include "game/autopilot.h"
#include "game/game_status.h"
#include "game/universe/universe_info.h"
#include "gui/toolkit/qvgui_environment.h"
#include "model/objects/husk.h"
#include "rendering/rendering_manager.h"
#include "maps/galaxy_map_size_modes.h"
#include "maps/galaxy_map_tasks.h"
#include "maps/galaxy_map_tooltip.h"
#include "gui/widgets/qvgui_button.h"
#include "gui/widgets/values/qvgui_slider.h"
#include "core/wide_text_rules.h"
#include "game/universe/galaxy_route.h"
#include "net/server_globals.h"
#include "services/game_state.h"
#include "services/game_values.h"

#include <IAttributes.h>
#include <IGUIEnvironment.h>
#include <IVideoDriver.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qvgui
{

namespace
{

// Intervals in milliseconds of game time. They are compared with unsigned differences, so a wrap
// of the clock does no harm.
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
// Lets the first centring through while the clock still reads less than one interval, when
// lastCentring is 0.
bool centredBefore = false;
irr::u32 lastCentring = 0;


// The name the context menu's bindings reach the map by.
constexpr const char* kContextHolder = "galaxyMap2d";
// Same order as the signals arrays in registerSignals() and unregisterSignals(), which pair names
// and signals by index; a change here must be made in both.
constexpr const char* kContextSignals[] = {"map_context_text", "map_context_data", "map_context_popup"};

// The names under which signals and bindings reach the map's slots; the constructor connects two
// of them by text, so those strings must match.
constexpr NamedSlot kGalaxyMapSlots[] = {slotOf<GalaxyMapNewFrameC>(), slotOf<currentGalaxyChangedC>(),
                                         slotOf<OnHideGalC>(), slotOf<OnMenuMapC>()};

} // namespace

QVGUI2DGalaxyMap::QVGUI2DGalaxyMap(IElementEnvironment* environment, IGUIElement* parent, s32 id,
                                   const irr::core::recti& rectangle)
    : QVGUIWindowedGalaxyMap(environment, parent, id, rectangle, 100)
{
    // With another kind of environment there is no driver from here, and the painting methods
    // return early when driver_ is null.
    if (auto* toolkit = dynamic_cast<QVGUIEnvironment*>(environment))
        driver_ = toolkit->getVideoDriver();
    // Holds a reference of its own, since the destructor still needs the driver to remove the
    // map's textures; it is dropped there.
    if (driver_ != nullptr)
        driver_->grab();
    painter_ = std::make_unique<GalaxyMapPainter>(driver_);
    setZoom(1.75f);
    currentGalaxyChanged();
    BindingRegistry& registry = getBindingRegistry();
    registry.AddSlots(kGalaxyMapSlots);
    registry.ConnectToHolder(&bound::NewFrame, this, "GalaxyMapNewFrame");
    registry.ConnectToHolder(&bound::GalaxyChanged, this, "currentGalaxyChanged");
}

QVGUI2DGalaxyMap::~QVGUI2DGalaxyMap()
{
    // Signals are cut first, so none can call a slot while the members below are being taken down.
    // The painter goes next, before the reference to the driver it was given is dropped.
    disconnect_all();
    painter_.reset();
    if (driver_ != nullptr)
    {
        // The tooltip must let go of its image before that texture is removed from the driver.
        setToolTipImage(nullptr);
        for (irr::video::ITexture* target : {renderTarget_, tooltipTarget_})
            if (target != nullptr)
                driver_->removeTexture(target);
        driver_->drop();
    }
}

void QVGUI2DGalaxyMap::registerSignals()
{
    // The base registers first and unregisters last, so this class's entries are added on top of
    // the base's and taken away before them.
    QVGUIWindowedGalaxyMap::registerSignals();
    BindingRegistry& registry = getBindingRegistry();
    registry.AddHolder(kContextHolder, this);
    TextSignal* signals[] = {&map_context_text, &map_context_data, &map_context_popup};
    for (size_t i = 0; i < std::size(signals); ++i)
        registry.AddSignal({kContextHolder, kContextSignals[i]}, signals[i]);
}

void QVGUI2DGalaxyMap::unregisterSignals()
{
    BindingRegistry& registry = getBindingRegistry();
    registry.RemoveHolder(kContextHolder, this);
    TextSignal* signals[] = {&map_context_text, &map_context_data, &map_context_popup};
    for (size_t i = 0; i < std::size(signals); ++i)
        registry.RemoveSignal({kContextHolder, kContextSignals[i]}, signals[i]);
    QVGUIWindowedGalaxyMap::unregisterSignals();
}

irr::u32 QVGUI2DGalaxyMap::now() const
{
    // Without Services time stands at 0, so elapsed-time checks see no progress.
    return Services != nullptr ? Services->getGameTime() : 0;
}

MapView QVGUI2DGalaxyMap::view() const
{
    return MapView{AbsoluteRect.UpperLeftCorner.X, AbsoluteRect.UpperLeftCorner.Y, AbsoluteRect.getWidth(),
                   AbsoluteRect.getHeight(), centreX_, centreY_, scale_};
}

void QVGUI2DGalaxyMap::deserializeAttributes(irr::io::IAttributes* in, irr::io::SAttributeReadWriteOptions* options)
{
    QVGUIWindowedGalaxyMap::deserializeAttributes(in, options);
    // A layout without the attribute resets the flag to false instead of keeping an earlier value.
    staticMap = in->existsAttribute("StaticMap") && in->getAttributeAsBool("StaticMap");
}

void QVGUI2DGalaxyMap::setZoom(float zoom, bool fromSlider)
{
    // The clamped value is what gets compared, stored and saved. The slider is moved even when the
    // zoom turns out unchanged, which brings it back in line after a request beyond the limits;
    // fromSlider skips that when the slider itself is the source.
    const float clamped = ClampMapZoom(zoom);
    if (!fromSlider && zoomSlider_ != nullptr)
        zoomSlider_->setValue(ZoomSliderPosition(clamped), false);
    if (clamped == zoom_)
        return;
    zoom_ = clamped;
    // The drawing scale is the square of the zoom: 1.75 gives 3.0625. During a layer transition it
    // is left alone, because renderMap() steps it towards the new zoom. With scale 0 and no nodes
    // it stays 0 until the first nodes start their transition.
    if (transition_ == LayerTransition::None && (scale_ != 0.0f || !nodes_.empty()))
        scale_ = zoom_ * zoom_;
    hits_.Forget();
    invalidateView();
    if (Config* config = GetConfig())
        slaveJumpMap ? config->SetGuiSJGalaxyMapZoom(zoom_) : config->SetGuiGalaxyMapZoom(zoom_);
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
    // The argument is ignored. While the galaxy list is still arriving, a call less than a second
    // after the last accepted one is dropped, not postponed: after one at 5000, a call at 5400
    // does nothing and one at 6000 passes. Once the list is complete there is no limit.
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
    // Moves the nodes out of the caller's vector, which must not be relied on afterwards. New
    // nodes carry no marks from this map's last pass, so the routes are flagged for marking again.
    nodes_ = std::move(nodes);
    transition_ = LayerTransition::Settling;
    hits_.Forget();
    markRoutes(false);
    invalidateView();
}

void QVGUI2DGalaxyMap::layerChanged(int order)
{
    // A positive order grows the picture, a negative one shrinks it, and 0 ends a running
    // transition.
    transition_ = order > 0 ? LayerTransition::Growing : order < 0 ? LayerTransition::Shrinking : LayerTransition::None;
}

void QVGUI2DGalaxyMap::pathResultTaken()
{
    // A new path changes the route marks and also the jump count in the tooltip. The hovered id is
    // read before the view is invalidated, and buildTooltip() sets it again; the open tooltip is
    // updated only when this map owns it.
    markRoutes(false);
    const int32_t shown = hovered_;
    invalidateView();
    if (shown != 0)
    {
        buildTooltip(shown);
        if (GalaxyMapTooltipShown() && Services != nullptr && Services->getToolTipOwner() == this)
            Services->updateToolTip(this);
    }
}

void QVGUI2DGalaxyMap::markRoutes(bool recompute)
{
    // Two uses: false merely notes that marks are out of date, which is cheap enough to call from
    // anywhere; true, called from the new-frame slot, does the work if it is due.
    if (!recompute)
    {
        routeMarksDirty = true;
        return;
    }
    // A request made within 100 ms of the last pass keeps its flag, so a later frame picks it up
    // and several changes in quick succession cost one pass.
    const irr::u32 time = now();
    if (!routeMarksDirty || time - lastRouteMarks < kRouteMarkInterval)
        return;
    lastRouteMarks = time;
    routeMarksDirty = false;
    // The flag may be cleared without nodes, because takeNodes() sets it again when they arrive.
    if (nodes_.empty())
        return;
    // Marks three things on the nodes: the requested path, the order route, and the autopilot's
    // route turned into pairs starting from the current galaxy.
    MarkGalaxyRoutes(nodes_, path_.pairs, orderRoute_, RouteToPairs(currentId_, {Autopilot().route.begin(), Autopilot().route.end()}));
    invalidateView();
}

bool QVGUI2DGalaxyMap::centreOnGalaxy(const std::string& galaxyName, bool select)
{
    // Refused, with selection and target untouched, when the map is hidden, the limit applies or
    // the name is unknown. The time is noted before the lookup, so a name that is not found also
    // uses up the interval.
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
    // Galaxy positions are scaled by 100 to the units of the map's centre.
    targetX_ = static_cast<float>(galaxy->x * 100.0);
    targetY_ = static_cast<float>(galaxy->y * 100.0);
    // Twice the distance per second: the move takes half a second, after a pause.
    animationSpeed_ = 2.0f * std::hypot(targetX_ - centreX_, targetY_ - centreY_);
    // The pause is 250 ms plus the speed, capped at another 250. A target 50 units away gives
    // speed 100 and a pause of 350 ms; one 400 units away gives speed 800 and the full 500 ms.
    animationStart_ = time + static_cast<irr::u32>(std::min(static_cast<int>(animationSpeed_), 250)) + 250;
    // Stepping counts from the end of the pause; otherwise the first step would include the
    // waiting time and jump ahead.
    lastAnimationStep_ = animationStart_;
    animating_ = true;
    invalidateView();
    return true;
}

std::optional<int32_t> QVGUI2DGalaxyMap::hitTest(irr::core::position2di point)
{
    return hits_.Test(nodes_, view(), point.X, point.Y);
}

void QVGUI2DGalaxyMap::GalaxyMapNewFrame()
{
    // The map's dialog closed: its tooltip and the shade go, and the next draw applies the mode's chrome again.
    checkHidden();
    // The flag is cleared only when the task accepts the request, so a refused one is tried again
    // next frame.
    if (nodesDirty_)
    {
        const bool slaveJump = slaveJumpMap;
        const bool regionColours = (ServerFeaturesHigh.load() & kRegionColoursFeature) != 0;
        // The callback captures which kind of map asked, not the map itself, and looks it up on
        // delivery. The map may have been destroyed by then, in which case the nodes are dropped.
        if (SharedGalaxyNodeTask()->Request(layer_, regionColours, [slaveJump](std::vector<GalaxyMapNode>& nodes) {
                if (auto* map = dynamic_cast<QVGUI2DGalaxyMap*>(FindGalaxyMap(slaveJump)))
                    map->takeNodes(nodes);
            }))
            nodesDirty_ = false;
    }
    markRoutes(true);
}

void QVGUI2DGalaxyMap::animateCentre()
{
    const irr::u32 time = now();
    // The start lies in the future during the pause, so the unsigned difference is read as signed:
    // time 1000 with start 1500 gives -500 and waits.
    if (!animating_ || static_cast<int32_t>(time - animationStart_) < 0)
        return;
    const float seconds = static_cast<float>(time - lastAnimationStep_) / 1000.0f;
    lastAnimationStep_ = time;
    const float dx = targetX_ - centreX_;
    const float dy = targetY_ - centreY_;
    const float remaining = std::hypot(dx, dy);
    const float step = animationSpeed_ * seconds;
    // A step that would reach or pass the target lands exactly on it. A distance of 0 ends here
    // too, which keeps the division below away from zero.
    if (remaining * remaining <= step * step || remaining == 0.0f)
    {
        centreX_ = targetX_;
        centreY_ = targetY_;
        animating_ = false;
        invalidateView();
    }
    else
    {
        centreX_ += dx / remaining * step;
        centreY_ += dy / remaining * step;
        // Redrawn at most every 50 ms while moving.
        if (time - lastRedraw_ > 50)
            lastRedraw_ = time - (kRedrawInterval - 50);
    }
    hits_.Forget();
}

bool QVGUI2DGalaxyMap::OnEvent(const irr::SEvent& event)
{
    // Losing focus ends a drag, since the button's release may go to another element.
    if (event.EventType == irr::EET_GUI_EVENT && event.GUIEvent.EventType == irr::gui::EGET_ELEMENT_FOCUS_LOST)
    {
        panning_ = false;
        return QVGUIGalaxyMapI::OnEvent(event);
    }
    if (event.EventType == irr::EET_GUI_EVENT && event.GUIEvent.EventType == irr::gui::EGET_BUTTON_CLICKED)
    {
        const irr::gui::IGUIElement* caller = event.GUIEvent.Caller;
        if (caller == layerUp_ || caller == layerDown_)
        {
            // Changing layers by hand also switches centring off. The node request reads the layer
            // at the next new frame, so it uses the one chosen below; a step that is not possible
            // passes the event on.
            invalidateNodes(true);
            setCentringMode(false);
            if (!stepLayer(caller == layerUp_ ? 1 : -1))
                return QVGUIGalaxyMapI::OnEvent(event);
            return true;
        }
        if (caller == centring_)
        {
            setCentringMode(!centringMode_);
            return true;
        }
        if (sizeButtonEvent(caller))
            return true;
    }
    if (event.EventType == irr::EET_GUI_EVENT && event.GUIEvent.EventType == EGET_SLIDER_CHANGED &&
        event.GUIEvent.Caller == zoomSlider_ && zoomSlider_ != nullptr)
    {
        setZoom(ZoomFromSliderPosition(zoomSlider_->getValue()), true);
        return true;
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
        // A drag remembers where it began, both the mouse point and the map's centre.
        panning_ = true;
        pressPoint_ = point;
        pressCentreX_ = centreX_;
        pressCentreY_ = centreY_;
        return true;
    case irr::EMIE_LMOUSE_LEFT_UP:
        if (!panning_)
            if (const auto hit = hitTest(point))
                pickGalaxy(*hit);
        panning_ = false;
        return false;
    case irr::EMIE_MOUSE_MOVED:
        // The centre is worked out from the start of the drag, not from the last move, so rounding
        // does not add up. At scale 3.0625, dragging 49 pixels right moves the centre 16 units
        // left. The scale check prevents a division by zero, and a mouse that has not moved leaves
        // centring on.
        if (panning_ && point != pressPoint_ && scale_ > 0.0f)
        {
            centreX_ = pressCentreX_ - static_cast<float>(point.X - pressPoint_.X) / scale_;
            centreY_ = pressCentreY_ - static_cast<float>(point.Y - pressPoint_.Y) / scale_;
            centringMode_ = false;
            if (centring_ != nullptr)
                centring_->setPressed(false);
            viewPlaced_ = true;
            // A running move to a galaxy would otherwise pull the centre away from the mouse.
            animating_ = false;
            hits_.Forget();
            invalidateView();
        }
        return false;
    case irr::EMIE_MOUSE_WHEEL:
        if (!inside)
            break;
        // One wheel step is 0.05 of zoom: from 1.75 to 1.80, the scale goes from 3.0625 to 3.24.
        setZoom(zoom_ + event.MouseInput.Wheel * 0.05f);
        return true;
    case irr::EMIE_LMOUSE_DOUBLE_CLICK:
        if (const auto hit = hitTest(point))
            flyToGalaxy(*hit);
        panning_ = false;
        return true;
    case irr::EMIE_RMOUSE_LEFT_UP:
        if (!inside)
            break;
        if (const auto hit = hitTest(point))
        {
            // With Shift the galaxy under the mouse goes straight to the autopilot's avoid
            // handling; without it the menu opens, and a click on empty space opens nothing.
            if (event.MouseInput.Shift)
                AutopilotAvoidGalaxy(*hit, false);
            else
                openContextMenu(point);
        }
        return true;
    case irr::EMIE_MMOUSE_PRESSED_DOWN:
        if (const auto hit = hitTest(point))
            shareGalaxyToChat(*hit);
        return false;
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
    // The dialog is built on first use: its first draw applies the stored size mode and zoom.
    if (!savedViewApplied_)
    {
        savedViewApplied_ = true;
        applySavedView();
    }
    // The order matters: layout fixes the rectangle that the texture is sized by, the centre moves
    // before it is painted, and the base draws the child elements after the map so that they lie
    // on top.
    relayout();
    animateCentre();
    renderMap();
    emitTitle();
    QVGUIGalaxyMapI::draw();
    checkHover();
}

GalaxyPaintView QVGUI2DGalaxyMap::paintView() const
{
    GalaxyPaintView paint;
    paint.width = AbsoluteRect.getWidth();
    paint.height = AbsoluteRect.getHeight();
    paint.centreX = centreX_;
    paint.centreY = centreY_;
    paint.scale = scale_;
    paint.selected = selected_;
    paint.current = currentId_;
    paint.layerId = layer_.value_or(0);
    // Without a player ship, or with one that is no Husk, the team is 0.
    const auto* ship = dynamic_cast<const Husk*>(GetPlayerShip());
    paint.playerTeam = ship != nullptr ? ship->m_teamId : 0;
    if (const auto beacons = GetGalaxyMapHooks().transwarpBeacons)
        paint.beacons = beacons();
    paint.skin = Services != nullptr ? Services->getSkinOfType(0) : nullptr;
    return paint;
}

void QVGUI2DGalaxyMap::renderMap()
{
    if (driver_ == nullptr)
        return;
    // A negative width or height would become a huge unsigned size, so it is cut to 0, for which
    // no texture is made.
    const irr::core::dimension2du size(static_cast<irr::u32>(std::max(0, AbsoluteRect.getWidth())),
                                       static_cast<irr::u32>(std::max(0, AbsoluteRect.getHeight())));
    if (renderTarget_ != nullptr && renderTarget_->getSize() != size)
    {
        driver_->removeTexture(renderTarget_);
        renderTarget_ = nullptr;
    }
    if (renderTarget_ == nullptr && size.Width > 0 && size.Height > 0)
    {
        char name[64];
        // The object's address keeps the texture names of several maps apart in the driver.
        std::snprintf(name, sizeof name, "galaxy_map_render_target_%p", static_cast<void*>(this));
        renderTarget_ = driver_->addRenderTargetTexture(size, name, irr::video::ECF_A8R8G8B8);
        projection_.buildProjectionMatrixPerspectiveFovLH(irr::core::PI / 4.0f,
                                                          static_cast<float>(size.Width) / static_cast<float>(size.Height),
                                                          0.0f, 5000.0f);
        // The new texture holds no picture yet, so it must not wait for the regular repaint.
        invalidateView();
    }
    if (transition_ != LayerTransition::None)
    {
        scale_ = StepLayerTransition(transition_, scale_, zoom_);
        hits_.Forget();
        invalidateView();
    }
    if (renderTarget_ == nullptr || nodes_.empty())
        return;
    const irr::u32 time = now();
    // The picture is reused between repaints, at most about a second while nothing asks for one. A
    // last redraw of 0 means one is due at once, which is why a clock reading of 0 is stored as 1.
    if (lastRedraw_ == 0 || time - lastRedraw_ > kRedrawInterval)
    {
        // Cleared to full transparency, so whatever lies behind the map shows through when the
        // picture is blended below. The target is set back afterwards without clearing, which
        // preserves what the frame has already drawn.
        driver_->setRenderTarget(renderTarget_, true, true, irr::video::SColor(0));
        lastRedraw_ = time == 0 ? 1 : time;
        painter_->PaintMap(nodes_, paintView(), teamFlags_);
        renderTarget_->regenerateMipMapLevels();
        driver_->setRenderTarget(nullptr, false, false);
    }
    driver_->draw2DImage(renderTarget_, AbsoluteRect.UpperLeftCorner,
                         irr::core::recti(0, 0, static_cast<s32>(size.Width), static_cast<s32>(size.Height)),
                         &AbsoluteClippingRect, irr::video::SColor(0xFFFFFFFF), true);
    rendering::ResetVideoDriverState(*driver_);
}

void QVGUI2DGalaxyMap::paintTooltipImage(const GalaxyMapNode& node)
{
    if (driver_ == nullptr)
        return;
    // Made on the first tooltip and reused for later ones; the destructor removes it.
    if (tooltipTarget_ == nullptr)
    {
        char name[64];
        std::snprintf(name, sizeof name, "galaxy_map_tooltip_render_target_%p", static_cast<void*>(this));
        tooltipTarget_ = driver_->addRenderTargetTexture(irr::core::dimension2du(128, 128), name,
                                                         irr::video::ECF_A8R8G8B8);
        if (tooltipTarget_ == nullptr)
            return;
    }
    setToolTipImage(tooltipTarget_);
    driver_->setRenderTarget(tooltipTarget_, true, true, irr::video::SColor(0));
    // Starts from the map's own view for selection, team and beacons, then replaces size and scale
    // with fixed values, so the map's zoom does not affect the tooltip picture.
    GalaxyPaintView paint = paintView();
    paint.width = paint.height = 128;
    paint.scale = 3.24f;
    paint.tooltip = true;
    painter_->PaintTooltip(node, nodes_, paint, teamFlags_);
    tooltipTarget_->regenerateMipMapLevels();
    driver_->setRenderTarget(nullptr, false, false);
    rendering::ResetVideoDriverState(*driver_);
}

void QVGUI2DGalaxyMap::buildTooltip(int32_t galaxyId)
{
    if (nodes_.empty())
        return;
    const GalaxyRecord galaxy = GetGalaxy(galaxyId);
    // Set before the node is looked up, so a galaxy that is not among the nodes still counts as
    // hovered although its tooltip is not built.
    hovered_ = galaxyId;
    const auto node = std::find_if(nodes_.begin(), nodes_.end(),
                                   [galaxyId](const GalaxyMapNode& n) { return n.galaxyId == galaxyId; });
    if (node == nodes_.end())
        return;
    paintTooltipImage(*node);
    if (auto* window = getParent())
    {
        // A window whose left edge is at 400 gives 398, at least 270, so the tooltip's x is -398.
        // With the left edge at 100 the result is 98, too little, and the tooltip goes 2 pixels
        // beyond the right edge.
        const irr::core::recti frame = window->getRelativePosition();
        ToolTipPosition = std::abs(2 - frame.UpperLeftCorner.X) >= 270
                              ? irr::core::position2di(2 - frame.UpperLeftCorner.X, 2 - frame.UpperLeftCorner.Y)
                              : irr::core::position2di(frame.LowerRightCorner.X + 2, frame.UpperLeftCorner.Y - 2);
    }
    GalaxyTooltipFacts facts;
    selectionJumps(galaxyId, facts.jumps, facts.noValidPath);
    facts.connectsLayers = (node->flags & kLayerBits) != 0;
    facts.qualityShown = (ServerFeaturesHigh.load() & kRegionColoursFeature) != 0;
    setToolTipBodyText(WidenBytes(GalaxyTooltipBody(galaxy, facts)).c_str());
    setToolTipText(WidenBytes(galaxy.name).c_str());
}

void QVGUI2DGalaxyMap::openContextMenu(irr::core::position2di point)
{
    // A hit becomes the selection because the chosen entry comes back later in OnMenuMap(), which
    // acts on the selected galaxy. Without a hit the former selection stays.
    const std::optional<int32_t> hit = hitTest(point);
    if (hit)
        selected_ = *hit;
    const GalaxyRecord galaxy = GetGalaxy(selected_);
    const GalaxyContextMenu menu = BuildGalaxyContextMenu(hit.has_value(), galaxy.owningTeamId, point.X, point.Y,
                                                          [](const char* id) { return std::wstring(GalaxyMapString(id).c_str()); });
    // Texts and data go out before the position, so the menu has its entries when it is told to
    // pop up.
    map_context_text.emit(menu.texts.c_str());
    map_context_data.emit(menu.data.c_str());
    map_context_popup.emit(menu.position.c_str());
}

void QVGUI2DGalaxyMap::OnMenuMap(const irr::core::stringw& data)
{
    // Data that names no known entry is ignored.
    const std::optional<GalaxyMenuEntry> entry = ParseGalaxyMenuEntry(data.c_str());
    if (!entry)
        return;
    switch (*entry)
    {
    case GalaxyMenuEntry::Autopilot:
        invalidateView();
        requestPath(false, selected_);
        AutopilotToGalaxy(selected_);
        break;
    case GalaxyMenuEntry::AvoidGalaxy:
        // The flag tells the two avoid entries apart: false for the galaxy alone, true for its
        // team.
        AutopilotAvoidGalaxy(selected_, false);
        break;
    case GalaxyMenuEntry::AvoidTeam:
        AutopilotAvoidGalaxy(selected_, true);
        break;
    case GalaxyMenuEntry::ShareToChat:
        shareGalaxyToChat(selected_);
        break;
    }
}

void QVGUI2DGalaxyMap::shareGalaxyToChat(int32_t galaxyId)
{
    const auto share = GetGalaxyMapHooks().shareToChat;
    if (share == nullptr)
        return;
    const GalaxyRecord galaxy = GetGalaxy(galaxyId);
    // A record with id 0 stands for a galaxy that was not found and is shared as "@[Unknown
    // Galaxy]".
    share(L"@[" + WidenBytes(galaxy.id != 0 ? galaxy.name : std::string("Unknown Galaxy")) + L"]");
}

} // namespace qvgui
