// The item quick key's action interface against a player ship on the game state: the CSMsetquickkey it
// sends, drops that swap, move and clear slots, the search by type behind its clock gates, and what it
// tells the button.
#include "core/fast_random.h"
#include "core/process_values.h"
#include "game/game_status.h"
#include "hud/action_button.h"
#include "hud/action_interface.h"
#include "hud/item_action_interface.h"
#include "model/objects/spaceship.h"
#include "net/server_globals.h"
#include "services/game_values.h"

#include "gui/widget_fixtures.h"
#include "support/packet_capture.h"
#include "support/wire_bytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using irr::core::recti;
using qvgui::ActionRegistry;
using qvgui::ItemActionInterface;
using qvgui::QVGUIActionButton;

namespace
{

// The id serves both as the ship's own and as the player ship id, so looking up the player's ship
// finds the object that addItem fills. The last test also puts a second ship at the next id, 501.
constexpr int32_t kShipId = 500;

// Each test gets a player's ship without items, an empty quick-key table, no server features and a
// clock at 100000. Items go into the ship, interfaces into the registry under tags such as item3,
// and every key sent ends up in the packet capture, where the tests compare it byte for byte.
class ItemActionInterfaceTest : public ::testing::Test, protected WidgetEnvironment
{
protected:
    ItemActionInterfaceTest()
    {
        InstallGameStatusServices();
        QuickKeyTable.clear();
        ServerFeaturesHigh = 0;
        GameClock = 100000;
        ship = new Spaceship();
        ship->SetId(kShipId);
        addSob(ship);
        SetPlayerShipId(kShipId);
        // The player's ship is cached per game-clock value: look it up afresh.
        ForgetPlayerShip();
    }
    // The table, the registry, the objects and the ship id are shared by the whole process, so
    // whatever stays here would be seen by the next test. The buttons go before the interfaces
    // they reach through their tags, and the ship goes last of the three.
    ~ItemActionInterfaceTest() override
    {
        environment().clear();
        ActionRegistry::Get().Clear();
        ClearAllSobs();
        SetPlayerShipId(0);
        QuickKeyTable.clear();
        ServerFeaturesHigh = 0;
    }

    // Returns a plain pointer to an item that the ship owns. It is good only while the item stays
    // in the ship: after Clear or TakeItem a test must not use it again.
    Item* addItem(int32_t id, int16_t type, int32_t quantity = 1, bool equipped = false, int32_t durability = -1,
                  int32_t maxDurability = -1)
    {
        auto item = std::make_unique<Item>();
        item->m_itemId = id;
        // The type that a sent key carries and that the search goes by is this one; m_type is the
        // same for all items here.
        item->m_typeId = type;
        item->m_name = "Item " + std::to_string(id);
        item->m_type = 3;
        item->SetQuantity(quantity);
        item->m_flags = equipped ? kItemEquipped : 0;
        item->m_durability = durability;
        item->m_maxDurability = maxDurability;
        // Taken before the move, which leaves the unique_ptr empty.
        Item* raw = item.get();
        ship->AddItem(std::move(item));
        return raw;
    }

    // A button bound to a new interface for the quick key.
    QVGUIActionButton* slotButton(int32_t quickKey)
    {
        const std::string tag = "item" + std::to_string(quickKey);
        // Slots are 50 apart and 40 wide, so buttons of different keys don't overlap: key 2 covers
        // 100 to 140.
        auto* button = new QVGUIActionButton(&environment(), environment().getRootGUIElement(),
                                             recti(quickKey * 50, 0, quickKey * 50 + 40, 40));
        // The root element holds its own reference to the child, so the returned pointer stays
        // good until the environment is cleared.
        button->drop();
        button->setActionTag(tag.c_str());
        // The tag is the only link between button and interface, so it has to be the same string
        // in both calls. The interface is handed over here and no test deletes it.
        ActionRegistry::Get().Set(tag, new ItemActionInterface(quickKey));
        return button;
    }
    // Needs an earlier slotButton for the same key, since the result of the search is dereferenced
    // unchecked. The interface is looked up anew on each call, so nothing here keeps a reference
    // to one that was replaced.
    ItemActionInterface& action(int32_t quickKey)
    {
        return dynamic_cast<ItemActionInterface&>(*ActionRegistry::Get().Find("item" + std::to_string(quickKey)));
    }
    // The short form of the message: a 16-bit key and two 32-bit numbers. The form with modifiers
    // adds two 64-bit fields, which the test that needs them writes out itself.
    static std::vector<uint8_t> QuickKeyBytes(uint16_t key, int32_t id, int32_t type)
    {
        return WireBytes().U16(key).I32(id).I32(type);
    }

