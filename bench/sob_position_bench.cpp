// The compact position update (SC_sobposition, type 11, compact form) on real ships: 10,000 deltas over 500
// ships through ReadIncomingPacket (the registered reader, the unread-bytes check, the action, the heap
// object), against the same deltas decoded beforehand and applied to the same ships by direct calls
// (registry look-up, delta sums, engine state, ApplyServerMotion). Prints both and their ratio (the
// medians with --benchmark_repetitions). The goal is a ratio within 3: dispatch and decoding add little to
// the work itself.
//
// The benchmarks share the machine with whatever else runs: compare them in one run, interleaved, by
// CPU time:
//   --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
#include "compact_position_traffic.h"
#include "ratio_reporter.h"
#include "game/game_status.h"
#include "messages/message_catalogue.h"
#include "messages/objects/position_messages.h"
#include "model/objects/spaceship.h"
#include "net/dispatcher.h"
#include "net/server_globals.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace
{
constexpr int kUpdateCount = 10000;
constexpr int kObjectCount = 500;
constexpr uint8_t kSobPosition = 11;

const std::vector<std::vector<uint8_t>>& Updates()
{
    static const std::vector<std::vector<uint8_t>> updates = CompactPositionTraffic(kUpdateCount, kObjectCount);
    return updates;
}

// The world: 500 ships in the registry, the compact form switched on, the message readers installed.
void MakeWorld()
{
    static const bool made = []
    {
        InstallGameStatusServices();
        InstallServerMessages();
        ServerFeaturesHigh = SCMsobposition::kCompactFeature;
        for (int32_t id = 1; id <= kObjectCount; ++id)
        {
            auto* ship = new Spaceship();
            ship->SetId(id);
            ship->SetRegistry(&sobs);
            ship->SetPosition(id * 100, 0, 0.0);
            addSob(ship);
        }
        return true;
    }();
    (void)made;
}

// The deltas decoded beforehand, by the message's own reader.
struct Decoded
{
    int32_t id;
    bool delta;
    SpaceObject::PositionUpdate values;
    double angle;
    bool hasEngine;
    uint8_t thrust;
    int8_t turn;
    bool headingFlag;
    double targetHeading;
};

const std::vector<Decoded>& DecodedUpdates()
{
    static const std::vector<Decoded> decoded = []
    {
        MakeWorld();
        std::vector<Decoded> all;
        for (const std::vector<uint8_t>& payload : Updates())
        {
            BufIn in(payload);
            const SCMsobposition m(in);
            all.push_back({m.id, m.delta, {m.x, m.y, m.motionA, m.vx, m.vy, m.motionB}, m.angle, m.hasEngine,
                           m.thrust, m.turn, m.headingFlag, m.targetHeading});
        }
        return all;
    }();
    return decoded;
}

void ApplyDirectly(const Decoded& d)
{
    const auto found = sobs.find(d.id);
    if (found == sobs.end())
        return;
    SpaceObject& object = *found->second;
    if (object.FollowsOrbit())
        object.ApplyPositionCorrection(d.values.x, d.values.y, d.angle);
    SpaceObject::PositionUpdate values = d.values;
    if (d.delta)
        values += object.m_previousUpdate;
    if (!object.KeepsOwnMotionValues())
    {
        object.m_motionA = values.motionA;
        object.m_motionB = values.motionB;
    }
    if (d.hasEngine && object.IsSpaceship())
        static_cast<Spaceship&>(object).SetEngineState(d.thrust, d.turn, d.headingFlag, d.targetHeading);
    object.m_previousUpdate = values;
    object.ApplyServerMotion(values.x, values.y, values.vx, values.vy, d.angle);
}
} // namespace

static void BM_CompactPositionsDirect(benchmark::State& state)
{
    const std::vector<Decoded>& decoded = DecodedUpdates();
    for (auto _ : state)
        for (const Decoded& d : decoded)
            ApplyDirectly(d);
    state.SetItemsProcessed(state.iterations() * kUpdateCount);
}
BENCHMARK(BM_CompactPositionsDirect)->Unit(benchmark::kMicrosecond);

static void BM_CompactPositionsDispatched(benchmark::State& state)
{
    MakeWorld();
    const auto& updates = Updates();
    for (auto _ : state)
        for (const std::vector<uint8_t>& payload : updates)
        {
            BufIn in(payload);
            ReadIncomingPacket(kSobPosition, in);
        }
    state.SetItemsProcessed(state.iterations() * kUpdateCount);
}
BENCHMARK(BM_CompactPositionsDispatched)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return RunWithRatio(argc, argv,
                        [](const RatioReporter& reporter)
                        {
                            const auto times = reporter.Times("BM_CompactPositionsDirect", "BM_CompactPositionsDispatched");
                            if (times)
                                std::printf("direct %.1f us, through ReadIncomingPacket %.1f us per %d updates: ratio %.2f (goal 3)\n",
                                            times->first, times->second, kUpdateCount, times->second / times->first);
                        });
}
