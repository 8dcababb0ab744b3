// The element animators: a straight flight of the element's upper-left corner between two points and a
// blend of its tint between two colours (both built through the environment, starting at the game
// clock's time of their creation and writing their end value once done); a horizontal shake; a vertical
// bob; a tint that follows the mouse; and a typewriter that reveals a static text letter by letter. The
// four creators that layouts name in "AnimatorTag" build the shake and fade-on-hover animators.
#pragma once

#include "gui/toolkit/qvgui_animator.h"
#include "gui/toolkit/qvgui_environment.h"

#include <irrString.h>

#include <SColor.h>
#include <position2d.h>

#include <cstdint>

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

// Moves the element sideways by trunc(sin(time x 0.1) x amplitude) every frame, from where it is.
class QVGUIShakeAnimator : public IQVGUIAnimator
{
public:
    explicit QVGUIShakeAnimator(irr::f32 amplitude) : Amplitude(amplitude) {}
    void animate(QVGUIElement* element, irr::u32 timeMs) override;
    void reset() override {}

private:
    irr::f32 Amplitude;
};

// Bobs the element up and down about its position at creation: one bob a second at speed 2; a sign of 0
// holds it still.
class QVGUIBobbingAnimator : public IQVGUIAnimator
{
public:
    static constexpr irr::s32 kAmplitude = 15;
    static constexpr irr::f32 kSpeed = 2.f;

    QVGUIBobbingAnimator(const QVGUIElement& element, irr::s8 bobSign);
    void animate(QVGUIElement* element, irr::u32 timeMs) override;
    void reset() override;

private:
    irr::s32 BaseX;
    irr::s32 BaseY;
    irr::s8 BobSign;
    irr::s32 Amplitude = kAmplitude;
    irr::f32 Speed = kSpeed;
    std::uint64_t StartTime;
};

// Blends the tint of a visible element toward the hover colour while the mouse is over it and back to the
// rest colour when it is not, at a speed in levels a second; the level runs from -0.5 to 1.5 so the end
// colours hold for a moment. With hideWhenFaded the element hides once the level falls below 0.
class QVGUIFadeOnHoverAnimator : public IQVGUIAnimator
{
public:
    static constexpr irr::f32 kStartLevel = 1.5f;

    QVGUIFadeOnHoverAnimator(const irr::video::SColorf& hoverColor, const irr::video::SColorf& restColor,
                             irr::f32 speed, bool hideWhenFaded);
    void animate(QVGUIElement* element, irr::u32 timeMs) override;
    void reset() override { Level = kStartLevel; }
    irr::f32 getLevel() const { return Level; }

private:
    irr::video::SColorf HoverColor;
    irr::video::SColorf RestColor;
    irr::f32 Level = kStartLevel;
    irr::f32 Speed;
    bool HideWhenFaded;
};

// Types a static text's text out letter by letter with a key click, pausing longer after blanks and
// punctuation and now and then at random; "%rewards" splits off a tail shown at once at the end. A click
// on the text shows it all and ends the typing; with hideWhenDone the text's parent hides 3 s after.
class QVGUITypingTextAnimator : public IQVGUIAnimator
{
public:
    static constexpr const char* kSound = "keystroke3.wav";
    static constexpr irr::s32 kSoundCategory = 2;
    static constexpr irr::f32 kSoundVolume = 0.3f;
    static constexpr std::uint64_t kHideDelayMs = 3000;

    QVGUITypingTextAnimator(irr::s64 intervalMs, bool hideWhenDone, const irr::core::stringw& text);
    void animate(QVGUIElement* element, irr::u32 timeMs) override;
    void reset() override {}

    const irr::core::stringw& getFullText() const { return FullText; }
    const irr::core::stringw& getRewardsText() const { return RewardsText; }

private:
    void show(QVGUIElement* element, const irr::core::stringw& text);
    // The wait before the letter after this one.
    irr::s64 delayAfter(wchar_t letter) const;

    irr::core::stringw FullText;
    irr::core::stringw TypedText;
    irr::core::stringw RewardsText;
    irr::s64 IntervalMs;
    std::uint64_t NextTime = 0;
    irr::s32 NextIndex = 0;
    bool HideWhenDone;
    std::uint64_t HideTime = 0;
};

// The creators that layouts name in "AnimatorTag".
class QVGUIFadeInOnMouseOverAnimatorCreator : public IQVGUIAnimatorCreator
{
public:
    IQVGUIAnimator* createAnimator(QVGUIElement* element) override;
};

class QVGUIHighlightOnMouseOverAnimatorCreator : public IQVGUIAnimatorCreator
{
public:
    IQVGUIAnimator* createAnimator(QVGUIElement* element) override;
};

class QVGUIFadeOutAndHideAnimatorCreator : public IQVGUIAnimatorCreator
{
public:
    IQVGUIAnimator* createAnimator(QVGUIElement* element) override;
};

class QVGUIShakeAnimatorCreator : public IQVGUIAnimatorCreator
{
public:
    IQVGUIAnimator* createAnimator(QVGUIElement* element) override;
};

// Registers the four creators under "FadeInOnMouseOver", "HighlightOnMouseOver", "FadeOutAndHide" and
// "Shake".
void registerStandardAnimatorCreators(QVGUIEnvironment& environment);

} // namespace qvgui
