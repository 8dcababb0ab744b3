/*
 * Estimates the bytes left for textures as the smaller of two terms: what the machine and the
 * process leave free, and what the texture budget leaves beyond the textures in use. The figures
 * come through a replaceable function pointer, by default one that parses /proc. The direct
 * estimate calls it each time, while the sweep's estimate reuses a sample kept under a mutex until
 * it has aged. The low-memory counters work without that mutex, by atomic exchange.
 */
#include "TextureBudget.h"

#include "EngineHooks.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace irr
{
namespace video
{
namespace budget
{

namespace
{

// A field of a /proc file, "Name:   1234 kB", wanted in bytes.
struct KibibyteField
{
	const char* Name;
	u64* Bytes;
	bool Found;
};

// Fills the fields from one pass over the file; false when it cannot be read.
bool readKibibyteFields(const char* path, KibibyteField* fields, size_t count)
{
	FILE* file = std::fopen(path, "r");
	if (!file)
		return false;
	char line[256];
	while (std::fgets(line, sizeof(line), file))
	{
		for (size_t i = 0; i < count; ++i)
		{
			KibibyteField& field = fields[i];
			const size_t nameLength = std::strlen(field.Name);
			unsigned long long kibibytes = 0;
			// The colon must follow directly, so a longer field name with the same beginning does
			// not match. A field already found is skipped, so its first value stands.
			if (!field.Found && std::strncmp(line, field.Name, nameLength) == 0 && line[nameLength] == ':' &&
				std::sscanf(line + nameLength + 1, "%llu", &kibibytes) == 1)
			{
				*field.Bytes = u64(kibibytes) * 1024;
				field.Found = true;
			}
		}
	}
	std::fclose(file);
	return true;
}

std::atomic<MemoryFiguresSource> FiguresSource(&readProcMemoryFigures);

u64 steadyMilliseconds()
{
	return (u64)std::chrono::duration_cast<std::chrono::milliseconds>(
		std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::atomic<MillisecondClock> SweepClock(&steadyMilliseconds);

// The sweep's last reading of the figures; two drivers in one process share it.
struct FiguresSample
{
	std::mutex Lock;
	bool Taken = false;
	bool Known = false;
	MemoryFigures Figures{};
	u64 TakenAt = 0;
};

FiguresSample& sweepSample()
{
	static FiguresSample sample;
	return sample;
}

} // end anonymous namespace

bool readProcMemoryFigures(MemoryFigures& figures)
{
	u64 anonymous = 0, swapped = 0;
	KibibyteField system[] = {{"MemTotal", &figures.TotalPhysical, false},
		{"MemAvailable", &figures.AvailablePhysical, false}};
	// Swapped-out pages are still the process's; without swap accounting there are none.
	KibibyteField process[] = {{"RssAnon", &anonymous, false}, {"VmSwap", &swapped, false}};
	// VmSwap is the one optional field. A failure can leave figures partly filled, so callers must
	// go by the return value.
	if (!readKibibyteFields("/proc/meminfo", system, 2) || !system[0].Found || !system[1].Found ||
		!readKibibyteFields("/proc/self/status", process, 2) || !process[0].Found)
		return false;
	figures.ProcessPrivate = anonymous + swapped;
	return true;
}

MemoryFiguresSource setMemoryFiguresSource(MemoryFiguresSource source)
{
	const MemoryFiguresSource previous = FiguresSource.exchange(source ? source : &readProcMemoryFigures);
	// The source is exchanged before the sample is dropped; in the other order a sweep in between
	// could store a reading of the old source as a new sample.
	FiguresSample& sample = sweepSample();
	std::lock_guard<std::mutex> lock(sample.Lock);
	sample.Taken = false;
	return previous;
}

MillisecondClock setSweepClock(MillisecondClock clock)
{
	return SweepClock.exchange(clock ? clock : &steadyMilliseconds);
}

s32 estimateAvailableTextureMemory(const MemoryFigures* figures, bool steamDeck, s64 textureMemoryInUse)
{
	s64 freeTerm = FreeTermCeiling;
	if (figures)
	{
		// Capping before the cast keeps huge figures from turning negative. With 8 GiB installed
		// and 1 GiB private, the term is 3355443200 - 1073741824 = 2281701376.
		const s64 total = figures->TotalPhysical < (u64)AddressBudget ? (s64)figures->TotalPhysical : AddressBudget;
		const s64 committed = figures->ProcessPrivate < (u64)AddressBudget ? (s64)figures->ProcessPrivate : AddressBudget;
		const s64 addressTerm = total > committed ? total - committed : 0;
		// This cap also bounds the result from above, so the final cast to s32 cannot overflow
		// there.
		const s64 available = figures->AvailablePhysical < (u64)FreeTermCeiling ?
			(s64)figures->AvailablePhysical : FreeTermCeiling;
		freeTerm = addressTerm < available ? addressTerm : available;
	}
	const s64 textureRoom = (steamDeck ? SteamDeckTextureBudget : TextureBudget) - textureMemoryInUse;
	s64 result = freeTerm < textureRoom ? freeTerm : textureRoom;
	// The room can only fall below s32 with more than 2 GiB of textures over the budget.
	if (result < -0x7FFFFFFFLL)
		result = -0x7FFFFFFFLL;
	return (s32)result;
}

s32 availableTextureMemory(s64 textureMemoryInUse)
{
	MemoryFigures figures;
	const bool known = FiguresSource.load()(figures);
	return estimateAvailableTextureMemory(known ? &figures : 0, hooks::Hooks.IsSteamDeck(), textureMemoryInUse);
}

s32 sampledAvailableTextureMemory(s64 textureMemoryInUse)
{
	FiguresSample& sample = sweepSample();
	MemoryFigures figures;
	bool known;
	{
		std::lock_guard<std::mutex> lock(sample.Lock);
		const u64 now = SweepClock.load()();
		// The lock is held during the reading, so two drivers that find the sample old cause one
		// reading, not two. A failed reading is kept for the same lifetime, with Known false.
		if (!sample.Taken || now - sample.TakenAt >= SweepFiguresLifetimeMs)
		{
			sample.Known = FiguresSource.load()(sample.Figures);
			sample.Taken = true;
			sample.TakenAt = now;
		}
		figures = sample.Figures;
		known = sample.Known;
	}
	return estimateAvailableTextureMemory(known ? &figures : 0, hooks::Hooks.IsSteamDeck(), textureMemoryInUse);
}

FlushState& flushState()
{
	static FlushState state{};
	return state;
}

bool lowMemoryCheckDue(std::atomic<u32>& counter)
{
	u32 seen = counter.load();
	while (true)
	{
		// From 0, the twelfth call sees 11, reports true and stores 1, so eleven calls later 11 is
		// seen again. A failed exchange reloads seen, so next must be computed anew in each round.
		const u32 next = seen > 10 ? 1 : seen + 1;
		if (counter.compare_exchange_weak(seen, next))
			return seen > 10;
	}
}

} // end namespace budget
} // end namespace video
} // end namespace irr
