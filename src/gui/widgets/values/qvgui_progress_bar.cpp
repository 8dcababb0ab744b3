/*
 * Keeps a progress fraction, two captions and two images, and turns them into pixels when drawn.
 * Setters, text slots and attribute loading change the stored state; draw reads it on the next
 * frame, choosing between the image pair and the skin's own bar before laying the captions over
 * it. Layout is driven from drawing too: a collapsed or dynamic bar rewrites its desired width
 * there, so a click that toggles it shows at the next visible draw. The clicked signal is entered
 * in the binding registry by address, which ties its registration to the bar's lifetime.
 */
#include "gui/widgets/values/qvgui_progress_bar.h"

#include "gui/skin/qvgui_image_skin.h"
#include "gui/skin/qvgui_skin.h"
#include "gui/text/wide_text.h"
#include "gui/toolkit/held_reference.h"
#include "gui/toolkit/profiled_step.h"
#include "gui/widgets/qvgui_tint.h"
#include "gui/widgets/qvgui_widget_signals.h"

#include <IAttributes.h>
#include <IGUIEnvironment.h>
#include <IGUIFont.h>
#include <IGUISkin.h>
#include <ITexture.h>
#include <IVideoDriver.h>

#include <algorithm>
#include <cmath>
#include <cwchar>

