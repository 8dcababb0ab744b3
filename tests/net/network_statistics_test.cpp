/*
 * Drives the shared statistics object with a hand-set clock to pin down when old records are
 * dropped. The object outlives the test, so the clock and the lists are put back at the end.
 */
#include "net/network_statistics.h"

#include <gtest/gtest.h>

namespace
{
int64_t now = 0;
}

TEST(NetworkStatistics, EachRecordFirstDropsWhatIsOlderThanAMinute)
{
    NetworkStatistics& statistics = NetworkStatistics::Instance();
    statistics.SetClock([] { return now; });
    statistics.Clear();
    now = 1000;
    statistics.RecordSent(1, 21);
    now = 61000;
    statistics.RecordSent(2, 3);
    EXPECT_EQ(statistics.Sent().size(), 2u) << "exactly a minute old stays";
    now = 61001;
    statistics.RecordReceived(127, 23);
    EXPECT_EQ(statistics.Sent().size(), 2u) << "a receive does not trim the sent list";
    // At 61001 the record from 1000 is 60001 ms old and goes; the one from 61000 stays beside the
    // new one.
    statistics.RecordSent(3, 3);
    ASSERT_EQ(statistics.Sent().size(), 2u);
    EXPECT_EQ(statistics.Sent()[0].type, 2);
    EXPECT_EQ(statistics.Received()[0].size, 23u);
    statistics.SetClock(nullptr);
    statistics.Clear();
}
