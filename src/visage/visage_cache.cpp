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
int32_t localIdCounter = kFirstLocalVisageId;

// The counter's value, skipping ids in use so that a local id never replaces an entry; it counts down and
// wraps past the smallest id to the first again.
int32_t NextLocalVisageId()
{
    const std::map<int32_t, Visage*>& cache = Cache();
    for (;;)
    {
        const int32_t id = localIdCounter;
        localIdCounter = id == std::numeric_limits<int32_t>::min() ? kFirstLocalVisageId : id - 1;
        if (!cache.contains(id))
            return id;
    }
}
} // namespace

int32_t Visage::RegisterInCache()
{
    std::map<int32_t, Visage*>& cache = Cache();
    if (visageId == 0)
        visageId = NextLocalVisageId();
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
