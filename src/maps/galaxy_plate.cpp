/*
 * Builds a plate out of three texts and an icon button over a frame texture, and turns mouse
 * presses into signals. A galaxy id is the state behind the texts: the constructor and the
 * galaxy-changed slot copy the current galaxy's id into it, then refreshTexts looks up the record
 * and marks the layout stale. The next draw places the children, paints the frame and leaves the
 * rest to the base class. In OnEvent, a press on the plate and a click of the icon end in the same
 * signal. The active look is separate state, set through the slots and shown by the icon.
 */
#include "maps/galaxy_plate.h"

#include "core/wide_text_rules.h"
#include "game/universe/universe_info.h"
#include "gui/bound_values/bound_values.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/widgets/qvgui_static_text.h"
#include "hud/action_button.h"
#include "services/game_values.h"

#include <IAttributes.h>
#include <IGUIEnvironment.h>
#include <IVideoDriver.h>

#include <string>

namespace qvgui::galaxyplate
{

namespace
{

constexpr NamedSlot kPlateSlots[] = {slotOf<GalaxyPlateGalaxyChangedC>(), slotOf<GalaxyPlateSetActiveC>(),
                                     slotOf<GalaxyPlateToggleActiveC>()};
constexpr s32 kTextFontType = 5;
constexpr s32 kNameFontType = 0;
// Both the height cut from the texture and the height drawn, so the frame does not stretch
// vertically with a taller plate.
constexpr s32 kFrameHeight = 30;
// The hovered frame sits this far right in the frame texture.
constexpr s32 kHoverFrameShift = 72;

// The frame texture, fetched once and kept for the run.
irr::video::ITexture* FrameTexture(irr::video::IVideoDriver* driver)
{
    // A failed fetch leaves this null, so a later call tries again. The grab adds a reference of
    // our own, which keeps the pointer valid even if the driver removes the texture from its
    // cache.
    static irr::video::ITexture* frame = nullptr;
    if (frame == nullptr && driver != nullptr)
    {
        frame = driver->getTexture("command.icon");
        if (frame != nullptr)
            frame->grab();
    }
    return frame;
}

IQVGUIStaticText* AddText(IElementEnvironment* environment, QVGUIGalaxyPlate* plate, s32 horizontal, s32 vertical,
                          s32 font, bool animate)
{
    auto* toolkit = dynamic_cast<QVGUIEnvironment*>(environment);
    auto* text = new QVGUIStaticText(L"", false, toolkit, plate, -1, irr::core::recti(0, 0, 0, 0), false);
    // The parent took its own reference when the text was constructed, so the creator's is given
    // up here. The returned pointer is borrowed and is valid as long as the text stays a child of
    // the plate.
    text->drop();
    text->setNotClipped(true);
    text->setTextAlignment(horizontal, vertical);
    text->setFont(font);
    text->setWordWrap(false);
    if (animate)
    {
        text->setAnimateText(true);
        text->startAnimating();
    }
    return text;
}

} // namespace

QVGUIGalaxyPlate::QVGUIGalaxyPlate(IElementEnvironment* environment, IGUIElement* parent,
                                   const irr::core::recti& rectangle)
    : QVGUIElement(kType, environment, parent, -1, rectangle)
{
    setTrackMouseOverChildren(true);
    using irr::gui::EGUIA_LOWERRIGHT;
    using irr::gui::EGUIA_UPPERLEFT;
    layerName_ = AddText(environment, this, EGUIA_UPPERLEFT, EGUIA_UPPERLEFT, kTextFontType, true);
    layerId_ = AddText(environment, this, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, kTextFontType, false);
    galaxyName_ = AddText(environment, this, EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT, kNameFontType, true);
    // Unlike the texts, the icon is not dropped after creation: the plate keeps this reference
    // until its destructor.
    icon_ = new QVGUIActionButton(environment, this, irr::core::recti(0, 0, 0, 0), true);
    setButtonImages();
    // Only a plate in the GUI's own tree reaches the registry's bindings.
    irr::gui::IGUIElement* root = Services != nullptr ? Services->getRootGUIElement() : nullptr;
    // Climbs to the topmost ancestor and compares it with the GUI root. The test runs only here,
    // so a plate built under a detached parent is not connected by this code when that parent
    // joins the tree later.
    irr::gui::IGUIElement* top = this;
    while (top->getParent() != nullptr)
        top = top->getParent();
    if (root != nullptr && top == root)
    {
        BindingRegistry& registry = getBindingRegistry();
        registry.AddSlots(kPlateSlots);
        registry.ConnectToHolder(&bound::GalaxyChanged, this, "GalaxyPlateGalaxyChanged");
    }
    // The flag still has its initial value true, as attributes are read after construction. A new
    // plate therefore starts with the current galaxy, and one whose attributes turn tracking off
    // keeps showing that galaxy.
    if (trackCurrentGalaxy)
    {
        shownGalaxy_ = CurrentGalaxyId;
        refreshTexts();
    }
}

QVGUIGalaxyPlate::~QVGUIGalaxyPlate()
{
    disconnect_all();
    icon_->drop();
}

void QVGUIGalaxyPlate::setButtonImages()
{
    irr::gui::IGUIEnvironment* engine = Services != nullptr ? Services->getEngineEnvironment() : nullptr;
    irr::video::IVideoDriver* driver = engine != nullptr ? engine->getVideoDriver() : nullptr;
    irr::video::ITexture* small = driver != nullptr ? driver->getTexture("command.icon.small") : nullptr;
    // The three looks are 24 by 24 cells of one texture, starting at x 0, 36 and 72. Without a
    // driver or texture the images stay unset; layOut calls this again, which gives them another
    // chance.
    if (small != nullptr)
    {
        icon_->setImage(small, irr::core::recti(0, 0, 24, 24));
        icon_->setActiveImage(small, irr::core::recti(36, 0, 60, 24));
        icon_->setHoverImage(small, irr::core::recti(72, 0, 96, 24));
    }
    icon_->setUseAlphaChannel(true);
    icon_->setDrawBorder(false);
}

void QVGUIGalaxyPlate::registerSignals()
{
    QVGUIElement::registerSignals();
    // A plate without a name has no key to register its signals under.
    if (IdName.empty())
        return;
    BindingRegistry& registry = getBindingRegistry();
    const std::string name = IdName.c_str();
    registry.AddSignal({name, "clicked"}, &clicked);
    registry.AddSignal({name, "right_clicked"}, &right_clicked);
}

void QVGUIGalaxyPlate::unregisterSignals()
{
    BindingRegistry& registry = getBindingRegistry();
    // The keys are built from the name as it is now, so it must still be the one used at
    // registration.
    const std::string name = IdName.c_str();
    registry.RemoveSignal({name, "clicked"}, &clicked);
    registry.RemoveSignal({name, "right_clicked"}, &right_clicked);
    QVGUIElement::unregisterSignals();
}

void QVGUIGalaxyPlate::serializeAttributes(irr::io::IAttributes* out, irr::io::SAttributeReadWriteOptions* options) const
{
    QVGUIElement::serializeAttributes(out, options);
    out->addBool("Pressable", pressable);
    out->addBool("TrackCurrentGalaxy", trackCurrentGalaxy);
}

void QVGUIGalaxyPlate::deserializeAttributes(irr::io::IAttributes* in, irr::io::SAttributeReadWriteOptions* options)
{
    QVGUIElement::deserializeAttributes(in, options);
    // An absent attribute overrides the member's initial true. A plate made in code is thus
    // pressable and tracking, while one read from attributes needs both written out.
    pressable = in->existsAttribute("Pressable") && in->getAttributeAsBool("Pressable");
    trackCurrentGalaxy = in->existsAttribute("TrackCurrentGalaxy") && in->getAttributeAsBool("TrackCurrentGalaxy");
}

void QVGUIGalaxyPlate::GalaxyPlateGalaxyChanged()
{
    if (!trackCurrentGalaxy)
        return;
    shownGalaxy_ = CurrentGalaxyId;
    refreshTexts();
}

void QVGUIGalaxyPlate::GalaxyPlateSetActive(bool active)
{
    // Setting the state it already has does not touch the icon again.
    if (active == active_)
        return;
    active_ = active;
    active ? icon_->enableActiveState() : icon_->disableActiveState();
}

bool QVGUIGalaxyPlate::toggleActive()
{
    active_ = !active_;
    active_ ? icon_->enableActiveState() : icon_->disableActiveState();
    return active_;
}

const wchar_t* QVGUIGalaxyPlate::layerNameText() const { return layerName_->getText(); }
const wchar_t* QVGUIGalaxyPlate::layerIdText() const { return layerId_->getText(); }
const wchar_t* QVGUIGalaxyPlate::galaxyNameText() const { return galaxyName_->getText(); }

void QVGUIGalaxyPlate::refreshTexts()
{
    // These fallbacks stay for a galaxy id of 0. If the galaxy is known but no layer has its
    // region id, its name appears under "Galaxy Info" with an empty layer id.
    std::wstring layerName = L"Galaxy Info";
    std::wstring galaxyName = L"No current galaxy";
    std::wstring layerId;
    const GalaxyRecord galaxy = GetGalaxy(shownGalaxy_);
    if (galaxy.id != 0)
    {
        galaxyName = WidenBytes(galaxy.name);
        for (const Region* layer : mapLayers)
            if (layer != nullptr && layer->regionId == galaxy.regionId)
            {
                layerName = layer->name;
                layerId = std::to_wstring(galaxy.regionId);
                break;
            }
    }
    galaxyName_->setText(galaxyName.c_str());
    layerName_->setText(layerName.c_str());
    layerId_->setText(layerId.c_str());
    // Positions are left to the next draw.
    layoutPending_ = true;
}

void QVGUIGalaxyPlate::layOut()
{
    const s32 w = RelativeRect.getWidth();
    const s32 h = RelativeRect.getHeight();
    // A 160 by 30 plate gives the icon 3 to 27 both ways, exactly the 24 pixels of its image
    // cells. The layer name then spans x 31 to 137, the layer id 137 to 157, and the galaxy name
    // 31 to 157 on the row below, y 14 to 28.
    icon_->setRelativePosition(irr::core::recti(3, 3, h - 3, h - 3));
    layerName_->setRelativePosition(irr::core::recti(h + 1, 0, w - 23, 14));
    layerId_->setRelativePosition(irr::core::recti(w - 23, 0, w - 3, 14));
    galaxyName_->setRelativePosition(irr::core::recti(h + 1, 14, w - 3, h - 2));
    setButtonImages();
    // Remembered so that draw can notice a move or resize that nobody announced through
    // layoutPending_.
    laidOut_ = RelativeRect;
    layoutPending_ = false;
}

void QVGUIGalaxyPlate::draw()
{
    if (!isVisible())
        return;
    irr::gui::IGUIEnvironment* engine = Services != nullptr ? Services->getEngineEnvironment() : nullptr;
    irr::video::IVideoDriver* driver = engine != nullptr ? engine->getVideoDriver() : nullptr;
    // Fetched on drawing, and tried again on later draws until the texture is available.
    if (icon_->getTagImage() == nullptr && driver != nullptr)
        if (irr::video::ITexture* tag = driver->getTexture("command.icon.galaxymap"))
            icon_->setTagImage(tag, irr::core::recti(1, 1, 23, 23));
    if (layoutPending_ || RelativeRect != laidOut_)
        layOut();
    if (irr::video::ITexture* frame = FrameTexture(driver))
    {
        const irr::core::recti& at = AbsoluteRect;
        const irr::video::SColor white(0xFFFFFFFF);
        const irr::video::SColor colours[] = {white, white, white, white};
        // The normal frame is painted first and the hovered one over it. Each is cut in three: 2
        // pixel ends keep their width while the 26 pixel middle stretches. On a 160 pixel plate
        // the middle covers 156; for the hovered frame it comes from x 74 to 100.
        for (const s32 shift : {0, kHoverFrameShift})
        {
            if (shift != 0 && !isHovered())
                break;
            const irr::core::position2di top = at.UpperLeftCorner;
            const s32 bottom = top.Y + kFrameHeight;
            driver->draw2DImage(frame, irr::core::recti(top.X, top.Y, top.X + 2, bottom),
                                irr::core::recti(shift, 0, shift + 2, kFrameHeight), &AbsoluteClippingRect, colours, true);
            driver->draw2DImage(frame, irr::core::recti(top.X + 2, top.Y, at.LowerRightCorner.X - 2, bottom),
                                irr::core::recti(shift + 2, 0, shift + 28, kFrameHeight), &AbsoluteClippingRect, colours,
                                true);
            driver->draw2DImage(frame, irr::core::recti(at.LowerRightCorner.X - 2, top.Y, at.LowerRightCorner.X, bottom),
                                irr::core::recti(shift + 28, 0, shift + 30, kFrameHeight), &AbsoluteClippingRect,
                                colours, true);
        }
    }
    // Comes last so that the children are not covered by the frame.
    QVGUIElement::draw();
}

bool QVGUIGalaxyPlate::OnEvent(const irr::SEvent& event)
{
    if (event.EventType == irr::EET_GUI_EVENT)
    {
        const irr::SEvent::SGUIEvent& gui = event.GUIEvent;
        if (gui.EventType == irr::gui::EGET_BUTTON_CLICKED && gui.Caller == icon_)
        {
            clicked.emit();
            return true;
        }
        // Passes the plate's hover on to the icon so both light up together. The event is not
        // consumed and still reaches the base class.
        if (gui.Caller == this &&
            (gui.EventType == irr::gui::EGET_ELEMENT_HOVERED || gui.EventType == irr::gui::EGET_ELEMENT_LEFT))
            icon_->setForcedHover(gui.EventType == irr::gui::EGET_ELEMENT_HOVERED);
        return QVGUIElement::OnEvent(event);
    }
    if (event.EventType == irr::EET_MOUSE_INPUT_EVENT)
    {
        const irr::core::position2di point(event.MouseInput.X, event.MouseInput.Y);
        const bool inside = AbsoluteRect.isPointInside(point);
        switch (event.MouseInput.Event)
        {
        case irr::EMIE_LMOUSE_PRESSED_DOWN:
            if (!inside)
                break;
            // Emitted on the press, not on the release, and also when the plate is not pressable;
            // that flag governs only the pressed state.
            clicked.emit();
            if (pressable)
                pressed_ = true;
            return true;
        case irr::EMIE_LMOUSE_LEFT_UP:
            // Needs no inside test, so a press that ends off the plate is cleared too when the
            // release arrives here.
            pressed_ = false;
            return true;
        case irr::EMIE_RMOUSE_PRESSED_DOWN:
            if (!inside)
                break;
            right_clicked.emit();
            return true;
        default:
            break;
        }
    }
    return QVGUIElement::OnEvent(event);
}

} // namespace qvgui::galaxyplate
