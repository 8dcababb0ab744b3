// The render-target caches' draw queue: order, counts and who destroys a cache.
#include "rendering/rtt_cache.h"

#include "support/fake_texture.h"
#include "support/fake_video_driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Checks the caches' reference counts through the order of what happens to them. A new cache has
// one count, its owner's; queueing adds one for each entry, and draining the queue draws the
// entries and gives those counts back. When the last count goes, the cache is destroyed and its
// texture is returned to the driver. Draws, destructions and texture removals all write to this
// one list, which SetUp clears, so their relative order can be compared.
std::vector<std::string> seen;

class TextureRemovingDriver : public FakeVideoDriver
{
public:
    void removeTexture(irr::video::ITexture* texture) override
    {
        seen.push_back("remove " + std::string(texture->getName().getPath().c_str()));
    }
};

class NamedCache : public rendering::RttCache
{
public:
    NamedCache(irr::video::IVideoDriver* driver, std::string name) : RttCache(driver), name_(std::move(name))
    {
    }
    // The derived destructor runs before the base one, so "destroyed" is recorded ahead of the
    // texture's removal.
    ~NamedCache() override { seen.push_back("destroyed " + name_); }
    void draw() override
    {
        seen.push_back("draw " + name_);
        if (requeue)
        {
            // Cleared before queueing, or the cache would queue itself again in every later draw.
            requeue = false;
            QueueDraw(this);
        }
    }
    bool requeue = false;

private:
    std::string name_;
};

class RttCacheTest : public ::testing::Test
{
protected:
    void SetUp() override { seen.clear(); }
    TextureRemovingDriver driver;
    FakeTexture first{"first", 64, 64, true};
    FakeTexture second{"second", 64, 64, true};
};

TEST_F(RttCacheTest, QueuedCachesAreDrawnInOrderOncePerQueueing)
{
    auto* a = new NamedCache(&driver, "a");
    auto* b = new NamedCache(&driver, "b");
    rendering::RttCache::QueueDraw(a);
    rendering::RttCache::QueueDraw(b);
    rendering::RttCache::QueueDraw(a);
    // One count for the owner and two for the queue entries.
    EXPECT_EQ(a->referenceCount, 3);
    EXPECT_EQ(a->drawn, 0);
    rendering::RttCache::DrainQueue();
    EXPECT_EQ(seen, (std::vector<std::string>{"draw a", "draw b", "draw a"}));
    EXPECT_EQ(a->referenceCount, 1) << "the owner's count is left";
    // Still 1 after two draws in the same drain, so this is not a count of draw() calls.
    EXPECT_EQ(a->drawn, 1);
    EXPECT_EQ(b->drawn, 1);

    seen.clear();
    rendering::RttCache::DrainQueue();
    EXPECT_TRUE(seen.empty()) << "the queue was emptied";
    a->Release();
    b->Release();
    EXPECT_EQ(seen, (std::vector<std::string>{"destroyed a", "destroyed b"}));
}

TEST_F(RttCacheTest, ACacheItsOwnerLetGoOfGoesWithItsLastQueuedDraw)
{
    auto* cache = new NamedCache(&driver, "c");
    rendering::RttCache::SetTexture(cache, &first);
    rendering::RttCache::QueueDraw(cache);
    rendering::RttCache::QueueDraw(cache);
    // Takes the count from 3 to 2; the queue alone now keeps the cache alive, and the pointer must
    // not be used after the drain.
    cache->Release();
    EXPECT_TRUE(seen.empty());
    rendering::RttCache::DrainQueue();
    EXPECT_EQ(seen, (std::vector<std::string>{"draw c", "draw c", "destroyed c", "remove first"}));
}

TEST_F(RttCacheTest, ANewTextureGivesTheOldOneBackAndACacheQueuedInItsDrawWaits)
{
    auto* cache = new NamedCache(&driver, "d");
    rendering::RttCache::SetTexture(cache, &first);
    rendering::RttCache::SetTexture(cache, &first);
    EXPECT_TRUE(seen.empty()) << "the same texture stays";
    rendering::RttCache::SetTexture(cache, &second);
    EXPECT_EQ(seen, std::vector<std::string>{"remove first"});
    EXPECT_EQ(cache->texture, &second);

    seen.clear();
    cache->requeue = true;
    rendering::RttCache::QueueDraw(cache);
    // Draws the entry that was there at the start and leaves the one added during the draw for the
    // next drain. A cache that queues itself thus cannot keep a drain going for ever.
    rendering::RttCache::DrainQueue();
    EXPECT_EQ(seen, std::vector<std::string>{"draw d"});
    rendering::RttCache::DrainQueue();
    // `seen` was not cleared in between, so the second drain added a single draw.
    EXPECT_EQ(seen, (std::vector<std::string>{"draw d", "draw d"}));
    cache->Release();
    EXPECT_EQ(seen.back(), "remove second");
}

} // namespace
