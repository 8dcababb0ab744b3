#include "TextureBudget.h"

#include "EngineHooks.h"

#include <cstdio>
#include <cstring>

namespace irr
{
namespace video
{
namespace budget
{

namespace
{

// The value of a "Name:   1234 kB" line of a /proc file, in bytes.
bool readKibibyteField(const char* path, const char* name, u64& bytes)
{
	FILE* file = std::fopen(path, "r");
	if (!file)
		return false;
	const size_t nameLength = std::strlen(name);
	char line[256];
	bool found = false;
	while (!found && std::fgets(line, sizeof(line), file))
	{
		unsigned long long kibibytes = 0;
		if (std::strncmp(line, name, nameLength) == 0 && line[nameLength] == ':' &&
			std::sscanf(line + nameLength + 1, "%llu", &kibibytes) == 1)
		{
			bytes = u64(kibibytes) * 1024;
			found = true;
		}
	}
	std::fclose(file);
	return found;
}

std::atomic<MemoryFiguresSource> FiguresSource(&readProcMemoryFigures);

} // end anonymous namespace

bool readProcMemoryFigures(MemoryFigures& figures)
{
	u64 anonymous = 0, swapped = 0;
	if (!readKibibyteField("/proc/meminfo", "MemTotal", figures.TotalPhysical) ||
		!readKibibyteField("/proc/meminfo", "MemAvailable", figures.AvailablePhysical) ||
		!readKibibyteField("/proc/self/status", "RssAnon", anonymous))
		return false;
	// Swapped-out pages are still the process's; without swap accounting there are none.
	readKibibyteField("/proc/self/status", "VmSwap", swapped);
	figures.ProcessPrivate = anonymous + swapped;
	return true;
}

MemoryFiguresSource setMemoryFiguresSource(MemoryFiguresSource source)
{
	return FiguresSource.exchange(source ? source : &readProcMemoryFigures);
}

s32 estimateAvailableTextureMemory(const MemoryFigures* figures, bool steamDeck, s64 textureMemoryInUse)
{
	s64 freeTerm = FreeTermCeiling;
	if (figures)
	{
		const s64 total = figures->TotalPhysical < (u64)AddressBudget ? (s64)figures->TotalPhysical : AddressBudget;
		const s64 committed = figures->ProcessPrivate < (u64)AddressBudget ? (s64)figures->ProcessPrivate : AddressBudget;
		const s64 addressTerm = total > committed ? total - committed : 0;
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
		const u32 next = seen > 10 ? 1 : seen + 1;
		if (counter.compare_exchange_weak(seen, next))
			return seen > 10;
	}
}

} // end namespace budget
} // end namespace video
} // end namespace irr
