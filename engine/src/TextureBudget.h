// The texture memory budget: how much memory is still usable for textures, from the machine's
// memory, the process's own use and the texture memory the driver holds; and the process-wide
// state of flushing (suspension, the sweep hold, the creation counters of the low-memory check).

#ifndef __QV_TEXTURE_BUDGET_H_INCLUDED__
#define __QV_TEXTURE_BUDGET_H_INCLUDED__

#include "irrTypes.h"

#include <atomic>

namespace irr
{
namespace video
{
namespace budget
{

const s64 AddressBudget = 3355443200LL;         // 3200 MiB
const s64 SteamDeckTextureBudget = 1468006400LL; // 1400 MiB
const s64 TextureBudget = 3774873600LL;          // 3600 MiB
const s64 FreeTermCeiling = 0x7FFFFFFF;
const s64 MiB = 1048576;

struct MemoryFigures
{
	u64 TotalPhysical;
	u64 AvailablePhysical;
	//! The process's own (anonymous) memory, resident or swapped.
	u64 ProcessPrivate;
};

//! Fills the figures; false when the system does not tell.
typedef bool (*MemoryFiguresSource)(MemoryFigures& figures);

//! Reads /proc/meminfo and /proc/self/status.
bool readProcMemoryFigures(MemoryFigures& figures);

//! Replaces where the figures come from (tests); 0 restores the /proc reader. Returns the old one.
/** The sweep's sample is dropped: its next estimate reads the new source. */
MemoryFiguresSource setMemoryFiguresSource(MemoryFiguresSource source);

//! Bytes still usable for textures, negative when the textures exceed the budget.
/** Without figures only the texture budget limits. */
s32 estimateAvailableTextureMemory(const MemoryFigures* figures, bool steamDeck, s64 textureMemoryInUse);

//! The estimate with the current figures and the Steam Deck hook's answer.
s32 availableTextureMemory(s64 textureMemoryInUse);

//! The estimate for the per-frame sweep: the system's figures are read at most once a second
//! (reading them costs more than the rest of a frame's bookkeeping, and the sweep's ages are
//! tens of seconds); the textures' memory and the hook's answer are current.
s32 sampledAvailableTextureMemory(s64 textureMemoryInUse);

//! How long the sweep keeps a reading of the system's figures, in milliseconds.
const u32 SweepFiguresLifetimeMs = 1000;

//! Milliseconds on a clock that never goes back.
typedef u64 (*MillisecondClock)();

//! Replaces the clock by which the sweep's reading ages (tests); 0 restores the steady clock.
//! Returns the old one.
MillisecondClock setSweepClock(MillisecondClock clock);

//! Process-wide flush state: two drivers in one process share it.
struct FlushState
{
	std::atomic<bool> Suspended;
	std::atomic<s64> SweepHoldTime;
	std::atomic<u32> LoadTextureCount;
	std::atomic<u32> AddImageTextureCount;
	std::atomic<u32> AddSizedTextureCount;
};

FlushState& flushState();

//! The low-memory check's sampling: true at the twelfth call on a counter, then every eleventh.
bool lowMemoryCheckDue(std::atomic<u32>& counter);

} // end namespace budget
} // end namespace video
} // end namespace irr

#endif
