// The workers that sort the scene manager's node lists: handing lists out, sorting small ones at
// once, the limit of workers (twelve, and fewer on a process with fewer processors), waiting for
// the jobs of one pass and running a job that no worker has taken up on the waiting thread.

#include "support/null_device.h"
#include "support/thread_state.h"
#include "support/wait_until.h"

#include <SceneSortWorkers.h>

#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>
#include <vector>

using namespace irr;
using scene::SORT_WORKER_COUNT;

namespace
{

// A job's record: the thread it ran on, with that thread's scheduling policy, how often it ran
// and, for a held job, the gate it waits at.
struct JobRecord
{
    std::shared_future<void> gate;
    std::thread::id ranOn;
    int policy = -1;
    std::atomic<int> runs{0};
    std::atomic<bool> started{false};
    std::atomic<bool> ran{false};
};

void recordJob(void* record)
{
    JobRecord* job = static_cast<JobRecord*>(record);
    job->started = true;
    if (job->gate.valid())
        job->gate.wait();
    job->ranOn = std::this_thread::get_id();
    job->policy = sched_getscheduler(0);
    ++job->runs;
    job->ran = true;
}

// Returns once the job has run, whichever thread ran it, or after twenty seconds.
bool awaitRun(const JobRecord& job)
{
    return WaitUntil([&job] { return job.ran.load(); }, std::chrono::seconds(20), std::chrono::milliseconds(1));
}

u32 workerCount()
{
    u32 count = 0;
    while (count < SORT_WORKER_COUNT && scene::getSortWorker(count))
        ++count;
    return count;
}

const u32 LargeList = 100;

// Hands lists to as many workers as the test asks, whatever the machine's processors; the limit the
// affinity mask gives is back afterwards.
struct SortWorkerLimit
{
    const u32 before;
    explicit SortWorkerLimit(u32 limit) : before(scene::setSortWorkerLimit(limit)) {}
    ~SortWorkerLimit() { scene::setSortWorkerLimit(before); }
};

struct SortWorkers : testing::Test
{
    SortWorkerLimit limit{SORT_WORKER_COUNT};
};

} // namespace

TEST(SortWorkerCount, AsManyAsTheProcessorsTheProcessMayRunOnNoneForOneAndAtMostTwelve)
{
    const struct
    {
        u32 processors;
        u32 workers;
    } cases[] = {{0, 0}, {1, 0}, {2, 2}, {3, 3}, {8, 8}, {12, 12}, {64, 12}};
    for (const auto& c : cases)
        EXPECT_EQ(scene::sortWorkerLimitFor(c.processors), c.workers) << c.processors << " processors";

    cpu_set_t mask;
    ASSERT_EQ(sched_getaffinity(0, sizeof mask, &mask), 0);
    EXPECT_EQ(scene::getSortWorkerLimit(), scene::sortWorkerLimitFor(CPU_COUNT(&mask)));
}

TEST_F(SortWorkers, ASmallListIsSortedAtOnceWithoutAWorker)
{
    const u32 workersBefore = workerCount();
    JobRecord job;
    u32 cursor = 0;
    scene::sortOrHandOut(cursor, &recordJob, &job, 9, scene::ESNRP_SOLID);
    EXPECT_TRUE(job.ran);
    EXPECT_EQ(job.ranOn, std::this_thread::get_id());
    EXPECT_EQ(workerCount(), workersBefore);

    JobRecord empty;
    scene::sortOrHandOut(cursor, &recordJob, &empty, 0, scene::ESNRP_SOLID);
    EXPECT_FALSE(empty.ran);
}

TEST_F(SortWorkers, ALargeListIsSortedOnAWorkerThatTheWaitForItsPassWaitsFor)
{
    // held, so that handing it out returns before it runs and the worker's thread takes it up
    std::promise<void> release;
    JobRecord job;
    job.gate = release.get_future().share();
    u32 cursor = 0;
    scene::sortOrHandOut(cursor, &recordJob, &job, LargeList, scene::ESNRP_TRANSPARENT);
    EXPECT_FALSE(job.ran);
    release.set_value();
    ASSERT_TRUE(awaitRun(job));
    scene::waitForSortJobs(scene::ESNRP_TRANSPARENT);

    EXPECT_NE(job.ranOn, std::this_thread::get_id());
    // the worker is scheduled as the thread that waits for it, not below it
    EXPECT_EQ(job.policy, sched_getscheduler(0));
    ASSERT_NE(scene::getSortWorker(cursor), nullptr);
    EXPECT_EQ(scene::getSortWorker(cursor)->getPassTag(), scene::ESNRP_TRANSPARENT);
    EXPECT_FALSE(scene::getSortWorker(cursor)->isBusy());
}

