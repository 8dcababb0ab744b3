#include "gui/widgets/qvgui_static_text.h"

#include "gui/toolkit/binding_registry.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/widgets/qvgui_scroll_bar.h"
#include "gui/skin/qvgui_skin.h"
#include "gui/widgets/qvgui_tint.h"
#include "gui/text/line_breaker.h"
#include "gui/text/wide_text.h"

#include <IGUIFont.h>
#include <IVideoDriver.h>

namespace qvgui
{

namespace
{

constexpr s32 kBorderTextGap = 6;
constexpr s32 kTickerGap = 10;
constexpr s32 kTickerStepMs = 200;
const irr::core::array<stringw> kNoLines;

QVGUI_SLOT_CONNECTOR(setBackgroundOverrideColor, QVGUIStaticText,
                     &QVGUIStaticText::setBackgroundOverrideColor, const stringw&)
constexpr NamedSlot kStaticTextSlots[] = {slotOf<setBackgroundOverrideColorC>()};

} // namespace

QVGUIStaticText::QVGUIStaticText(const stringw& text, bool border, QVGUIEnvironment* environment,
                                 IGUIElement* parent, s32 id, const irr::core::recti& rectangle,
                                 bool background)
    : IQVGUIStaticText(kType, environment, parent, id, rectangle), Environment(environment), Border(border),
      Background(background)
{
    setInheritTint(true);
    irr::gui::IGUISkin* skin = environment->getSkin();
    const s32 barSize = skin ? skin->getSize(irr::gui::EGDS_SCROLLBAR_SIZE) : 0;
    const s32 width = rectangle.getWidth();
    ScrollBar = new QVGUIScrollBar(false, environment, this, 0, false,
                                   irr::core::recti(width - barSize, 0, width, rectangle.getHeight()));
    ScrollBar->setSubElement(true);
    ScrollBar->setTabStop(false);
    ScrollBar->setPos(0);
    ScrollBar->setVisible(false);
    setText(text);
    environment->getBindingRegistry().AddSlots(kStaticTextSlots);
}

QVGUIStaticText::~QVGUIStaticText()
{
    ScrollBar->drop();
}

// --- settings ----------------------------------------------------------------------------------------

void QVGUIStaticText::setOverrideColor(irr::video::SColor color)
{
    OverrideColor = color;
    OverrideColorEnabled = true;
}

void QVGUIStaticText::setBackgroundColor(irr::video::SColor color)
{
    BgColor = color;
    OverrideBgColorEnabled = true;
}

void QVGUIStaticText::setBackgroundOverrideColor(const stringw& text)
{
    setBackgroundColor(irr::video::SColor(readHexNumber(text)));
}

void QVGUIStaticText::setTextAlignment(s32 horizontal, s32 vertical)
{
    HAlign = horizontal;
    VAlign = vertical;
}

void QVGUIStaticText::setWordWrap(bool on)
{
    WordWrap = on;
    updateTextLayout(true);
}

void QVGUIStaticText::setFont(s32 font)
{
    QVGUIElement::setFont(font);
    updateTextLayout(true);
}

void QVGUIStaticText::setText(const stringw& text)
{
    QVGUIElement::setText(text);
    setScrollPosition(0);
    NeedsLayout = true;
}

s32 QVGUIStaticText::getScrollPosition() const
{
    return AutoScroll ? ScrollBar->getPos() : 0;
}

void QVGUIStaticText::setScrollPosition(s32 position)
{
    ScrollBar->setPos(position);
}

irr::gui::IGUIFont* QVGUIStaticText::getActiveFont() const
{
    irr::gui::IGUISkin* skin = Environment->getSkin();
    return skin ? skin->getFont(static_cast<irr::gui::EGUI_DEFAULT_FONT>(Font)) : nullptr;
}

void QVGUIStaticText::updateAbsolutePosition()
{
    QVGUIElement::updateAbsolutePosition();
    NeedsLayout = true;
}

// --- layout ------------------------------------------------------------------------------------------

s32 QVGUIStaticText::textHeightOf(u32 lines) const
{
    if (lines <= 1)
        return LineHeight;
    return static_cast<s32>(lines) * LineHeight + static_cast<s32>(lines - 1) * KerningHeight;
}

s32 QVGUIStaticText::getTextHeight()
{
    updateTextLayout(false);
    return textHeightOf(BrokenText.size());
}

s32 QVGUIStaticText::getTextWidth()
{
    irr::gui::IGUIFont* font = getActiveFont();
    if (!font)
        return 0;
    updateTextLayout(false);
    s32 widest = 0;
    for (u32 i = 0; i < BrokenText.size(); ++i)
        widest = irr::core::max_(widest, textWidth(font, BrokenText[i]));
    return widest + kBorderTextGap;
}

u32 QVGUIStaticText::getLineCount()
{
    updateTextLayout(false);
    return BrokenText.size();
}

void QVGUIStaticText::updateTextLayout(bool force)
{
    if (UpdateCounter != 0)
        return;
    irr::gui::IGUIFont* font = getActiveFont();
    if (!NeedsLayout && !force && font == LastBreakFont)
        return;
    LineHeight = font ? static_cast<s32>(font->getDimension(L"A").Height) + 4 : 0;
    KerningHeight = font ? font->getKerningHeight() : 0;
    NeedsLayout = false;

    const s32 width = AbsoluteRect.getWidth();
    const s32 height = AbsoluteRect.getHeight();
    BreakWidth = width - kBorderTextGap > 0 ? width - kBorderTextGap : 0;
    breakText(BreakWidth);
    s32 textHeight = textHeightOf(BrokenText.size());
    if (textHeight <= height || !AutoScroll)
    {
        ScrollBar->setVisible(false);
        ScrollBar->setMax(0);
        return;
    }
    irr::gui::IGUISkin* skin = Environment->getSkin();
    const s32 barSize = skin ? skin->getSize(irr::gui::EGDS_SCROLLBAR_SIZE) : 0;
    BreakWidth -= barSize;
    breakText(BreakWidth);
    textHeight = textHeightOf(BrokenText.size());
    ScrollBar->setVisible(true);
    ScrollBar->setRelativePosition(irr::core::recti(width - barSize, 0, width, height));
    ScrollBar->setMax(textHeight - height);
    ScrollBar->setPageSize(height);
}

// Works on the text as stored: a CR LF pair is one line break, and the element's text is never changed.
void QVGUIStaticText::breakText(s32 width)
{
    if (!Environment->getSkin())
        return;
    BrokenText.clear();
    irr::gui::IGUIFont* font = getActiveFont();
    if (!font)
        return;
    LastBreakFont = font;

    LineBreaker breaker(font, width, WordWrap, BrokenText);
    const u32 size = Text.size();
    for (u32 i = 0; i < size; ++i)
    {
        wchar_t c = Text[i];
        bool lineBreak = false;
        if (c == L'\r')
        {
            lineBreak = true;
            if (i + 1 < size && Text[i + 1] == L'\n')
                ++i;
        }
        else if (c == L'\n')
            lineBreak = true;
        if (lineBreak)
            c = L' ';

        if (c == L' ' || c == 0)
        {
            breaker.placeWord();
            breaker.addBlank(c);
        }
        else
            breaker.addToWord(c, static_cast<s32>(i));

        if (lineBreak)
            breaker.endLine(static_cast<s32>(i) + 1);
    }
    breaker.finish(LineBreaker::TrailingBlanks::Dropped);
}

// --- drawing -----------------------------------------------------------------------------------------

irr::video::SColor QVGUIStaticText::textColor() const
{
    if (OverrideColorEnabled)
        return applyTint(OverrideColor, Tint);
    irr::gui::IGUISkin* skin = Environment->getSkin();
    const irr::video::SColor color =
        skin ? skin->getColor(isEnabled() ? irr::gui::EGDC_BUTTON_TEXT : irr::gui::EGDC_GRAY_TEXT)
             : irr::video::SColor(0xffffffff);
    return applyTint(color, Tint);
}

void QVGUIStaticText::draw()
{
    // An empty label without a frame draws nothing (most labels of a button bar are empty).
    if (!IsVisible || (Text.empty() && !Background && !Border))
        return;

    u32 firstLine = 0;
    s32 pixelOffset = 0;
    if (ScrollBar->isVisible() && LineHeight != 0)
    {
        const s32 step = LineHeight + KerningHeight;
        firstLine = static_cast<u32>(ScrollBar->getPos() / step);
        pixelOffset = ScrollBar->getPos() - static_cast<s32>(firstLine) * step;
    }

    irr::core::recti frame = AbsoluteRect;
    irr::gui::IGUISkin* skin = Environment->getSkinOfType(kImageSkinType);
    if (skin && Background)
    {
        const irr::video::SColor fill =
            OverrideBgColorEnabled ? BgColor : skin->getColor(irr::gui::EGDC_3D_FACE);
        if (irr::video::IVideoDriver* driver = Environment->getVideoDriver())
            driver->draw2DRectangle(applyTint(fill, Tint), frame, &AbsoluteClippingRect);
    }
    if (skin && Border)
    {
        irr::video::SColorf borderTint = Tint;
        if (OverrideBgColorEnabled)
            borderTint = irr::video::SColorf(applyTint(BgColor, Tint));
        if (auto* toolkitSkin = Environment->getToolkitSkinOfType(kImageSkinType))
            toolkitSkin->draw3DSunkenPane(this, 0, true, false, frame, &AbsoluteClippingRect, borderTint);
        else
            skin->draw3DSunkenPane(this, 0, true, false, frame, &AbsoluteClippingRect);
        frame.UpperLeftCorner.X += skin->getSize(irr::gui::EGDS_TEXT_DISTANCE_X);
    }

    irr::gui::IGUIFont* font = getActiveFont();
    if (Text.empty() || !font)
        return;
    updateTextLayout(false);
    if (WordWrap)
        drawWrapped(font, frame, firstLine, pixelOffset);
    else
        drawSingleLine(font, frame);
}

void QVGUIStaticText::drawSingleLine(irr::gui::IGUIFont* font, irr::core::recti frame)
{
    const s32 fullWidth = textWidth(font, Text);
    const bool ticking = AnimateText && fullWidth > frame.getWidth();
    if (ticking)
    {
        const long long cycle = fullWidth + kTickerGap;
        const long long offset = (static_cast<long long>(Services->getGameTime()) / kTickerStepMs) % cycle;
        frame.LowerRightCorner.X -= static_cast<s32>(offset);
        frame.UpperLeftCorner.X = frame.LowerRightCorner.X - static_cast<s32>(cycle);
    }
    if (VAlign == irr::gui::EGUIA_LOWERRIGHT)
        frame.UpperLeftCorner.Y = frame.LowerRightCorner.Y -
                                  static_cast<s32>(font->getDimension(L"A").Height) -
                                  font->getKerningHeight();
    if (HAlign == irr::gui::EGUIA_LOWERRIGHT)
        frame.UpperLeftCorner.X = frame.LowerRightCorner.X - fullWidth;

    const irr::core::recti clip = ticking ? AbsoluteClippingRect : frame;
    font->draw(Text, frame, textColor(), HAlign == irr::gui::EGUIA_CENTER, VAlign == irr::gui::EGUIA_CENTER,
               &clip);
    if (ticking)
    {
        // The second copy fills the gap as the first one leaves.
        frame += irr::core::position2di(frame.getWidth(), 0);
        font->draw(Text, frame, textColor(), HAlign == irr::gui::EGUIA_CENTER,
                   VAlign == irr::gui::EGUIA_CENTER, &AbsoluteClippingRect);
    }
}

void QVGUIStaticText::drawWrapped(irr::gui::IGUIFont* font, const irr::core::recti& frame, u32 firstLine,
                                  s32 pixelOffset)
{
    const s32 textHeight = textHeightOf(BrokenText.size());
    irr::core::recti lineRect = frame;
    if (VAlign == irr::gui::EGUIA_CENTER)
        lineRect.UpperLeftCorner.Y =
            (frame.UpperLeftCorner.Y + frame.LowerRightCorner.Y) / 2 - textHeight / 2;
    else if (VAlign == irr::gui::EGUIA_LOWERRIGHT)
        lineRect.UpperLeftCorner.Y = frame.LowerRightCorner.Y - textHeight;
    lineRect.UpperLeftCorner.Y -= pixelOffset;

    const irr::video::SColor color = textColor();
    for (u32 i = firstLine; i < BrokenText.size(); ++i)
    {
        if (HAlign == irr::gui::EGUIA_LOWERRIGHT)
            lineRect.UpperLeftCorner.X = frame.LowerRightCorner.X - textWidth(font, BrokenText[i]);
        font->draw(BrokenText[i], lineRect, color, HAlign == irr::gui::EGUIA_CENTER, false, &frame);
        lineRect += irr::core::position2di(0, LineHeight + KerningHeight);
    }
}

// --- input and attributes ----------------------------------------------------------------------------

bool QVGUIStaticText::OnEvent(const irr::SEvent& event)
{
    if (event.EventType == irr::EET_MOUSE_INPUT_EVENT)
    {
        const irr::SEvent::SMouseInput& mouse = event.MouseInput;
        if (mouse.Event == irr::EMIE_MOUSE_WHEEL && ScrollBar->isVisible() &&
            AbsoluteClippingRect.isPointInside(irr::core::position2di(mouse.X, mouse.Y)))
        {
            ScrollBar->setPos(ScrollBar->getPos() -
                              static_cast<s32>(mouse.Wheel) * ScrollBar->getSmallStep());
            return true;
        }
        if (mouse.Event == irr::EMIE_LMOUSE_PRESSED_DOWN)
            WasClicked = true;
    }
    return QVGUIElement::OnEvent(event);
}

void QVGUIStaticText::serializeAttributes(irr::io::IAttributes* out,
                                          irr::io::SAttributeReadWriteOptions* options) const
{
    QVGUIElement::serializeAttributes(out, options);
    out->addBool("Border", Border);
    out->addBool("AnimateText", AnimateText);
    out->addBool("WordWrap", WordWrap);
    out->addBool("Background", Background);
    out->addBool("OverrideColorEnabled", OverrideColorEnabled);
    out->addColor("OverrideColor", OverrideColor);
    out->addBool("OverrideBgColorEnabled", OverrideBgColorEnabled);
    out->addColor("OverrideBgColor", BgColor);
    out->addEnum("HTextAlign", HAlign, irr::gui::GUIAlignmentNames);
    out->addEnum("VTextAlign", VAlign, irr::gui::GUIAlignmentNames);
    // Read back on load, so written too: a saved layout keeps its scrolling.
    out->addBool("AutoScroll", AutoScroll);
}

void QVGUIStaticText::deserializeAttributes(irr::io::IAttributes* in,
                                            irr::io::SAttributeReadWriteOptions* options)
{
    QVGUIElement::deserializeAttributes(in, options);
    Border = in->getAttributeAsBool("Border");
    OverrideColor = in->getAttributeAsColor("OverrideColor");
    enableOverrideColor(in->getAttributeAsBool("OverrideColorEnabled"));
    BgColor = in->getAttributeAsColor("OverrideBgColor");
    OverrideBgColorEnabled = in->getAttributeAsBool("OverrideBgColorEnabled");
    setWordWrap(in->getAttributeAsBool("WordWrap"));
    Background = in->getAttributeAsBool("Background");
    AnimateText = in->getAttributeAsBool("AnimateText");
    AutoScroll = in->getAttributeAsBool("AutoScroll");
    const s32 vertical = in->getAttributeAsEnumeration("VTextAlign", irr::gui::GUIAlignmentNames);
    setTextAlignment(in->getAttributeAsEnumeration("HTextAlign", irr::gui::GUIAlignmentNames), vertical);
}

} // namespace qvgui
