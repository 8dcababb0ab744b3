/*
 * Keeps timestamped records of sent and received messages in two deques under one mutex. Old
 * entries leave only when a new one is recorded in the same list, so a copy taken after a quiet
 * spell can still contain them.
 */
#include "net/network_statistics.h"

#include <chrono>

namespace
{
int64_t SteadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

NetworkStatistics::NetworkStatistics() : clock_(SteadyMilliseconds) {}

NetworkStatistics& NetworkStatistics::Instance()
{
    static NetworkStatistics statistics;
    return statistics;
}

void NetworkStatistics::Clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    sent_.clear();
    received_.clear();
}

void NetworkStatistics::SetClock(Clock clock)
{
    std::lock_guard<std::mutex> lock(mutex_);
    clock_ = clock != nullptr ? clock : SteadyMilliseconds;
}

void NetworkStatistics::Record(std::deque<Entry>& list, uint8_t type, uint32_t size)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Stamped under the lock, so the steady clock keeps the oldest entry in front. One aged 60000
    // ms stays, 60001 goes.
    const int64_t now = clock_();
    while (!list.empty() && now - list.front().time > kWindow)
        list.pop_front();
    list.push_back({now, type, size});
}

std::vector<NetworkStatistics::Entry> NetworkStatistics::Copy(const std::deque<Entry>& list) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return {list.begin(), list.end()};
}
