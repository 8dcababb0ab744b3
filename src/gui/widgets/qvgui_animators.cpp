/*
 * Changes an element's position, tint or text a little on each animate() call. The flight and the
 * tint blend work out their state from the time since their start and raise Finished at the end,
 * while the shake and the hover fade build on the previous frame. The bob and the typewriter
 * ignore the time passed in and read GameClock, so their stored times must come from that clock
 * too. The typewriter detaches itself from its label when done. The creators at the end wrap the
 * shake and the hover fade with fixed settings and are registered by name.
 */
#include "gui/widgets/qvgui_animators.h"

#include "core/process_values.h"
#include "core/xorshift128.h"
#include "gui/skin/qvgui_skin.h"
#include "gui/toolkit/held_reference.h"
#include "gui/toolkit/qvgui_element.h"
#include "gui/widgets/qvgui_static_text.h"
#include "services/game_values.h"

#include <IGUISkin.h>

#include <algorithm>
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

// Linear in all four channels, alpha included: s = 0 gives a and s = 1 gives b. Nothing is clamped
// here, so callers keep s between 0 and 1.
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
    // Equal end points leave a zero vector, so the division by a zero distance is skipped and the
    // element rests at the start until the flight ends.
    if (std::fabs(squared) > 1e-6f)
        Direction /= distance;
    // From (0,0) to (30,40) in 500 ms the distance is 50, the direction (0.6, 0.8) and the speed
    // 0.1.
    Speed = DurationMs ? distance / static_cast<irr::f32>(DurationMs) : 0.f;
}

void QVGUIAnimatorFlyStraight::animate(QVGUIElement* element, irr::u32 timeMs)
{
    const irr::u32 t = timeMs - StartTime;
    if (!element)
        return;
    // A zero duration ends even a looping flight, which also keeps the zero out of the fmod below.
    // The final placement is exact and owes nothing to rounding of the speed.
    if ((!Loop && t >= DurationMs) || DurationMs == 0)
    {
        placeAt(element, static_cast<irr::f32>(End.X), static_cast<irr::f32>(End.Y));
        Finished = true;
        return;
    }
    // The remainder restarts a looping flight each period: with a 500 ms duration, t = 1250 gives
    // phase 250.
    const irr::f32 phase = std::fmod(static_cast<irr::f32>(t), static_cast<irr::f32>(DurationMs));
    const irr::core::vector2df r = Direction * (phase * Speed);
    // In the second half the offset is taken from End, which leads back to Start. For the flight
    // from (0,0) to (30,40) in 500 ms, phase 250 gives (15,20) by either formula, so there is no
    // jump, and phase 400 gives (6,8).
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
    // The signed difference treats a time before the start as 0: 1000 - 1200 wraps as unsigned but
    // reads as -200 here.
    const irr::u32 t = static_cast<irr::s32>(timeMs - StartTime) > 0 ? timeMs - StartTime : 0;
    irr::video::SColorf tint = ToColor;
    // A zero duration has no blend to run: it ends at once.
    if (DurationMs != 0 && (Loop || t < DurationMs))
    {
        const irr::u32 phase = t % DurationMs;
        const irr::f32 s = static_cast<irr::f32>(phase) / static_cast<irr::f32>(DurationMs);
        const bool forward = !PingPong || phase * 2 < DurationMs;
        // Swapping the colours halfway reverses the blend without a jump, since both orders give
        // the same mix at s = 0.5. Near s = 1 the swapped order is back at FromColor.
        tint = forward ? blend(FromColor, ToColor, s) : blend(ToColor, FromColor, s);
    }
    else
    {
        Finished = true;
    }
    if (isToolkitElement(element))
        element->setTint(tint);
}

// --- shake and bob ----------------------------------------------------------------------------------------

void QVGUIShakeAnimator::animate(QVGUIElement* element, irr::u32 timeMs)
{
    // The cast drops fractions, so an amplitude below 1 never moves the element. With amplitude 2
    // at time 10, sin(1) x 2 = 1.68 moves it by 1 pixel.
    const s32 dx = static_cast<s32>(std::sin(static_cast<irr::f32>(timeMs) * 0.1f) * Amplitude);
    element->move(irr::core::position2di(dx, 0));
}

QVGUIBobbingAnimator::QVGUIBobbingAnimator(const QVGUIElement& element, irr::s8 bobSign)
    : BaseX(element.getRelativePosition().UpperLeftCorner.X), BaseY(element.getRelativePosition().UpperLeftCorner.Y),
      BobSign(bobSign), StartTime(static_cast<std::uint64_t>(GameClock))
{
}

