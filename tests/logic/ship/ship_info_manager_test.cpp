// The ship statistics window: the figure texts, the four tables as texts, and what it asks of the server.
#include "logic/ship/ship_info_manager.h"

#include "core/process_values.h"
#include "logic/ship/ship_window_host.h"
#include "net/framing.h"
#include "support/packet_capture.h"
#include "support/window_manager_harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Answers the manager's questions from plain fields that a test sets beforehand, and logs each
// preview request with its flag. The defaults describe an open dialog with a preview and no ship.
class FakeShipInfoHost final : public ShipInfoHost
{
public:
    std::optional<bool> DialogVisible(const char*) override { return visible; }
    Preview FindShipPreview() override { return preview; }
    void ShowShipPreview(bool playerShip) override { shown.push_back(playerShip); }
    std::optional<ShipFigures> PlayerShip() override { return ship; }
    int32_t ClassLevel() override { return classLevel; }

    std::optional<bool> visible = true;
    Preview preview = Preview::kFound;
    std::vector<bool> shown;
    std::optional<ShipFigures> ship;
    int32_t classLevel = 0;
};

// Keeps a table's rows as "data|cell|cell..." texts, with the colour of the third cell where it is not white.
struct TableProbe : qvgui::SlotHolder
{
    void OnRows(qvgui::QVGUITable::RowList& rows)
    {
        // Holds the latest table alone; a new emission replaces the previous rows.
        last.clear();
        for (const auto& row : rows)
        {
            std::wstring text = row.userData.c_str();
            // Starts at 1, so the first cell is left out of the text and the first printed cell is
            // cells[1].
            for (size_t i = 1; i < row.cells.size(); ++i)
                text += std::wstring(L"|") + row.cells[i].text.c_str();
            // Any colour other than white and this green reads as " red". The word goes to the end
            // of the line, although it describes the third cell.
            if (row.cells.size() > 2 && row.cells[2].color.color != 0xFFFFFFFF)
                text += row.cells[2].color.color == 0xFF00FF00 ? L" green" : L" red";
            last.push_back(text);
        }
    }
    std::vector<std::wstring> last;
};

class ShipInfoManagerTest : public testing::Test
{
protected:
    ShipInfoManagerTest()
    {
        // Buff expiry times are compared with this clock, so the remaining times in the buff test
        // are counted from 10,000.
        GameClock = 10'000;
        Connect(ShipInfoManager::kStatsTable, stats);
        Connect(ShipInfoManager::kResistTable, resistances);
        Connect(ShipInfoManager::kWeaponsTable, weapons);
        Connect(ShipInfoManager::kBuffsTable, buffs);
    }
    ~ShipInfoManagerTest() override { GameClock = 0; }

    // A fatal assertion needs a function that returns void, so the constructor connects through
    // this helper. The dynamic_cast gives null both for a missing signal and for one of another
    // type, and one check covers both.
    void Connect(std::string_view value, TableProbe& probe)
    {
        auto* rows = dynamic_cast<sigslot::signal1<qvgui::QVGUITable::RowList&>*>(
            registry.FindSignal({ShipInfoManager::kName, std::string(value)}));
        ASSERT_NE(rows, nullptr);
        rows->connect(&probe, &TableProbe::OnRows);
    }
    // The client messages sent, as "type:payload bytes".
    std::vector<std::string> Sent() const
    {
        std::vector<std::string> sent;
        for (const std::vector<uint8_t>& packet : capture.Packets())
        {
            std::string text = std::to_string(ReadPacketHeader(packet.data()).type) + ":";
            for (size_t i = kPacketHeaderSize; i < packet.size(); ++i)
                text += std::to_string(packet[i]);
            sent.push_back(text);
        }
        return sent;
    }

    PacketCapture capture;
    qvgui::BindingRegistry registry;
    FakeShipInfoHost host;
    // Declared after the registry and host it is built from, and before the recorder that attaches
    // to its values.
    ShipInfoManager manager{registry, host};
    RecordingHolder values{registry, ShipInfoManager::kName, ShipInfoManager::Window().ValueNames()};
    TableProbe stats, resistances, weapons, buffs;
};

