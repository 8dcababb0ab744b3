/*
 * Drives the 2D map inside its dialog: its buttons and zoom slider, the window's size modes, the
 * tooltip, the selected galaxy with its path, and the layer shown. A size change goes through
 * setSizeMode, which moves the parent window; relayout later notices the new frame, fits the map
 * and its panels into it and decides whether the player did the resizing. skipNextRelayout_,
 * reapplyMode_ and relayoutPending_ carry that decision between the calls. Picking a galaxy or
 * changing the current one leads to requestPath, and a background search returns its route through
 * setPathResult. slaveJumpMap switches the settings, title, origin and flight action used.
 */
#include "maps/galaxy_map_windowed.h"

#include "core/config.h"
#include "game/autopilot.h"
#include "game/universe/galaxy_route.h"
#include "game/universe/universe_info.h"
#include "gui/skin/qvgui_sprite_bank.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/widgets/qvgui_animators.h"
#include "gui/widgets/qvgui_button.h"
#include "gui/widgets/values/qvgui_slider.h"
#include "gui/widgets/qvgui_window.h"
#include "maps/galaxy_map_size_modes.h"
#include "maps/galaxy_map_tasks.h"
#include "maps/galaxy_map_tooltip.h"
#include "services/game_state.h"
#include "services/game_values.h"

#include <IAttributes.h>

