/*
 * Measures round trips and answers the server's pings. UpdatePing sends a request or drops an
 * overdue one, and SCMrpong turns the answer into a sample, with PingSentAt showing whether a
 * request is pending.
 */
#include "net/ping.h"

#include "services/game_state.h"
#include "core/process_values.h"
#include "net/client_messages/connection_messages.h"

int64_t PingSentAt = kNoPing;
std::array<int64_t, kPingSampleCount> PingSamples = []
{
    std::array<int64_t, kPingSampleCount> samples;
    samples.fill(kNoPing);
    return samples;
}();
int32_t PingNextSlot = 0;
int64_t LastPingSent = 0;

std::array<int32_t, 2 + 2 * kPingSampleCount> PingSlots()
{
    std::array<int32_t, 2 + 2 * kPingSampleCount> words;
    auto put = [&words](size_t at, int64_t value)
    {
        // kNoPing splits into -1 and -1, a time of 50 into 50 and 0.
        words[at] = static_cast<int32_t>(static_cast<uint64_t>(value) & 0xFFFFFFFFu);
        words[at + 1] = static_cast<int32_t>(static_cast<uint64_t>(value) >> 32);
    };
    put(0, PingSentAt);
    for (int i = 0; i < kPingSampleCount; ++i)
        put(2 + 2 * i, PingSamples[i]);
    return words;
}

void ResetPingStatistics()
{
    PingSentAt = kNoPing;
    PingSamples.fill(kNoPing);
}

int64_t GetAveragePing()
{
    int64_t sum = 0;
    int count = 0;
    for (int64_t sample : PingSamples)
        if (sample != kNoPing)
        {
            sum += sample;
            ++count;
        }
    if (count < 2)
        return 0;
    return static_cast<int64_t>(static_cast<double>(sum) / count);
}

void UpdatePing()
{
    const bool pending = PingSentAt != kNoPing;
    // While the last slot is empty the interval is ignored, so a new request can follow as soon as
    // none is pending. A reset keeps PingNextSlot: if it is 7, three answers fill slots 7 to 9 and
    // end this phase.
    if (LoginState.load() == kLoginStateInGame && !pending &&
        (GameClock - LastPingSent > kPingInterval || PingSamples[kPingSampleCount - 1] == kNoPing))
    {
        CSMrping().Send();
        LastPingSent = GameClock;
        return;
    }
    if (pending && GameClock - PingSentAt > kPingTimeout)
        PingSentAt = kNoPing;
}

// The reads follow the declaration order of the members, so reordering those would swap the
// values.
SCMping::SCMping(BufIn& in) : valueA_(in.ReadInt32()), valueB_(in.ReadInt32()) {}

namespace
{
PingProbe pingProbe = nullptr;
}

void SetPingProbe(PingProbe probe)
{
    pingProbe = probe;
}

void SCMping::Action()
{
    CSMpong(valueA_, valueB_).Send();
    if (pingProbe != nullptr)
        pingProbe();
}

void SCMrpong::Action()
{
    // An answer arriving after its request was dropped or reset gives no sample.
    if (PingSentAt == kNoPing)
        return;
    PingSamples[PingNextSlot] = GameClock - PingSentAt;
    PingSentAt = kNoPing;
    PingNextSlot = (PingNextSlot + 1) % kPingSampleCount;
}
