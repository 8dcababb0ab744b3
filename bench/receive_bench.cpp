// The receive path's cost per message for the commonest one, the compact position update (SC_sobposition,
// type 11, compact form): 10,000 updates of 100 moving objects, read and applied by direct calls against
// the same updates read by a message object the way the dispatcher handles every message (the reader,
// called through a catalogue function pointer, creates the object on the heap; the unread bytes are
// checked; the virtual Action applies it; the object is destroyed). The game's class for type 11 lives
// above the network layer and is not in the catalogue yet, so ReadIncomingPacket's own share is measured
// apart, on 10,000 SC_rpong (no payload, an action that finds no ping pending), beside the heap object
// alone and the statistics entry that the receive loop records for every packet.
//
// The benchmarks share the machine with whatever else runs: compare them in one run, interleaved, by
// CPU time:
//   --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
#include "compact_position_traffic.h"
#include "net/dispatcher.h"
#include "net/network_statistics.h"
#include "net/ping.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace
{
constexpr int kUpdateCount = 10000;
constexpr int kObjectCount = 100;
constexpr uint8_t kRpongType = 131;

// The compact form after the object id: control byte C, the fields its bits announce, engine byte E, the
// fields E announces. A delta update (C != 0xFF) adds to the object's previous update.
struct CompactPosition
{
    int32_t id = 0;
    bool delta = true;
    double x = 0, y = 0, motionA = 0, velocityX = 0, velocityY = 0, motionB = 0, angle = 0;
    bool engine = false;
    int thrust = 0, turn = 0;
    bool heading = false;
    double targetHeading = 0;
};

CompactPosition ReadCompactPosition(BufIn& in)
{
    CompactPosition p;
    p.id = in.ReadInt32();
    const uint8_t c = in.ReadUInt8();
    p.delta = c != 0xFF;
    const auto coordinate = [&](int shift) -> double
    {
        const bool wide = (c >> (shift + 1)) & 1;
        if ((c >> shift) & 1)
            return wide ? in.ReadInt32() : in.ReadInt8();
        return wide ? in.ReadInt16() : 0;
    };
    p.x = coordinate(0);
    p.y = coordinate(2);
    p.motionA = (c & 0x10) ? in.ReadInt16() : 0.0;
    p.velocityX = (c & 0x20) ? in.ReadInt16() * 0.00005 : 0.0;
    p.velocityY = (c & 0x40) ? in.ReadInt16() * 0.00005 : 0.0;
    p.motionB = (c & 0x80) ? in.ReadInt16() * 0.00005 : 0.0;
    const uint8_t e = in.ReadUInt8();
    p.engine = (e & 0xFC) != 0;
    if (p.engine)
    {
        p.thrust = (e >> 2) & 3;
        p.turn = ((e >> 4) & 3) - 1;
        p.heading = (e & 0x40) != 0;
        if (p.heading)
            p.targetHeading = in.ReadInt16() * 0.0002;
    }
    if (e & 1)
        p.angle = in.ReadInt8() * 0.0002;
    else if (e & 2)
        p.angle = in.ReadInt16() * 0.0002;
    if (in.Remaining() >= 8)
        in.ReadInt64();
    return p;
}

struct MovingObject
{
    double previous[6] = {};
    double x = 0, y = 0, velocityX = 0, velocityY = 0, angle = 0;
    int thrust = 0, turn = 0;
    bool heading = false;
    double targetHeading = 0;
};

using Registry = std::unordered_map<int32_t, MovingObject>;

// The update's steps: find the object, add the previous update to a delta, keep the new base, set the
// engine state and the motion.
void ApplyCompactPosition(Registry& registry, CompactPosition p)
{
    const auto found = registry.find(p.id);
    if (found == registry.end())
        return;
    MovingObject& object = found->second;
    double values[6] = {p.x, p.y, p.motionA, p.velocityX, p.velocityY, p.motionB};
    if (p.delta)
        for (int i = 0; i < 6; ++i)
            values[i] += object.previous[i];
    std::memcpy(object.previous, values, sizeof values);
    if (p.engine)
    {
        object.thrust = p.thrust;
        object.turn = p.turn;
        object.heading = p.heading;
        object.targetHeading = p.targetHeading;
    }
    object.x = values[0];
    object.y = values[1];
    object.velocityX = values[3];
    object.velocityY = values[4];
    object.angle = p.angle;
}

Registry& Objects()
{
    static Registry registry = []
    {
        Registry objects;
        for (int id = 1; id <= kObjectCount; ++id)
            objects[id];
        return objects;
    }();
    return registry;
}

const std::vector<std::vector<uint8_t>>& Updates()
{
    static const std::vector<std::vector<uint8_t>> updates = CompactPositionTraffic(kUpdateCount, kObjectCount);
    return updates;
}

class CompactPositionMessage : public SCmessage
{
public:
    explicit CompactPositionMessage(BufIn& in) : update_(ReadCompactPosition(in)) {}
    void Action() override { ApplyCompactPosition(Objects(), update_); }

private:
    CompactPosition update_;
};

// What ReadIncomingPacket does with a message whose reader it found in the catalogue.
void DispatchAsMessage(ServerMessageReader read, BufIn& in)
{
    std::unique_ptr<SCmessage> message = read(in);
    if (in.Remaining() > 0)
        throw std::string("too long");
    message->Action();
}
} // namespace