namespace qvgui
{

using irr::core::recti;

namespace
{

// Cast to EGUI_DEFAULT_FONT when the skin is asked for it. Stock Irrlicht names fonts 0 to 4, so
// this number relies on the skin answering for a further slot.
constexpr s32 kBoldFont = 5;
constexpr s32 kDefaultFont = 0;

// Reads the size without a null check, so callers test the image first.
recti wholeTexture(irr::video::ITexture* image)
{
    const irr::core::dimension2du size = image->getOriginalSize();
    return recti(0, 0, static_cast<s32>(size.Width), static_cast<s32>(size.Height));
}

// The corners are compared before the area because two negative extents multiply to a positive
// one: (10,10)-(5,5) has area 25 but is still refused.
bool usableSource(const recti& r)
{
    return r.LowerRightCorner.X >= r.UpperLeftCorner.X && r.LowerRightCorner.Y >= r.UpperLeftCorner.Y &&
           r.getArea() >= 1;
}

} // namespace

QVGUIProgressBar::QVGUIProgressBar(IElementEnvironment* environment, IGUIElement* parent, s32 id,
                                   const recti& rectangle)
    : QVGUIElement(kType, environment, parent, id, rectangle)
{
    // The colour is copied once here, so a later change in the skin does not reach TextColor.
    // Opaque black stands in when there is no image skin.
    irr::gui::IGUISkin* skin = environment->getSkinOfType(kImageSkinType);
    TextColor = skin ? skin->getColor(irr::gui::EGDC_BUTTON_TEXT) : irr::video::SColor(255, 0, 0, 0);
}

QVGUIProgressBar::~QVGUIProgressBar()
{
    // The registry was given the address of the clicked member, so the entry has to go before that
    // member is destroyed. RegisteredName is the name it was added under.
    removeNamedSignals(getBindingRegistry(), RegisteredName, {{"button_clicked", &clicked}});
    replaceHeld(EmptyImage, static_cast<irr::video::ITexture*>(nullptr));
    replaceHeld(FilledImage, static_cast<irr::video::ITexture*>(nullptr));
}

void QVGUIProgressBar::setEmptyImage(irr::video::ITexture* image, const recti& source)
{
    replaceHeld(EmptyImage, image);
    EmptyImageRect = source;
}

void QVGUIProgressBar::setEmptyImage(irr::video::ITexture* image)
{
    if (image)
        setEmptyImage(image, wholeTexture(image));
}

void QVGUIProgressBar::setFilledImage(irr::video::ITexture* image, const recti& source)
{
    replaceHeld(FilledImage, image);
    FilledImageRect = source;
}

void QVGUIProgressBar::setFilledImage(irr::video::ITexture* image)
{
    if (image)
        setFilledImage(image, wholeTexture(image));
}

f32 QVGUIProgressBar::getShownProgress() const
{
    // Not-a-number is tested first because std::clamp would hand it back unchanged, and
    // filledSource casts the result to an integer.
    return std::isnan(Progress) ? 0.f : std::clamp(Progress, 0.f, 1.f);
}

// --- slots -------------------------------------------------------------------------------------------------

void QVGUIProgressBar::setValue(const stringw& value)
{
    // Stored as read, without limits; getShownProgress does the clamping when the bar is drawn.
    Progress = readDecimal(value);
}

void QVGUIProgressBar::setColor(const stringw& colors)
{
    readDecimalRgb(colors, TextColor);
}

namespace
{

// Whether a text holds just the characters from begin to end.
bool Holds(const stringw& text, const wchar_t* begin, const wchar_t* end)
{
    // The lengths are compared first, so wmemcmp reads no further than either text reaches.
    const auto length = static_cast<irr::u32>(end - begin);
    return text.size() == length && std::wmemcmp(text.c_str(), begin, length) == 0;
}

} // namespace

// The first two '|' pieces are read in place and only a piece that changed is written, so that a text
// emitted again every frame allocates nothing.
void QVGUIProgressBar::setText(const stringw& text)
{
    // An empty text leaves both captions as they were instead of clearing them.
    if (text.empty())
        return;
    const wchar_t* const begin = text.c_str();
    const wchar_t* const end = begin + text.size();
    const wchar_t* const firstEnd = std::find(begin, end, L'|');
    if (!Holds(Text, begin, firstEnd))
        QVGUIElement::setText(stringw(begin, static_cast<irr::u32>(firstEnd - begin)));
    // Without a '|' the second caption keeps its old text. "Health|50/100|x" gives "Health" and
    // "50/100" and drops the rest, while "Health|" empties the second caption.
    if (firstEnd == end)
        return;
    const wchar_t* const secondEnd = std::find(firstEnd + 1, end, L'|');
    if (!Holds(SecondaryText, firstEnd + 1, secondEnd))
        SecondaryText = stringw(firstEnd + 1, static_cast<irr::u32>(secondEnd - firstEnd - 1));
}

bool QVGUIProgressBar::OnEvent(const irr::SEvent& event)
{
    // The release emits the signal and still goes on to the base class, whereas a button click
    // that toggles a dynamic bar is consumed here.
    if (event.EventType == irr::EET_MOUSE_INPUT_EVENT && event.MouseInput.Event == irr::EMIE_LMOUSE_LEFT_UP)
        clicked.emit();
    else if (event.EventType == irr::EET_GUI_EVENT && event.GUIEvent.EventType == irr::gui::EGET_BUTTON_CLICKED &&
             Dynamic)
    {
        Collapsed = !Collapsed;
        return true;
    }
    return QVGUIElement::OnEvent(event);
}

// --- drawing -----------------------------------------------------------------------------------------------

recti QVGUIProgressBar::filledSource(irr::core::position2di& destination) const
{
    recti source = FilledImageRect;
    destination = AbsoluteRect.UpperLeftCorner;
    const f32 shown = getShownProgress();
    if (Vertical)
    {
        // The filled part hangs from the bottom of the source, so the top of the cut and the
        // destination move down together. With a source from y 0 to 40 and 0.25 shown, offset is
        // 40 - 10 = 30: rows 30 to 40 are drawn 30 pixels below the bar's top.
        const s32 offset = source.LowerRightCorner.Y - static_cast<s32>(shown * static_cast<f32>(source.getHeight()));
        source.UpperLeftCorner.Y = offset;
        destination.Y += offset;
    }
    else
    {
        // Only the right edge moves, so the destination stays at the bar's corner. A source 200
        // wide at 0.25 is cut to its first 50 columns; fractions of a pixel are dropped.
        source.LowerRightCorner.X = source.UpperLeftCorner.X + static_cast<s32>(shown * static_cast<f32>(source.getWidth()));
    }
    return source;
}

void QVGUIProgressBar::drawImages()
{
    ProfiledStep step("(RenderGui)->progressbar->1.1");
    irr::video::IVideoDriver* driver = Services->getEngineEnvironment()
                                           ? Services->getEngineEnvironment()->getVideoDriver()
                                           : nullptr;
    if (!driver)
        return;
    const irr::video::SColor color = applyTint(irr::video::SColor(255, 255, 255, 255), Tint);
    {
        ProfiledStep empty("(RenderGui)->progressbar->1.1.1");
        // The empty image goes down first because the filled one is laid over it. Both are drawn
        // with alpha and the same tint, and draw has already checked that neither is null.
        driver->draw2DImage(EmptyImage, AbsoluteRect.UpperLeftCorner, EmptyImageRect, &AbsoluteClippingRect,
                            color, true);
    }
    irr::core::position2di destination;
    recti source;
    {
        ProfiledStep cut("(RenderGui)->progressbar->1.1.2");
        source = filledSource(destination);
    }
    ProfiledStep filled("(RenderGui)->progressbar->1.1.3");
    driver->draw2DImage(FilledImage, destination, source, &AbsoluteClippingRect, color, true);
}

void QVGUIProgressBar::resizeTo(s32 width)
{
    // Only the desired rectangle is written; the absolute one is recomputed from it. The bar is
    // updated before its parent, so that the parent's layout pass meets the new width.
    DesiredRect.LowerRightCorner.X = DesiredRect.UpperLeftCorner.X + width;
    updateAbsolutePosition();
    if (Parent)
        Parent->updateAbsolutePosition();
}

void QVGUIProgressBar::drawCaptions()
{
    // A collapsed bar shows no captions and shrinks to the icon margin. This runs at each visible
    // draw, so the parent is laid out again each time as well.
    if (Collapsed)
    {
        resizeTo(IconWidth);
        return;
    }
    if (Text.empty())
        return;
    irr::gui::IGUISkin* skin = Services->getSkinOfType(kImageSkinType);
    if (!skin)
        return;
    // Stays 0 when the bold font is missing, in which case a dynamic bar is sized to the margin
    // and the gap alone.
    s32 captionWidth = 0;
    if (irr::gui::IGUIFont* bold = skin->getFont(static_cast<irr::gui::EGUI_DEFAULT_FONT>(kBoldFont)))
    {
        captionWidth = static_cast<s32>(bold->getDimension(Text.c_str()).Width);
        recti area = AbsoluteRect;
        area.UpperLeftCorner.X += IconWidth;
        Caption.draw(bold, Text, area, TextColor, false, true, &AbsoluteClippingRect);
        if (!SecondaryText.empty())
        {
            if (irr::gui::IGUIFont* plain = skin->getFont(static_cast<irr::gui::EGUI_DEFAULT_FONT>(kDefaultFont)))
            {
                // Continues from the margin already added to area. With IconWidth 16 and a bold
                // caption 40 wide, the second caption starts 16 + 40 + 5 = 61 pixels from the
                // bar's left edge.
                area.UpperLeftCorner.X += captionWidth + kCaptionGap;
                SecondaryCaption.draw(plain, SecondaryText, area, TextColor, false, true, &AbsoluteClippingRect);
            }
        }
    }
    // The width follows the bold caption only; the second one is not counted. An empty caption
    // returns earlier and leaves the width alone.
    if (Dynamic)
        resizeTo(captionWidth + IconWidth + kCaptionGap);
}

void QVGUIProgressBar::draw()
{
    if (!IsVisible)
        return;
    ProfiledStep whole("(RenderGui)->progressbar->1");
    // Both images are needed for this path. With just one set, the bar falls back to the skin's
    // drawing, and if the skin is not a CImageGUISkin only the captions appear.
    if (EmptyImage && FilledImage)
    {
        drawImages();
    }
    else if (auto* skin = dynamic_cast<CImageGUISkin*>(Services->getSkinOfType(kImageSkinType)))
    {
        ProfiledStep step("(RenderGui)->progressbar->1.2");
        skin->drawProgressBar(this, AbsoluteRect, &AbsoluteClippingRect, getShownProgress(),
                              irr::video::SColor(255, 255, 255, 255), irr::video::SColor(255, 255, 255, 255));
    }
    ProfiledStep captions("(RenderGui)->progressbar->1.3");
    drawCaptions();
}

// --- signals and attributes ----------------------------------------------------------------------------------

void QVGUIProgressBar::registerSignals()
{
    if (!IdName.empty())
    {
        // Remembered because the destructor removes the signal by this name. A bar without an id
        // name is not entered in the registry.
        RegisteredName = IdName.c_str();
        addNamedSignals(getBindingRegistry(), RegisteredName, {{"button_clicked", &clicked}});
    }
    QVGUIElement::registerSignals();
}

void QVGUIProgressBar::unregisterSignals()
{
    removeNamedSignals(getBindingRegistry(), IdName.c_str(), {{"button_clicked", &clicked}});
    QVGUIElement::unregisterSignals();
}

void QVGUIProgressBar::serializeAttributes(irr::io::IAttributes* out,
                                           irr::io::SAttributeReadWriteOptions* options) const
{
    QVGUIElement::serializeAttributes(out, options);
    out->addTexture("ProgressEmptyImage", EmptyImage);
    out->addRect("ProgressEmptyImageRect", EmptyImageRect);
    out->addTexture("ProgressFilledImage", FilledImage);
    out->addRect("ProgressFilledImageRect", FilledImageRect);
    out->addBool("Vertical", Vertical);
    out->addBool("Dynamic", Dynamic);
    out->addInt("IconWidth", IconWidth);
}

void QVGUIProgressBar::deserializeAttributes(irr::io::IAttributes* in,
                                             irr::io::SAttributeReadWriteOptions* options)
{
    QVGUIElement::deserializeAttributes(in, options);
    // A usable rectangle selects the two-argument setter, which also accepts a null texture and so
    // clears the image. Otherwise the whole-texture setter runs, and a null texture leaves the
    // present image in place.
    const recti emptyRect = in->getAttributeAsRect("ProgressEmptyImageRect");
    if (usableSource(emptyRect))
        setEmptyImage(in->getAttributeAsTexture("ProgressEmptyImage"), emptyRect);
    else
        setEmptyImage(in->getAttributeAsTexture("ProgressEmptyImage"));
    const recti filledRect = in->getAttributeAsRect("ProgressFilledImageRect");
    if (usableSource(filledRect))
        setFilledImage(in->getAttributeAsTexture("ProgressFilledImage"), filledRect);
    else
        setFilledImage(in->getAttributeAsTexture("ProgressFilledImage"));
    // Vertical and Dynamic keep their current values when the attribute is absent; IconWidth below
    // is read without such a check.
    if (in->existsAttribute("Vertical"))
        Vertical = in->getAttributeAsBool("Vertical");
    if (in->existsAttribute("Dynamic"))
        Dynamic = in->getAttributeAsBool("Dynamic");
    IconWidth = in->getAttributeAsInt("IconWidth");
    updateAbsolutePosition();
}

} // namespace qvgui
