// The weapon tab: list texts and icons, selection and its report, the recharge bar and the safety lock.
#include "logic/ship/weapon_manager.h"

#include "game/game_status.h"
#include "gui/widgets/pictures/qvgui_icon_tables.h"
#include "model/items/item_container.h"
#include "net/framing.h"
#include "support/packet_capture.h"
#include "support/window_manager_harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// Serves two weapons and records the texts and sounds asked for. As the manager's real source
// must, it tells whether the list differs from the one the caller passed in.
class FakeWeaponHost final : public WeaponHost
{
public:
    std::optional<int32_t> PlayerShipId() override { return ship; }
    bool EquippedWeapons(std::vector<Weapon>& into) override
    {
        // Compared before the assignment below; afterwards the two would always be equal.
        const bool changed = into != weapons;
        into = weapons;
        return changed;
    }
    std::optional<Charge> SlowestWeapon() override { return charge; }
    void ShowSafetyText(bool engaged) override { safetyTexts.push_back(engaged); }
    void PlayEffectSound(const char* file) override { sounds.push_back(file); }

    std::optional<int32_t> ship = 500;
    // The ids 11 and 12 serve as the selection, while 7 and 9 are the icon numbers that appear in
    // the icon text.
    std::vector<Weapon> weapons{{11, "Laser", "Laser", 7}, {12, "Cannon", "Cannon", 9}};
    std::optional<Charge> charge;
    std::vector<bool> safetyTexts;
    std::vector<std::string> sounds;
};

class WeaponManagerTest : public testing::Test
{
protected:
    WeaponManagerTest()
    {
        // The selection and the lock are globals, so they are set before each test and again after
        // it. Each test starts with nothing selected and the lock engaged.
        SelectedWeaponItemId = 0;
        WeaponSafetyLock = 1;
    }
    ~WeaponManagerTest() override
    {
        SelectedWeaponItemId = 0;
        WeaponSafetyLock = 1;
    }
    // The client messages as "type:payload bytes".
    std::vector<std::string> Sent() const
    {
        std::vector<std::string> sent;
        for (const std::vector<uint8_t>& packet : capture.Packets())
        {
            std::string text = std::to_string(ReadPacketHeader(packet.data()).type) + ":";
            // The comma goes before each byte except the first, so a one-byte payload reads
            // "45:0".
            for (size_t i = kPacketHeaderSize; i < packet.size(); ++i)
                text += (i > kPacketHeaderSize ? "," : "") + std::to_string(packet[i]);
            sent.push_back(text);
        }
        return sent;
    }

    PacketCapture capture;
    qvgui::BindingRegistry registry;
    FakeWeaponHost host;
    // This is built before the fixture's constructor body runs, so the globals get their starting
    // values after the manager exists but before a test uses it.
    WeaponManager manager{registry, host};
    RecordingHolder values{registry, WeaponManager::kName, WeaponManager::Window().ValueNames()};
    SlotDriver slots{registry, manager};
};

TEST_F(WeaponManagerTest, TheListIsEmittedOnlyWhenItChanges)
{
    manager.WeaponManagerNewFrame();
    manager.WeaponManagerNewFrame();
    // Two frames give one emission. Each name stands between its own pair of bars, which puts two
    // bars between neighbours.
    EXPECT_EQ(values.Values("weapon_items_text"), std::vector<std::wstring>{L"|Laser||Cannon|"});
    EXPECT_EQ(values.Values("weapon_items_icons"), std::vector<std::wstring>{L"7||9||"});
    // With nothing selected the bar is full and names no weapon.
    EXPECT_EQ(values.Last("recoil_progress_text"), L"No Weapon");
    EXPECT_EQ(values.Last("recoil_progress_value"), L"1.0");

    // The selected weapon unequipped: the list is emitted again and the selection is lost.
    SelectedWeaponItemId = 12;
    host.weapons.pop_back();
    manager.WeaponManagerNewFrame();
    EXPECT_EQ(values.Last("weapon_items_text"), L"|Laser|");
    // The index -1 clears the list's selection, because id 12 is no longer among the weapons.
    EXPECT_EQ(values.Last("selected_weapon_index"), L"-1");
    EXPECT_TRUE(values.Unbound().empty());
}