namespace qvgui
{

namespace
{


constexpr s32 kMapButtonSize = 30;
constexpr s32 kButtonGap = 2;
constexpr s32 kSliderWidth = 22;

// sprite is a base name: AddMapButton appends "_highlighted" for the pointer-over state and
// "_active" for the pressed one, so the atlas needs all three.
struct ButtonLook
{
    const wchar_t* tooltip;
    const char* sprite;
};
constexpr ButtonLook kSideButtons[] = {
    {L"Move up a layer.", "layer_up"}, {L"Move down a layer.", "layer_down"}, {L"Toggle centering mode.", "center"}};
constexpr ButtonLook kSizeButtons[] = {
    {L"Normal Size", "times_one"}, {L"Double Size", "times_two"}, {L"Full Screen", "full_screen"}};

QVGUIButton* AddMapButton(IElementEnvironment* environment, QVGUIContainer* panel, QVGUISpriteBank* bank,
                          const ButtonLook& look, bool pushButton)
{
    auto* button = new QVGUIButton(environment, panel, -1, false,
                                   irr::core::recti(0, 0, kMapButtonSize, kMapButtonSize));
    // The panel holds its own reference to its new child, so the creating one is given back. The
    // returned pointer is not owned and lasts only as long as the panel keeps the button.
    button->drop();
    button->setToolTipText(look.tooltip);
    button->setDrawBorder(false);
    button->setIsPushButton(pushButton);
    if (bank != nullptr)
    {
        button->setAtlasSpriteBank(bank);
        const std::string name = look.sprite;
        const irr::video::SColor white(0xFFFFFFFF);
        button->setSprite(irr::gui::EGBS_BUTTON_UP, bank->getSpriteIndex(name.c_str()), white, false);
        button->setSprite(irr::gui::EGBS_BUTTON_MOUSE_OVER, bank->getSpriteIndex((name + "_highlighted").c_str()),
                          white, false);
        button->setSprite(irr::gui::EGBS_BUTTON_DOWN, bank->getSpriteIndex((name + "_active").c_str()), white, false);
    }
    return button;
}

QVGUIContainer* AddPanel(IElementEnvironment* environment, QVGUIWindowedGalaxyMap* map)
{
    // Starts empty; placePanels gives the panel its size once the map has been laid out.
    auto* panel = new QVGUIContainer(environment, map, irr::core::recti(0, 0, 0, 0));
    panel->drop();
    return panel;
}

} // namespace

QVGUIWindowedGalaxyMap::QVGUIWindowedGalaxyMap(IElementEnvironment* environment, IGUIElement* parent, s32 id,
                                               const irr::core::recti& rectangle, s32 sliderMax)
    : QVGUIGalaxyMapI(environment, parent, id, rectangle)
{
    buildButtons(sliderMax);
}

void QVGUIWindowedGalaxyMap::buildButtons(s32 sliderMax)
{
    QVGUISpriteBank* bank = nullptr;
    if (auto* toolkit = dynamic_cast<QVGUIEnvironment*>(getElementEnvironment()))
    {
        // The bank is looked up by name first, so a second map reuses the loaded atlas. Without a
        // bank the buttons are still made and work, just without sprites.
        bank = toolkit->getToolkitSpriteBank("galaxy_map_buttons");
        if (bank == nullptr)
        {
            bank = toolkit->addEmptyToolkitSpriteBank("galaxy_map_buttons");
            if (bank != nullptr)
                bank->loadAtlas("UI/Images/Map/map_buttons.txa", false);
        }
    }
    IElementEnvironment* environment = getElementEnvironment();
    sidePanel_ = AddPanel(environment, this);
    layerUp_ = AddMapButton(environment, sidePanel_, bank, kSideButtons[0], false);
    layerDown_ = AddMapButton(environment, sidePanel_, bank, kSideButtons[1], false);
    centring_ = AddMapButton(environment, sidePanel_, bank, kSideButtons[2], true);
    centring_->setPressed(true);
    zoomSlider_ = new QVGUISlider(environment, sidePanel_);
    zoomSlider_->drop();
    zoomSlider_->setHorizontal(false);
    zoomSlider_->setMax(sliderMax);
    zoomSlider_->setValue(sliderMax, false);
    topPanel_ = AddPanel(environment, this);
    // The index doubles as the size mode (0 normal, 1 double, 2 full), on which updateSizeButtons
    // and sizeButtonEvent rely, so kSizeButtons must keep the order of GalaxyMapSizeMode.
    for (int mode = 0; mode < 3; ++mode)
        sizeButtons_[mode] = AddMapButton(environment, topPanel_, bank, kSizeButtons[mode], true);
}

void QVGUIWindowedGalaxyMap::placePanels()
{
    const s32 w = RelativeRect.getWidth();
    const s32 h = RelativeRect.getHeight();
    const s32 b = kMapButtonSize;
    // The side panel is 38 pixels wide, a 30 pixel button with 4 on either side. In a map 256 wide
    // it covers x 214 to 252.
    sidePanel_->setRelativePosition(irr::core::recti(w - b - 12, 4, w - 4, h - 4));
    topPanel_->setRelativePosition(irr::core::recti(4, 4, w - 4, b + 4));
    QVGUIButton* side[] = {layerUp_, layerDown_, centring_};
    for (int i = 0; i < 3; ++i)
    {
        // Buttons sit 32 pixels apart, down the side panel and along the top one: offsets 0, 32
        // and 64.
        const s32 offset = i * (b + kButtonGap);
        side[i]->setRelativePosition(irr::core::recti(4, 4 + offset, b + 4, b + 4 + offset));
        sizeButtons_[i]->setRelativePosition(irr::core::recti(4 + offset, 4, b + 4 + offset, b + 4));
    }
    const s32 sliderLeft = 4 + (b - kSliderWidth) / 2;
    // Reads the centring button's rectangle, so the loop above has to run first. That button ends
    // at y 98, so the slider starts at 104, and at x 8 to 30 it is centred under the 30 pixel
    // column.
    zoomSlider_->setRelativePosition(irr::core::recti(sliderLeft, centring_->getRelativePosition().LowerRightCorner.Y + 6,
                                                      sliderLeft + kSliderWidth, h - 16));
}

void QVGUIWindowedGalaxyMap::updateSizeButtons()
{
    // The custom mode (3) matches no button, so all three are then shown released.
    for (int mode = 0; mode < 3; ++mode)
        sizeButtons_[mode]->setPressed(sizeMode_ == mode);
}

QVGUIWindow* QVGUIWindowedGalaxyMap::sizingWindow() const
{
    // Static maps and maps embedded in something other than a window have nothing to resize; the
    // size-mode methods stop on this null.
    if (staticMap || Parent == nullptr || static_cast<s32>(Parent->getType()) != kWindowType)
        return nullptr;
    return dynamic_cast<QVGUIWindow*>(Parent);
}

void QVGUIWindowedGalaxyMap::writeSizeMode() const
{
    if (Config* config = GetConfig())
        slaveJumpMap ? config->SetGuiSJGalaxyMapWindowScale(sizeMode_) : config->SetGuiGalaxyMapWindowScale(sizeMode_);
}

bool QVGUIWindowedGalaxyMap::setSizeMode(int mode)
{
    QVGUIWindow* window = sizingWindow();
    if (window == nullptr)
        return false;
    applyModeChrome(mode);
    irr::gui::IGUIElement* area = FindMapsDialog("floatyContainer");
    if (area == nullptr)
        return false;
    // Saved only on the way into full screen. When full screen is applied again, for instance
    // after the root changed size, AbsoluteRect is already the large one and would overwrite the
    // rectangle to return to.
    if (mode == kMapSizeFull && sizeMode_ != kMapSizeFull)
        beforeFullScreen_ = AbsoluteRect;
    // Guards the index into storedWindowRects_; an unknown mode gets no stored rectangle and
    // MapWindowRectForMode then places nothing.
    const bool modeKnown = mode >= 0 && mode < kMapSizeModes;
    const std::optional<irr::core::recti> placed = MapWindowRectForMode(
        mode, sizeMode_, AbsoluteRect, beforeFullScreen_, modeKnown ? storedWindowRects_[mode] : std::nullopt,
        area->getAbsolutePosition());
    // The window's own move is no user resize; a mode that leaves the window in place must not swallow the
    // next one.
    if (placed && *placed != window->getRelativePosition())
    {
        window->setRelativePosition(*placed);
        skipNextRelayout_ = true;
    }
    // Going from double (1) to full screen (2) leaves 1 here, which is where the full-screen
    // button returns to. Applying the active mode again changes nothing.
    if (sizeMode_ != previousSizeMode_ && sizeMode_ != mode)
        previousSizeMode_ = sizeMode_;
    // Has to come after the placing: the save before full screen, MapWindowRectForMode and the
    // previous mode all need the mode being left.
    sizeMode_ = mode;
    writeSizeMode();
    return true;
}

void QVGUIWindowedGalaxyMap::sizeButtonClicked(int button)
{
    setSizeMode(NextSizeModeForButton(button, sizeMode_, previousSizeMode_));
    // Runs even when setSizeMode refused, so that the push buttons show the mode really in force
    // and not the click.
    updateSizeButtons();
    invalidateView();
}

void QVGUIWindowedGalaxyMap::setModeRect(const irr::core::recti& screenRect)
{
    if (sizeMode_ < 0 || sizeMode_ >= kMapSizeModes)
        return;
    // Lends the rectangle to the active mode's slot, from which setSizeMode picks it up. Only the
    // custom mode keeps it there.
    storedWindowRects_[sizeMode_] = screenRect;
    skipNextRelayout_ = sizeMode_ == kMapSizeCustom;
    setSizeMode(sizeMode_);
    if (sizeMode_ != kMapSizeCustom)
    {
        // The saved rectangle only places the window; the mode's own size is applied there.
        storedWindowRects_[sizeMode_].reset();
        // With the slot empty, normal and double now compute their own size, anchored on the map's
        // rectangle where the first call put it.
        setSizeMode(sizeMode_);
    }
}

void QVGUIWindowedGalaxyMap::toggleFullScreen()
{
    setSizeMode(sizeMode_ == kMapSizeFull ? previousSizeMode_ : kMapSizeFull);
    updateSizeButtons();
}

bool QVGUIWindowedGalaxyMap::applyModeChrome(int mode)
{
    QVGUIWindow* window = sizingWindow();
    if (window == nullptr)
        return false;
    const bool full = mode == kMapSizeFull;
    // A fade animator left on the window would go on changing the tint that is set further down.
    if (full)
        window->removeAnimators();
    window->setMovable(!full);
    window->setLeftResizable(!full);
    window->setRightResizable(!full);
    window->setTopResizable(!full);
    window->setBottomResizable(!full);
    window->setDrawBackground(!full);
    // Only the first child with id 0 is switched, so the order of the window's children matters.
    const auto& children = window->getChildren();
    for (irr::u32 i = 0; i < children.size(); ++i)
        if (children[i]->getID() == 0)
        {
            children[i]->setVisible(!full);
            break;
        }
    // The slave-jump map stays opaque. Otherwise full screen, or a window that already has an
    // animator, gets a fixed tint, and the fade is added only when there is none, so repeated
    // calls do not stack animators. Leaving full screen adds it anew, since entering removed it.
    if (slaveJumpMap)
        window->setTint(irr::video::SColorf(1.0f, 1.0f, 1.0f, 1.0f));
    else if (full || window->getAnimatorCount() > 0)
        window->setTint(irr::video::SColorf(1.0f, 1.0f, 1.0f, 0.8f));
    else
    {
        // The windowed player's map shows while the pointer is over it.
        auto* fade = new QVGUIFadeOnHoverAnimator(irr::video::SColorf(1.0f, 1.0f, 1.0f, 1.0f),
                                                  irr::video::SColorf(1.0f, 1.0f, 1.0f, 0.0f), 0.5f, false);
        window->addAnimator(fade);
        // The window keeps its own reference from addAnimator; this gives back the creating one.
        fade->drop();
    }
    setSpacePanelShade(full);
    return true;
}

void QVGUIWindowedGalaxyMap::setSpacePanelShade(bool visible)
{
    irr::gui::IGUIElement* shade = FindMapsDialog("spacePanelShade");
    // The type is checked because the lookup is by name alone, and a shade already in the wanted
    // state is left untouched.
    if (shade != nullptr && static_cast<s32>(shade->getType()) == kWindowType && shade->isVisible() != visible)
        shade->setVisible(visible);
}

void QVGUIWindowedGalaxyMap::trackParentWindow()
{
    QVGUIWindow* window = sizingWindow();
    if (window == nullptr)
        return;
    // The frame is compared with the one seen last, so the rest runs once per change, whoever
    // moved or resized the window.
    const irr::core::recti frame = window->getRelativePosition();
    if (frame == lastWindowRect_)
        return;
    // The window's own rectangle is stored: it is what the mode places again (the map's would shrink the
    // window by its title bar and borders at each placing).
    const bool moved = frame.getSize() == lastWindowRect_.getSize();
    // An unchanged size means a move: the active mode remembers the new place and the relayout
    // must not read it as a resize. A resize is stored only in custom mode; in another mode
    // relayout makes the switch to custom.
    if (moved && sizeMode_ >= 0 && sizeMode_ < kMapSizeModes)
    {
        storedWindowRects_[sizeMode_] = frame;
        skipNextRelayout_ = true;
    }
    else if (!moved && sizeMode_ == kMapSizeCustom)
        storedWindowRects_[kMapSizeCustom] = frame;
    // Placed in pixels: a layout's fractions of the window would add to it.
    PercRect = irr::core::rect<f32>(0.0f, 0.0f, 0.0f, 0.0f);
    // A window of 266 by 283 gives the map (5,22)-(261,278), which is the normal 256 by 256.
    setRelativePosition(irr::core::recti(kMapWindowInset, kMapTitleBarHeight, frame.getWidth() - kMapWindowInset,
                                         frame.getHeight() - kMapWindowInset));
    relayoutPending_ = true;
    lastWindowRect_ = frame;
}

void QVGUIWindowedGalaxyMap::checkHidden()
{
    const bool hidden = !isVisible() || (Parent != nullptr && !Parent->isVisible());
    if (hidden && Services != nullptr && Services->getToolTipOwner() == this)
        hideGalaxyTooltip();
    // relayoutPending_ doubles as the mark that the hiding was handled, so the shade is switched
    // off once and not at each check. reapplyMode_ makes the next relayout bring the window's look
    // back, the shade included if the mode is full screen.
    if (!relayoutPending_ && hidden)
    {
        setSpacePanelShade(false);
        relayoutPending_ = true;
        reapplyMode_ = true;
    }
}

void QVGUIWindowedGalaxyMap::relayout()
{
    if (irr::gui::IGUIElement* root = Services != nullptr ? Services->getRootGUIElement() : nullptr)
        if (root->getAbsolutePosition() != lastRootRect_)
        {
            lastRootRect_ = root->getAbsolutePosition();
            setSizeMode(sizeMode_);
        }
    trackParentWindow();
    if (!relayoutPending_)
        return;
    onLaidOut();
    // Reads RelativeRect, which trackParentWindow has just fitted to the window.
    placePanels();
    // The order decides who caused the relayout: first a move or mode change by this class, then
    // the return from being hidden, and only what is left counts as the player's resize. Testing
    // the resize first would turn each mode change into the custom size.
    if (skipNextRelayout_)
        skipNextRelayout_ = false;
    else if (reapplyMode_)
    {
        reapplyMode_ = false;
        applyModeChrome(sizeMode_);
    }
    else
    {
        // The player resized the window: the custom size (written by the next mode change).
        if (previousSizeMode_ != sizeMode_)
            previousSizeMode_ = sizeMode_;
        sizeMode_ = kMapSizeCustom;
    }
    updateSizeButtons();
    relayoutPending_ = false;
    invalidateView();
}

void QVGUIWindowedGalaxyMap::registerSignals()
{
    QVGUIGalaxyMapI::registerSignals();
    // Signals are addressed by the element's name, so a map without one gets only what the base
    // class registers.
    if (IdName.empty())
        return;
    BindingRegistry& registry = getBindingRegistry();
    // One title element: the slave-jump map keeps its dialog's own caption.
    if (!slaveJumpMap)
        registry.ConnectByName({IdName.c_str(), "set_title_text"}, {"galaxyMapTitle", "setText"}, true);
    registry.AddSignal({IdName.c_str(), "set_title_text"}, &set_title_text);
}

void QVGUIWindowedGalaxyMap::unregisterSignals()
{
    // Undoes registerSignals in reverse, this class's signal before the base's, under the name it
    // was registered with.
    if (!RegisteredName.empty())
        getBindingRegistry().RemoveSignal({RegisteredName, "set_title_text"}, &set_title_text);
    QVGUIGalaxyMapI::unregisterSignals();
}

stringw QVGUIWindowedGalaxyMap::titleText() const
{
    const stringw header = GalaxyMapString("id_gal_map_header");
    // No layer, or a layer with no known region, leaves the plain header; otherwise the region's
    // name and a dash go in front.
    const Region* region = layer_ ? FindRegion(*layer_) : nullptr;
    if (region == nullptr)
        return header;
    return stringw(region->name.c_str()) + L" - " + header;
}

void QVGUIWindowedGalaxyMap::deserializeAttributes(irr::io::IAttributes* in, irr::io::SAttributeReadWriteOptions* options)
{
    QVGUIGalaxyMapI::deserializeAttributes(in, options);
    // A layout without the attribute resets the flag to false. Signals, settings and origin are
    // chosen by it, so it has to be read before registerSignals and applySavedView run.
    slaveJumpMap = in->existsAttribute("slaveJumpGM") && in->getAttributeAsBool("slaveJumpGM");
}

void QVGUIWindowedGalaxyMap::applySavedView()
{
    savedViewApplied_ = true;
    if (Config* config = GetConfig())
    {
        const ClientSettings& settings = config->Settings();
        const float stored = slaveJumpMap ? settings.guiSJGalaxyMapZoom : settings.guiGalaxyMapZoom;
        const int storedMode = slaveJumpMap ? settings.guiSJGalaxyMapWindowScale : settings.guiGalaxyMapWindowScale;
        const int mode = ClampMapSizeMode(storedMode);
        trackParentWindow();
        // Full screen is left first, so that entering it again keeps the rectangle to return to.
        if (Parent != nullptr && (mode == kMapSizeFull || sizeMode_ == kMapSizeFull))
            setSizeMode(previousSizeMode_);
        setZoom(stored);
        // A stored value outside the range is written back clamped even when the map already shows it.
        if (stored != zoom())
            slaveJumpMap ? config->SetGuiSJGalaxyMapZoom(zoom()) : config->SetGuiGalaxyMapZoom(zoom());
        // A successful setSizeMode has already written the mode. If it fails, only a corrected
        // value is stored: a saved 7 becomes 0, while a valid saved mode is left as it was.
        if (!setSizeMode(mode) && mode != storedMode)
        {
            sizeMode_ = mode;
            writeSizeMode();
        }
    }
    currentGalaxyChanged();
}

void QVGUIWindowedGalaxyMap::hideGalaxyTooltip()
{
    // Without this test the call could fade a tooltip that another element had put up.
    if (!GalaxyMapTooltipShown())
        return;
    if (Services != nullptr)
        Services->fadeToolTip();
    GalaxyMapTooltipShown() = false;
}

void QVGUIWindowedGalaxyMap::checkHover()
{
    if (Services == nullptr)
        return;
    const std::optional<int32_t> hit = hitTest(Services->getMousePosition());
    // Staying on the galaxy already hovered does nothing, so its tooltip is not rebuilt at each
    // check.
    if (hit && *hit != hovered_)
    {
        buildTooltip(*hit);
        Services->showToolTip(this, getToolTipText(), ToolTipBody, ToolTipImage, ToolTipRect, 0, ToolTipPosition);
        GalaxyMapTooltipShown() = true;
    }
    else if (!hit)
    {
        // Forgetting the galaxy lets the same one show its tooltip again when the pointer comes
        // back.
        hovered_ = 0;
        hideGalaxyTooltip();
    }
}

bool QVGUIWindowedGalaxyMap::requestPath(bool advance, int32_t target)
{
    switch (RequestGalaxyPath(path_, currentId_, target, advance, GameState >= kGameStateInGame))
    {
    case PathRequest::Refused:
        return false;
    case PathRequest::Updated:
        routesChanged();
        return true;
    case PathRequest::SearchNeeded:
        break;
    }
    // Copied into locals so that the receiver reads no member of this map, which may be gone when
    // the route arrives. DeliverGalaxyPath gets the dialog's kind and the pointer to find the map
    // by.
    const bool slaveJump = slaveJumpMap;
    const QVGUIGalaxyMapI* requester = this;
    // Without a task no receiver will end the search, so the flag is cleared here; left set, it
    // would keep selectionJumps from reporting.
    if (!GalaxyPathTask::Launch(currentId_, path_.target, [slaveJump, requester](std::vector<int32_t>& route)
                                { DeliverGalaxyPath(slaveJump, route, requester); }))
        path_.searchRunning = false;
    return true;
}

void QVGUIWindowedGalaxyMap::setPathResult(std::vector<int32_t>& galaxies)
{
    const bool askAgain = ApplyGalaxyPathResult(path_, galaxies);
    galaxies.clear();
    pathResultTaken();
    // Comes last, when the finished result has been taken in, so that the search for the target
    // wanted meanwhile starts from a settled path_.
    if (askAgain)
        requestPath(false, path_.wantedTarget);
}

void QVGUIWindowedGalaxyMap::currentGalaxyChanged()
{
    // The slave-jump map measures from the galaxy given to setOriginGalaxy, not from where the
    // player is.
    if (!slaveJumpMap)
    {
        currentId_ = CurrentGalaxyId;
        currentName_ = CurrentGalaxyName;
    }
    // Only a map without a layer takes the current galaxy's; a layer already chosen stays. A
    // record with id 0 stands for an unknown galaxy and sets none.
    if (!layer_ && currentId_ != 0)
    {
        const GalaxyRecord galaxy = GetGalaxy(currentId_);
        if (galaxy.id != 0)
            setLayer(galaxy.regionId);
    }
    // The first call centres the view even with centring off, as it has not been placed yet.
    if (centringMode_ || !viewPlaced_)
    {
        centreOnGalaxy(currentName_, false);
        viewPlaced_ = true;
    }
    requestPath(true, selected_);
    // The autopilot's route is walked from the current galaxy.
    routesChanged();
}

bool QVGUIWindowedGalaxyMap::selectGalaxy(const std::string& galaxyName)
{
    if (!isVisible())
        return false;
    const std::optional<GalaxyRecord> galaxy = FindGalaxyByName(galaxyName);
    if (!galaxy)
        return false;
    // Only marks the galaxy. Unlike pickGalaxy it requests no path.
    selected_ = galaxy->id;
    invalidateView();
    return true;
}

void QVGUIWindowedGalaxyMap::setOriginGalaxy(int32_t galaxyId, const std::string& galaxyName)
{
    currentId_ = galaxyId;
    currentName_ = galaxyName;
    currentGalaxyChanged();
}

void QVGUIWindowedGalaxyMap::setOrderRoute(const GalaxyPairs& route)
{
    // The map's own route may be passed in to force a refresh; the copy is then skipped.
    if (&route != &orderRoute_)
        orderRoute_ = route;
    routesChanged();
}

void QVGUIWindowedGalaxyMap::setLayer(std::optional<int32_t> layerId)
{
    if (layerId == layer_)
        return;
    // Stays 0 when either side has no known region. layer_ holds a region id, while the order is
    // compared by the regions' mapLayer positions.
    int order = 0;
    if (layer_ && layerId)
    {
        const Region* from = FindRegion(*layer_);
        const Region* to = FindRegion(*layerId);
        if (from != nullptr && to != nullptr)
            order = CompareLayerOrder(from->mapLayer, to->mapLayer);
    }
    layer_ = layerId;
    layerChanged(order);
    invalidateNodes(true);
}

bool QVGUIWindowedGalaxyMap::stepLayer(int step)
{
    int position = 0;
    if (layer_)
        if (const Region* region = FindRegion(*layer_))
            position = region->mapLayer;
    const int wanted = position + step;
    // The negative test comes first because the cast would turn -1 into a huge index. With five
    // layers, a step of 1 from position 4 is refused; an unknown layer counts as position 0.
    if (wanted < 0 || static_cast<size_t>(wanted) >= mapLayers.size())
        return false;
    setLayer(GetMapLayer(static_cast<size_t>(wanted))->regionId);
    return true;
}

void QVGUIWindowedGalaxyMap::setCentringMode(bool on)
{
    centringMode_ = on;
    if (centring_ != nullptr)
        centring_->setPressed(on);
    if (on)
        centreOnGalaxy(currentName_, false);
}

void QVGUIWindowedGalaxyMap::pickGalaxy(int32_t galaxyId)
{
    selected_ = galaxyId;
    invalidateView();
    requestPath(false, galaxyId);
}

void QVGUIWindowedGalaxyMap::flyToGalaxy(int32_t galaxyId)
{
    pickGalaxy(galaxyId);
    if (!slaveJumpMap)
        AutopilotToGalaxy(galaxyId);
    else if (const auto picked = GetGalaxyMapHooks().slaveJumpPicked)
        picked(FindGalaxyRoute(currentId_, galaxyId, true));
}

bool QVGUIWindowedGalaxyMap::sizeButtonEvent(const irr::gui::IGUIElement* caller)
{
    for (int mode = 0; mode < 3; ++mode)
        if (caller != nullptr && caller == sizeButtons_[mode])
        {
            sizeButtonClicked(mode);
            return true;
        }
    return false;
}

void QVGUIWindowedGalaxyMap::selectionJumps(int32_t galaxyId, int& jumps, bool& noValidPath) const
{
    // Leaves both outputs untouched, so the caller's starting values stand for galaxies that are
    // not selected and while a search runs.
    if (galaxyId != selected_ || path_.searchRunning)
        return;
    // With more than 5 pairs the count comes from them (8 give 4 jumps), so the route length is
    // not worked out and 0 is passed. The limit has to match the one in TooltipJumpCount.
    jumps = TooltipJumpCount(path_, path_.pairs.size() > 5 ? 0 : GalaxyRouteLength(galaxyId, true));
    noValidPath = path_.noValidPath;
}

} // namespace qvgui
