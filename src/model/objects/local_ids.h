// The numbers of space objects and visages the client makes itself (the login scene's, and the visages the
// visage cache registers without an id of their own): one counter for both, from 1 up, never reset, so a
// local number is never taken twice in a run. Main thread only.
#pragma once

#include <cstdint>

// The next local number; the counter moves on.
int32_t NextLocalId();
// The number NextLocalId gives next, without taking it.
int32_t PeekLocalId();