    Spaceship* ship;
    PacketCapture packets;
};

TEST_F(ItemActionInterfaceTest, SettingAnItemStoresTheRecordAndSendsTheKeyWithModsOnlyWhenAsked)
{
    Item* item = addItem(900, -2);
    // The item has modifiers, yet the first payload must be the short form, because the server's
    // feature bits are still 0 when it is set.
    item->m_mods.mods = 0x11;
    slotButton(3);
    action(3).SetItem(item);
    ServerFeaturesHigh = 0x10;
    action(3).SetItem(nullptr);
    ASSERT_EQ(packets.Payloads().size(), 2u);
    // The type id is sign-extended from 16 bits.
    EXPECT_EQ(packets.Payloads()[0], QuickKeyBytes(3, 900, -2));
    // Clearing a slot is sent too, with id and type 0. The two 64-bit fields follow because bit
    // 0x10 is now on, and they are 0 as there is no item to take them from.
    EXPECT_EQ(packets.Payloads()[1], std::vector<uint8_t>(WireBytes().U16(3).I32(0).I32(0).U64(0).I64(0)));
    EXPECT_EQ(GetHotkeySlot(3).itemId, 0);
    EXPECT_EQ(GetHotkeySlot(3).kind, -1);
    EXPECT_FALSE(action(3).Holds());
}

TEST_F(ItemActionInterfaceTest, ANewInterfaceShowsWhatTheTableHoldsAndFollowsItsChanges)
{
    // The record is in the table before the interface exists and no such item is in the ship, so
    // what the interface holds can only come from the table.
    GetHotkeySlot(4) = QuickKeyRecord{77, 901, "Drone bay", 12, 5, {}};
    slotButton(4);
    EXPECT_TRUE(action(4).Holds());
    EXPECT_EQ(action(4).HeldItem().m_itemId, 901);
    GetHotkeySlot(4) = QuickKeyRecord{};
    // The signal carries -1 and not the slot's own 4, and the interface of key 4 has to follow it
    // all the same. Neither reading the table nor following it may send a key, as the last check
    // shows.
    HotkeyChanged().emit(-1);
    EXPECT_FALSE(action(4).Holds());
    EXPECT_TRUE(packets.Payloads().empty());
}

TEST_F(ItemActionInterfaceTest, DroppingOntoAnotherSlotSwapsMovesOrClears)
{
    Item* gun = addItem(900, 40);
    Item* shield = addItem(901, 41);
    slotButton(0);
    QVGUIActionButton* second = slotButton(1);
    action(0).SetItem(gun);
    action(1).SetItem(shield);
    // The two SetItem calls above have already sent their keys; only what comes after this count
    // belongs to the drop.
    const std::size_t before = packets.Payloads().size();

    EXPECT_TRUE(action(0).onDrop(nullptr, second));
    // One copy for both ends of the range, so the iterators below belong to the same vector.
    const std::vector<std::vector<uint8_t>> all = packets.Payloads();
    const std::vector<std::vector<uint8_t>> sent(all.begin() + static_cast<long>(before), all.end());
    // The order counts: the target's key 1 is sent first with the dragged gun, then the source's
    // key 0 with the shield it gets in exchange.
    EXPECT_EQ(sent, (std::vector<std::vector<uint8_t>>{QuickKeyBytes(1, 900, 40), QuickKeyBytes(0, 901, 41)}));
    EXPECT_EQ(GetHotkeySlot(0).itemId, 901);
    EXPECT_EQ(GetHotkeySlot(1).itemId, 900);

    // Onto an empty slot: a move.
    QVGUIActionButton* empty = slotButton(2);
    // After the swap slot 0 holds the shield, 901, so that is what moves to slot 2. The clearing
    // of key 0 is sent last, after the target has its item.
    EXPECT_TRUE(action(0).onDrop(nullptr, empty));
    EXPECT_EQ(GetHotkeySlot(2).itemId, 901);
    EXPECT_FALSE(action(0).Holds());
    EXPECT_EQ(packets.Payloads().back(), QuickKeyBytes(0, 0, 0));

    // An empty slot takes no drop; any element but a button or the space panel is refused.
    EXPECT_FALSE(action(0).onDrop(nullptr, second));
    // Slot 2 holds the shield by now, so this refusal comes from the target element and not from
    // an empty source.
    EXPECT_FALSE(action(2).onDrop(nullptr, environment().getRootGUIElement()));
}

TEST_F(ItemActionInterfaceTest, AnInterfaceWithoutAQuickKeyNeverStoresNorSends)
{
    // A usable item with three pieces: that the interface is disabled and sends nothing comes from
    // the missing key, not from the item.
    Item* item = addItem(900, 40, 3);
    item->m_usable = 1;
    ItemActionInterface loose(-1);
    loose.SetItem(item);
    EXPECT_TRUE(packets.Payloads().empty());
    EXPECT_TRUE(QuickKeyTable.empty());
    EXPECT_FALSE(loose.isEnabled());
    loose.activate();
    EXPECT_TRUE(packets.Payloads().empty());
}

TEST_F(ItemActionInterfaceTest, AGoneItemIsFollowedByTheBestOfItsTypeOnceTheGatesOpen)
{
    Item* used = addItem(900, 40);
    slotButton(0);
    action(0).SetItem(used);
    // The slot still names item 900, but the ship no longer has it, and the pointer kept in used
    // is not to be touched from here on.
    ship->Clear();
    addItem(910, 40, 1, false);
    addItem(911, 40, 1, true, 50, 100);
    addItem(912, 40, 1, true, 80, 100);

    // Within 30 s of the change the search runs at once and prefers the equipped item with the most
    // durability; adopting it sends the key.
    Item* found = action(0).ResolveItem(0, 0);
    // Of the three, 910 is not equipped, and 912 beats 911 with a durability of 80 against 50.
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->m_itemId, 912);
    EXPECT_EQ(packets.Payloads().back(), QuickKeyBytes(0, 912, 40));

