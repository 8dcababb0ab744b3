/*
 * Measures a title, a body and a picture, sizes one pane to hold them, finds it a spot and blends
 * its opacity over time. The content setters mark the layout dirty, and place and draw lay out
 * first, so a run of setter calls costs one layout. place relies on the ContentWidth and
 * ContentHeight which that layout leaves behind. startFade records where a fade begins, and draw
 * advances it through updateFade before testing visibility, so a hidden pane can fade in.
 */
#include "gui/widgets/panes/qvgui_tooltip.h"

#include "core/process_values.h"
#include "gui/skin/qvgui_skin.h"
#include "gui/toolkit/held_reference.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/widgets/panes/qvgui_picture_pane.h"
#include "gui/widgets/qvgui_static_text.h"
#include "gui/widgets/qvgui_tint.h"

#include <IGUISkin.h>
#include <ITexture.h>
#include <IVideoDriver.h>

#include <algorithm>
#include <cmath>

namespace qvgui
{

using irr::core::position2di;
using irr::core::recti;

namespace
{

constexpr s32 kTooltipBodyFont = 8;
constexpr f32 kEighthTurn = 0.7853982f;

// Shifts the rectangle the least distance that brings it inside the bounds; false when it is wider or
// taller than they are.
bool constrain(recti& r, const recti& bounds)
{
    if (r.getWidth() > bounds.getWidth() || r.getHeight() > bounds.getHeight())
        return false;
    // At most one edge per axis can stick out once the size test has passed, so one shift per axis
    // is enough. A span of 90 to 130 within 0 to 100 shifts by 100 - 130 = -30 and becomes 60 to
    // 100.
    position2di shift(0, 0);
    if (r.UpperLeftCorner.X < bounds.UpperLeftCorner.X)
        shift.X = bounds.UpperLeftCorner.X - r.UpperLeftCorner.X;
    else if (r.LowerRightCorner.X > bounds.LowerRightCorner.X)
        shift.X = bounds.LowerRightCorner.X - r.LowerRightCorner.X;
    if (r.UpperLeftCorner.Y < bounds.UpperLeftCorner.Y)
        shift.Y = bounds.UpperLeftCorner.Y - r.UpperLeftCorner.Y;
    else if (r.LowerRightCorner.Y > bounds.LowerRightCorner.Y)
        shift.Y = bounds.LowerRightCorner.Y - r.LowerRightCorner.Y;
    r += shift;
    return true;
}

// Four zeros count as no hint, because callers through IQVGUITooltip pass a reference and cannot
// pass null.
bool allZero(const recti& r)
{
    return r.UpperLeftCorner.X == 0 && r.UpperLeftCorner.Y == 0 && r.LowerRightCorner.X == 0 &&
           r.LowerRightCorner.Y == 0;
}

QVGUIStaticText* addLabel(QVGUIEnvironment* environment, QVGUIElement* tooltip)
{
    QVGUIStaticText* label = environment->addCustomStaticText(L"", recti(), false, true, tooltip, -1, false);
    label->setTextAlignment(irr::gui::EGUIA_UPPERLEFT, irr::gui::EGUIA_CENTER);
    label->setDrawBackground(false);
    label->setAutoScroll(false);
    label->setWordWrap(true);
    // The labels fade with the pane.
    label->setInheritTint(true);
    return label;
}

} // namespace

QVGUITooltip::QVGUITooltip(QVGUIEnvironment* environment, IGUIElement* parent, const recti& rectangle)
    : QVGUIElement(kType, environment, parent, -1, rectangle), Environment(environment)
{
    TitleLabel = addLabel(environment, this);
    BodyLabel = addLabel(environment, this);
    setText(stringw());
    setImage(nullptr);
    layOutIfDirty();
}

QVGUITooltip::~QVGUITooltip()
{
    replaceHeld(Image, static_cast<irr::video::ITexture*>(nullptr));
}

// The title goes into its label now because layoutContent measures it there; the body's label gets
// its text only during the layout.
void QVGUITooltip::setText(const stringw& text)
{
    QVGUIElement::setText(text);
    TitleLabel->setText(text);
    LayoutDirty = true;
}

void QVGUITooltip::setBodyText(const stringw& text)
{
    BodyText = text;
    LayoutDirty = true;
}

void QVGUITooltip::setImage(irr::video::ITexture* image)
{
    replaceHeld(Image, image);
    LayoutDirty = true;
}

void QVGUITooltip::refreshOwnToolTip(const position2di& position)
{
    ToolTipPosition = position;
}

bool QVGUITooltip::isPointInside(const position2di& /*point*/) const
{
    return false;
}

// --- layout ------------------------------------------------------------------------------------------------

void QVGUITooltip::layoutContent()
{
    // The label needs the wrap width before it is measured, since the text height depends on where
    // lines break. applyLayout sets the final rectangle.
    TitleLabel->setRelativePosition(recti(0, 0, kTextWidth, 400));
    s32 titleWidth = 0;
    s32 titleHeight = 0;
    if (!Text.empty())
    {
        titleWidth = std::min(TitleLabel->getTextWidth(), kTextWidth);
        titleHeight = TitleLabel->getTextHeight();
    }
    s32 bodyWidth = 0;
    s32 bodyHeight = 0;
    if (!BodyText.empty())
    {
        BodyLabel->setRelativePosition(recti(0, 0, kTextWidth, 400));
        BodyLabel->setText(BodyText);
        bodyWidth = BodyLabel->getTextWidth();
        bodyHeight = BodyLabel->getTextHeight();
    }
    const s32 textWidth = std::max(titleWidth, bodyWidth);
    TitleRect = recti(kMargin, kMargin, kMargin + textWidth, kMargin + titleHeight);
    BodyRect = recti(kMargin, kMargin + titleHeight, kMargin + bodyWidth, kMargin + titleHeight + bodyHeight);
    if (Image)
    {
        const s32 w = static_cast<s32>(Image->getOriginalSize().Width);
        const s32 h = static_cast<s32>(Image->getOriginalSize().Height);
        // The frame leaves 2 pixels around the picture: 64 x 48 gives a frame from 8, 8 to 76, 60.
        // The texts move right by 64 + 12 = 76 and start at 84, one margin after the frame. A
        // title without a body is centred on the frame: at height 16 it moves down (52 - 16) / 2 =
        // 18 and spans 26 to 42, around the frame's middle at 34.
        ImageFrameRect = recti(8, 8, w + 12, h + 12);
        ImageRect = recti(10, 10, w + 10, h + 10);
        const position2di shift(w + 12, BodyText.empty() ? (h + 4 - titleHeight) / 2 : 0);
        TitleRect += shift;
        BodyRect += shift;
    }
    else
    {
        ImageFrameRect = recti();
        ImageRect = recti();
    }
    // Without a body, BodyRect is empty and lies at the title's lower edge, so the height still
    // covers the title.
    ContentWidth = std::max(TitleRect.LowerRightCorner.X, BodyRect.LowerRightCorner.X) + kMargin;
    ContentHeight = std::max(ImageFrameRect.LowerRightCorner.Y, BodyRect.LowerRightCorner.Y) + kMargin;
    BodyRect.LowerRightCorner.X = ContentWidth;
    BodyRect.LowerRightCorner.Y = ContentHeight;
    if (RelativeRect.getWidth() < ContentWidth)
    {
        recti widened = RelativeRect;
        widened.LowerRightCorner.X = widened.UpperLeftCorner.X + ContentWidth;
        setRelativePosition(widened);
    }
}

// Hands the measured rectangles to the labels, so it must follow layoutContent. Without the
// product skin the title keeps its present colour.
void QVGUITooltip::applyLayout()
{
    TitleLabel->setRelativePosition(TitleRect);
    BodyLabel->setRelativePosition(BodyRect);
    TitleLabel->setText(Text);
    irr::gui::IGUISkin* skin = Services->getSkinOfType(kQuorvaneSkinType);
    if (BodyText.empty())
    {
        BodyLabel->setVisible(false);
        if (skin)
            TitleLabel->setOverrideColor(skin->getColor(irr::gui::EGDC_TOOLTIP));
        TitleLabel->setTextAlignment(irr::gui::EGUIA_CENTER, irr::gui::EGUIA_CENTER);
        return;
    }
    BodyLabel->setText(BodyText);
    BodyLabel->setVisible(true);
    if (skin)
        TitleLabel->setOverrideColor(skin->getColor(irr::gui::EGDC_BUTTON_TEXT));
    TitleLabel->setTextAlignment(irr::gui::EGUIA_UPPERLEFT, irr::gui::EGUIA_UPPERLEFT);
    BodyLabel->setFont(kTooltipBodyFont);
    BodyLabel->setOverrideColor(irr::video::SColor(128, 255, 255, 255));
    BodyLabel->setTextAlignment(irr::gui::EGUIA_UPPERLEFT, irr::gui::EGUIA_UPPERLEFT);
}

void QVGUITooltip::layOutIfDirty()
{
    if (!LayoutDirty)
        return;
    layoutContent();
    applyLayout();
    LayoutDirty = false;
}

// --- placement ---------------------------------------------------------------------------------------------

void QVGUITooltip::place(position2di p, const recti* hint, bool fromMouse, bool exact)
{
    layOutIfDirty();
    const s32 w = ContentWidth;
    const s32 h = ContentHeight;
    const recti screen = Environment->getRootGUIElement()->getAbsolutePosition();
    recti candidate;
    bool found = false;

    if (hint && !allZero(*hint))
    {
        // Negative hint coordinates count back from the screen's right or lower edge: -10 on a
        // screen 1920 wide becomes 1910.
        recti bounds = *hint;
        for (s32* x : {&bounds.UpperLeftCorner.X, &bounds.LowerRightCorner.X})
            if (*x < 0)
                *x += screen.LowerRightCorner.X;
        for (s32* y : {&bounds.UpperLeftCorner.Y, &bounds.LowerRightCorner.Y})
            if (*y < 0)
                *y += screen.LowerRightCorner.Y;
        // Subtracting w / 2 and then adding w keeps an odd width whole: 101 runs from p.X - 50 to
        // p.X + 51.
        candidate = recti(p.X - w / 2, p.Y - h / 2, p.X - w / 2 + w, p.Y - h / 2 + h);
        // The screen comes second and so has the last word. A pane too large for either goes on to
        // the eight places.
        found = constrain(candidate, bounds) && constrain(candidate, screen);
    }
    for (s32 k = 0; !found && k < 8; ++k)
    {
        // The steps run from below the point (k = 0) over its right (2) and top (4) to its left
        // (6). For a pane of 200 x 100, k = 0 gives left p.X - 100 and top p.Y + 20, and k = 4
        // gives top p.Y - 120.
        const f32 a = static_cast<f32>(k) * kEighthTurn;
        const f32 s = std::sin(a);
        const f32 c = std::cos(a);
        const s32 left = p.X + static_cast<s32>((s - 1.f) * static_cast<f32>(w) * 0.5f + kDistance * s);
        const s32 top = p.Y + static_cast<s32>((c - 1.f) * static_cast<f32>(h) * 0.5f + kDistance * c);
        candidate = recti(left, top, left + w, top + h);
        found = screen.isPointInside(candidate.UpperLeftCorner) && screen.isPointInside(candidate.LowerRightCorner);
    }
    if (!found)
    {
        candidate = recti(p.X - w, p.Y - h, p.X, p.Y);
        // A pane wider or taller than the screen takes the screen's own rectangle.
        if (!constrain(candidate, screen))
            candidate = screen;
    }

    // Each branch puts one edge 5 units from the pointer: the right edge at p.X - 5, the lower
    // edge at p.Y - 5 or the left edge at p.X + 5.
    if (fromMouse && candidate.isPointInside(p))
    {
        if (p.X + kPointerClearance > candidate.getWidth())
            candidate += position2di(p.X - kPointerClearance - candidate.LowerRightCorner.X, 0);
        else if (p.Y + kPointerClearance > candidate.getHeight())
            candidate += position2di(0, p.Y - kPointerClearance - candidate.LowerRightCorner.Y);
        else
            candidate += position2di(p.X + kPointerClearance - candidate.UpperLeftCorner.X, 0);
    }
    // With both coordinates below -1, the point names the pane's upper right corner with its signs
    // turned: -300, -40 puts that corner at 300, 40.
    if (p.X < -1 && p.Y < -1)
        candidate += position2di(-p.X - candidate.LowerRightCorner.X, -p.Y - candidate.UpperLeftCorner.Y);
    // Comes last so that it overrides the choices above.
    if (exact)
        candidate += p - candidate.UpperLeftCorner;
    setRelativePosition(candidate - screen.UpperLeftCorner);
}

// --- fading ------------------------------------------------------------------------------------------------

void QVGUITooltip::startFade(bool show)
{
    FadeStart = static_cast<std::uint64_t>(GameClock);
    FadeShowing = show;
    FadeDuration = show ? kShowFadeMs : kHideFadeMs;
    // Starting from the alpha now on show avoids a jump when a fade turns round: a show broken off
    // at 0.425 hides from 0.425, over the full 120 ms.
    FadeStartAlpha = IsVisible ? std::min(getTint().a, kShownAlpha) : 0.f;
    Fading = true;
}

void QVGUITooltip::retimeFade()
{
    if (!Fading)
        return;
    // Backdates the start so that updateFade sees all but one millisecond gone, 119 of 120 for a
    // hide; the fade ends once the clock moves on.
    FadeStart = static_cast<std::uint64_t>(GameClock) - (FadeDuration - 1);
    updateFade();
}

void QVGUITooltip::updateFade()
{
    if (IsVisible && Parent && !Parent->isVisible())
        setVisible(false);
    if (!Fading)
        return;
    const std::uint64_t elapsed = static_cast<std::uint64_t>(GameClock) - FadeStart;
    if (elapsed >= FadeDuration)
    {
        setVisible(FadeShowing);
        Fading = false;
        return;
    }
    // The finished case has returned, so t stays below 1 and a zero duration never reaches the
    // division. A show from 0 has t = 0.25 after 100 ms and an alpha of 0.85 x 0.25 = 0.2125.
    const f32 t = static_cast<f32>(elapsed) / static_cast<f32>(FadeDuration);
    const f32 end = FadeShowing ? kShownAlpha : 0.f;
    setTint(irr::video::SColorf(1.f, 1.f, 1.f, FadeStartAlpha * (1.f - t) + end * t));
    setVisible(true);
}

// --- drawing -----------------------------------------------------------------------------------------------

void QVGUITooltip::draw()
{
    layOutIfDirty();
    updateFade();
    if (!IsVisible)
        return;
    if (auto* skin = Services->getToolkitSkinOfType(kImageSkinType))
        drawPicturePane(*this, *skin, Environment->getVideoDriver(), Image, ImageFrameRect, ImageRect);
}

} // namespace qvgui
