/*
 * Runs a window element with three title buttons that can be moved and resized by its edges.
 * OnEvent hands GUI events to onGuiEvent and mouse events to onMouse, and gives the base class
 * what they do not take. A left press records the grabbed edges and the start point; later mouse
 * moves then either move the window, with snapping, or go to resizeStep, until a mouse event
 * arrives without the left button held. The Resizing and Hover flags link this input to edgeMask
 * and to the strips that draw lights up.
 */
#include "gui/widgets/qvgui_window.h"

#include "gui/toolkit/held_reference.h"
#include "gui/widgets/qvgui_button.h"
#include "gui/widgets/qvgui_tint.h"

#include <IAttributes.h>
#include <IGUIEnvironment.h>
#include <IGUIFont.h>
#include <IGUISkin.h>

#include <cstdlib>

namespace qvgui
{

using irr::core::position2di;
using irr::core::rect;
using irr::video::SColor;

namespace
{

constexpr s32 kSnapDistance = 8;
// One bit per edge, so a corner is the sum of two: top and left together give 5.
constexpr s32 kMaskLeft = 1;
constexpr s32 kMaskRight = 2;
constexpr s32 kMaskTop = 4;
constexpr s32 kMaskBottom = 8;

s32 clamped(s32 value, s32 low, s32 high)
{
    return value < low ? low : (value > high ? high : value);
}

// The offset that puts an edge on the first target edge within the snap distance, else the offset asked.
s32 snapped(s32 offset, s32 edge, s32 floaty, s32 screen)
{
    // An edge at 100 asked to move by 5 with a target at 110 would end 5 short of it, so the
    // answer is 10 and the edge lands on 110. An edge already on the target stays there for any
    // offset smaller than the snap distance.
    if (std::abs(floaty - (edge + offset)) < kSnapDistance)
        return floaty - edge;
    if (std::abs(screen - (edge + offset)) < kSnapDistance)
        return screen - edge;
    return offset;
}

// Compares the text of the type name, not the pointer; an element without a type name matches
// nothing.
bool isToolkitTypeName(IGUIElement* element, const char* name)
{
    const c8* typeName = element->getTypeName();
    return typeName && std::string(typeName) == name;
}

// Searches containers to any depth, but does not look inside a window, whether or not that window
// was hidden.
void hideWindowsWithin(IGUIElement* element)
{
    const auto& children = element->getChildren();
    for (u32 i = 0; i < children.size(); ++i)
    {
        IGUIElement* child = children[i];
        if (auto* window = dynamic_cast<QVGUIWindow*>(child))
        {
            if (window->isVisible() && window->getHideOnLogout())
                window->setVisible(false);
        }
        else if (isToolkitTypeName(child, "container"))
        {
            hideWindowsWithin(child);
        }
    }
}

} // namespace

QVGUIWindow::QVGUIWindow(IElementEnvironment* environment, IGUIElement* parent, s32 id,
                         const rect<s32>& rectangle, s32 flags, s32 type)
    : IQVGUIWindow(type, environment, parent, id, rectangle), Flags(flags)
{
    // Without a skin the window still gets its buttons, with the fallback width and English
    // tooltips, but no symbols on them.
    irr::gui::IGUISkin* skin = Services->getSkinOfType(kImageSkinType);
    s32 buttonWidth = 15;
    if (skin)
    {
        BackgroundColor = skin->getColor(irr::gui::EGDC_WINDOW);
        buttonWidth = skin->getSize(irr::gui::EGDS_WINDOW_BUTTON_WIDTH);
    }

    CloseButton =
        makeTitleButton(buttonWidth, skin ? skin->getDefaultText(irr::gui::EGDT_WINDOW_CLOSE) : L"Close");
    RestoreButton =
        makeTitleButton(buttonWidth, skin ? skin->getDefaultText(irr::gui::EGDT_WINDOW_RESTORE) : L"Restore");
    RestoreButton->setVisible(false);
    MinimizeButton = makeTitleButton(buttonWidth, skin ? skin->getDefaultText(irr::gui::EGDT_WINDOW_MINIMIZE)
                                                       : L"Minimize");
    MinimizeButton->setVisible(false);
    placeTitleButtons();

    if (irr::gui::IGUISpriteBank* bank = skin ? skin->getSpriteBank() : nullptr)
    {
        const SColor symbol = skin->getColor(irr::gui::EGDC_WINDOW_SYMBOL);
        const std::pair<IQVGUIButton*, irr::gui::EGUI_DEFAULT_ICON> icons[] = {
            {CloseButton, irr::gui::EGDI_WINDOW_CLOSE},
            {RestoreButton, irr::gui::EGDI_WINDOW_RESTORE},
            {MinimizeButton, irr::gui::EGDI_WINDOW_MINIMIZE}};
        for (const auto& [button, icon] : icons)
        {
            button->setSpriteBank(bank);
            const s32 index = static_cast<s32>(skin->getIcon(icon));
            button->setSprite(irr::gui::EGBS_BUTTON_UP, index, symbol, false);
            button->setSprite(irr::gui::EGBS_BUTTON_DOWN, index, symbol, false);
        }
    }

    setTabGroup(true);
    setTabStop(true);
    setTabOrder(-1);
    // Has to come after all three buttons exist, and settles which of them show, whatever
    // visibility they were given above.
    applyFlags();
}

IQVGUIButton* QVGUIWindow::makeTitleButton(s32 width, const wchar_t* tooltip)
{
    // The creation reference stays the window's own.
    auto* button = new QVGUIButton(Services, this, -1, false, rect<s32>(0, 3, width, 3 + width));
    button->setToolTipText(tooltip);
    // Marks the button as part of the window rather than as content; Irrlicht leaves such elements
    // out of saved layouts.
    button->setSubElement(true);
    button->setTabStop(false);
    return button;
}

void QVGUIWindow::placeTitleButtons()
{
    // From the right edge leftwards: close, restore, minimize; they keep the size they were made with.
    const s32 buttonWidth = CloseButton->getRelativePosition().getWidth();
    // In a window 200 wide with buttons of 15, the left edges are 181, 164 and 147. A hidden
    // button still takes up its place.
    s32 x = RelativeRect.getWidth() - buttonWidth - 4;
    for (IQVGUIButton* button : {CloseButton, RestoreButton, MinimizeButton})
    {
        button->setRelativePosition(rect<s32>(x, 3, x + buttonWidth, 3 + buttonWidth));
        x -= buttonWidth + 2;
    }
}

QVGUIWindow::~QVGUIWindow()
{
    // Gives back the creation reference kept by makeTitleButton, once for each button. Holding it
    // until here keeps the three pointers valid for the window's whole life.
    for (IQVGUIButton* button : {CloseButton, MinimizeButton, RestoreButton})
        button->drop();
}

// Must run after each change of Flags, since the buttons do not look at the flags themselves. All
// three buttons must exist.
void QVGUIWindow::applyFlags()
{
    CloseButton->setVisible(hasFlag(EQVWF_CLOSE_BUTTON));
    RestoreButton->setVisible(hasFlag(EQVWF_RESTORE_BUTTON));
    MinimizeButton->setVisible(hasFlag(EQVWF_MINIMIZE_BUTTON));
}

// Switching an edge off also clears its grab and hover, so a resize under way stops pulling that
// edge and its bit leaves edgeMask. The other three setters do the same for their edges.
void QVGUIWindow::setTopResizable(bool resizable)
{
    TopResizable = resizable;
    if (!resizable)
        ResizingTop = HoverTop = false;
}

void QVGUIWindow::setRightResizable(bool resizable)
{
    RightResizable = resizable;
    if (!resizable)
        ResizingRight = HoverRight = false;
}

void QVGUIWindow::setBottomResizable(bool resizable)
{
    BottomResizable = resizable;
    if (!resizable)
        ResizingBottom = HoverBottom = false;
}

void QVGUIWindow::setLeftResizable(bool resizable)
{
    LeftResizable = resizable;
    if (!resizable)
        ResizingLeft = HoverLeft = false;
}

// Dragging stands for a resize as well as a move, so switching movement off stops either one.
void QVGUIWindow::setMovable(bool movable)
{
    Movable = movable;
    if (!movable)
        Dragging = false;
}

s32 QVGUIWindow::canDrop(IGUIElement*, s32, s32) const
{
    return EDA_STOP;
}

// --- input ------------------------------------------------------------------------------------------------

s32 QVGUIWindow::edgeMask() const
{
    // A grabbed edge keeps its bit even when the hover flags are cleared; 0 means that no edge is
    // involved.
    return ((HoverLeft || ResizingLeft) ? kMaskLeft : 0) | ((HoverRight || ResizingRight) ? kMaskRight : 0) |
           ((HoverTop || ResizingTop) ? kMaskTop : 0) | ((HoverBottom || ResizingBottom) ? kMaskBottom : 0);
}

void QVGUIWindow::clearHover()
{
    HoverTop = HoverRight = HoverBottom = HoverLeft = false;
}

// The counterpart of onPress: it releases the mouse capture taken there and forgets the grabbed
// edges. The hover flags are left to the next mouse move.
void QVGUIWindow::endDrag()
{
    mouseOnBorder(0);
    if (IMouseCapture* capture = Services->getMouseCapture())
        capture->ReleaseCapture();
    Dragging = false;
    ResizingTop = ResizingRight = ResizingBottom = ResizingLeft = false;
}

bool QVGUIWindow::OnEvent(const irr::SEvent& event)
{
    // A disabled window skips its own handling entirely, so it cannot be closed, dragged or
    // resized by events.
    if (!isEnabled())
        return QVGUIElement::OnEvent(event);
    // The close button may remove the window while it handles the click.
    HeldReference self(this);
    if (event.EventType == irr::EET_GUI_EVENT && onGuiEvent(event.GUIEvent))
        return true;
    if (event.EventType == irr::EET_MOUSE_INPUT_EVENT && onMouse(event.MouseInput))
        return true;
    return QVGUIElement::OnEvent(event);
}

bool QVGUIWindow::onGuiEvent(const irr::SEvent::SGUIEvent& event)
{
    switch (event.EventType)
    {
    case irr::gui::EGET_ELEMENT_FOCUS_LOST:
        // Events of child elements arrive here too, so the caller is checked: a child losing focus
        // must not interrupt a drag.
        if (event.Caller == this)
            Dragging = false;
        return false;
    case irr::gui::EGET_ELEMENT_FOCUSED:
        // There is no check of the caller here: focus on an element inside the window raises the
        // window as well. The event is not taken and travels on.
        if (!StayAtBack && Parent)
            Parent->bringToFront(this);
        return false;
    case irr::gui::EGET_ELEMENT_LEFT:
        mouseOnBorder(0);
        clearHover();
        return false;
    case irr::gui::EGET_BUTTON_CLICKED:
        // Only the close button is handled here. Clicks on restore and minimize are passed on like
        // those of any other button inside the window.
        if (event.Caller != CloseButton)
            return false;
        // The parent may keep the window open by taking the notice.
        if (Parent && notifyParent(irr::gui::EGET_ELEMENT_CLOSED))
            return true;
        // This can give up the last outside reference; the one held in OnEvent keeps the object
        // alive until the handlers have returned.
        remove();
        return true;
    default:
        return false;
    }
}

// Decides for the whole drag what it will do. With a border width of 5 and a window from x 100 to
// 300, a press at 104 or less grabs the left edge and one at 296 or more the right. Near a corner
// two edges are grabbed at once; with none grabbed, the drag moves a movable window.
void QVGUIWindow::onPress(const position2di& point)
{
    const rect<s32>& r = AbsoluteRect;
    ResizingTop = TopResizable && point.Y < r.UpperLeftCorner.Y + ResizeBorderWidth;
    ResizingRight = RightResizable && point.X > r.LowerRightCorner.X - ResizeBorderWidth;
    ResizingBottom = BottomResizable && point.Y > r.LowerRightCorner.Y - ResizeBorderWidth;
    ResizingLeft = LeftResizable && point.X < r.UpperLeftCorner.X + ResizeBorderWidth;
    mouseOnBorder(edgeMask());
    if (IMouseCapture* capture = Services->getMouseCapture())
        capture->SetCapture();
    DragStart = point;
    Dragging = true;
}

bool QVGUIWindow::onMouse(const irr::SEvent::SMouseInput& mouse)
{
    const position2di point(mouse.X, mouse.Y);
    // Tested against the clipped rectangle, so a part of the window cut off by its parent does not
    // react to presses.
    const bool inside = AbsoluteClippingRect.isPointInside(point);
    // The button state is checked on every mouse event, so a drag also ends when the release
    // itself never arrived here. Only a real release is taken; another event goes on below as if
    // no drag had been running.
    if (Dragging && !(mouse.ButtonStates & irr::EMBSM_LEFT))
    {
        endDrag();
        if (mouse.Event == irr::EMIE_LMOUSE_LEFT_UP)
            return true;
    }

    switch (mouse.Event)
    {
    case irr::EMIE_RMOUSE_PRESSED_DOWN:
    case irr::EMIE_RMOUSE_LEFT_UP:
    case irr::EMIE_MMOUSE_PRESSED_DOWN:
    case irr::EMIE_MMOUSE_LEFT_UP:
        // Right and middle clicks stop at the window so that they do not reach what lies behind
        // it, unless it lets clicks through.
        return inside && !ClickThrough;
    case irr::EMIE_LMOUSE_PRESSED_DOWN:
    {
        if (!inside)
            return false;
        QVGUIElement* hit = asToolkitElement(getElementFromPoint(point));
        // The press is let through only if the element hit is a child that lets clicks through as
        // well. A press on the window itself still starts a drag.
        if (ClickThrough && hit && hit != this && hit->getClickThrough())
            return false;
        // Comes before the checks below, so a window that stays at the back can be dragged too,
        // although its press is reported as not taken.
        onPress(point);
        if (!Parent)
            return true;
        if (StayAtBack)
            return false;
        Parent->bringToFront(this);
        return true;
    }
    case irr::EMIE_LMOUSE_DOUBLE_CLICK:
        if (inside && !ClickThrough)
            return true;
        return notifyParent(EGET_ELEMENT_DOUBLE_CLICKED);
    case irr::EMIE_MOUSE_MOVED:
    {
        // Hover is worked out afresh on each move, so an edge the pointer has left does not stay
        // lit. The grab flags are untouched, and a drag goes on.
        mouseOnBorder(0);
        clearHover();
        if (Dragging)
        {
            const bool edgeGrabbed = ResizingTop || ResizingRight || ResizingBottom || ResizingLeft;
            if (!edgeGrabbed && Movable)
            {
                // Moving follows the pointer only as far as the parent's inside.
                const rect<s32> bounds = Parent ? Parent->getAbsolutePosition()
                                                : Services->getRootGUIElement()->getAbsolutePosition();
                const s32 x = clamped(mouse.X, bounds.UpperLeftCorner.X + 1, bounds.LowerRightCorner.X - 1);
                const s32 y = clamped(mouse.Y, bounds.UpperLeftCorner.Y + 1, bounds.LowerRightCorner.Y - 1);
                move(position2di(x - DragStart.X, y - DragStart.Y));
            }
            else
            {
                resizeStep(mouse.X, mouse.Y);
            }
            // Offsets are counted from the previous mouse event, not from the press, because the
            // window has already moved by the earlier steps.
            DragStart = point;
            return true;
        }
        if (AbsoluteRect.isPointInside(point))
        {
            const rect<s32>& r = AbsoluteRect;
            const s32 band = ResizeBorderWidth;
            HoverTop = TopResizable && point.Y < r.UpperLeftCorner.Y + band;
            HoverRight = RightResizable && point.X > r.LowerRightCorner.X - band;
            HoverBottom = BottomResizable && point.Y > r.LowerRightCorner.Y - band;
            HoverLeft = LeftResizable && point.X < r.UpperLeftCorner.X + band;
            mouseOnBorder(edgeMask());
        }
        return false;
    }
    default:
        return false;
    }
}

// Applies one mouse step to the grabbed edges, then the size limits, then the square rule. The new
// rectangle is built in parent coordinates, while the pointer is compared with the absolute edges.
void QVGUIWindow::resizeStep(s32 x, s32 y)
{
    const s32 dx = x - DragStart.X;
    const s32 dy = y - DragStart.Y;
    const rect<s32>& line = AbsoluteRect;
    ResizeRect = RelativeRect;
    s32& top = ResizeRect.UpperLeftCorner.Y;
    s32& left = ResizeRect.UpperLeftCorner.X;
    s32& bottom = ResizeRect.LowerRightCorner.Y;
    s32& right = ResizeRect.LowerRightCorner.X;
    // A limit of 0 means no limit. The sizes are made signed because a large step can turn the
    // rectangle inside out: a negative width must compare as too small, not as a huge unsigned
    // number.
    const s32 minWidth = static_cast<s32>(MinSize.Width), maxWidth = static_cast<s32>(MaxSize.Width);
    const s32 minHeight = static_cast<s32>(MinSize.Height), maxHeight = static_cast<s32>(MaxSize.Height);
    // With two edges grabbed, the last one below that followed the pointer decides this value.
    bool shrank = false;

    // An edge follows the pointer only while the pointer is on or past its line in the direction of motion,
    // so an edge stopped by a size limit waits for the pointer to come back.
    if (ResizingTop && (dy > 0 ? y >= line.UpperLeftCorner.Y : y <= line.UpperLeftCorner.Y))
    {
        top += dy;
        // The dragged edge gives way, never the opposite one. With top 100, bottom 200 and a
        // minimum of 80, a step of 30 gives top 130 and height 70, so top goes back to 120.
        if (minHeight && bottom - top < minHeight)
            top = bottom - minHeight;
        if (maxHeight && bottom - top > maxHeight)
            top = bottom - maxHeight;
        shrank = dy > 0;
    }
    if (ResizingRight && (dx >= 0 ? x >= line.LowerRightCorner.X : x <= line.LowerRightCorner.X))
    {
        right += dx;
        if (minWidth && right - left < minWidth)
            right = left + minWidth;
        if (maxWidth && right - left > maxWidth)
            right = left + maxWidth;
        shrank = dx < 0;
    }
    if (ResizingBottom && (dy >= 0 ? y >= line.LowerRightCorner.Y : y <= line.LowerRightCorner.Y))
    {
        bottom += dy;
        if (minHeight && bottom - top < minHeight)
            bottom = top + minHeight;
        if (maxHeight && bottom - top > maxHeight)
            bottom = top + maxHeight;
        shrank = dy < 0;
    }
    if (ResizingLeft && (dx > 0 ? x >= line.UpperLeftCorner.X : x <= line.UpperLeftCorner.X))
    {
        left += dx;
        if (minWidth && right - left < minWidth)
            left = right - minWidth;
        if (maxWidth && right - left > maxWidth)
            left = right - maxWidth;
        shrank = dx > 0;
    }

    const s32 width = right - left;
    const s32 height = bottom - top;
    if (Square && width != height)
    {
        // Growing takes the longer side and shrinking the shorter, so the square follows the hand.
        // From 100 by 100, pulling the right edge out by 20 gives 120 by 120, and pushing it in by
        // 20 gives 80 by 80. The adjustment always falls on the right or bottom edge.
        if (!shrank)
        {
            if (width <= height)
                right = left + height;
            else
                bottom = top + width;
        }
        else
        {
            if (width < height)
                bottom = top + width;
            else
                right = left + height;
        }
    }

    // The rectangle is set first, so that the parent finds the new size when it handles the
    // notice.
    setRelativePosition(ResizeRect);
    notifyParent(EGET_WINDOW_RESIZED);
    resized();
}

// Snaps each axis on its own, to the edges of the floatyContainer dialog first and then to those
// of the screen. Without that dialog both targets are the screen.
void QVGUIWindow::move(position2di offset)
{
    const rect<s32> screen = Services->getRootGUIElement()->getAbsolutePosition();
    IGUIElement* floatyDialog = Services->getDialog("floatyContainer", 0);
    const rect<s32> floaty = floatyDialog ? floatyDialog->getAbsolutePosition() : screen;
    const rect<s32>& r = AbsoluteRect;
    const position2di asked = offset;
    offset.X = snapped(asked.X, r.UpperLeftCorner.X, floaty.UpperLeftCorner.X, screen.UpperLeftCorner.X);
    offset.Y = snapped(asked.Y, r.UpperLeftCorner.Y, floaty.UpperLeftCorner.Y, screen.UpperLeftCorner.Y);
    // The right and bottom edges are tested last and win when both edges of an axis snap.
    const s32 right =
        snapped(asked.X, r.LowerRightCorner.X, floaty.LowerRightCorner.X, screen.LowerRightCorner.X);
    const s32 bottom =
        snapped(asked.Y, r.LowerRightCorner.Y, floaty.LowerRightCorner.Y, screen.LowerRightCorner.Y);
    // A changed offset is the sign of a snap. If the right edge lands exactly on its target with
    // the offset asked, the result of the left edge stands.
    if (right != asked.X)
        offset.X = right;
    if (bottom != asked.Y)
        offset.Y = bottom;
    QVGUIElement::move(offset);
}

// --- drawing ----------------------------------------------------------------------------------------------

void QVGUIWindow::draw()
{
    if (!IsVisible)
        return;
    auto* skin = Services->getToolkitSkinOfType(kImageSkinType);
    if (!skin)
        return;

    if (DrawBackground)
    {
        const bool titleBar = hasFlag(EQVWF_TITLE_BAR);
        const SColor background = applyTint(BackgroundColor, Tint);
        rect<s32> titleRect =
            skin->draw3DWindowBackground(this, titleBar, skin->getColor(irr::gui::EGDC_ACTIVE_BORDER),
                                         AbsoluteRect, &AbsoluteClippingRect, &background, Tint);
        irr::gui::IGUIFont* font = skin->getFont(irr::gui::EGDF_WINDOW);
        if (titleBar && !Text.empty() && font)
        {
            titleRect.UpperLeftCorner.X += skin->getSize(irr::gui::EGDS_TEXT_DISTANCE_X);
            titleRect.UpperLeftCorner.Y += skin->getSize(irr::gui::EGDS_TEXT_DISTANCE_Y);
            // Ends the title one button width and 5 pixels before the right side, which keeps it
            // clear of the close button.
            titleRect.LowerRightCorner.X -= skin->getSize(irr::gui::EGDS_WINDOW_BUTTON_WIDTH) + 5;
            // Text is only ever set from a C string, so it is the copy its c_str() would make.
            Title.draw(font, Text, titleRect, applyTint(skin->getColor(irr::gui::EGDC_ACTIVE_CAPTION), Tint),
                       false, true, &AbsoluteClippingRect);
        }
    }

    const rect<s32>& r = AbsoluteRect;
    const s32 band = ResizeBorderWidth;
    struct Grip
    {
        bool resizable, grabbed, hovered;
        rect<s32> area;
    };
    // The strips have the same width as the zones tested in onPress and onMouse, so what lights up
    // is what can be grabbed. They overlap at the corners.
    const Grip grips[] = {
        {TopResizable, ResizingTop, HoverTop,
         rect<s32>(r.UpperLeftCorner.X, r.UpperLeftCorner.Y, r.LowerRightCorner.X,
                   r.UpperLeftCorner.Y + band)},
        {RightResizable, ResizingRight, HoverRight,
         rect<s32>(r.LowerRightCorner.X - band, r.UpperLeftCorner.Y, r.LowerRightCorner.X,
                   r.LowerRightCorner.Y)},
        {BottomResizable, ResizingBottom, HoverBottom,
         rect<s32>(r.UpperLeftCorner.X, r.LowerRightCorner.Y - band, r.LowerRightCorner.X,
                   r.LowerRightCorner.Y)},
        {LeftResizable, ResizingLeft, HoverLeft,
         rect<s32>(r.UpperLeftCorner.X, r.UpperLeftCorner.Y, r.UpperLeftCorner.X + band,
                   r.LowerRightCorner.Y)},
    };
    for (const Grip& grip : grips)
    {
        if (!grip.resizable || !(grip.grabbed || grip.hovered))
            continue;
        // Grabbed wins over hovered when an edge is both.
        const SColor color =
            skin->getColor(grip.grabbed ? irr::gui::EGDC_ACTIVE_BORDER : irr::gui::EGDC_INACTIVE_BORDER);
        skin->draw2DRectangle(this, color, grip.area, &AbsoluteClippingRect, Tint);
    }
}

// --- attributes -------------------------------------------------------------------------------------------

void QVGUIWindow::serializeAttributes(irr::io::IAttributes* out,
                                      irr::io::SAttributeReadWriteOptions* options) const
{
    QVGUIElement::serializeAttributes(out, options);
    // The names must match those read in deserializeAttributes, or a saved value is lost on
    // loading.
    out->addInt("Flags", Flags);
    out->addInt("ResizeBorderWidth", ResizeBorderWidth);
    out->addBool("TopResizable", TopResizable);
    out->addBool("RightResizable", RightResizable);
    out->addBool("BottomResizable", BottomResizable);
    out->addBool("LeftResizable", LeftResizable);
    out->addBool("Square", Square);
    out->addBool("Movable", Movable);
    out->addBool("DrawBackground", DrawBackground);
    out->addColor("WindowBackgroundColor", BackgroundColor);
    out->addBool("HideOnLogout", HideOnLogout);
    out->addBool("StayAtBack", StayAtBack);
    out->addInt("BorderStyle", BorderStyle);
    // Read on load, so written too: a saved layout keeps it.
    out->addBool("FaderWindow", FaderWindow);
}

void QVGUIWindow::deserializeAttributes(irr::io::IAttributes* in,
                                        irr::io::SAttributeReadWriteOptions* options)
{
    QVGUIElement::deserializeAttributes(in, options);
    // Irrlicht reads a missing number as 0 and a missing flag as false, so an attribute left out
    // of a layout replaces the current value instead of keeping it.
    Flags = in->getAttributeAsInt("Flags");
    ResizeBorderWidth = in->getAttributeAsInt("ResizeBorderWidth");
    // Goes through the setter, so that an edge switched off by the layout also loses its grab and
    // hover.
    setTopResizable(in->getAttributeAsBool("TopResizable"));
    setRightResizable(in->getAttributeAsBool("RightResizable"));
    setBottomResizable(in->getAttributeAsBool("BottomResizable"));
    setLeftResizable(in->getAttributeAsBool("LeftResizable"));
    Square = in->getAttributeAsBool("Square");
    setMovable(in->getAttributeAsBool("Movable"));
    DrawBackground = in->getAttributeAsBool("DrawBackground");
    // The colour is the exception: when missing it comes from the skin, and without a skin the
    // present colour stays.
    if (in->existsAttribute("WindowBackgroundColor"))
        BackgroundColor = in->getAttributeAsColor("WindowBackgroundColor");
    else if (irr::gui::IGUISkin* skin = Services->getSkinOfType(kImageSkinType))
        BackgroundColor = skin->getColor(irr::gui::EGDC_WINDOW);
    BorderStyle = in->getAttributeAsInt("BorderStyle");
    FaderWindow = in->getAttributeAsBool("FaderWindow");
    HideOnLogout = in->getAttributeAsBool("HideOnLogout");
    StayAtBack = in->getAttributeAsBool("StayAtBack");
    // The buttons still show the old flags until this call.
    applyFlags();
}

// Looks only at the direct children of root, which must not be null; a spacepanel nested deeper is
// not found. Windows outside such a panel stay as they are.
void hideWindowsOnLogout(IGUIElement* root)
{
    const auto& children = root->getChildren();
    for (u32 i = 0; i < children.size(); ++i)
        if (isToolkitTypeName(children[i], "spacepanel"))
            hideWindowsWithin(children[i]);
}

} // namespace qvgui
