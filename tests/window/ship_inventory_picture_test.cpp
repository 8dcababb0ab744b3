// The ship inventory window as the client builds it from the dialog list, filled by its real manager from a
// fixture ship: the header, the filter buttons, the search box and the table with icons, marks, quantities,
// quality colours, a worn item and the free-slot rows, against its stored picture.
#include "core/process_values.h"
#include "game/game_status.h"
#include "gui/text/string_table.h"
#include "gui/toolkit/qvgui_factory.h"
#include "logic/inventory/inventory_manager.h"
#include "model/objects/spaceship.h"
#include "services/game_values.h"
#include "services/logic_manager.h"

#include "support/fake_inventory_host.h"
#include "support/registered_objects.h"
#include "widget_picture.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

// One ship with seven items travels from plain fields to a drawn window: the registered ship
// supplies the data, the factory builds the dialogs, and the manager joins the two through the
// binding registry. The clock, the player's ship id and the current logic manager are
// process-wide, so they are set before the manager is built. The nested scopes keep the teardown
// order: manager first, then the GUI, and the picture window last.
constexpr irr::u32 kWidth = 800;
constexpr irr::u32 kHeight = 480;

void AddItem(Spaceship& ship, int32_t id, const char* name, int32_t quantity, int32_t kind, int32_t type,
             uint8_t flags = 0, uint8_t tier = 1, int16_t techLevel = 3)
{
    auto item = std::make_unique<Item>();
    item->m_itemId = id;
    item->m_name = name;
    item->m_quantity = quantity;
    item->m_kind = kind;
    item->m_type = type;
    item->m_flags = flags;
    item->m_qualityTier = tier;
    item->m_techLevel = techLevel;
    ship.AddItem(std::move(item));
}

} // namespace

TEST(ShipInventoryPicture, TheMainWindowWithAFixtureShip)
{
    irr::IrrlichtDevice* device = OpenPictureWindow(kWidth, kHeight);
    ASSERT_NE(device, nullptr);
    {
        PictureGui gui(device);
        UseBuiltInIcons(gui, device);
        qvgui::StringTable* strings = LoadDataStringTable(device);
        ASSERT_NE(strings, nullptr);
        qvgui::QVGUIFactory dialogs(*gui.environment, "UI/XML/root.xml");
        dialogs.setStringTableSource([strings] { return strings; });
        LogicManager logic;
        LogicManager* previous = LogicManager::SetLogicManager(&logic);
        GameClock = 10'000'000;
        WindowInForeground = true;

        playerShipId = 500;
        auto* ship = AddRegistered<Spaceship>(500, 0, 0);
        ship->m_name = "Karst Wanderer";
        ship->m_alias = "Flagship";
        ship->m_cargoCapacity = 120;
        ship->m_usedSpace = 47;
        ship->m_techLevel = 1;
        ForgetPlayerShip();
        // The seven items use each quality tier from 1 to 7 once. Items 2 and 3 share name, kind
        // and type but differ in quantity, tier and the equipped flag, so like-named items are
        // covered too.
        AddItem(*ship, 1, "Iron Ore", 40, 0, 16, kItemCargo, 0, 1);
        AddItem(*ship, 2, "Pulse Laser", 1, 1, 1, kItemEquipped, 3, 7);
        AddItem(*ship, 3, "Pulse Laser", 2, 1, 1, 0, 2, 7);
        AddItem(*ship, 4, "Deflector", 1, 2, 2, kItemEquipped | kItemPinned, 4, 5);
        AddItem(*ship, 5, "Ion Drive", 1, 4, 4, kItemEquipped, 5, 6);
        AddItem(*ship, 6, "Scout Drone", 1, 12, 12, 0, 6, 4);
        // AddItem has no durability parameter, so the wear is set on the ship's own copy
        // afterwards: 3 of 10, or 30 percent.
        ship->FindItem(6)->m_durability = 3;
        ship->FindItem(6)->m_maxDurability = 10;
        AddItem(*ship, 7, "Patrol Orders", 1, 15, 15, 0, 7, 1);

        FakeInventoryHost host;
        host.dialogs = &dialogs;
        host.gui = gui.environment;
        {
            InventoryManager window(gui.environment->getBindingRegistry(), host);
            logic.RegisterHandler(InventoryManager::kName, &window);
            ASSERT_TRUE(dialogs.loadRoot());
            // Hidden so that the connection dialog does not appear in the inventory's picture.
            dialogs.GetTopLevelElementForGuiDialog("connectionDialog")->setVisible(false);
            window.OnLogicEvent(1);
            window.OnTableChanged(L"3");
            window.RefreshAndShow();

            irr::video::IVideoDriver* driver = device->getVideoDriver();
            // This frame is thrown away and the next one compared, so anything a first draw still
            // changes has settled by then.
            gui.draw(driver, kWidth, kHeight);
            ExpectMatchesReference(driver, gui.draw(driver, kWidth, kHeight), "ship_inventory_window");
            // The logic manager outlives this scope, so it must let go of the pointer while the
            // window still exists.
            logic.UnregisterHandler(InventoryManager::kName, &window);
        }
        ResetGameStatus();
        ForgetPlayerShip();
        // The current logic manager is a local of this test; the previous one has to be current
        // again before it is destroyed.
        LogicManager::SetLogicManager(previous);
        strings->drop();
    }
    ClosePictureWindow(device);
}