void QVGUIBobbingAnimator::animate(QVGUIElement* element, irr::u32 /*timeMs*/)
{
    // StartTime was read from GameClock, so the elapsed time must be too.
    const irr::f32 elapsed = static_cast<irr::f32>(static_cast<std::uint64_t>(GameClock) - StartTime);
    // The factor is pi / 1000, so speed 2 makes a full turn in 1000 ms. At 250 ms the sine is 1
    // and a sign of 1 puts the element 15 pixels below its base. Working from the stored base
    // keeps the offsets from adding up.
    const irr::f32 y = static_cast<irr::f32>(BaseY) +
                       static_cast<irr::f32>(static_cast<s32>(std::sin(elapsed * 0.0031415927f * Speed) *
                                                              static_cast<irr::f32>(BobSign * Amplitude)));
    placeAt(element, static_cast<irr::f32>(BaseX), y);
}

void QVGUIBobbingAnimator::reset()
{
    // Restarts the wave at its zero point; the base position is not taken again.
    StartTime = static_cast<std::uint64_t>(GameClock);
}

// --- fade on hover -----------------------------------------------------------------------------------------

QVGUIFadeOnHoverAnimator::QVGUIFadeOnHoverAnimator(const irr::video::SColorf& hoverColor,
                                                   const irr::video::SColorf& restColor, irr::f32 speed,
                                                   bool hideWhenFaded)
    : HoverColor(hoverColor), RestColor(restColor), Speed(speed), HideWhenFaded(hideWhenFaded)
{
}

void QVGUIFadeOnHoverAnimator::animate(QVGUIElement* element, irr::u32 /*timeMs*/)
{
    // The level stands still while the element is hidden.
    if (!isToolkitElement(element) || !element->isVisible())
        return;
    // Scaled by frame time so the fade does not depend on the frame rate: speed 1.5 and a 20 ms
    // frame give 0.03.
    const irr::f32 step = Speed * static_cast<irr::f32>(FrameDeltaMs) * 0.001f;
    const irr::core::position2di mouse = element->getElementEnvironment()->getMousePosition();
    if (element->getAbsolutePosition().isPointInside(mouse))
    {
        Level = std::clamp(Level + step, -0.5f, kStartLevel);
    }
    else
    {
        Level = std::clamp(Level - step, -0.5f, kStartLevel);
        if (HideWhenFaded && Level < 0.f)
        {
            // Tint and level are restored along with hiding, so the element starts fully shown
            // when something makes it visible again. The return keeps the blend below from
            // replacing the white tint.
            element->setVisible(false);
            element->setTint(irr::video::SColorf(1.f, 1.f, 1.f, 1.f));
            Level = kStartLevel;
            return;
        }
    }
    // Levels above 1 or below 0 count as the end colours. At speed 1.5, a fade from level 1.5
    // therefore holds for about a third of a second before the colour starts to change.
    element->setTint(blend(RestColor, HoverColor, std::clamp(Level, 0.f, 1.f)));
}

// --- typing text -------------------------------------------------------------------------------------------

QVGUITypingTextAnimator::QVGUITypingTextAnimator(irr::s64 intervalMs, bool hideWhenDone,
                                                 const irr::core::stringw& text)
    : IntervalMs(intervalMs), HideWhenDone(hideWhenDone)
{
    // find() gives -1 when the marker is absent, and a marker at index 0 is not split off either.
    const irr::s32 marker = text.find(L"%rewards");
    if (marker > 0)
    {
        FullText = text.subString(0, static_cast<u32>(marker));
        // 8 is the length of the marker: "Done%rewards 5 gold" becomes "Done" and " 5 gold".
        RewardsText = text.subString(static_cast<u32>(marker) + 8, text.size());
    }
    else
    {
        FullText = text;
    }
}

// Multiplying before dividing keeps the halves in whole milliseconds. An interval of 50 gives 75
// after a blank, 150 after a sentence end, 100 after a comma and 125 for the random pause.
irr::s64 QVGUITypingTextAnimator::delayAfter(wchar_t letter) const
{
    switch (letter)
    {
    case L'\r':
    case L'\n':
    case L' ':
        return IntervalMs * 3 / 2;
    case L'.':
    case L'!':
    case L'?':
    case L';':
        return IntervalMs * 3;
    case L',':
        return IntervalMs * 2;
    default:
    {
        // About one letter in thirty waits longer.
        const double draw = static_cast<double>(Xorshift128Next(SharedXorshift128())) * 6.984919311242392e-11;
        return draw > 0.29 ? IntervalMs * 5 / 2 : IntervalMs;
    }
    }
}

void QVGUITypingTextAnimator::show(QVGUIElement* element, const irr::core::stringw& text)
{
    element->setText(text);
    if (auto* label = dynamic_cast<QVGUIStaticText*>(element))
        label->setScrollPosition(1024);
    // Pushed back by every text shown, so the hiding delay counts from the last change.
    HideTime = static_cast<std::uint64_t>(GameClock) + kHideDelayMs;
}

