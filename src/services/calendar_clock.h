// The wall-clock time in calendar seconds (since 1970, UTC), as the messages that stamp or schedule by
// the calendar read it. Tests put a clock of their own in its place.
#pragma once

#include <cstdint>

using CalendarClock = int64_t (*)();

// The installed clock's time; the system's wall clock unless a clock is installed.
int64_t CalendarSeconds();
// Returns the clock it replaces; null goes back to the wall clock.
CalendarClock SetCalendarClock(CalendarClock clock);
