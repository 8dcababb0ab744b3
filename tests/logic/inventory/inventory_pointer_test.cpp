// The ship inventory's pointer handlers: the hover tooltip of the selected row under the mouse, item info,
// and what a drop does by the element under it.
#include "inventory_test_fixture.h"

#include "gui/placement/tooltip_placement.h"
#include "gui/toolkit/qvgui_element.h"
#include "hud/hud_hooks.h"
#include "logic/inventory/inventory_window.h"
#include "managers/ships_manager.h"
#include "messages/message_hooks.h"
#include "model/items/dummy_items.h"
#include "model/objects/sob_services.h"

#include "support/fake_item_tooltips.h"
#include "support/wire_bytes.h"

#include <IGUIElement.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{

class InventoryPointerTest : public InventoryTest
{
protected:
    void SetUp() override
    {
        InventoryTest::SetUp();
        host.tooltips = &tooltips;
        AddItem(1, "Laser", 1, 1);
        AddItem(2, "Ore", 30, 0);
    }
    FakeTooltips tooltips;
};

TEST_F(InventoryPointerTest, TheHoverTooltipFollowsTheSelectedRowUnderTheMouse)
{
    Show(L"1");
    SlotDriver driver(Registry(), *window);
    ASSERT_TRUE(driver.Text("OnTableItemMousePausedData", L"2"));
    EXPECT_TRUE(tooltips.made.empty()) << "an unselected row shows nothing";
    ASSERT_TRUE(driver.Text("OnTableItemMousePausedData", L"1"));
    ASSERT_EQ(tooltips.made.size(), 1u);
    FakeTooltip& tooltip = *tooltips.made[0];
    EXPECT_EQ(tooltip.itemId, 1);
    EXPECT_EQ(tooltip.containerId, kShipId);
    EXPECT_EQ(tooltip.fades, std::vector<int32_t>{1});
    EXPECT_EQ(tooltip.placement.Size(), 14u);
    EXPECT_EQ(tooltip.placements, 1);

    // Hovering a row that is not selected fades it out; a selected one shows it at once.
    ASSERT_TRUE(driver.Text("OnTableItemHoveredData", L"2"));
    EXPECT_FALSE(tooltip.shown);
    ASSERT_TRUE(driver.Text("OnTableItemMousePausedData", L"1"));
    ASSERT_TRUE(driver.Text("OnTableItemHoveredData", L"1"));
    EXPECT_EQ(tooltip.fades.back(), 0);

    // A single selection moving to another row takes the tooltip along.
    window->OnTableChanged(L"2");
    EXPECT_EQ(tooltip.itemId, 2);
    EXPECT_EQ(tooltips.made.size(), 1u);

    // With a context menu focused nothing shows.
    host.contextMenuFocused = true;
    tooltip.Hide();
    ASSERT_TRUE(driver.Text("OnTableItemMousePausedData", L"2"));
    EXPECT_FALSE(tooltip.shown);
    host.contextMenuFocused = false;

    // Leaving the table hides it, unless the player moved it away, which hands it over.
    ASSERT_TRUE(driver.Text("OnTableItemMousePausedData", L"2"));
    tooltip.movedAway = true;
    ASSERT_TRUE(driver.Fire("HideHoverTooltip"));
    EXPECT_TRUE(tooltip.shown);
    ASSERT_TRUE(driver.Text("OnTableItemMousePausedData", L"2"));
    EXPECT_EQ(tooltips.released, std::vector<FloatingTooltip*>{&tooltip});
    EXPECT_EQ(tooltips.made.size(), 2u) << "a new hover tooltip for the row";
}

TEST_F(InventoryPointerTest, ItemInfoTakesOverTheHoverTooltipAndKeepsItOpen)
{
    Show(L"1");
    window->OnTableItemMousePausedData(L"1");
    ASSERT_EQ(tooltips.made.size(), 1u);
    window->ShowItemInfo(1);
    FakeTooltip& info = *tooltips.made[0];
    EXPECT_TRUE(info.keptOpen);
    EXPECT_EQ(info.placement.Size(), 10u);
    EXPECT_EQ(tooltips.released, std::vector<FloatingTooltip*>{&info});
    // With no hover tooltip left, item info for an id the ship lacks opens one per selected item.
    window->OnTableChanged(L"1|2");
    window->ShowItemInfo(99);
    ASSERT_EQ(tooltips.made.size(), 3u);
    EXPECT_EQ(tooltips.made[1]->itemId, 1);
    EXPECT_EQ(tooltips.made[2]->itemId, 2);
    EXPECT_EQ(tooltips.made[2]->placements, 1);
    // Without the tooltip manager nothing opens.
    host.tooltips = nullptr;
    window->ShowItemInfo(1);
    window->OnTableItemMousePausedData(L"1");
    EXPECT_EQ(tooltips.made.size(), 3u);
}

