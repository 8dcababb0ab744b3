// The active tweaks window: order, cell texts and colours on the game clock, and the open/close reports.
#include "logic/ship/tweak_manager.h"

#include "core/process_values.h"
#include "logic/ship/ship_window_host.h"
#include "net/framing.h"
#include "support/packet_capture.h"
#include "support/window_manager_harness.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace
{

// Answers alike for whatever dialog is asked about. Empty, the starting value, means there is no
// answer on visibility, which differs from a dialog known to be hidden.
class FakeShipWindowHost final : public ShipWindowHost
{
public:
    std::optional<bool> DialogVisible(const char*) override { return visible; }
    std::optional<bool> visible;
};

// Keeps the table's rows as "key|name|amount|time|colour" texts.
struct TableProbe : qvgui::SlotHolder
{
    void OnRows(qvgui::QVGUITable::RowList& rows)
    {
        last.clear();
        for (const auto& row : rows)
        {
            wchar_t colour[16];
            // The colour comes from the amount cell. The first cell is left out of the text
            // altogether.
            std::swprintf(colour, 16, L"%08X", row.cells[2].color.color);
            last.push_back(std::wstring(row.userData.c_str()) + L"|" + row.cells[1].text.c_str() + L"|" +
                           row.cells[2].text.c_str() + L"|" + row.cells[3].text.c_str() + L"|" + colour);
        }
        // Counts emissions even when the rows are the same, so a refresh can be told from no
        // refresh.
        ++emitted;
    }
    std::vector<std::wstring> last;
    int emitted = 0;
};

// The expiry is a moment on the game clock in milliseconds, and -1 means the effect has no end. A
// nonzero flag turns the value into a percentage.
managers::BuffEntry Buff(float value, uint8_t percent, int64_t expiry)
{
    managers::BuffEntry buff;
    buff.value = value;
    buff.flag = percent;
    buff.expiry = expiry;
    return buff;
}

class TweakManagerTest : public testing::Test
{
protected:
    TweakManagerTest()
    {
        // A fixed clock makes the remaining times exact: an expiry of 105'300 leaves 5.3 seconds.
        GameClock = 100'000;
        auto* rows = dynamic_cast<sigslot::signal1<qvgui::QVGUITable::RowList&>*>(
            registry.FindSignal({TweakManager::kName, std::string(TweakManager::kTableValue)}));
        EXPECT_NE(rows, nullptr);
        if (rows != nullptr)
            rows->connect(&table, &TableProbe::OnRows);
    }
    // The clock is global, so it is put back for the tests that follow.
    ~TweakManagerTest() override { GameClock = 0; }

    std::vector<int> Reports() const
    {
        std::vector<int> reports;
        for (const std::vector<uint8_t>& packet : capture.Packets())
            if (ReadPacketHeader(packet.data()).type == 172)
                reports.push_back(packet.back());
        // The last byte of each type 172 message tells the state: 1 for opened, 0 for closed.
        return reports;
    }

    PacketCapture capture;
    qvgui::BindingRegistry registry;
    FakeShipWindowHost host;
    TweakManager manager{registry, host};
    TableProbe table;
};

TEST_F(TweakManagerTest, RowsRunSoonestEndingFirstWithTheirTextsAndColours)
{
    // Given out of order on purpose. The type -13 is stored in a byte as 243 and must still come
    // out as 13.
    manager.SetTweaks({{3, Buff(5, 0, -1)},
                       {1, Buff(10, 0, -1)},
                       {4, Buff(7.9f, 0, 105'300)},
                       {static_cast<uint8_t>(-13), Buff(-3.7f, 0, 101'000)},
                       {2, Buff(0.25f, 0, -1)},
                       {14, Buff(-0.125f, 1, -1)},
                       {28, Buff(0.125f, 1, -1)},
                       {12, Buff(1, 0, 99'000)},
                       {45, Buff(1, 0, -1)}});
    manager.RefreshTweaks();
    // Effects with an end come first, by expiry, and the endless ones follow by type. Plain
    // amounts are cut, not rounded: 7.9 gives +7 and -3.7 gives -3. Max Speed is shown a
    // thousandfold, 0.25 as +250. An expiry already past shows 0 secs, and exactly 1.0 takes the
    // singular "sec". The colour does not follow the sign: recoil at -3 is green, the forced turn
    // at +12.50% is red.
    EXPECT_EQ(table.last, (std::vector<std::wstring>{
                              L"12|Docking|+1|0 secs|FF00FF00",
                              L"13|Weapon Recoil|-3|1.0 sec|FF00FF00",
                              L"4|DPS|+7|5.3 secs|FF00FF00",
                              L"1|Max Energy|+10||FF00FF00",
                              L"2|Max Speed|+250||FF00FF00",
                              L"3|Turning|+5||FF00FF00",
                              L"14|Radar|-12.50%||FFFF0000",
                              L"28|Forced Left Turn|+12.50%||FFFF0000",
                              L"45|Unknown|+1||FF00FF00",
                          }));
    // Type 4 with the percent flag reads "Damage".
    manager.SetTweaks({{4, Buff(0.5f, 1, -1)}});
    manager.RefreshTweaks();
    EXPECT_EQ(table.last, std::vector<std::wstring>{L"4|Damage|+50.00%||FF00FF00"});
}

TEST_F(TweakManagerTest, ANewListShowsItsOwnTimesAtTheSameMoment)
{
    manager.SetTweaks({{4, Buff(1, 0, 105'300)}});
    manager.RefreshTweaks();
    // Longer, with the first time unchanged, an expired effect and one without end.
    manager.SetTweaks({{4, Buff(1, 0, 105'300)}, {12, Buff(1, 0, 99'000)}, {3, Buff(5, 0, -1)}, {1, Buff(2, 0, 102'000)}});
    // The clock has not moved since the last refresh, so times kept from the old list would show
    // up here as wrong or absent texts.
    manager.RefreshTweaks();
    EXPECT_EQ(table.last, (std::vector<std::wstring>{L"12|Docking|+1|0 secs|FF00FF00", L"1|Max Energy|+2|2.0 secs|FF00FF00",
                                                     L"4|DPS|+1|5.3 secs|FF00FF00", L"3|Turning|+5||FF00FF00"}));
}

TEST_F(TweakManagerTest, TheServerHearsOncePerOpeningAndClosingAndTimesCountDownWhileShown)
{
    manager.SetTweaks({{4, Buff(1, 0, 105'300)}});
    manager.TweakManagerNewFrame();
    EXPECT_TRUE(Reports().empty());
    // Without an answer on visibility a frame neither reports nor fills the table.
    EXPECT_EQ(table.emitted, 0);

    host.visible = true;
    manager.TweakManagerNewFrame();
    GameClock += 1'000;
    manager.TweakManagerNewFrame();
    // Two shown frames make one report but two emissions, since the times must keep counting down:
    // 5.3 seconds has become 4.3.
    EXPECT_EQ(Reports(), std::vector<int>{1});
    EXPECT_EQ(table.emitted, 2);
    EXPECT_EQ(table.last, std::vector<std::wstring>{L"4|DPS|+1|4.3 secs|FF00FF00"});

    host.visible = false;
    manager.TweakManagerNewFrame();
    manager.TweakManagerNewFrame();
    // The closing is reported on the first hidden frame alone, and hidden frames emit no rows.
    EXPECT_EQ(Reports(), (std::vector<int>{1, 0}));
    EXPECT_EQ(table.emitted, 2);

    // The close button reports at once; a window still shown next frame is reported open again.
    host.visible = true;
    manager.TweakManagerNewFrame();
    SlotDriver slots(registry, manager);
    ASSERT_TRUE(slots.Fire("HideCustomTweak"));
    manager.TweakManagerNewFrame();
    // The last three entries are the reopening, the close button, and the next frame, where the
    // host still calls the window visible.
    EXPECT_EQ(Reports(), (std::vector<int>{1, 0, 1, 0, 1}));

    // Back at the login screen the mark goes without a message.
    manager.OnLogicEvent(kLogicEventBackToLogin);
    EXPECT_FALSE(manager.ReportedOpen());
    // The total is unchanged, so the mark was dropped without telling the server.
    EXPECT_EQ(Reports().size(), 5u);
}

} // namespace