    // Long after the change, a search that finds nothing holds the next one back for 5 to 6 s.
    ship->Clear();
    // One millisecond past the window in which a changed slot is searched at once. The clock stood
    // still until now, so the window is counted from the adoption of 912.
    GameClock += ItemActionInterface::kFreshSlotMs + 1;
    EXPECT_EQ(action(0).ResolveItem(0, 0), nullptr);
    // A fitting item is there again, but only 1000 ms have passed since the failed search, so the
    // gate is still closed and the answer stays null.
    addItem(930, 40);
    GameClock += 1000;
    EXPECT_EQ(action(0).ResolveItem(0, 0), nullptr);
    // The gate's length plus a full second covers the longest wait, whatever part of that second
    // was drawn at random.
    GameClock += ItemActionInterface::kSearchGateMs + 1000;
    ASSERT_NE(action(0).ResolveItem(0, 0), nullptr);
    EXPECT_EQ(action(0).HeldItem().m_itemId, 930);
}

// The quantity's text is kept between frames: it must follow every change, back and forth.
TEST_F(ItemActionInterfaceTest, TheQuantityTextFollowsEveryChange)
{
    Item* item = addItem(900, 40, 5, true);
    slotButton(0);
    action(0).SetItem(item);
    // A quantity above 1 is shown; 1 and 0 are shown only with m_useSome set. From {1, 0} to {1,
    // 1} the flag alone changes, so a text kept by quantity alone would wrongly stay empty. The
    // repeated 5 asks for the kept text, and 12 comes back after other values.
    const struct
    {
        int32_t quantity;
        uint8_t useSome;
        const wchar_t* text;
    } steps[] = {{5, 0, L"5"}, {5, 0, L"5"}, {12, 0, L"12"}, {1, 0, L""},   {1, 1, L"1"},
                 {0, 1, L"0"}, {0, 0, L""},  {2, 0, L"2"},   {12, 0, L"12"}};
    for (const auto& step : steps)
    {
        item->SetQuantity(step.quantity);
        item->m_useSome = step.useSome;
        EXPECT_EQ(action(0).getTopRightText(), step.text) << step.quantity << " " << int(step.useSome);
    }
    SetPlayerShipId(0);
    EXPECT_EQ(action(0).getTopRightText(), L"");
}