TEST_F(InventoryPointerTest, ADropActsByTheElementUnderIt)
{
    Show(L"2");
    // The space view: the selection is tossed (ordinary cargo, no box).
    irr::gui::IGUIElement space(static_cast<irr::gui::EGUI_ELEMENT_TYPE>(138), nullptr, nullptr, -1,
                                irr::core::recti(0, 0, 10, 10));
    window->InventoryManagerItemDropped(&space);
    EXPECT_EQ(Sent().back(), (SentMessage{21, WireBytes().I32(2).I32(30).I32(kShipId)}));

    // Another ship's window dropped on the main table moves its selection to the player's ship, one of each
    // with Shift held.
    dialogs.CreateGuiDialog(L"shipInventoryDialogEx*|3");
    InventoryManager remote(Registry(), host, "3", 777);
    auto item = std::make_unique<Item>();
    item->m_itemId = 40;
    item->m_quantity = 6;
    remote.AddItem(std::move(item));
    remote.OnTableChanged(L"40");
    irr::gui::IGUIElement* mainTable =
        dialogs.GetTopLevelElementForGuiDialog("shipInventoryDialog")->getElementFromId(150, true);
    host.shift = true;
    remote.InventoryManagerItemDropped(mainTable);
    std::vector<SentMessage> sent = Sent();
    const auto transfer = std::find_if(sent.begin(), sent.end(), [](const SentMessage& m) { return m.type == 24; });
    ASSERT_NE(transfer, sent.end());
    EXPECT_EQ(transfer->payload, std::vector<uint8_t>(WireBytes().I32(40).I32(777).I32(kShipId).I32(1)));

    // A remote table number that names no kept window names no ship: nothing moves.
    irr::gui::IGUIElement* remoteTable =
        dialogs.GetTopLevelElementForGuiDialog("shipInventoryDialogEx*", 3)->getElementFromId(150, true);
    const size_t before = Sent().size();
    window->InventoryManagerItemDropped(remoteTable);
    window->InventoryManagerItemDropped(nullptr);
    EXPECT_EQ(Sent().size(), before);
}

struct ArmedShips final : managers::ShipsManager
{
    void MatchBaseShips() override {}
    void AddOwnedSkin(VisageSkin*, uint8_t) override {}
    void RebuildSkinView() override {}
};

TEST_F(InventoryPointerTest, ADropOnAShipOfTheStationsListArmsItsNextClickAndBesideEveryRowDisarms)
{
    Show(L"2");
    ArmedShips ships;
    logic.RegisterHandler(managers::ShipsManager::kName, &ships);
    qvgui::QVGUITable* list = gui.environment->addCustomTable(irr::core::recti(0, 0, 200, 200), nullptr, -1, true, false);
    list->setIdName("shipsTableShipList");
    list->addColumn(L"Name");
    list->addRows(0, 1);
    list->setCellTextDefaultColor(0, 0, L"Wanderer");
    const auto dropAt = [&](irr::s32 y)
    {
        irr::SEvent move{};
        move.EventType = irr::EET_MOUSE_INPUT_EVENT;
        move.MouseInput.Event = irr::EMIE_MOUSE_MOVED;
        move.MouseInput.X = 20;
        move.MouseInput.Y = y;
        gui.environment->postEventFromUser(move);
        window->InventoryManagerItemDropped(list);
    };
    // A height on the row and one below every row, as the table lays them out.
    irr::s32 onRow = -1;
    irr::s32 belowRows = -1;
    for (irr::s32 y = 1; y < 200; ++y)
    {
        if (onRow < 0 && list->getRowAt({20, y}) == 0)
            onRow = y;
        else if (onRow >= 0 && belowRows < 0 && list->getRowAt({20, y}) < 0)
            belowRows = y;
    }
    ASSERT_GE(onRow, 0);
    ASSERT_GE(belowRows, 0);
    dropAt(onRow);
    EXPECT_TRUE(ships.transferPending);
    EXPECT_EQ(ships.transferSource, window.get());
    EXPECT_EQ(host.focused, list);
    EXPECT_TRUE(Sent().empty()) << "nothing moves before the player picks a ship";
    dropAt(belowRows);
    EXPECT_FALSE(ships.transferPending);
    EXPECT_EQ(ships.transferSource, nullptr);
    logic.UnregisterHandler(managers::ShipsManager::kName, &ships);
    list->remove();
}

TEST_F(InventoryPointerTest, TheShipsDetailsRefillTheMainWindow)
{
    Show();
    InstallInventoryWindowHooks();
    recorder->Clear();
    GameClock += InventoryManager::kRowBuildIntervalMs;
    GetSobServices().playerShipDetailsRead(kShipId);
    EXPECT_EQ(recorder->Values("table_items_text").size(), 1u);
    EXPECT_NE(qvgui::GetHudHooks().findListedItem, nullptr);
    GetSobServices().playerShipDetailsRead = nullptr;
    GetServerMessageHooks().createShipInventoryWindow = nullptr;
    qvgui::GetHudHooks().findListedItem = nullptr;
}

TEST_F(InventoryPointerTest, TheItemTooltipFindsItemsOfTheOpenWindows)
{
    Show();
    Item found;
    std::wstring location;
    ASSERT_TRUE(FindItemInInventoryWindows(2, 0, found, location));
    EXPECT_EQ(found.m_name, "Ore");
    EXPECT_EQ(location, L"Wanderer");
    EXPECT_TRUE(FindItemInInventoryWindows(1, kShipId, found, location));
    EXPECT_FALSE(FindItemInInventoryWindows(1, 999, found, location)) << "no window shows that container";
    EXPECT_FALSE(FindItemInInventoryWindows(99, 0, found, location));

    // An item without a holder is one of the samples the chat's item links show, with no place.
    auto sample = std::make_shared<Item>();
    sample->m_itemId = 99;
    sample->m_name = "Ion Lance";
    DummyItems::Instance().Insert(sample);
    ASSERT_TRUE(FindItemInInventoryWindows(99, 0, found, location));
    EXPECT_EQ(found.m_name, "Ion Lance");
    EXPECT_EQ(location, L"");
    EXPECT_FALSE(FindItemInInventoryWindows(99, kShipId, found, location));
    DummyItems::Instance().Clear();
}

} // namespace