TEST_F(SortWorkers, AJobIsRunOnceWhetherItsWorkerOrTheWaitingThreadTakesItUp)
{
    // Waiting at once after handing out races the worker's thread for the job: each side must run
    // it only when the other has not.
    const u32 rounds = 500;
    JobRecord jobs[rounds];
    for (JobRecord& job : jobs)
    {
        u32 cursor = 0;
        scene::sortOrHandOut(cursor, &recordJob, &job, LargeList, scene::ESNRP_SOLID);
        scene::waitForSortJobs(scene::ESNRP_SOLID);
        ASSERT_TRUE(job.ran);
    }
    // A second run would come from a worker's thread after the wait: each worker's thread runs one more job
    // of its own (nobody waits for it), which it takes up only after anything it still had to do.
    const u32 workers = workerCount();
    std::vector<JobRecord> markers(workers);
    for (u32 i = 0; i < workers; ++i)
    {
        u32 cursor = i;
        scene::sortOrHandOut(cursor, &recordJob, &markers[i], LargeList, scene::ESNRP_SOLID);
        ASSERT_EQ(cursor, i) << "worker " << i << " was still busy";
    }
    for (const JobRecord& marker : markers)
        ASSERT_TRUE(awaitRun(marker));
    scene::waitForSortJobs(scene::ESNRP_SOLID);
    for (const JobRecord& job : jobs)
        EXPECT_EQ(job.runs, 1);
}

TEST_F(SortWorkers, AWaitForAJobItsWorkerIsRunningReturnsOnlyOnceTheJobHasRun)
{
    // The job ends at once, while the wait still watches the worker, or only once the waiting
    // thread has gone to sleep.
    for (const bool releaseOnceAsleep : {false, true})
    {
        std::promise<void> release;
        JobRecord job;
        job.gate = release.get_future().share();
        u32 cursor = 0;
        scene::sortOrHandOut(cursor, &recordJob, &job, LargeList, scene::ESNRP_TRANSPARENT);
        ASSERT_TRUE(WaitUntil([&job] { return job.started.load(); }, std::chrono::seconds(20),
                              std::chrono::milliseconds(1)));
        const pid_t waiting = CurrentThreadId();
        std::thread releaser(
            [&release, waiting, releaseOnceAsleep]
            {
                if (releaseOnceAsleep)
                    WaitUntilThreadSleeps(waiting);
                release.set_value();
            });
        scene::waitForSortJobs(scene::ESNRP_TRANSPARENT);
        EXPECT_TRUE(job.ran) << "release once asleep: " << releaseOnceAsleep;
        EXPECT_EQ(job.runs, 1);
        EXPECT_NE(job.ranOn, std::this_thread::get_id());
        releaser.join();
    }
}

TEST_F(SortWorkers, WaitingForOnePassDoesNotWaitForAnother)
{
    std::promise<void> release;
    JobRecord held;
    held.gate = release.get_future().share();
    u32 cursor = 0;
    scene::sortOrHandOut(cursor, &recordJob, &held, LargeList, scene::ESNRP_SOLID);

    // would hang if it waited for the held solid job
    scene::waitForSortJobs(scene::ESNRP_TRANSPARENT);
    EXPECT_TRUE(scene::getSortWorker(cursor)->isBusy());

    release.set_value();
    scene::waitForSortJobs(scene::ESNRP_SOLID);
    EXPECT_TRUE(held.ran);
}

TEST_F(SortWorkers, WhenEveryWorkerFromTheCursorIsBusyTheListIsSortedAtOnce)
{
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    JobRecord held[SORT_WORKER_COUNT];
    u32 cursor = 0;
    for (u32 i = 0; i < SORT_WORKER_COUNT; ++i)
    {
        held[i].gate = gate;
        scene::sortOrHandOut(cursor, &recordJob, &held[i], LargeList, scene::ESNRP_PARTICLES);
        EXPECT_EQ(cursor, i);
    }
    EXPECT_EQ(workerCount(), SORT_WORKER_COUNT);

    JobRecord extra;
    scene::sortOrHandOut(cursor, &recordJob, &extra, LargeList, scene::ESNRP_TRANSPARENT);
    EXPECT_EQ(extra.ranOn, std::this_thread::get_id());
    EXPECT_EQ(cursor, SORT_WORKER_COUNT - 1);

    release.set_value();
    scene::waitForSortJobs(0xFFFF);
    for (const JobRecord& job : held)
        EXPECT_TRUE(job.ran);
}

