// The per-type visage budget: spreads the building of visages over drawn frames, so that many new objects
// outside the screen do not stall one frame. In one drawn frame, objects outside the screen build at most
// kVisagesPerTypeAndFrame visages of one object type; forced attaches (a pending visage tried again, a
// changed visage put on at once) build at most kForcedVisagesPerFrame visages of all types together. A
// refused object keeps its visage pending and asks again in a later frame. Main thread only.
#pragma once

#include <cstdint>

namespace rendering
{

constexpr int32_t kVisagesPerTypeAndFrame = 4;
constexpr int32_t kForcedVisagesPerFrame = 16;

// Whether a visage of the object type may be built in the current drawn frame; a yes counts against the
// type's share, or with force against the frame's forced share.
bool AllowVisage(int32_t sobType, bool force);
// Fills the model's visage budget with this.
void InstallVisageBudget();

} // namespace rendering
