#include "gui/toolkit/event_timer.h"

#include <ITimer.h>

#include <algorithm>

EventTimer::EventTimer(std::function<uint64_t()> now, irr::ITimer* clockSource)
    : now_(std::move(now)), clockSource_(clockSource)
{
    if (clockSource_)
    {
        clockSource_->setSpeed(1.0f);
        if (clockSource_->isStopped())
            clockSource_->start();
    }
}

void EventTimer::Set(int32_t timerId, int32_t periodMs, ITimerEventReceiver* receiver)
{
    // A negative period would make the entry due on every frame with a due time in the past.
    const uint64_t due = now_() + static_cast<uint64_t>(std::max(periodMs, 0));
    if (auto found = FindEntry(timerId); found != entries_.end())
        *found = Entry{timerId, periodMs, receiver, 0, due};
    else
        entries_.push_back(Entry{timerId, periodMs, receiver, 0, due});
}

void EventTimer::Remove(int32_t timerId)
{
    std::erase_if(entries_, [timerId](const Entry& entry) { return entry.timerId == timerId; });
}

void EventTimer::RemoveReceiver(const ITimerEventReceiver* receiver)
{
    std::erase_if(entries_, [receiver](const Entry& entry) { return entry.receiver == receiver; });
}

std::vector<EventTimer::Entry>::iterator EventTimer::FindEntry(int32_t timerId)
{
    return std::find_if(entries_.begin(), entries_.end(),
                        [timerId](const Entry& entry) { return entry.timerId == timerId; });
}

const EventTimer::Entry* EventTimer::Find(int32_t timerId) const
{
    auto found = const_cast<EventTimer*>(this)->FindEntry(timerId);
    return found == entries_.end() ? nullptr : &*found;
}

std::size_t EventTimer::Tick()
{
    if (clockSource_)
        clockSource_->tick();
    const uint64_t now = now_();
    // Receivers change the list while they are called: each id is visited once per tick, in list order,
    // looking the list up again after every call. An entry removed before its turn is not called; one
    // added during the tick is visited in it (and fires at once with a period of 0).
    std::vector<int32_t> visited;
    for (;;)
    {
        auto next = std::find_if(entries_.begin(), entries_.end(), [&visited](const Entry& entry)
                                 { return std::find(visited.begin(), visited.end(), entry.timerId) == visited.end(); });
        if (next == entries_.end())
            break;
        visited.push_back(next->timerId);
        if (now < next->due)
            continue;
        next->due = now + static_cast<uint64_t>(std::max(next->periodMs, 0));
        if (ITimerEventReceiver* receiver = next->receiver)
            receiver->OnTimerEvent(next->timerId);
    }
    return entries_.size();
}
