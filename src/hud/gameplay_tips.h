// The gameplay tips: the client's list, filled once at the game set-up, and the current tip, which the main
// loop's step clears 10 wall-clock seconds after it last changed. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qvgui
{

struct GameplayTip
{
    std::string text;
    int16_t category = 0;
    int32_t weight = 1;
};

// Appends at the end.
void AddGameplayTip(int16_t category, int32_t weight, const std::string& text);
// The set-up's tips, once (a second call adds nothing).
void FillGameplayTips();
const std::vector<GameplayTip>& GameplayTips();

// The current tip (empty at the start) and the per-frame step.
const std::string& CurrentTip();
void SetCurrentTip(const std::string& tip);
void UpdateCurrentTip();
// Tests: the wall clock in seconds (null: the system's) and the start state.
void SetTipWallClock(int64_t (*clock)());
void ClearGameplayTips();

} // namespace qvgui