TEST_F(SortWorkers, FewerProcessorsHandListsToFewerWorkersOrToNone)
{
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    {
        // two processors: two workers; a third large list is sorted at once
        SortWorkerLimit two(scene::sortWorkerLimitFor(2));
        JobRecord held[2];
        u32 cursor = 0;
        for (JobRecord& job : held)
        {
            job.gate = gate;
            scene::sortOrHandOut(cursor, &recordJob, &job, LargeList, scene::ESNRP_SOLID);
        }
        JobRecord third;
        scene::sortOrHandOut(cursor, &recordJob, &third, LargeList, scene::ESNRP_TRANSPARENT);
        EXPECT_EQ(third.ranOn, std::this_thread::get_id());
        EXPECT_EQ(cursor, 1u);
        EXPECT_EQ(scene::getSortWorker(1)->getPassTag(), scene::ESNRP_SOLID);
        release.set_value();
        scene::waitForSortJobs(0xFFFF);
    }

    // one processor: every list on the calling thread, whatever workers exist
    SortWorkerLimit none(scene::sortWorkerLimitFor(1));
    JobRecord job;
    u32 cursor = 0;
    scene::sortOrHandOut(cursor, &recordJob, &job, LargeList, scene::ESNRP_TRANSPARENT);
    EXPECT_EQ(job.ranOn, std::this_thread::get_id());
    EXPECT_NE(scene::getSortWorker(0)->getPassTag(), scene::ESNRP_TRANSPARENT);
}

// A scene whose transparent list is large enough for a worker.
struct SceneSortTest : testing::Test
{
    SortWorkerLimit limit{SORT_WORKER_COUNT};
    NullDevice null;
    scene::ISceneManager* scene = null.scene();

    void registerTransparent(u32 count)
    {
        for (u32 i = 0; i < count; ++i)
        {
            scene::ISceneNode* node = scene->addEmptySceneNode(scene->getRootSceneNode());
            node->setPosition({0, 0, f32(i)});
            node->updateAbsolutePosition();
            scene->registerNodeForRendering(node, scene::ESNRP_TRANSPARENT_EFFECT);
        }
    }
};

TEST_F(SceneSortTest, TheManagerHandsALargeListOutAndWaitsForItsPass)
{
    registerTransparent(LargeList);
    scene->sortLists(true, 0);
    ASSERT_NE(scene::getSortWorker(0), nullptr);
    EXPECT_EQ(scene::getSortWorker(0)->getPassTag(), scene::ESNRP_TRANSPARENT_EFFECT);

    scene->sortLists(false, scene::ESNRP_TRANSPARENT_EFFECT);
    EXPECT_FALSE(scene::getSortWorker(0)->isBusy());
    EXPECT_EQ(scene->getPassNodeCount(scene::ESNRP_TRANSPARENT_EFFECT), LargeList);
}

TEST_F(SceneSortTest, ClearingAListThatAWorkerSortsWaitsForTheJob)
{
    registerTransparent(10000);
    scene->sortLists(true, 0);
    // freeing the list under a running job would be a use after free under the sanitizer
    scene->clearLists(scene::ESNRP_TRANSPARENT_EFFECT);
    EXPECT_EQ(scene->getPassNodeCount(scene::ESNRP_TRANSPARENT_EFFECT), 0u);
    EXPECT_FALSE(scene::getSortWorker(0)->isBusy());
}

TEST_F(SceneSortTest, RegisteringSortingAgainAndDrawingWaitForTheRunningSortJobOfTheirList)
{
    scene::ISceneNode* node = scene->addEmptySceneNode(scene->getRootSceneNode());
    // The list a worker holds in each case.
    JobRecord* held = nullptr;
    const scene::E_SCENE_NODE_RENDER_PASS pass = scene::ESNRP_TRANSPARENT_EFFECT;
    struct Case
    {
        const char* name;
        std::function<void()> touch;
    };
    const Case cases[] = {
        {"a registration", [&] { scene->registerNodeForRendering(node, pass); }},
        {"the list handed out for sorting again",
         [&]
         {
             u32 cursor = 0;
             scene::sortOrHandOut(cursor, &recordJob, held, LargeList, pass);
         }},
        {"a filtered drawing", [&] { scene->drawPassFiltered(pass, [](video::SMaterial&) { return true; }, false); }},
    };
    for (const Case& c : cases)
    {
        // A worker holds the pass's list until it is released a little later.
        std::promise<void> release;
        JobRecord record;
        record.gate = release.get_future().share();
        held = &record;
        u32 cursor = 0;
        scene::sortOrHandOut(cursor, &recordJob, &record, LargeList, pass);
        // Released once this thread waits for it.
        const pid_t waiting = CurrentThreadId();
        std::thread releaser(
            [&release, waiting]
            {
                WaitUntilThreadSleeps(waiting);
                release.set_value();
            });
        c.touch();
        EXPECT_TRUE(record.ran) << c.name << " went on while the list was being sorted";
        releaser.join();
        scene::waitForSortJobs(0xFFFF);
        scene->clearLists(0xFFFFFFFF);
    }
}
