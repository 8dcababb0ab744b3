// Round-trip statistics: the client sends CSMrping, the server answers SC_rpong, and the time between
// becomes a sample of a ring of ten. Also the answer to the server's own SC_ping. Main thread only.
#pragma once

#include "net/cs_message.h"
#include "net/sc_message.h"

#include <array>
#include <cstdint>

inline constexpr int64_t kNoPing = -1; // all bits set
inline constexpr int kPingSampleCount = 10;
inline constexpr int64_t kPingInterval = 5000;
inline constexpr int64_t kPingTimeout = 10000;

// Game-clock time at which the pending CSMrping was made, or kNoPing.
extern int64_t PingSentAt;
// Round-trip times in ms; kNoPing marks an empty slot.
extern std::array<int64_t, kPingSampleCount> PingSamples;
// The slot the next sample overwrites.
extern int32_t PingNextSlot;
// Game-clock time of the last CSMrping sent.
extern int64_t LastPingSent;

// The pending time and the samples as the 22 signed 32-bit words (low word first) that reset together;
// -1 marks an empty word.
std::array<int32_t, 2 + 2 * kPingSampleCount> PingSlots();
// Empties the pending time and the samples; the next slot and the last send time stay (the reset of
// the game status calls it).
void ResetPingStatistics();

// The average of the samples, cut toward zero; 0 with fewer than two.
int64_t GetAveragePing();

// The frame's ping step: sends CSMrping when in the game, nothing is pending and the last request is
// five seconds old or the ring is not yet full; otherwise drops a pending request older than ten seconds.
void UpdatePing();

inline constexpr uint8_t kServerPingType = 1;

// Test tooling: runs after each SC_ping is answered (the end-to-end runs' world probe); none by default.
using PingProbe = void (*)();
void SetPingProbe(PingProbe probe);

// SC_ping (1): answered at once with CSMpong.
class SCMping : public SCmessage
{
public:
    explicit SCMping(BufIn& in);
    void Action() override;

private:
    int32_t valueA_;
    int32_t valueB_;
};

// SC_rpong (131): the answer to CSMrping.
class SCMrpong : public SCmessage
{
public:
    explicit SCMrpong(BufIn&) {}
    void Action() override;
};
