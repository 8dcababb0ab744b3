/*
 * Counts granted visages against per-frame limits, starting afresh whenever RenderFrameCounter
 * differs from the frame last seen, so no caller has to reset anything.
 */
#include "rendering/visage_budget.h"

#include "core/process_values.h"
#include "model/objects/sob_services.h"

#include <unordered_map>

namespace rendering
{
namespace
{

struct FrameShares
{
    int32_t frame = -1;
    std::unordered_map<int32_t, int32_t> builtByType;
    int32_t forcedBuilt = 0;
};

FrameShares shares;

} // namespace

bool AllowVisage(int32_t sobType, bool force)
{
    if (shares.frame != RenderFrameCounter)
    {
        shares.frame = RenderFrameCounter;
        shares.builtByType.clear();
        shares.forcedBuilt = 0;
    }
    // A type not yet seen this frame enters the map at 0; the reference makes the increment below
    // land in the count tested here.
    int32_t& built = force ? shares.forcedBuilt : shares.builtByType[sobType];
    if (built >= (force ? kForcedVisagesPerFrame : kVisagesPerTypeAndFrame))
        return false;
    ++built;
    return true;
}

void InstallVisageBudget()
{
    GetSobServices().visageBudget = &AllowVisage;
}

} // namespace rendering