TEST_F(WeaponManagerTest, SelectionReportsOnceAndSoundsAfterTheFirstReport)
{
    ASSERT_TRUE(slots.Text("WeaponManagerWeaponListSelectedIndex", L"1"));
    // Choosing the same weapon again must not send a second report.
    ASSERT_TRUE(slots.Text("WeaponManagerWeaponListSelectedIndex", L"1"));
    EXPECT_EQ(SelectedWeaponItemId, 12);
    EXPECT_EQ(values.Last("selected_weapon_text"), L"Cannon");
    ASSERT_TRUE(slots.Text("WeaponManagerWeaponListSelectedIndex", L"0"));
    // An index that names no weapon keeps the choice and reports nothing.
    ASSERT_TRUE(slots.Text("WeaponManagerWeaponListSelectedIndex", L"7"));
    // The text is emptied for an unknown index, although the selected id stays.
    EXPECT_EQ(values.Last("selected_weapon_text"), L"");
    // The payload is the ship's id and then the weapon's, four bytes each with the lowest first:
    // 244 + 1 * 256 = 500. The repeated click and index 7 have left no entry.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"166:244,1,0,0,12,0,0,0", "166:244,1,0,0,11,0,0,0"}));
    // Two reports, one sound: the first report of a session is silent.
    EXPECT_EQ(host.sounds, std::vector<std::string>{"WeaponChange.wav"});

    // A key action's choice.
    SelectedWeaponItemId = 12;
    // Drops the earlier records so that the count below covers this change alone.
    values.Clear();
    // The key action has already written the global id. The manager reads it from there and finds
    // the matching list index, 1 for id 12.
    manager.SelectedWeaponChanged();
    EXPECT_EQ(values.Last("selected_weapon_index"), L"1");
    EXPECT_EQ(values.Values("show_weapon_list").size(), 1u);
    EXPECT_EQ(Sent().size(), 3u);

    // After a reset the next report is silent again.
    manager.Reset();
    SelectedWeaponItemId = 11;
    manager.SelectedWeaponChanged();
    // One sound came from the list and one from the key action. The report after the reset added
    // none, although it was sent as the fourth message.
    EXPECT_EQ(host.sounds.size(), 2u);
    EXPECT_EQ(Sent().size(), 4u);
}

TEST_F(WeaponManagerTest, TheRechargeBarFollowsTheSlowestWeapon)
{
    SelectedWeaponItemId = 11;
    struct Case
    {
        WeaponHost::Charge charge;
        const wchar_t* text;
        const wchar_t* value;
        const wchar_t* colour;
    };
    // From 0.999 on a weapon counts as ready: 0.9995 is shown as 1 with no time, even with 300 ms
    // given. Below that the colour is dimmed to four fifths: 244, 140, 40 becomes 195, 112, 32
    // with the fractions cut. A negative ratio is passed on as it is.
    const Case cases[] = {
        {{1.0, 0}, L"Laser|0.0s", L"1.000000", L"244,140,40"},
        {{0.9995, 300}, L"Laser|0.0s", L"1.000000", L"244,140,40"},
        {{0.5, 2500}, L"Laser|2.5s", L"0.500000", L"195,112,32"},
        {{-1, 0}, L"Laser|0.0s", L"-1.000000", L"195,112,32"},
    };
    for (const Case& test : cases)
    {
        host.charge = test.charge;
        // Refreshes the bar at once, so no frame has to run between the cases.
        manager.SelectedWeaponChanged();
        EXPECT_EQ(values.Last("recoil_progress_text"), test.text);
        EXPECT_EQ(values.Last("recoil_progress_value"), test.value);
        EXPECT_EQ(values.Last("recoil_progress_color"), test.colour);
    }
}

