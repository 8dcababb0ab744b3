// The per-frame object loop: which objects are updated (off-screen intervals, full rate), what an update
// does, the order in which removed objects go, the packing of the slot vector, and the prefetch thread
// walking while the slots grow, are packed and are emptied.
#include "game/object_loop.h"

#include "core/process_values.h"
#include "game/game_status.h"
#include "services/game_values.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

namespace
{

std::vector<std::string> events;
std::atomic<int64_t> loopHooks{0};

struct LoopSob : SpaceObject
{
    explicit LoopSob(int32_t id, bool offScreen = false) : offScreen(offScreen) { SetId(id); }
    ~LoopSob() override
    {
        if (record)
            events.push_back("deleted " + std::to_string(m_id));
    }
    bool IsClipped(bool) override { return offScreen; }
    void Update() override
    {
        ++updates;
        if (record)
            events.push_back("update " + std::to_string(m_id) + " after " + std::to_string(m_frameDelta));
    }
    void VisageChanged(bool replaced, bool refresh) override
    {
        if (record)
            events.push_back(std::string("visage ") + (replaced && refresh ? "refreshed" : "?"));
    }
    void OnLoopHook() override { loopHooks.fetch_add(1, std::memory_order_relaxed); }
    bool offScreen;
    bool record = true;
    int updates = 0;
};

class ObjectLoopTest : public testing::Test
{
protected:
    void SetUp() override
    {
        events.clear();
        GameClock = 100000;
        saved_ = DetailSettings;
    }
    void TearDown() override
    {
        StopObjectLoopPrefetch();
        ResetGameStatus();
        DetailSettings = saved_;
    }
    LoopSob* Add(int32_t id, bool offScreen = false)
    {
        auto* object = new LoopSob(id, offScreen);
        object->m_lastUpdate = GameClock;
        addSob(object);
        return object;
    }
    DetailSettingsRecord saved_;
};

} // namespace

TEST_F(ObjectLoopTest, OnScreenObjectsUpdateEveryFrameWithTheirDeltaAndAPendingVisageRefreshFirst)
{
    LoopSob* object = Add(1);
    object->m_visageRefreshPending = true;
    GameClock += 16;
    UpdateFrameStatistics();
    GameClock += 20;
    object->m_visageRefreshPending = false;
    UpdateFrameStatistics();
    EXPECT_EQ(events, (std::vector<std::string>{"visage refreshed", "update 1 after 16", "update 1 after 20"}));
    EXPECT_EQ(object->m_lastUpdate, GameClock);
    EXPECT_EQ(SobLoopProgress.load(), -1) << "idle after the walk";
}

TEST_F(ObjectLoopTest, OffScreenObjectsWaitTheirIntervalOrRunAtFullRateWhileTheDetailAllows)
{
    struct Case
    {
        const char* what;
        int64_t elapsed;
        int64_t fullRateAhead;
        float detail;
        bool updated;
    };
    const Case cases[] = {
        {"within 750 ms", 750, 0, -1.0f, false},
        {"past 750 + 499 ms always", 1250, 0, -1.0f, true},
        {"long ago", 60000, 0, -1.0f, true},
        {"full rate with low detail", 10, 500, 0.05f, true},
        {"full rate with high detail", 10, 500, 0.5f, false},
        {"full rate deadline passed", 10, 0, 0.05f, false},
    };
    for (const Case& c : cases)
    {
        for (int round = 0; round < 20; ++round) // the random part differs per round
        {
            DetailSettings.factors[6] = c.detail;
            LoopSob* object = Add(7, true);
            object->record = false;
            object->m_lastUpdate = GameClock - c.elapsed;
            object->m_fullRateUntil = GameClock + c.fullRateAhead;
            UpdateFrameStatistics();
            EXPECT_EQ(object->updates, c.updated ? 1 : 0) << c.what;
            ClearAllSobs();
        }
    }
}

TEST_F(ObjectLoopTest, RemovedObjectsGoAfterTheWalkLastFoundFirst)
{
    for (int32_t id = 1; id <= 4; ++id)
        Add(id);
    for (int32_t id : {1, 2, 4})
        dynamic_cast<LoopSob*>(sobs.at(id))->m_removed = true;
    UpdateFrameStatistics();
    EXPECT_EQ(events, (std::vector<std::string>{"update 3 after 0", "deleted 4", "deleted 2", "deleted 1"}));
    EXPECT_EQ(sobs.size(), 1u);
}

