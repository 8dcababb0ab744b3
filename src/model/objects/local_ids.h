// The numbers of the space objects the client makes itself (the login scene's): from 1 up, never reset, so a
// local number is never taken twice in a run. (Visages the client makes take theirs from the visage
// cache's own range.) Main thread only.
#pragma once

#include <cstdint>

// The next local number; the counter moves on.
int32_t NextLocalId();
// The number NextLocalId gives next, without taking it.
int32_t PeekLocalId();
