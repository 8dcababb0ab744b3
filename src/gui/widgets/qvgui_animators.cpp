#include "gui/widgets/qvgui_animators.h"

#include "gui/toolkit/qvgui_element.h"

#include <cmath>

namespace qvgui
{

namespace
{

// The element keeps its size; its upper-left corner goes to the point (truncated toward zero).
void placeAt(QVGUIElement* element, irr::f32 x, irr::f32 y)
{
    const irr::core::recti current = element->getRelativePosition();
    const irr::core::position2di corner(static_cast<s32>(x), static_cast<s32>(y));
    element->setRelativePosition(irr::core::recti(corner, current.getSize()));
}

irr::video::SColorf blend(const irr::video::SColorf& a, const irr::video::SColorf& b, irr::f32 s)
{
    return irr::video::SColorf(a.r * (1.f - s) + b.r * s, a.g * (1.f - s) + b.g * s,
                               a.b * (1.f - s) + b.b * s, a.a * (1.f - s) + b.a * s);
}

} // namespace

QVGUIAnimatorFlyStraight::QVGUIAnimatorFlyStraight(const irr::core::position2di& start,
                                                   const irr::core::position2di& end, irr::u32 durationMs,
                                                   bool loop, bool pingPong, irr::u32 startTime)
    : Start(start), End(end), DurationMs(durationMs), Loop(loop), PingPong(pingPong), StartTime(startTime)
{
    const irr::f32 dx = static_cast<irr::f32>(end.X - start.X);
    const irr::f32 dy = static_cast<irr::f32>(end.Y - start.Y);
    const irr::f32 squared = dx * dx + dy * dy;
    const irr::f32 distance = std::sqrt(squared);
    Direction = irr::core::vector2df(dx, dy);
    if (std::fabs(squared) > 1e-6f)
        Direction /= distance;
    Speed = DurationMs ? distance / static_cast<irr::f32>(DurationMs) : 0.f;
}

void QVGUIAnimatorFlyStraight::animate(QVGUIElement* element, irr::u32 timeMs)
{
    const irr::u32 t = timeMs - StartTime;
    if (!element)
        return;
    if ((!Loop && t >= DurationMs) || DurationMs == 0)
    {
        placeAt(element, static_cast<irr::f32>(End.X), static_cast<irr::f32>(End.Y));
        Finished = true;
        return;
    }
    const irr::f32 phase = std::fmod(static_cast<irr::f32>(t), static_cast<irr::f32>(DurationMs));
    const irr::core::vector2df r = Direction * (phase * Speed);
    if (PingPong && phase >= static_cast<irr::f32>(DurationMs) * 0.5f)
        placeAt(element, static_cast<irr::f32>(End.X) - r.X, static_cast<irr::f32>(End.Y) - r.Y);
    else
        placeAt(element, static_cast<irr::f32>(Start.X) + r.X, static_cast<irr::f32>(Start.Y) + r.Y);
}

QVGUIAnimatorTint::QVGUIAnimatorTint(const irr::video::SColorf& from, const irr::video::SColorf& to,
                                     irr::u32 durationMs, bool loop, bool pingPong, irr::u32 startTime)
    : FromColor(from), ToColor(to), DurationMs(durationMs), Loop(loop), PingPong(pingPong),
      StartTime(startTime)
{
}

void QVGUIAnimatorTint::animate(QVGUIElement* element, irr::u32 timeMs)
{
    const irr::u32 t = static_cast<irr::s32>(timeMs - StartTime) > 0 ? timeMs - StartTime : 0;
    irr::video::SColorf tint = ToColor;
    // A zero duration has no blend to run: it ends at once.
    if (DurationMs != 0 && (Loop || t < DurationMs))
    {
        const irr::u32 phase = t % DurationMs;
        const irr::f32 s = static_cast<irr::f32>(phase) / static_cast<irr::f32>(DurationMs);
        const bool forward = !PingPong || phase * 2 < DurationMs;
        tint = forward ? blend(FromColor, ToColor, s) : blend(ToColor, FromColor, s);
    }
    else
    {
        Finished = true;
    }
    if (isToolkitElement(element))
        element->setTint(tint);
}

} // namespace qvgui
