// The route and node tasks on a real pool: results reach the receiver on the main thread, a node list
// built before a reset is dropped, and one node walk runs at a time.
#include "game/universe/galaxy_route.h"
#include "game/universe/universe_info.h"
#include "maps/galaxy_map_tasks.h"

#include "support/scoped_task_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

using namespace qvgui;

namespace
{

// Only an upper limit that turns a hang into a failure. A passing test stops waiting as soon as
// its condition holds.
constexpr auto kPatience = std::chrono::seconds(20);

class GalaxyMapTasksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tasks start on the active manager, so the pool is installed before a test launches
        // one.
        installed_.emplace(pool_);
        WriteLockedGalaxies held;
        held.get().clear();
        // 1 - 2 - 3 - 4 on layer 0, and 1 - 5 - 4 through 5.
        const std::pair<int32_t, std::set<int32_t>> links[] = {
            {1, {2, 5}}, {2, {1, 3}}, {3, {2, 4}}, {4, {3, 5}}, {5, {1, 4}}};
        // Links are entered from both ends. From 1 to 4 there are two ways, two jumps through 5 or
        // three through 2 and 3, so avoiding 5 visibly changes the route.
        for (const auto& [id, linked] : links)
        {
            GalaxyRecord& g = held.get()[id];
            g.id = id;
            g.name = "G" + std::to_string(id);
            g.links = linked;
        }
        AvoidedGalaxies.clear();
        AvoidedTeams.clear();
    }

    void TearDown() override
    {
        {
            WriteLockedGalaxies held;
            held.get().clear();
            AvoidedGalaxies.clear();
        }
        installed_.reset();
    }

    // Results are handed over inside Update(), so the waiting thread has to keep calling it. On a
    // timeout ASSERT_LT leaves only this helper, not the test that called it.
    void PumpUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (!done())
        {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "gave up waiting";
            pool_.Update();
            std::this_thread::yield();
        }
    }

    GenericTaskManager pool_{2};
    // Declared after the pool, so it is destroyed first and the pool outlives its installation.
    std::optional<ScopedActiveTaskManager> installed_;
};

TEST_F(GalaxyMapTasksTest, RouteSearchDeliversAroundAvoidedGalaxies)
{
    // The optional separates "no answer yet" from an answer with no route, which arrives as an
    // empty vector.
    std::optional<std::vector<int32_t>> route;
    auto receive = [&](std::vector<int32_t>& found) { route = std::move(found); };
    ASSERT_NE(GalaxyPathTask::Launch(1, 4, receive), nullptr);
    PumpUntil([&] { return route.has_value(); });
    EXPECT_EQ(*route, (std::vector<int32_t>{1, 5, 4}));

    {
        // The block ends the write lock before the next search starts, as the search has to read
        // the galaxies.
        WriteLockedGalaxies held;
        AvoidedGalaxies.insert(5);
    }
    // Without the reset the old route would satisfy PumpUntil at once.
    route.reset();
    GalaxyPathTask::Launch(1, 4, receive);
    PumpUntil([&] { return route.has_value(); });
    EXPECT_EQ(*route, (std::vector<int32_t>{1, 2, 3, 4}));

    route.reset();
    GalaxyPathTask::Launch(1, 99, receive);
    PumpUntil([&] { return route.has_value(); });
    EXPECT_TRUE(route->empty());
}

TEST_F(GalaxyMapTasksTest, NodeWalkRunsOnceAtATimeAndDropsListsFromBeforeAReset)
{
    auto task = SharedGalaxyNodeTask();
    std::optional<size_t> delivered;
    auto receive = [&](std::vector<GalaxyMapNode>& nodes) { delivered = nodes.size(); };

    ASSERT_TRUE(task->Request(0, false, receive));
    EXPECT_FALSE(task->Request(0, false, receive)) << "busy";
    // Waits for idle and not for a delivery, because a dropped list never reaches the receiver.
    PumpUntil([&] { return task->IsIdle(); });
    EXPECT_EQ(delivered, 5u);

    delivered.reset();
    ASSERT_TRUE(task->Request(0, false, receive));
    // No Update() runs between the request and the reset, so the list cannot be delivered early,
    // however fast the worker is.
    StartNewGalaxyNodeGeneration();
    PumpUntil([&] { return task->IsIdle(); });
    EXPECT_FALSE(delivered.has_value()) << "built before the reset";
}

// Uses no fixture, so no manager is installed. The null receivers are never called because nothing
// starts.
TEST(GalaxyMapTasksWithoutPoolTest, NothingStartsWithoutAPool)
{
    EXPECT_EQ(GalaxyPathTask::Launch(1, 2, nullptr), nullptr);
    EXPECT_FALSE(SharedGalaxyNodeTask()->Request(0, false, nullptr));
    EXPECT_TRUE(SharedGalaxyNodeTask()->IsIdle());
}

} // namespace