TEST_F(ShipInfoManagerTest, TheFiguresOfThePlayersShip)
{
    ShipFigures ship;
    ship.name = "Dawn Heron";
    ship.typeName = "Corvette";
    ship.subtypeName = "Light";
    ship.techLevel = 12;
    ship.space = 12500;
    ship.weight = 1234567;
    // Shown per thousand and cut, not rounded: 0.2345 x 1000 = 234.5 gives "234". The shield's
    // 15000.9 is cut to "15,000" in the same way.
    ship.maxSpeed = 0.2345;
    ship.maxShield = 15000.9;
    ship.shieldCharge = 120.5;
    ship.maxEnergy = 4000;
    ship.energyCharge = 85.2;
    // Angles are in radians and scaled by 1000: 0.001 x 1000 x 57.2958 gives "57.3 deg/s". Thrust
    // is scaled by a million, so 0.0000123 gives "12.3 /s^2".
    ship.turning = 0.001;
    ship.thrust = 0.0000123;
    // The number of decimals shrinks as the figure grows: two for 0.5, one for 5, and none, with
    // the fraction cut, for 12345.6.
    const std::pair<double, const wchar_t*> visibilities[] = {{0.5, L"0.50"}, {5, L"5.0"}, {12345.6, L"12,345"}};
    for (const auto& [visibility, text] : visibilities)
    {
        ship.visibility = visibility;
        host.ship = ship;
        manager.RefreshShipData();
        EXPECT_EQ(values.Last("static_visibility_text"), text);
    }
    EXPECT_EQ(values.Last("static_tech_text"), L"Tech 12 Corvette");
    EXPECT_EQ(values.Last("static_subtype_text"), L"Light");
    EXPECT_EQ(values.Last("static_space_text"), L"12,500");
    EXPECT_EQ(values.Last("static_weight_text"), L"1,234,567");
    EXPECT_EQ(values.Last("static_maxspeed_text"), L"234");
    EXPECT_EQ(values.Last("static_name_text"), L"Dawn Heron");
    EXPECT_EQ(values.Last("static_shield_text"), L"15,000 (120/s)");
    EXPECT_EQ(values.Last("static_energy_text"), L"4,000 (85/s)");
    EXPECT_EQ(values.Last("static_turning_text"), L"57.3 deg/s");
    EXPECT_EQ(values.Last("static_thrust_text"), L"12.3 /s^2");

    // Without a ship the identity texts empty; the others keep their last values.
    host.ship.reset();
    values.Clear();
    manager.RefreshShipData();
    EXPECT_EQ(values.Last("static_name_text"), L"");
    EXPECT_EQ(values.Last("static_statstring_text"), L"");
    EXPECT_EQ(values.Last("static_shield_text"), L"<none>");
    EXPECT_EQ(host.shown.back(), false);
    EXPECT_TRUE(values.Unbound().empty());
}

TEST_F(ShipInfoManagerTest, WithoutItsDialogOrPreviewNothingChanges)
{
    // Either missing piece ends the refresh before it publishes a value or sends a message.
    for (auto missing : {ShipInfoHost::Preview::kNoDialog, ShipInfoHost::Preview::kNoPreview})
    {
        host.preview = missing;
        manager.RefreshShipData();
    }
    EXPECT_TRUE(values.Log().empty());
    EXPECT_TRUE(Sent().empty());
}