static void BM_PositionUpdatesDirect(benchmark::State& state)
{
    const auto& updates = Updates();
    Registry& objects = Objects();
    for (auto _ : state)
        for (const std::vector<uint8_t>& payload : updates)
        {
            BufIn in(payload);
            ApplyCompactPosition(objects, ReadCompactPosition(in));
        }
    state.SetItemsProcessed(state.iterations() * kUpdateCount);
}
BENCHMARK(BM_PositionUpdatesDirect)->Unit(benchmark::kMicrosecond);

static void BM_PositionUpdatesAsMessages(benchmark::State& state)
{
    const auto& updates = Updates();
    const ServerMessageReader read = ReadServerMessage<CompactPositionMessage>;
    benchmark::DoNotOptimize(read);
    for (auto _ : state)
        for (const std::vector<uint8_t>& payload : updates)
        {
            BufIn in(payload);
            DispatchAsMessage(read, in);
        }
    state.SetItemsProcessed(state.iterations() * kUpdateCount);
}
BENCHMARK(BM_PositionUpdatesAsMessages)->Unit(benchmark::kMicrosecond);

// The share of the heap object in the message path: an object of an empty message class created through
// a reader pointer, its virtual Action, its destruction.
class EmptyMessage : public SCmessage
{
public:
    explicit EmptyMessage(BufIn&) {}
};

// One message's fixed cost, kUpdateCount times per iteration.
template <typename Message> void PerMessage(benchmark::State& state, Message message)
{
    for (auto _ : state)
        for (int i = 0; i < kUpdateCount; ++i)
            message();
    state.SetItemsProcessed(state.iterations() * kUpdateCount);
}

static void BM_HeapMessageObject(benchmark::State& state)
{
    const ServerMessageReader read = ReadServerMessage<EmptyMessage>;
    benchmark::DoNotOptimize(read);
    PerMessage(state,
               [read]
               {
                   BufIn in;
                   DispatchAsMessage(read, in);
               });
}
BENCHMARK(BM_HeapMessageObject)->Unit(benchmark::kMicrosecond);

static void BM_ReadIncomingPacketFixedCost(benchmark::State& state)
{
    PingSentAt = kNoPing;
    PerMessage(state,
               []
               {
                   BufIn in;
                   ReadIncomingPacket(kRpongType, in);
               });
}
BENCHMARK(BM_ReadIncomingPacketFixedCost)->Unit(benchmark::kMicrosecond);

static void BM_DispatchPacketFixedCost(benchmark::State& state)
{
    PingSentAt = kNoPing;
    PerMessage(state, [] { DispatchPacket(kRpongType, {}); });
}
BENCHMARK(BM_DispatchPacketFixedCost)->Unit(benchmark::kMicrosecond);

static void BM_ReceivedStatistics(benchmark::State& state)
{
    NetworkStatistics& statistics = NetworkStatistics::Instance();
    for (auto _ : state)
    {
        for (int i = 0; i < kUpdateCount; ++i)
            statistics.RecordReceived(11, 17);
        state.PauseTiming();
        statistics.Clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kUpdateCount);
}
BENCHMARK(BM_ReceivedStatistics)->Unit(benchmark::kMicrosecond);
