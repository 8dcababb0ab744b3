// The per-frame budget of background planes: how many background layers (the grid-repeat nodes' planes)
// the frame may draw. The frame resets the count around the scene's registration, in which the layers ask
// for planes; the budget follows the number of planes asked for, shrinks under the lag killer's "rmbg"
// reduction and is at most 2 at the LOW and MEDIUM graphics levels. Main thread only.
#pragma once

#include <cstdint>

// The lag killer's entry for the background planes ("rmbg").
inline constexpr int32_t kBackgroundPlaneReductionEntry = 8;

// reset: the frame's reset calls (true, false) before the registration and (true, true) after it, the
// second taking the requests counted meanwhile as the next budget; true. Otherwise one plane, counted as
// requested with request: false once the frame's planes exceed the budget.
bool AllowBackgroundPlane(bool reset, bool request);

// The budget as it stands (-1: unlimited).
int32_t BackgroundPlaneBudget();

// The start values: budget 10, no plane counted, no requests (-1).
void ResetBackgroundPlanes();