void QVGUITypingTextAnimator::animate(QVGUIElement* element, irr::u32 /*timeMs*/)
{
    auto* label = dynamic_cast<QVGUIStaticText*>(element);
    if (!label || !label->isVisible())
        return;
    // Removing itself from the element must not end it while it still runs.
    const HeldReference hold(this);
    const std::uint64_t now = static_cast<std::uint64_t>(GameClock);
    // Tested before the letter timer so that a click takes effect during a pause.
    if (label->getWasClicked())
    {
        label->clearWasClicked();
        label->setText(FullText + RewardsText);
        // Leaves nothing to type, append or hide if this animator runs again. Clearing
        // HideWhenDone means that a click also cancels the hiding of the parent.
        TypedText = L"";
        RewardsText = L"";
        HideWhenDone = false;
        NextIndex = static_cast<irr::s32>(FullText.size());
        label->removeAnimator(this);
        return;
    }
    if (now < NextTime)
        return;
    // At most one letter is typed per call, and the next wait counts from now, so a slow frame
    // delays the text instead of releasing several letters at once.
    if (NextIndex < static_cast<irr::s32>(FullText.size()))
    {
        const wchar_t letter = FullText[static_cast<u32>(NextIndex)];
        TypedText.append(letter);
        ++NextIndex;
        NextTime = now + static_cast<std::uint64_t>(delayAfter(letter));
        if (letter != L'\r' && letter != L'\n' && letter != L' ')
            if (ISoundPlayer* sound = label->getElementEnvironment()->getSoundPlayer())
                sound->PlaySoundFile(kSound, kSoundCategory, kSoundVolume);
        show(label, TypedText);
        return;
    }
    // Reached once the pause after the last letter is over. Emptying RewardsText makes this happen
    // once, and show() restarts the hiding delay so the tail can be read as well.
    if (!RewardsText.empty() && !TypedText.empty())
    {
        TypedText += RewardsText;
        RewardsText = L"";
        show(label, TypedText);
    }
    else if (HideWhenDone && now > HideTime)
    {
        // Detaching first ends the work here, so the parent is not hidden again if it is reopened
        // later.
        label->removeAnimator(this);
        if (irr::gui::IGUIElement* parent = label->getParent())
            parent->setVisible(false);
    }
}

// --- creators ----------------------------------------------------------------------------------------------

namespace
{

const irr::video::SColorf kOpaqueWhite(1.f, 1.f, 1.f, 1.f);
const irr::video::SColorf kClearWhite(1.f, 1.f, 1.f, 0.f);
constexpr irr::f32 kFadeSpeed = 1.5f;
constexpr irr::f32 kHighlightSpeed = 2.f;
constexpr irr::f32 kShakeAmplitude = 2.f;

} // namespace

IQVGUIAnimator* QVGUIFadeInOnMouseOverAnimatorCreator::createAnimator(QVGUIElement* /*element*/)
{
    // Both colours are white and differ in alpha alone, so the picture fades without changing hue.
    // The level starts at its top, so the element is opaque at first and fades while the mouse is
    // away.
    return new QVGUIFadeOnHoverAnimator(kOpaqueWhite, kClearWhite, kFadeSpeed, false);
}

IQVGUIAnimator* QVGUIHighlightOnMouseOverAnimatorCreator::createAnimator(QVGUIElement* element)
{
    // Without an element or a skin the highlight falls back to white, the same as the rest colour,
    // and hovering shows no change.
    irr::gui::IGUISkin* skin = element ? element->getElementEnvironment()->getSkinOfType(kImageSkinType) : nullptr;
    const irr::video::SColorf highlight =
        skin ? irr::video::SColorf(skin->getColor(irr::gui::EGDC_HIGH_LIGHT)) : kOpaqueWhite;
    return new QVGUIFadeOnHoverAnimator(highlight, kOpaqueWhite, kHighlightSpeed, false);
}

IQVGUIAnimator* QVGUIFadeOutAndHideAnimatorCreator::createAnimator(QVGUIElement* /*element*/)
{
    return new QVGUIFadeOnHoverAnimator(kOpaqueWhite, kClearWhite, kFadeSpeed, true);
}

IQVGUIAnimator* QVGUIShakeAnimatorCreator::createAnimator(QVGUIElement* /*element*/)
{
    return new QVGUIShakeAnimator(kShakeAmplitude);
}

void registerStandardAnimatorCreators(QVGUIEnvironment& environment)
{
    const std::pair<const char*, IQVGUIAnimatorCreator*> creators[] = {
        {"FadeInOnMouseOver", new QVGUIFadeInOnMouseOverAnimatorCreator},
        {"HighlightOnMouseOver", new QVGUIHighlightOnMouseOverAnimatorCreator},
        {"FadeOutAndHide", new QVGUIFadeOutAndHideAnimatorCreator},
        {"Shake", new QVGUIShakeAnimatorCreator}};
    for (const auto& [name, creator] : creators)
    {
        environment.registerAnimatorCreator(name, creator);
        // Gives up the reference that came with new, so the environment has to hold its own for
        // the creator to live on.
        creator->drop();
    }
}

} // namespace qvgui
