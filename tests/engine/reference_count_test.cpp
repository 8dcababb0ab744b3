// Reference counting: atomic counts, one deletion, the owners' marks and the optional record of grab and drop
// sites.

#include <irrlicht.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace irr;

namespace
{

// One call site for grab, whoever calls this.
__attribute__((noinline)) void GrabFromHere(const IReferenceCounted& object)
{
    // Inlining would copy this call into its callers and give the copies different return
    // addresses, which the site test compares.
    object.grab();
}

// Reports its own deletion through a counter outside the object, since the object cannot be asked
// once it is gone.
struct Counted : IReferenceCounted
{
    explicit Counted(std::atomic<int>* deletions = nullptr) : Deletions(deletions) {}
    ~Counted() override
    {
        if (Deletions)
            ++*Deletions;
    }
    // Borrowed, may be null, and must outlive the object. A copy of the object shares the counter.
    std::atomic<int>* Deletions;
};

} // namespace

TEST(ReferenceCount, StartsAtOneAndTheLastDropDeletes)
{
    std::atomic<int> deletions{0};
    Counted* object = new Counted(&deletions);
    EXPECT_EQ(object->getReferenceCount(), 1);
    object->grab();
    EXPECT_EQ(object->getReferenceCount(), 2);
    // drop returns true only when it has deleted the object. After that the test may look at the
    // counter but no longer at the object.
    EXPECT_FALSE(object->drop());
    EXPECT_EQ(deletions, 0);
    EXPECT_TRUE(object->drop());
    EXPECT_EQ(deletions, 1);
}

TEST(ReferenceCount, CopyIsANewObjectWithItsOwnCount)
{
    Counted* original = new Counted;
    original->grab();
    original->grab();
    // Made while the original's count is 3. Taking that over would leave the copy with two
    // references nobody owns, and it would never be deleted.
    Counted* copy = new Counted(*original);
    EXPECT_EQ(copy->getReferenceCount(), 1);
    Counted* assigned = new Counted;
    assigned->grab();
    *assigned = *original;
    // Assignment copies contents, not owners: the target keeps its own 2, and the source stays at
    // 3. The drops below match these counts, with the last of each returning true.
    EXPECT_EQ(assigned->getReferenceCount(), 2);
    EXPECT_EQ(original->getReferenceCount(), 3);
    EXPECT_TRUE(copy->drop());
    assigned->drop();
    EXPECT_TRUE(assigned->drop());
    original->drop();
    original->drop();
    EXPECT_TRUE(original->drop());
}

TEST(ReferenceCount, ReleasedAndKeepMarksStartReleasedAndUnkeptAndAreNotCopied)
{
    Counted* original = new Counted;
    EXPECT_EQ(original->getReleasedMark(), 1);
    EXPECT_FALSE(original->getKeepMark());
    // Both marks are moved away from their starting values, so that a copy taking them over would
    // be noticed.
    original->setReleasedMark(0);
    original->setKeepMark(true);
    EXPECT_EQ(original->getReleasedMark(), 0);
    EXPECT_TRUE(original->getKeepMark());

    // A copy is a new object that nobody has taken yet; an assignment keeps the target's owners' marks.
    Counted* copy = new Counted(*original);
    EXPECT_EQ(copy->getReleasedMark(), 1);
    EXPECT_FALSE(copy->getKeepMark());
    Counted* assigned = new Counted;
    *assigned = *original;
    EXPECT_EQ(assigned->getReleasedMark(), 1);
    EXPECT_FALSE(assigned->getKeepMark());
    copy->drop();
    assigned->drop();
    original->drop();
}

