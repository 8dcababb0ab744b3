// The element animators that program code builds through the environment: a straight flight of the
// element's upper-left corner between two points, and a blend of the element's tint between two colours.
// Both start at the game clock's time of their creation and keep writing their end value once done.
#pragma once

#include "gui/toolkit/qvgui_animator.h"

#include <SColor.h>
#include <position2d.h>

namespace qvgui
{

class QVGUIAnimatorFlyStraight : public IQVGUIAnimator
{
public:
    QVGUIAnimatorFlyStraight(const irr::core::position2di& start, const irr::core::position2di& end,
                             irr::u32 durationMs, bool loop, bool pingPong, irr::u32 startTime);

    void animate(QVGUIElement* element, irr::u32 timeMs) override;
    bool hasFinished() const override { return Finished; }
    void reset() override {}

private:
    irr::core::position2di Start;
    irr::core::position2di End;
    irr::core::vector2df Direction;
    irr::u32 DurationMs;
    bool Loop;
    bool PingPong;
    irr::u32 StartTime;
    bool Finished = false;
    // Pixels per millisecond.
    irr::f32 Speed;
};

class QVGUIAnimatorTint : public IQVGUIAnimator
{
public:
    QVGUIAnimatorTint(const irr::video::SColorf& from, const irr::video::SColorf& to, irr::u32 durationMs,
                      bool loop, bool pingPong, irr::u32 startTime);

    void animate(QVGUIElement* element, irr::u32 timeMs) override;
    bool hasFinished() const override { return Finished; }
    void reset() override {}

private:
    irr::video::SColorf FromColor;
    irr::video::SColorf ToColor;
    irr::u32 DurationMs;
    bool Loop;
    bool PingPong;
    irr::u32 StartTime;
    bool Finished = false;
};

} // namespace qvgui