TEST_F(ShipInfoManagerTest, OpeningAsksOnceAndTheAnswersAskNoMore)
{
    host.ship = ShipFigures{};
    manager.RefreshShipData();
    // Opening sends two messages: 143, which asks for the tables, and 144 with 1, which reports
    // the window open.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"143:", "144:1"}));
    manager.SetShipStats({{14, 1.2f}}, 0.5, 0.25);
    manager.SetBuffs({{1, {}}});
    manager.SetBuffedStats({{0, 0.8f}});
    manager.SetBuffedStatLists({{"Laser", {1, 10, 2, 3, 1000, 5, 1}}});
    EXPECT_EQ(Sent(), (std::vector<std::string>{"143:", "144:1"}));

    // Hidden, a refresh reports it closed once; the close button says so and hides the window.
    host.visible = false;
    // The second hidden refresh adds nothing, because the closing was already reported. The close
    // button reports it again regardless, hence two "144:0" in the list below.
    manager.RefreshShipData();
    manager.RefreshShipData();
    SlotDriver slots(registry, manager);
    ASSERT_TRUE(slots.Fire("HideCustom2"));
    EXPECT_EQ(Sent(), (std::vector<std::string>{"143:", "144:1", "144:0", "144:0"}));
    EXPECT_EQ(values.Last("dialog_shipinfo_visible"), L"false");

    // The check boxes ask for new tables.
    ASSERT_TRUE(slots.Text("ShowCrits", L"TRUE"));
    ASSERT_TRUE(slots.Text("ShowClass", L"yes"));
    EXPECT_EQ(Sent().size(), 6u);
    EXPECT_EQ(Sent().back(), "143:");
}

TEST_F(ShipInfoManagerTest, StatAndResistanceRows)
{
    // Factors are shown as the change from 1, so 1.2 gives +20.00%, while flat stats are cut to
    // whole numbers, so 250.7 gives +250. The same +20% is green for speed and red for weight,
    // where more is worse. Ids 80 and -1 have no name and still get a row.
    manager.SetShipStats({{14, 1.2f}, {18, 1.2f}, {59, 250.7f}, {70, -5.0f}, {4, 0.8f}, {80, 2.0f}, {-1, 1.0f}},
                         0.123456, 0.5);
    EXPECT_EQ(values.Last("static_augtweak_text"), L"Augmenter Tweaking 12.346%");
    EXPECT_EQ(values.Last("static_dodozeviro_text"), L"Neuro Tweaking 50.000%");
    EXPECT_EQ(stats.last, (std::vector<std::wstring>{
                              L"-1||     0.00% green",
                              L"4|Electric Tempering|   -20.00% green",
                              L"14|Speed|   +20.00% green",
                              L"18|Weight|   +20.00% red",
                              L"59|Shield|      +250 green",
                              L"70|Visibility|        -5 green",
                              L"80||        +2 green",
                          }));
    EXPECT_FLOAT_EQ(manager.ElectricTempering(), 0.8f);
    // A set without stat 4 puts the tempering back to 1, so an old value does not linger in the
    // weapon figures.
    manager.SetShipStats({{14, 1.0f}}, 0, 0);
    EXPECT_EQ(manager.ElectricTempering(), 1.0);

    // Here a factor below 1 is the good side: 0.8 gives (1 - 0.8) x 100 = +20.000% in green, and
    // 1.25 gives -25.000% in red. Exactly 1 stays white and has no sign.
    manager.SetBuffedStats({{0, 0.8f}, {3, 1.0f}, {9, 1.25f}, {12, 1.0f}});
    EXPECT_EQ(resistances.last, (std::vector<std::wstring>{
                                    L"Physical|Physical|+20.000%  green",
                                    L"Heat|Heat|0.000% ",
                                    L"Transference(h)|Transference(h)|-25.000%  red",
                                    L"Unknown|Unknown|0.000% ",
                                }));
}