TEST(ReferenceCount, TheDebugNameIsTheObjectsOwnCopyAndCopiesTakeIt)
{
    Counted* original = new Counted;
    EXPECT_EQ(original->getDebugName(), nullptr);
    {
        std::string path = "Models/AiBases/station.b3d";
        original->setDebugName(path.c_str());
        // Same length, so the text is overwritten where it stands. A name kept as a bare pointer
        // would now read as a row of x, and would dangle after the block.
        path.assign(path.size(), 'x'); // the caller's text changes and goes
    }
    EXPECT_STREQ(original->getDebugName(), "Models/AiBases/station.b3d");

    Counted* copy = new Counted(*original);
    Counted* assigned = new Counted;
    assigned->setDebugName("before");
    *assigned = *original;
    // Renamed after copying, which shows that the three objects do not share one string.
    original->setDebugName("renamed");
    EXPECT_STREQ(copy->getDebugName(), "Models/AiBases/station.b3d");
    EXPECT_STREQ(assigned->getDebugName(), "Models/AiBases/station.b3d");
    EXPECT_STREQ(original->getDebugName(), "renamed");
    original->setDebugName(nullptr);
    EXPECT_EQ(original->getDebugName(), nullptr);
    copy->drop();
    assigned->drop();
    original->drop();
}

TEST(ReferenceCount, GrabsAndDropsFromManyThreadsBalance)
{
    // The test keeps this first reference throughout, so no drop inside the threads can reach zero
    // and delete the object under the others.
    Counted* object = new Counted;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(
            [object]
            {
                // Eight threads make 160000 pairs of grab and drop. With a plain counter, updates
                // would be lost and the final count would miss 1.
                for (int i = 0; i < 20000; ++i)
                {
                    object->grab();
                    object->drop();
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(object->getReferenceCount(), 1);
    EXPECT_TRUE(object->drop());
}

TEST(ReferenceCount, TwoThreadsDroppingTheLastReferencesDeleteOnce)
{
    std::atomic<int> deletions{0};
    std::atomic<int> deletingDrops{0};
    // The two drops overlap only by chance, so the race is tried many times.
    const int rounds = 500;
    for (int round = 0; round < rounds; ++round)
    {
        Counted* object = new Counted(&deletions);
        // Two references, one for each thread to give up; the test keeps none and does not touch
        // the object afterwards.
        object->grab();
        // Both threads spin on this flag, so that they drop at nearly the same moment and not one
        // after the other as they start.
        std::atomic<bool> go{false};
        auto dropper = [&]
        {
            while (!go)
            {
            }
            if (object->drop())
                ++deletingDrops;
        };
        std::thread first(dropper), second(dropper);
        go = true;
        first.join();
        second.join();
    }
    EXPECT_EQ(deletions, rounds);
    // Exactly one drop per round may report the deletion. Two would mean that both threads saw the
    // count reach zero; none would mean a leak.
    EXPECT_EQ(deletingDrops, rounds);
}

TEST(ReferenceCount, RecordsTheCallingSitesOnlyWhileAsked)
{
    Counted* counted = new Counted;
    Counted& object = *counted;
    // Done before recording is switched on; these two calls must leave no entry.
    object.grab();
    object.drop();
    EXPECT_TRUE(object.getGrabSites().empty());
    EXPECT_TRUE(object.getDropSites().empty());

    object.setRecordSites(true);
    GrabFromHere(object);
    GrabFromHere(object);
    object.drop();
    object.setRecordSites(false);
    // Not recorded, so the drop list stays at one entry. Switching recording off keeps what was
    // gathered before. The count goes from 3 to 1 over the two drops.
    object.drop();

    ASSERT_EQ(object.getGrabSites().size(), 2u);
    ASSERT_EQ(object.getDropSites().size(), 1u);
    // Both grabs came from the same call site: the same return address.
    EXPECT_EQ(object.getGrabSites()[0], object.getGrabSites()[1]);
    EXPECT_NE(object.getGrabSites()[0], 0u);
    // The grabs return into GrabFromHere and the drop into this test, so their addresses must
    // differ.
    EXPECT_NE(object.getGrabSites()[0], object.getDropSites()[0]);
    EXPECT_TRUE(counted->drop());
}
