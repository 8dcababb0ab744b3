/*
 * Turns the current GPU and CPU levels into a reduction per detail type, and counts drawn frames
 * between two readings. In both reduction methods an override comes first, then any state other
 * than in-game gives 0, and only after that do level and weight count.
 */
#include "game/lag_killer.h"

#include "services/game_state.h"
#include "services/game_values.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace
{

std::atomic<int32_t> drawnFrames{0};

enum class LevelKind
{
    Gpu,
    Cpu,
};

struct TypeRange
{
    int16_t from;
    int16_t to;
    LevelKind kind;
};

// The level range over which each type's reduction rises; 99 to 100: only an override sets it.
constexpr TypeRange kRanges[kLagKillerTypes] = {
    {1, 15, LevelKind::Gpu},  {0, 5, LevelKind::Gpu},    {5, 15, LevelKind::Gpu},  {10, 15, LevelKind::Gpu},
    {1, 15, LevelKind::Cpu},  {1, 5, LevelKind::Cpu},    {5, 15, LevelKind::Cpu},  {10, 15, LevelKind::Cpu},
    {4, 7, LevelKind::Cpu},   {1, 15, LevelKind::Cpu},   {4, 7, LevelKind::Gpu},   {1, 6, LevelKind::Gpu},
    {1, 5, LevelKind::Gpu},   {5, 10, LevelKind::Gpu},   {1, 6, LevelKind::Gpu},   {0, 6, LevelKind::Gpu},
    {1, 10, LevelKind::Gpu},  {1, 5, LevelKind::Gpu},    {3, 12, LevelKind::Gpu},  {99, 100, LevelKind::Gpu},
    {1, 4, LevelKind::Gpu},   {5, 15, LevelKind::Gpu},   {99, 100, LevelKind::Gpu}, {99, 100, LevelKind::Gpu},
    {99, 100, LevelKind::Gpu}, {99, 100, LevelKind::Gpu}, {99, 100, LevelKind::Gpu},
};

} // namespace

int32_t LagKillerTypeIndex(std::string_view name)
{
    for (int32_t i = 0; i < kLagKillerTypes; ++i)
        if (name == kLagKillerTypeNames[i])
            return i;
    return -1;
}

// Zero or more fixes the reduction, even outside the game; a negative value returns the type to
// its computed one. An index out of range, such as the -1 for an unknown name, is ignored.
void SetLagKillerOverride(int32_t type, float value)
{
    if (type >= 0 && type < kLagKillerTypes)
        DetailSettings.factors[type] = value;
}

float LagKillerReduction(int32_t type)
{
    if (type < 0 || type >= kLagKillerTypes)
        return 0.0f;
    if (DetailSettings.factors[type] >= 0.0f)
        return DetailSettings.factors[type];
    if (LoginState.load() != kLoginStateInGame)
        return 0.0f;
    const TypeRange& range = kRanges[type];
    const float m = DetailSettings.weights[type];
    const int32_t level = range.kind == LevelKind::Gpu ? LagKiller.gpuLevel : LagKiller.cpuLevel;
    // The weight m shifts the start as well as the height. For range 5 to 15 and m 1.5, e is 5 +
    // trunc(2.5) = 7, so level 11 gives 1.5 * 4 / 8 = 0.75.
    const int32_t e = range.from + static_cast<int32_t>(std::trunc((m - 1.0f) * range.from));
    if (level <= e)
        return 0.0f;
    // Here e < level < range.to, so the divisor cannot be zero.
    if (level < range.to)
        return m * static_cast<float>(level - e) / static_cast<float>(range.to - e);
    return m;
}

float LevelShareReduction(int32_t type, int32_t level, float step, int32_t fullLevel)
{
    if (type < 0 || type >= kLagKillerTypes)
        return 0.0f;
    if (DetailSettings.factors[type] >= 0.0f)
        return DetailSettings.factors[type];
    if (LoginState.load() != kLoginStateInGame)
        return 0.0f;
    // With step 0.25 and fullLevel 4, level 3 gives a share of 0.75.
    const float share = level <= 0 ? 0.0f : level >= fullLevel ? 1.0f : static_cast<float>(level) * step;
    return DetailSettings.weights[type] * share;
}

void MeasureRenderFps(bool drawn)
{
    if (drawn)
        drawnFrames.fetch_add(1, std::memory_order_relaxed);
}

int32_t TakeDrawnFrames()
{
    // Reads and zeroes in one step, so a frame counted meanwhile is not lost.
    return drawnFrames.exchange(0);
}
