#include "visage/visage_cache.h"

#include "visage/visage.h"

#include <limits>
#include <map>

namespace
{
std::map<int32_t, Visage*>& Cache()
{
    static std::map<int32_t, Visage*> cache;
    return cache;
}

// The next local id to try; never reset.
int32_t localIdCounter = 1;

// The counter's value, skipping ids in use so that a local id never replaces an entry; it wraps past the
// largest id to 1 (0 means "not cached").
int32_t NextLocalId()
{
    const std::map<int32_t, Visage*>& cache = Cache();
    for (;;)
    {
        const int32_t id = localIdCounter;
        localIdCounter = id == std::numeric_limits<int32_t>::max() ? 1 : id + 1;
        if (id != 0 && !cache.contains(id))
            return id;
    }
}
} // namespace

int32_t Visage::RegisterInCache()
{
    std::map<int32_t, Visage*>& cache = Cache();
    if (visageId == 0)
        visageId = NextLocalId();
    else if (cache.contains(visageId))
        return visageId;
    Grab();
    cache.emplace(visageId, this);
    return visageId;
}

Visage* FindCachedVisage(int32_t visageId)
{
    const std::map<int32_t, Visage*>& cache = Cache();
    const auto found = cache.find(visageId);
    return found != cache.end() ? found->second : nullptr;
}

bool IsVisageCached(int32_t visageId)
{
    return Cache().contains(visageId);
}

void ClearVisageCache()
{
    // Taken out first: a visage's release may not find itself in the map while it goes.
    std::map<int32_t, Visage*> held;
    held.swap(Cache());
    for (const auto& [id, visage] : held)
        visage->Release();
}

int32_t CachedVisageCount()
{
    return static_cast<int32_t>(Cache().size());
}