TEST_F(ObjectLoopTest, PacksTheSlotsOnlyPastFiveHundredFreeKeepingTheOrder)
{
    for (int32_t id = 1; id <= 700; ++id)
        Add(id)->record = false;
    const size_t grown = sobSlots.size();
    // 200 live: 500 free (700 slots) at most; nothing moves.
    for (int32_t id = 1; id <= 700; ++id)
        if (id % 7 != 0 && id > 200)
            RemoveSob(id, true);
    const size_t live = sobs.size();
    ASSERT_LE(grown - live, 500u);
    UpdateFrameStatistics();
    EXPECT_EQ(sobSlots.size(), grown);
    // Past 500 free: packed down to the live objects, in their order.
    for (int32_t id = 1; id <= 150; ++id)
        RemoveSob(id, true);
    ASSERT_GT(sobSlots.size() - sobs.size(), 500u);
    UpdateFrameStatistics();
    ASSERT_EQ(sobSlots.size(), sobs.size());
    int32_t previous = 0;
    for (size_t slot = 0; slot < sobSlots.size(); ++slot)
    {
        ASSERT_NE(sobSlots[slot], nullptr);
        EXPECT_GT(sobSlots[slot]->m_id, previous) << "slot order kept";
        previous = sobSlots[slot]->m_id;
        EXPECT_EQ(sobSlotIndex.at(previous), static_cast<int32_t>(slot));
    }
    EXPECT_EQ(firstFreeSobSlot, sobSlots.size());
    // A new object takes the next slot.
    Add(5000)->record = false;
    EXPECT_EQ(sobSlotIndex.at(5000), static_cast<int32_t>(sobs.size() - 1));
}

TEST_F(ObjectLoopTest, PrefetchThreadWalksWhileSlotsGrowArePackedAndEmptied)
{
    StartObjectLoopPrefetch();
    StartObjectLoopPrefetch(); // once only
    loopHooks = 0;
    int32_t nextId = 1;
    for (int frame = 0; frame < 60; ++frame)
    {
        // Grow past the slot growth in the middle of frames, remove most of them, and now and then empty.
        for (int i = 0; i < 150; ++i)
            Add(nextId++)->record = false;
        int32_t marked = 0;
        for (auto& [id, object] : sobs)
            if (++marked % 3 != 0)
                object->m_removed = true;
        UpdateFrameStatistics();
        UpdateFrameStatistics();
        if (frame % 10 == 9)
            RemoveAllSob(0);
    }
    // The thread sleeps between looks: frames go on (for at most ten seconds) until it has walked once.
    for (int32_t i = 0; i < 300; ++i)
        Add(nextId++)->record = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (loopHooks.load() == 0 && std::chrono::steady_clock::now() < deadline)
        UpdateFrameStatistics();
    StopObjectLoopPrefetch();
    EXPECT_EQ(SobLoopProgress.load(), -1);
    EXPECT_GT(loopHooks.load(), 0) << "the thread called the loop hooks of the objects ahead of the loop";
}

namespace
{

// An object whose update adds a new object and removes one added before, as server-driven effects and
// projectiles do in the middle of the loop's walk.
struct ChurningSob : LoopSob
{
    using LoopSob::LoopSob;
    void Update() override
    {
        LoopSob::Update();
        auto* added = new LoopSob(nextId++);
        added->record = false;
        added->m_lastUpdate = GameClock;
        addSob(added);
        added_.push_back(added->m_id);
        if (added_.size() > 20)
        {
            // One a few slots ahead of the walk, which the prefetch thread may be reading.
            const int32_t victim = added_[added_.size() - 15];
            if (sobs.count(victim) != 0)
                RemoveSob(victim, true);
        }
        ++churned;
    }
    static inline int32_t nextId = 100000;
    static inline std::vector<int32_t> added_;
    static inline int churned = 0;
};

} // namespace

// Objects added and removed by updates while the prefetch thread walks ahead of the loop: run under
// ThreadSanitizer (and AddressSanitizer), no access of the thread may meet a change of the slots or a
// deleted object.
TEST_F(ObjectLoopTest, PrefetchThreadWalksWhileUpdatesAddAndRemoveObjects)
{
    ChurningSob::added_.clear();
    ChurningSob::churned = 0;
    for (int32_t id = 1; id <= 400; ++id)
    {
        LoopSob* object = id % 20 == 0 ? new ChurningSob(id) : new LoopSob(id);
        object->record = false;
        object->m_lastUpdate = GameClock;
        addSob(object);
    }
    StartObjectLoopPrefetch();
    loopHooks = 0;
    // Frames until the thread has walked during a good number of changes (for at most twenty seconds).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int frames = 0;
    while ((loopHooks.load() < 1000 || frames < 20) && std::chrono::steady_clock::now() < deadline)
    {
        GameClock += 16;
        UpdateFrameStatistics();
        ++frames;
    }
    StopObjectLoopPrefetch();
    EXPECT_GE(loopHooks.load(), 1000) << "the thread walked too little to meet the changes";
    EXPECT_GE(ChurningSob::churned, 20 * 20);
    EXPECT_EQ(SobLoopProgress.load(), -1);
}
