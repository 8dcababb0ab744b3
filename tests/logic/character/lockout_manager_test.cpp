/*
 * Feeds lockout lists to the lockout manager in wire form and checks the table, the reset texts
 * and the requests it sends as a fake clock advances. List builds the bytes and decodes them with
 * the message class, whose result reaches the manager registered in the fixture's logic manager,
 * so registration has to come first. Tests then move the clock, call CheckTimers and compare what
 * the table probe, the value recorder and the packet capture hold.
 */
#include "logic/character/lockout_manager.h"

#include "core/number_text.h"
#include "core/wide_text_rules.h"

#include "messages/missions/guide_and_lockout_messages.h"
#include "net/bufio.h"
#include "services/calendar_clock.h"
#include "support/packet_capture.h"
#include "support/window_manager_harness.h"
#include "support/wire_bytes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;

namespace
{

int64_t now = 1'800'000'000;
int64_t TestClock()
{
    return now;
}

// Keeps the table's rows as "data|kind|name|time" texts.
struct TableProbe : qvgui::SlotHolder
{
    void OnRows(qvgui::QVGUITable::RowList& rows)
    {
        last.clear();
        for (const auto& row : rows)
            last.push_back(std::wstring(row.userData.c_str()) + L"|" + row.cells[0].text.c_str() + L"|" +
                           row.cells[1].text.c_str() + L"|" + row.cells[2].text.c_str());
        // The count tells a rebuild that gave the same rows from no rebuild at all, which the rows
        // alone cannot show.
        ++emitted;
    }
    std::vector<std::wstring> last;
    int emitted = 0;
};

class LockoutManagerTest : public testing::Test
{
protected:
    LockoutManagerTest()
        : previousLogic(LogicManager::SetLogicManager(&logic)), previousClock(SetCalendarClock(&TestClock))
    {
        // The tests move this shared time, so each one has to start again from the same second.
        now = 1'800'000'000;
        logic.RegisterHandler(LockoutManager::kName, &manager);
        auto* rows = dynamic_cast<sigslot::signal1<qvgui::QVGUITable::RowList&>*>(
            registry.FindSignal({LockoutManager::kName, std::string(LockoutManager::kTableValue)}));
        EXPECT_NE(rows, nullptr);
        if (rows != nullptr)
            rows->connect(&table, &TableProbe::OnRows);
    }
    ~LockoutManagerTest() override
    {
        SetCalendarClock(previousClock);
        LogicManager::SetLogicManager(previousLogic);
    }

    void List(int64_t daily, int64_t weekly,
              std::initializer_list<std::tuple<const char*, int32_t, uint8_t>> entries)
    {
        // The wire order is the daily and weekly seconds as 64-bit numbers, then name, 32-bit
        // seconds and kind byte for each entry. No count is written, so the entries run to the end
        // of the payload.
        WireBytes bytes;
        bytes.I64(daily).I64(weekly);
        for (const auto& [name, seconds, kind] : entries)
            bytes.Str(name).I32(seconds).U8(kind);
        const std::vector<uint8_t> payload = bytes;
        BufIn in(payload);
        // Decoding in the constructor is all that is needed: the manager has the list once this
        // line is done.
        SCMlockoutlist message(in);
    }
    size_t Requests() const { return capture.Packets().size(); }

    LogicManager logic;
    LogicManager* previousLogic;
    CalendarClock previousClock;
    PacketCapture capture;
    qvgui::BindingRegistry registry;
    LockoutManager manager{registry};
    RecordingHolder values{registry, LockoutManager::kName, LockoutManager::Window().ValueNames()};
    TableProbe table;
};

TEST_F(LockoutManagerTest, TheListCountsDownAndAnExpiredEntryStaysWithNoTimeLeft)
{
    EXPECT_TRUE(values.Unbound().empty());
    // Kind 1 is shown as Mission and kind 0 as Galaxy. The times are seconds from now, so 3 *
    // 86400 is a weekly reset in three days.
    List(90, 3 * 86400, {{"Pirate Nest", 5, 1}, {"Kessel %s%n", 3600, 0}, {"Pirate Nest", 7, 1}});
    // A name twice in one list keeps its first place and takes the later seconds; names are no formats.
    EXPECT_THAT(table.last, ElementsAre(L"7|Mission|Pirate Nest|" + WidenBytes(FormatDuration(7)),
                                        L"3600|Galaxy|Kessel %s%n|" + WidenBytes(FormatDuration(3600))));
    EXPECT_EQ(values.Last("static_daily_reset_time"), WidenBytes(FormatDuration(90) + " remaining."));
    now += 1;
    manager.CheckTimers();
    EXPECT_EQ(values.Last("static_daily_reset_time"), WidenBytes(FormatDuration(89) + " remaining."));
    // Ten seconds have passed in all, so the entry of 7 seconds stands at 7 - 10 = -3. The row
    // data keeps the negative number while the shown time stops at zero.
    now += 9;
    manager.CheckTimers();
    EXPECT_EQ(table.last[0], L"-3|Mission|Pirate Nest|" + WidenBytes(FormatDuration(0)));
    // Once a second: a second call within the same second rebuilds nothing.
    const int emitted = table.emitted;
    manager.CheckTimers();
    EXPECT_EQ(table.emitted, emitted);
}

TEST_F(LockoutManagerTest, APassedDailyResetAnnouncesItselfAndAsksAgainAfterMoreThanTenSeconds)
{
    List(2, 1000, {});
    EXPECT_EQ(Requests(), 0u);
    // Exactly the two seconds of the daily reset: reaching zero already counts as passed.
    now += 2;
    manager.CheckTimers();
    EXPECT_EQ(values.Last("static_daily_reset_time"), L"Daily lockouts have reset!");
    EXPECT_EQ(Requests(), 1u);
    // No list arrives in answer, so the manager will ask again, but ten seconds are not enough;
    // the eleventh brings the second request.
    for (int second = 1; second <= 10; ++second)
    {
        now += 1;
        manager.CheckTimers();
    }
    EXPECT_EQ(Requests(), 1u);
    now += 1;
    manager.CheckTimers();
    EXPECT_EQ(Requests(), 2u);
}

TEST_F(LockoutManagerTest, SearchMatchesInAnyCaseAndOpeningAsksForTheList)
{
    SlotDriver driver{registry, manager};
    List(100, 100, {{"Pirate Nest", 50, 1}, {"Kessel", 60, 0}});
    EXPECT_TRUE(driver.Text("LockoutSearchChanged", L"nest"));
    EXPECT_EQ(table.last.size(), 1u);
    const int emitted = table.emitted;
    // The same search in other letters changes nothing, so the table is not sent again.
    EXPECT_TRUE(driver.Text("LockoutSearchChanged", L"NEST"));
    EXPECT_EQ(table.emitted, emitted);
    EXPECT_TRUE(driver.Text("LockoutSearchChanged", L""));
    EXPECT_EQ(table.last.size(), 2u);
    EXPECT_TRUE(driver.Fire("OnInitLockouts"));
    EXPECT_EQ(Requests(), 1u);
    // Another weekly text follows the loading text, so the last but one value is read here.
    EXPECT_EQ(values.Values("static_weekly_reset_time").end()[-2], L"loading...");
}

} // namespace