TEST_F(ItemActionInterfaceTest, TheButtonSeesQuantityChargeAndState)
{
    Item* item = addItem(900, 40, 5, true);
    item->m_kind = 12;
    // A maximum of 0 gives a progress of 0 and an item that is not ready, while -1, set further
    // down, gives -1.
    item->m_maxCapacitance = 0;
    slotButton(0);
    action(0).SetItem(item);
    EXPECT_EQ(action(0).getSegmentCount(), 5);
    EXPECT_EQ(action(0).getTopRightText(), L"5");
    EXPECT_TRUE(action(0).isActive());
    EXPECT_EQ(action(0).getProgress(), 0.f);
    EXPECT_FALSE(action(0).isReady());
    EXPECT_STREQ(action(0).getIconSpriteBankName(), "items_medium");

    item->m_maxCapacitance = -1;
    EXPECT_EQ(action(0).getProgress(), -1.f);
    item->SetQuantity(1);
    EXPECT_EQ(action(0).getTopRightText(), L"");
    // Without the equipped flag the item is neither active nor enabled. Once it is marked
    // equippable it is enabled, though still not active.
    item->m_flags = 0;
    EXPECT_FALSE(action(0).isActive());
    EXPECT_FALSE(action(0).isEnabled());
    item->m_equippable = 1;
    EXPECT_TRUE(action(0).isEnabled());

    // Without a ship the item can't be found: there is no progress and nothing to wait for, so the
    // interface calls itself ready but is not enabled.
    SetPlayerShipId(0);
    EXPECT_EQ(action(0).getProgress(), -1.f);
    EXPECT_TRUE(action(0).isReady());
    EXPECT_FALSE(action(0).isEnabled());
}