TEST_F(ShipInfoManagerTest, WeaponRowsWithCriticalsClassAndTempering)
{
    // kind, seven column values (the last the critical strength), critical chance, divisor, arc, arc flag, class
    const std::vector<double> laser = {1, 1000, 50, 2000, 1500, 900, 4, 1.0, 1.45, 2, 0.5, 1, 2};
    // The lists differ in length on purpose. Pea has two figures and leaves its other columns
    // blank; Mortar stops before the arc flag and shows "N/A". Laser has the flag, and its 0.5
    // radians are 28.6 degrees, cut to 28. Rows come out by name, not in the order given.
    manager.SetBuffedStatLists({{"Laser", laser}, {"Pea", {1, 10, 2}}, {"Mortar", {1, 5, 1, 2, 500, 3, 9, 0, 0, 0, 9}}});
    EXPECT_EQ(weapons.last, (std::vector<std::wstring>{
                                L"Laser|Laser|      1,000|    50.00|      2,000|1.50s|   900|28 deg|1",
                                L"Mortar|Mortar|          5|     1.00|          2|0.50s|     3|  N/A|0",
                                L"Pea|Pea|         10|     2.00|||||",
                            }));

    SlotDriver slots(registry, manager);
    ASSERT_TRUE(slots.Text("ShowCrits", L"true"));
    // Stat 4 is the tempering that divides column 2; it is set before the list is sent again, so
    // the row below is worked out with it.
    manager.SetShipStats({{4, 0.5f}}, 0, 0);
    manager.SetBuffedStatLists({{"Laser", laser}});
    // c = 0.5, s = 0.5: damage x1.25, crit x1.5, column 2 int(2000/4*100*1.25/2)/100 = 312.5 -> 312.5/0.5.
    EXPECT_EQ(weapons.last, std::vector<std::wstring>{
                                L"Laser|Laser|      1,250|   625.00|      3,000|1.50s|   900|28 deg|1"});

    // The class factor reaches columns 2 and 3 only with a class level.
    ASSERT_TRUE(slots.Text("ShowCrits", L"false"));
    // The tempering of 0.5 still holds, so without a class level column 2 is 50 / 0.5 = 100.00
    // while damage is already doubled. With a level it becomes 200.00, and column 3 goes from
    // 2,000 to 4,000.
    ASSERT_TRUE(slots.Text("ShowClass", L"True"));
    manager.SetBuffedStatLists({{"Laser", laser}});
    EXPECT_EQ(weapons.last.front(), L"Laser|Laser|      2,000|   100.00|      2,000|1.50s|   900|28 deg|1");
    // The level of 3 does not scale the figures itself; the factor stays 2, the class value at the
    // end of the laser's list.
    host.classLevel = 3;
    manager.SetBuffedStatLists({{"Laser", laser}});
    EXPECT_EQ(weapons.last.front(), L"Laser|Laser|      2,000|   200.00|      4,000|1.50s|   900|28 deg|1");
}

TEST_F(ShipInfoManagerTest, BuffRowsIncludingAnUnknownTypeAndAPermanentBuff)
{
    managers::BuffMap buffs;
    // Expires 5,300 ms after the fixture's clock of 10,000, which is cut to "5 seconds"; the next
    // one has 60,000 ms left and reads "1 minute". The value 0.25 is shown times 1000.
    buffs[2] = {0.25f, 0, 15'300};
    // The key is a byte, so -13 is stored as 243, yet the row reads 13 and comes first: the rows
    // do not follow the byte order of the keys.
    buffs[static_cast<uint8_t>(-13)] = {-3.7f, 0, 70'000};
    // With 1 in the second field the value is shown as a percentage, 0.125 as +12.50%; the others
    // have 0 there and show whole numbers. A buff that never expires leaves its time cell empty.
    buffs[4] = {0.125f, 1, managers::BuffEntry::kNeverExpires};
    buffs[45] = {1.0f, 0, managers::BuffEntry::kNeverExpires};
    manager.SetBuffs(buffs);
    // The local map hides the fixture's probe of the same name, so this-> is needed to reach the
    // recorded rows.
    EXPECT_EQ(this->buffs.last, (std::vector<std::wstring>{
                                    L"13|Weapon Recoil|-3|1 minute green",
                                    L"2|Max Speed|+250|5 seconds green",
                                    L"4|Damage|+12.50%| green",
                                    L"45|Unknown|+1| green",
                                }));
}

} // namespace
