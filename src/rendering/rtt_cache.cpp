/*
 * Counts the holders of a cache: queueing raises the count, drawing and Release lower it, and
 * LowerCount deletes the cache at 0.
 */
#include "rendering/rtt_cache.h"

#include <IVideoDriver.h>

#include <vector>

namespace rendering
{
namespace
{

std::vector<RttCache*>& Queue()
{
    static std::vector<RttCache*> queue;
    return queue;
}

void LowerCount(RttCache* cache)
{
    if (--cache->referenceCount <= 0)
        delete cache;
}

} // namespace

RttCache::~RttCache()
{
    if (texture != nullptr && driver_ != nullptr)
        driver_->removeTexture(texture);
}

void RttCache::QueueDraw(RttCache* cache)
{
    ++cache->referenceCount;
    Queue().push_back(cache);
}

void RttCache::SetTexture(RttCache* cache, irr::video::ITexture* texture)
{
    // Setting the texture already held must not remove it.
    if (cache->texture != nullptr && cache->texture != texture && cache->driver_ != nullptr)
        cache->driver_->removeTexture(cache->texture);
    cache->texture = texture;
}

void RttCache::DrainQueue()
{
    // Taking the queue out first keeps the loop valid when a draw() queues further caches, since
    // push_back could move the vector's storage.
    std::vector<RttCache*> queued;
    queued.swap(Queue());
    for (RttCache* cache : queued)
    {
        cache->draw();
        cache->drawn = 1;
        LowerCount(cache);
    }
}

void RttCache::Release()
{
    LowerCount(this);
}

} // namespace rendering