// A button's questions in one frame share the held item's look-up. Asked in frames as a button asks them,
// with changes between frames and, from the interface's own operations, inside one, every answer, every
// sent key and the random numbers drawn must be what the same questions give asked one by one.
TEST_F(ItemActionInterfaceTest, AFramesSharedLookUpAnswersAsFreshLookUpsDo)
{
    // What two runs are compared by: one line of answers per step, the number of keys sent, and
    // the random number that follows, which differs if one run drew more often than the other.
    struct Run
    {
        std::vector<std::string> answers;
        std::size_t sent = 0;
        int32_t nextRandom = 0;
    };
    // Plays the same steps with or without a shared scope. Everything the answers depend on is
    // reset first, since the first run leaves the player in another ship and the clock far ahead.
    auto run = [this](bool inScopes)
    {
        ship->Clear();
        QuickKeyTable.clear();
        ActionRegistry::Get().Clear();
        SetPlayerShipId(kShipId);
        GameClock = 100000;
        // The clock is back at a value used before, and the ship is cached per clock value, so a
        // stale ship could be found without this.
        ForgetPlayerShip();
        FastRandomSeed(17);
        const std::size_t sentBefore = packets.Payloads().size();
        auto addGun = [this](int32_t quantity, int32_t durability)
        {
            Item* gun = addItem(900, 40, quantity, true, durability, 100);
            gun->m_equippable = 1;
            gun->m_maxCapacitance = 10;
            gun->m_capacitance = 5;
            return gun;
        };
        Item* gun = addGun(3, -1);
        Item* spare = addItem(901, 40, 2, true, 80, 100);
        Item* shield = addItem(902, 41, 1, false, 50, 100);
        slotButton(0);
        QVGUIActionButton* empty = slotButton(1);
        ItemActionInterface& keyed = action(0);
        keyed.SetItem(gun);
        // A second interface, without a key and with another item, is asked in the same frames, so
        // that one's look-up can't pass for the other's.
        ItemActionInterface loose(-1);
        loose.SetItem(shield);
        Spaceship* other = nullptr;

        // The steps build on each other and must keep their order. A change marked insideFrame
        // comes after the first questions of the frame, when a look-up is already shared; the
        // others come before the frame begins.
        const struct
        {
            const char* what;
            bool insideFrame;
            std::function<void()> change;
        } steps[] = {
            {"nothing", false, [] {}},
            {"quantity", false, [&] { gun->SetQuantity(1); }},
            {"charge", false, [&] { gun->m_capacitance = 10; }},
            {"unequipped", false, [&] { gun->m_flags = 0; }},
            {"worn", false, [&] { gun->m_durability = 1, gun->m_maxDurability = 100; }},
            {"gates open", false, [&] { GameClock += ItemActionInterface::kFreshSlotMs + 1; }},
            {"gone", false, [&] { ship->TakeItem(spare->GetQuantity(), spare); }},
            {"gone long after", false,
             [&]
             {
                 // The spare of type 40 left the ship a step earlier, so once the gun goes too, a
                 // search by type has nothing to find. The next step points gun at a new item
                 // before it is used again.
                 GameClock += ItemActionInterface::kFreshSlotMs + 1;
                 ship->TakeItem(gun->GetQuantity(), gun);
             }},
            {"back worn", false, [&] { gun = addGun(1, 1); }},
            {"slot set", true, [&] { keyed.SetItem(shield); }},
            {"table changed", true,
             [&]
             {
                 GetHotkeySlot(0) = QuickKeyRecord{40, 900, "Gun", 1, 3, {}};
                 HotkeyChanged().emit(0);
             }},
            {"loose set", true, [&] { loose.SetItem(gun); }},
            {"loose cleared", true, [&] { loose.onDrop(nullptr, empty); }},
            {"loose set again", true, [&] { loose.SetItemByIdAndType(902, 41); }},
            {"ship replaced", false,
             [&]
             {
                 // The new ship has no items, so nothing that either interface holds can be found
                 // in it.
                 other = new Spaceship();
                 other->SetId(kShipId + 1);
                 addSob(other);
                 SetPlayerShipId(kShipId + 1);
             }},
        };
        Run result;
        for (const auto& step : steps)
        {
            if (!step.insideFrame)
                step.change();
            // Each step is a frame of its own. The new clock value also makes the replaced ship
            // visible without a call to ForgetPlayerShip.
            ++GameClock;
            // Optional, because only one of the runs has a scope. It ends with the loop's pass,
            // before the next step changes anything outside a frame.
            std::optional<qvgui::ActionQueryScope> scope;
            if (inScopes)
                scope.emplace();
            std::string line = step.what;
            // These first questions make the look-up that the rest of the frame shares; a change
            // inside the frame must not leave the answers below relying on it.
            for (ItemActionInterface* asked : {&keyed, &loose})
                line += " | " + std::to_string(asked->getProgress());
            if (step.insideFrame)
                step.change();
            for (ItemActionInterface* asked : {&keyed, &loose})
            {
                irr::video::SColor tint;
                const bool tinted = asked->getTintColor(tint);
                line += " | " + std::to_string(asked->getProgress()) + " " + std::to_string(asked->isReady()) +
                        " " + std::to_string(asked->getSegmentCount()) + " " + std::to_string(asked->isEnabled()) +
                        " " + std::to_string(asked->isActive()) + " " + std::to_string(tinted) + " " +
                        irr::core::stringc(asked->getTopRightText()).c_str() + " " +
                        std::to_string(asked->Holds()) + " " + std::to_string(asked->HeldItem().m_itemId);
            }
            result.answers.push_back(line);
        }
        result.sent = packets.Payloads().size() - sentBefore;
        // Drawn after all steps: with the same seed, it is equal in both runs only if they used
        // the generator equally often.
        result.nextRandom = FastRandomNext();
        environment().clear();
        ActionRegistry::Get().Clear();
        return result;
    };
    const Run plain = run(false);
    const Run shared = run(true);
    EXPECT_EQ(shared.answers, plain.answers);
    EXPECT_EQ(shared.sent, plain.sent);
    EXPECT_EQ(shared.nextRandom, plain.nextRandom);
}

} // namespace
