// Decoding space-object records against copying the same bytes, and the per-frame update of many objects.
#include "core/process_values.h"
#include "game/game_status.h"
#include "net/bufio.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
// Measures how fast space objects are read from bytes and how long a pass of updates over a full
// registry takes. PositionRecords and BaseBlocks serialize objects back to back into one buffer;
// the decoding benchmarks read it until nothing remains, and CopyBytes copies an identical buffer,
// so their bytes per second compare directly. UpdateObjects stands apart: it fills the global
// registry, moves the clock itself and empties the registry at the end.
struct BenchSob : SpaceObject
{
    BenchSob() { m_properlyRemoved = true; }
    bool IsHusk() const override { return true; }
};

std::vector<uint8_t> PositionRecords(int count)
{
    std::vector<uint8_t> bytes;
    BenchSob object;
    for (int i = 0; i < count; ++i)
    {
        object.SetPosition(i * 7 - 50000, 30000 - i * 3, 0.0);
        // Cycles from 0 to 5.99, which stays below a full turn of 2 pi.
        object.m_heading = (i % 600) * 0.01;
        // A new buffer for each record, so Data and Length cover this record alone; the records
        // are joined without separators.
        BufOut out;
        object.SerializePosition(out);
        bytes.insert(bytes.end(), out.Data(), out.Data() + out.Length());
    }
    return bytes;
}

std::vector<uint8_t> BaseBlocks(int count)
{
    std::vector<uint8_t> bytes;
    BenchSob object;
    object.m_vx = 0.1;
    object.m_name = "Freighter";
    object.m_size2 = 20;
    object.m_z = 1.0;
    for (int i = 0; i < count; ++i)
    {
        object.SetPosition(i, -i, 0.0);
        BufOut out;
        object.Serialize(out);
        bytes.insert(bytes.end(), out.Data(), out.Data() + out.Length());
    }
    return bytes;
}

// The reader takes type and id as the new-object message does, then the base block.
void DecodePositions(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = PositionRecords(100000);
    BenchSob object;
    for (auto _ : state)
    {
        BufIn in(bytes.data(), static_cast<uint32_t>(bytes.size()));
        // Nothing marks where a record ends: the loop relies on the reader consuming exactly the
        // bytes that SerializePosition wrote.
        while (in.Remaining() > 0)
            object.UnserializePosition(in);
        benchmark::DoNotOptimize(object.m_corrX);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

void DecodeBaseBlocks(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = BaseBlocks(10000);
    BenchSob object;
    for (auto _ : state)
    {
        BufIn in(bytes.data(), static_cast<uint32_t>(bytes.size()));
        while (in.Remaining() > 0)
        {
            // The type is read only to step over it. Leaving out this read or the id's would shift
            // every later field by one or four bytes.
            in.ReadUInt8();
            object.SetId(in.ReadInt32());
            object.Unserialize(in);
        }
        benchmark::DoNotOptimize(object.m_x);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

void CopyBytes(benchmark::State& state, const std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> target(bytes.size());
    for (auto _ : state)
    {
        std::memcpy(target.data(), bytes.data(), bytes.size());
        // Makes the compiler treat the copied bytes as used, so the memcpy isn't dropped.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

void CopyPositions(benchmark::State& state)
{
    CopyBytes(state, PositionRecords(100000));
}

void CopyBaseBlocks(benchmark::State& state)
{
    CopyBytes(state, BaseBlocks(10000));
}

// The update the per-frame loop runs for every registered object.
void UpdateObjects(benchmark::State& state)
{
    InstallGameStatusServices();
    GameClock = 1000;
    for (int i = 1; i <= 2000; ++i)
    {
        auto* object = new BenchSob;
        object->SetId(i);
        object->SetPosition(i * 10, i * 5, 0.0);
        // Speeds run from 0 to 0.06; every seventh object has none along x.
        object->m_vx = 0.01 * (i % 7);
        object->m_heading = 1.0;
        object->m_targetHeading = 2.0;
        object->m_corrX = 40.0;
        addSob(object);
    }
    for (auto _ : state)
    {
        GameClock += 16;
        for (SpaceObject* object : sobSlots)
        {
            // The slot array can hold empty entries.
            if (object == nullptr)
                continue;
            // The delta has to be set before Update and the time stamp moved after it; from the
            // second pass on the delta is 16.
            object->m_frameDelta = static_cast<uint32_t>(GameClock - object->m_lastUpdate);
            object->Update();
            object->m_lastUpdate = GameClock;
        }
    }
    state.SetItemsProcessed(state.iterations() * 2000);
    // The library may call this function several times to settle the iteration count, and each
    // call registers ids 1 to 2000 again.
    ClearAllSobs();
}
} // namespace

BENCHMARK(DecodePositions)->Unit(benchmark::kMicrosecond);
BENCHMARK(CopyPositions)->Unit(benchmark::kMicrosecond);
BENCHMARK(DecodeBaseBlocks)->Unit(benchmark::kMicrosecond);
BENCHMARK(CopyBaseBlocks)->Unit(benchmark::kMicrosecond);
BENCHMARK(UpdateObjects)->Unit(benchmark::kMicrosecond);
