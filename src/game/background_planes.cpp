/*
 * Keeps one running state that AllowBackgroundPlane updates and the layers' calls are judged
 * against. The closing reset turns the requests counted since the last one into the next budget,
 * so a frame's demand sets the limit for the frame after it.
 */
#include "game/background_planes.h"

#include "game/lag_killer.h"
#include "model/objects/sob_services.h"
#include "services/game_state.h"

#include <algorithm>

namespace
{

constexpr int32_t kStartBudget = 10;
constexpr int32_t kLowLevelBudget = 2;

struct Planes
{
    int32_t budget = kStartBudget;
    int32_t counted = 0;
    int32_t requests = -1;
};

Planes planes;

// Without the service the level is -1, which counts as low and caps the budget at 2.
int32_t GraphicsLevel()
{
    const auto level = GetSobServices().effectsDetailLevel;
    return level != nullptr ? level() : -1;
}

} // namespace

bool AllowBackgroundPlane(bool reset, bool request)
{
    if (GraphicsLevel() <= 1)
        planes.budget = std::min(planes.budget, kLowLevelBudget);
    if (reset)
    {
        planes.counted = 0;
        if (request && planes.requests >= 0)
        {
            planes.budget = planes.requests;
            planes.requests = 0;
        }
        return true;
    }
    if (request)
        ++planes.requests;
    if (LoginState.load() == kLoginStateInGame)
    {
        // The cut is stored back, so each later call cuts again until a closing reset: at 0.5, 10
        // becomes 5, then 2.
        const float x = LagKillerReduction(kBackgroundPlaneReductionEntry);
        if (x >= 0.9f)
            planes.budget = 0;
        else if (x > 0.2f)
            planes.budget = std::max(1, static_cast<int32_t>((1.0f - x) * static_cast<float>(planes.budget)));
    }
    ++planes.counted;
    return planes.budget == -1 || planes.counted <= planes.budget;
}

int32_t BackgroundPlaneBudget()
{
    return planes.budget;
}

void ResetBackgroundPlanes()
{
    planes = Planes{};
}
