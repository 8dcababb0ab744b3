// The messages sent and received during the last minute, for the frame statistics. Sends come from
// workers too (the login screen's connection attempt), so the lists are locked and stamped with a
// steady clock in milliseconds rather than the main thread's game clock.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

class NetworkStatistics
{
public:
    static constexpr int64_t kWindow = 60000;

    struct Entry
    {
        int64_t time = 0;
        uint8_t type = 0;
        // Payload length plus the header.
        uint32_t size = 0;
    };

    static NetworkStatistics& Instance();

    void RecordSent(uint8_t type, uint32_t size) { Record(sent_, type, size); }
    void RecordReceived(uint8_t type, uint32_t size) { Record(received_, type, size); }
    std::vector<Entry> Sent() const { return Copy(sent_); }
    std::vector<Entry> Received() const { return Copy(received_); }
    void Clear();

    // Milliseconds; tests install their own.
    using Clock = int64_t (*)();
    void SetClock(Clock clock);

private:
    NetworkStatistics();
    // Drops entries older than the window first.
    void Record(std::deque<Entry>& list, uint8_t type, uint32_t size);
    std::vector<Entry> Copy(const std::deque<Entry>& list) const;

    mutable std::mutex mutex_;
    Clock clock_;
    std::deque<Entry> sent_;
    std::deque<Entry> received_;
};
