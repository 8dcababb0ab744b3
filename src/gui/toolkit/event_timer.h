// Timer events for window managers: each entry calls its receiver every period of the game clock. The
// owners add, overwrite and remove their own entries by timer id; the main loop ticks the list once per
// frame. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace irr
{
class ITimer;
}

class ITimerEventReceiver
{
public:
    virtual ~ITimerEventReceiver() = default;
    virtual void OnTimerEvent(int32_t timerId) { (void)timerId; }
};

class EventTimer
{
public:
    struct Entry
    {
        int32_t timerId = 0;
        int32_t periodMs = 0;
        ITimerEventReceiver* receiver = nullptr;
        int32_t spare = 0;
        // On the game clock.
        uint64_t due = 0;
    };

    // `now` answers the game clock. The clock source, when given, is set to speed 1.0, started and ticked
    // once per Tick before the entries are looked at; it is not owned.
    explicit EventTimer(std::function<uint64_t()> now, irr::ITimer* clockSource = nullptr);

    // Adds an entry, or overwrites the one with the same timer id; it is first due one period from now.
    void Set(int32_t timerId, int32_t periodMs, ITimerEventReceiver* receiver);
    // Nothing when no entry has the id.
    void Remove(int32_t timerId);
    // Every entry of the receiver, for a receiver that goes away.
    void RemoveReceiver(const ITimerEventReceiver* receiver);
    void Clear() { entries_.clear(); }

    // Calls every entry that is due (game clock >= due), after moving its due time to now + period.
    // Receivers may set and remove entries, their own among them, while they are called: an entry added
    // during the tick is visited in it, one removed before its turn is not called. Answers the number of
    // entries afterwards.
    std::size_t Tick();

    const Entry* Find(int32_t timerId) const;
    std::size_t Size() const { return entries_.size(); }

private:
    std::vector<Entry>::iterator FindEntry(int32_t timerId);

    std::function<uint64_t()> now_;
    irr::ITimer* clockSource_;
    std::vector<Entry> entries_;
};
