/*
 * Forwards each untinted drawing call to the overload of the same name that takes a tint, adding
 * kNeutralTint. The tinted overloads are virtual, so the call lands in the concrete skin, which
 * needs to implement only that form. Nothing is drawn, checked or stored here.
 */
#include "gui/skin/qvgui_skin.h"

#include "gui/widgets/qvgui_tint.h"

namespace qvgui
{

using irr::s32;
using irr::u32;
using irr::core::recti;
using irr::gui::IGUIElement;
using irr::video::SColor;

void IQVGUISkin::draw3DButtonPaneStandard(IGUIElement* element, const recti& rect, const recti* clip)
{
    // The extra argument is what selects the other overload: four arguments here against three in
    // this method. Without kNeutralTint the call would match this method again and recurse without
    // end; the same holds for the other forwarders.
    draw3DButtonPaneStandard(element, rect, clip, kNeutralTint);
}

void IQVGUISkin::draw3DButtonPanePressed(IGUIElement* element, const recti& rect, const recti* clip)
{
    draw3DButtonPanePressed(element, rect, clip, kNeutralTint);
}

void IQVGUISkin::draw3DSunkenPane(IGUIElement* element, SColor background, bool flat, bool fillBackground,
                                  const recti& rect, const recti* clip)
{
    // flat and fillBackground are both bool, so swapping them would still compile.
    draw3DSunkenPane(element, background, flat, fillBackground, rect, clip, kNeutralTint);
}

// checkClientArea is not passed on, and the rectangle it points to is left as it was; the result
// travels only in the return value.
recti IQVGUISkin::draw3DWindowBackground(IGUIElement* element, bool drawTitleBar, SColor titleBarColor,
                                         const recti& rect, const recti* clip, recti* /*checkClientArea*/)
{
    // The null stands for the optional background colour, which the untinted call has no way to
    // supply.
    return draw3DWindowBackground(element, drawTitleBar, titleBarColor, rect, clip, nullptr, kNeutralTint);
}

void IQVGUISkin::draw3DMenuPane(IGUIElement* element, const recti& rect, const recti* clip)
{
    draw3DMenuPane(element, rect, clip, kNeutralTint);
}

void IQVGUISkin::draw3DToolBar(IGUIElement* element, const recti& rect, const recti* clip)
{
    draw3DToolBar(element, rect, clip, kNeutralTint);
}

void IQVGUISkin::draw3DTabButton(IGUIElement* element, bool active, const recti& rect, const recti* clip,
                                 irr::gui::EGUI_ALIGNMENT alignment)
{
    draw3DTabButton(element, active, rect, clip, alignment, kNeutralTint);
}

void IQVGUISkin::draw3DTabBody(IGUIElement* element, bool border, bool background, const recti& rect,
                               const recti* clip, s32 tabHeight, irr::gui::EGUI_ALIGNMENT alignment)
{
    draw3DTabBody(element, border, background, rect, clip, tabHeight, alignment, kNeutralTint);
}

void IQVGUISkin::drawIcon(IGUIElement* element, irr::gui::EGUI_DEFAULT_ICON icon,
                          const irr::core::position2di position, u32 startTime, u32 currentTime, bool loop,
                          const recti* clip)
{
    // startTime comes before currentTime, and both are u32, so the compiler would not catch a
    // swap.
    drawIcon(element, icon, position, startTime, currentTime, loop, clip, kNeutralTint);
}

void IQVGUISkin::draw2DRectangle(IGUIElement* element, const SColor& color, const recti& rect,
                                 const recti* clip)
{
    draw2DRectangle(element, color, rect, clip, kNeutralTint);
}

} // namespace qvgui
