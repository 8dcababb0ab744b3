/*
 * Reads the time through one replaceable function pointer.
 */
#include "services/calendar_clock.h"

#include <atomic>
#include <ctime>

namespace
{
std::atomic<CalendarClock> calendarClock{nullptr};
} // namespace

int64_t CalendarSeconds()
{
    // Loaded once, so the pointer tested is the pointer called.
    if (const CalendarClock clock = calendarClock.load())
        return clock();
    return static_cast<int64_t>(std::time(nullptr));
}

CalendarClock SetCalendarClock(CalendarClock clock)
{
    return calendarClock.exchange(clock);
}