// The bar's time and ratio are written without printf: they must be the texts snprintf makes of them, on
// the halves that round either way in binary, for long times, for ratios of many digits and for a NaN.
TEST_F(WeaponManagerTest, TheRechargeBarsNumbersAreThoseOfPrintf)
{
    SelectedWeaponItemId = 11;
    const auto printed = [](const char* format, double value)
    {
        // The longest text is that of -3e38: a sign, 39 digits, a point and 6 decimals, 47
        // characters and the terminator.
        char text[64];
        std::snprintf(text, sizeof text, format, value);
        return std::wstring(text, text + std::strlen(text));
    };
    // Tenths of a second turn on the binary value: 0.05 lies just above its half and gives 0.1,
    // while 0.15 lies just below its half and also gives 0.1. The largest 32-bit time covers the
    // long end.
    std::vector<uint32_t> times = {0, 1, 49, 50, 51, 149, 150, 151, 250, 350, 999, 4'294'967'295u};
    // 7 and 100 share no factor, so these steps meet all the remainders that a rounding to tenths
    // of a second can see.
    for (uint32_t ms = 0; ms < 3000; ms += 7)
        times.push_back(ms);
    // Below 0.999: a ready weapon's bar shows 1 and no time.
    const double ratios[] = {0.5, 1.0 / 3, 0.123456789, 5e-7, 4e-7, 0.998999, -1, -3e38, -0.0, std::nan("")};
    for (size_t i = 0; i < times.size(); ++i)
    {
        // The ratios are dealt out in rotation, since there are far fewer of them than times.
        const double ratio = ratios[i % std::size(ratios)];
        host.charge = {ratio, times[i]};
        manager.SelectedWeaponChanged();
        EXPECT_EQ(values.Last("recoil_progress_text"), L"Laser" + printed("|%.1fs", times[i] / 1000.0)) << times[i];
        // The ratio is narrowed to float before it is printed, and the expected text must do the
        // same: for -3e38 the float and the double have different digits.
        EXPECT_EQ(values.Last("recoil_progress_value"), printed("%0.6f", static_cast<float>(ratio))) << ratio;
    }
}

TEST_F(WeaponManagerTest, TheSafetyLockTogglesAndTellsTheServer)
{
    // The lock starts engaged, so the first click releases it and sends 0; the second engages it
    // again and sends 1.
    ASSERT_TRUE(slots.Fire("WeaponManagerSafetyLockClicked"));
    EXPECT_EQ(values.Last("safety_lock_text"), L"Safety lock disengaged");
    ASSERT_TRUE(slots.Fire("WeaponManagerSafetyLockClicked"));
    EXPECT_EQ(values.Last("safety_lock_text"), L"Safety lock engaged");
    EXPECT_EQ(Sent(), (std::vector<std::string>{"45:0", "45:1"}));
    EXPECT_EQ(host.safetyTexts, (std::vector<bool>{false, true}));
    // Each click also writes show_weapon_list once.
    EXPECT_EQ(values.Values("show_weapon_list").size(), 2u);
}

// The weapons are read into the room of an earlier read every frame: whatever it held before, each read
// must give what a read into an empty list gives, and tell whether that differs from what it held.
TEST(ReadEquippedWeapons, AReadIntoAnEarlierListGivesWhatAFreshReadGives)
{
    // One item of a test container. The defaults describe a single equipped weapon without rolls,
    // so a row names just what differs from that. A negative type means the id is used as the
    // type.
    struct Stack
    {
        int32_t id;
        const char* name;
        int32_t kind = kItemKindWeapon;
        uint8_t flags = kItemEquipped;
        int32_t quantity = 1;
        int32_t rolls = 0;
        int32_t type = -1;
    };
    // The order matters, because each list is read over the result of the one before. In the first
    // list the shield, the unequipped weapon and the one with quantity 0 must drop out, which
    // leaves ids 1, 4 and 6.
    const std::vector<std::vector<Stack>> lists = {
        {{1, "A weapon with a long name"},
         {2, "Shield", 3},
         {3, "Another weapon with a long name", kItemKindWeapon, 0},
         {4, "Rerollable weapon with a long name", kItemKindWeapon, kItemEquipped, 1, 2},
         {5, "Spent weapon with a long name", kItemKindWeapon, kItemEquipped, 0},
         {6, "Last weapon with a long name"}},
        {{7, ""}, {1, "Short"}},
        {},
        {{8, "One"}, {9, "Two", kItemKindWeapon, kItemEquipped, 3, 1}, {10, "Three"}, {11, "Four"}},
        {{8, "One"}, {9, "Two", kItemKindWeapon, kItemEquipped, 3, 1}, {10, "Three"}, {11, "Four"}},
        // Only the mark, only the name, only the id, only the icon, one weapon fewer; then only the name
        // while the display name stays "Unnamed".
        {{8, "One"}, {9, "Two", kItemKindWeapon, kItemEquipped, 3, 0}, {10, "Three"}, {11, "Four"}},
        {{8, "One"}, {9, "Two"}, {10, "Three"}, {11, "Four?"}},
        {{8, "One"}, {9, "Two"}, {12, "Three", kItemKindWeapon, kItemEquipped, 1, 0, 10}, {11, "Four?"}},
        // An item type past the icon row has no icon.
        {{8, "One"}, {9, "Two"}, {12, "Three", kItemKindWeapon, kItemEquipped, 1, 0, 10000}, {11, "Four?"}},
        {{8, "One"}, {9, "Two"}, {12, "Three"}},
        {{8, "One"}, {9, "Two"}, {12, "Three"}},
        {{8, ""}, {9, "Two"}, {12, "Three"}},
        {{8, "Unnamed"}, {9, "Two"}, {12, "Three"}},
    };
    // One entry per list above, telling whether it differs from the list before it. The two false
    // entries are the exact repeats, at indexes 4 and 10. A list added or moved needs its entry
    // here.
    const bool changes[] = {true, true, true, true, false, true, true, true, true, true, false, true, true};
    // Lives across the whole loop so that it brings old content into each read, while the fresh
    // list starts empty every time.
    std::vector<WeaponHost::Weapon> kept;
    for (std::size_t l = 0; l < lists.size(); ++l)
    {
        Itemcontainer items;
        for (const Stack& stack : lists[l])
        {
            auto item = std::make_unique<Item>();
            item->m_itemId = stack.id;
            item->m_name = stack.name;
            item->m_kind = stack.kind;
            // The type chooses the icon. Naming type 10 for id 12 keeps the icon of the former id
            // 10, so that step changes the id alone.
            item->m_type = stack.type >= 0 ? stack.type : stack.id;
            item->m_flags = stack.flags;
            item->SetQuantity(stack.quantity);
            // Without rolls the item keeps no choices object at all, so the read has to cope with
            // both forms.
            if (stack.rolls != 0)
            {
                item->m_rollChoices = std::make_shared<ModRollChoices>();
                item->m_rollChoices->m_totalRollCount = stack.rolls;
            }
            items.AddItem(std::move(item));
        }
        std::vector<WeaponHost::Weapon> fresh;
        ReadEquippedWeapons(items, fresh);
        // Copied first, because the next read overwrites the kept list.
        const std::vector<WeaponHost::Weapon> before = kept;
        EXPECT_EQ(ReadEquippedWeapons(items, kept), changes[l]) << "list " << l;
        EXPECT_EQ(kept, fresh) << "list " << l;
        // Checks the table of expected changes against a real comparison, so that a wrong entry
        // there cannot pass along with a wrong return value.
        EXPECT_EQ(kept != before, changes[l]) << "list " << l;
        // Reading the same items again at once must report no change.
        EXPECT_FALSE(ReadEquippedWeapons(items, kept)) << "list " << l;
        if (l == 0)
        {
            // Weapon 4 has rolls left, which adds a question mark to its display name while its
            // plain name stays the same.
            const std::vector<WeaponHost::Weapon> expected = {
                {1, "A weapon with a long name", "A weapon with a long name", qvgui::IconIndexTable[1]},
                {4, "Rerollable weapon with a long name", "Rerollable weapon with a long name?",
                 qvgui::IconIndexTable[4]},
                {6, "Last weapon with a long name", "Last weapon with a long name", qvgui::IconIndexTable[6]}};
            EXPECT_EQ(fresh, expected);
        }
        // An empty name is displayed as "Unnamed". The plain name still counts in the comparison,
        // which is why the step from "" to "Unnamed" in the last two lists is a change.
        if (l == 1)
            EXPECT_EQ(fresh.front().displayName, "Unnamed");
    }
}

} // namespace
