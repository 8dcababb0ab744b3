// Render-target caches: a window that wants an object drawn into a texture queues its cache, and the
// frame draws every queued cache at its start, before the scene. A cache is shared by its owner and its
// queued draws: the owner holds one count, each queued draw one more, and whoever lowers the count to 0
// destroys it. Main thread only.
#pragma once

#include <cstdint>

namespace irr::video
{
class ITexture;
class IVideoDriver;
} // namespace irr::video

namespace rendering
{

class RttCache
{
public:
    // The driver the cache's textures belong to (not counted; it outlives every cache).
    explicit RttCache(irr::video::IVideoDriver* driver) : driver_(driver) {}
    // Removes the cache's texture from the driver.
    virtual ~RttCache();
    RttCache(const RttCache&) = delete;
    RttCache& operator=(const RttCache&) = delete;

    // Renders the cache's content into its texture.
    virtual void draw() = 0;

    // Raises the cache's count by one and appends it to the draw queue.
    static void QueueDraw(RttCache* cache);
    // Removes the cache's current texture from the driver, if any, and keeps the new one.
    static void SetTexture(RttCache* cache, irr::video::ITexture* texture);
    // The frame's start: draws every queued cache in queueing order, each once per queueing, and destroys
    // those whose count that brings to 0. Caches queued meanwhile wait for the next frame.
    static void DrainQueue();
    // The owner lets go of its count; the cache goes once no queued draw holds it.
    void Release();

    uint8_t drawn = 0;
    irr::video::ITexture* texture = nullptr;
    int32_t referenceCount = 1;

private:
    irr::video::IVideoDriver* driver_;
};

} // namespace rendering
