// The item context menu over the ship inventory window, docked with a second ship at the station: the menu
// of a stack of ore with its groups and separators, and the transfer list open beside "Transfer To", against
// its stored picture.
#include "core/process_values.h"
#include "game/game_status.h"
#include "gui/text/string_table.h"
#include "gui/toolkit/qvgui_factory.h"
#include "gui/widgets/menus/qvgui_context_menu.h"
#include "logic/inventory/inventory_manager.h"
#include "logic/inventory/item_context_manager.h"
#include "model/objects/space_base.h"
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

constexpr irr::u32 kWidth = 800;
constexpr irr::u32 kHeight = 480;

// Answers the menu's questions without a running client. Texts come from the dialog factory, which
// is held by reference and must outlive the host; the other answers are fixed, so the real pointer
// and other dialogs can't change the picture.
class PictureMenuHost final : public ItemContextHost
{
public:
    explicit PictureMenuHost(qvgui::QVGUIFactory& dialogs) : dialogs_(dialogs) {}
    // The factory's string is a temporary; its characters are copied into the returned wstring
    // before it is destroyed.
    std::wstring GetString(const char* id) override { return dialogs_.GetString(id).c_str(); }
    void CursorPosition(int32_t& x, int32_t& y) override { x = y = 0; }
    bool DialogVisible(const char*) override { return false; }
    void ShowDragIcon(int32_t) override {}

private:
    qvgui::QVGUIFactory& dialogs_;
};

// Builds an item and moves it into the ship, which owns it from then on; the test gets it back by
// id through FindItem. Quality tier and tech level are the same for all items here, so callers
// pass only what differs.
void AddItem(Spaceship& ship, int32_t id, const char* name, int32_t quantity, int32_t kind, int32_t type,
             uint8_t flags = 0)
{
    auto item = std::make_unique<Item>();
    item->m_itemId = id;
    item->m_name = name;
    item->m_quantity = quantity;
    item->m_kind = kind;
    item->m_type = type;
    item->m_flags = flags;
    item->m_qualityTier = 1;
    item->m_techLevel = 2;
    ship.AddItem(std::move(item));
}

} // namespace

TEST(ItemContextMenuPicture, TheMenuOfAStackWithItsTransferList)
{
    irr::IrrlichtDevice* device = OpenPictureWindow(kWidth, kHeight);
    ASSERT_NE(device, nullptr);
    {
        // The block makes the GUI, the dialogs and the managers go out of scope before the window
        // is closed, as they are built on its device.
        PictureGui gui(device);
        UseBuiltInIcons(gui, device);
        qvgui::StringTable* strings = LoadDataStringTable(device);
        ASSERT_NE(strings, nullptr);
        qvgui::QVGUIFactory dialogs(*gui.environment, "UI/XML/root.xml");
        dialogs.setStringTableSource([strings] { return strings; });
        LogicManager logic;
        // The global points at a local object, so the previous manager is kept and put back before
        // this block ends.
        LogicManager* previous = LogicManager::SetLogicManager(&logic);
        GameClock = 10'000'000;
        WindowInForeground = true;
        InstallGameStatusServices();

        playerShipId = 500;
        auto* ship = AddRegistered<Spaceship>(500, 0, 0);
        ship->m_name = "Karst Wanderer";
        ship->m_cargoCapacity = 120;
        ForgetPlayerShip();
        AddItem(*ship, 1, "Iron Ore", 40, 0, 16, kItemCargo);
        AddItem(*ship, 2, "Pulse Laser", 1, 1, 1, kItemEquipped);
        auto* spare = AddRegistered<Spaceship>(501, 0, 0);
        spare->m_name = "Spare";
        auto* station = AddRegistered<SpaceBase>(600, 0, 0);
        station->m_name = "Haven";
        // Both ships are listed as docked at the station that dockedBaseId names. That gives the
        // transfer list a second ship, 501, beside the player's own.
        station->m_dockedShips = {500, 501};
        dockedBaseId = 600;

        FakeInventoryHost host;
        host.dialogs = &dialogs;
        host.gui = gui.environment;
        PictureMenuHost menuHost(dialogs);
        {
            // An inner scope of their own: both managers keep to hosts declared before it, so the
            // hosts outlive them.
            InventoryManager window(gui.environment->getBindingRegistry(), host);
            ItemContextManager menu(gui.environment->getBindingRegistry(), menuHost);
            // The logic manager is given plain addresses of locals, so both handlers are
            // unregistered before this scope ends.
            logic.RegisterHandler(InventoryManager::kName, &window);
            logic.RegisterHandler(ItemContextManager::kName, &menu);
            ASSERT_TRUE(dialogs.loadRoot());
            // The login dialog would otherwise stand in the picture.
            dialogs.GetTopLevelElementForGuiDialog("connectionDialog")->setVisible(false);
            window.OnLogicEvent(1);
            window.OnTableChanged(L"1");
            window.RefreshAndShow();
            menu.ShowMenu({ship->FindItem(1)}, 500, 0, 560, 150);

            // The cast gives null both when the dialog is absent and when it is of another type,
            // so one assertion covers the two cases.
            auto* popup = dynamic_cast<qvgui::QVGUIContextMenu*>(dialogs.GetTopLevelElementForGuiDialog("itemContextMenu"));
            ASSERT_NE(popup, nullptr);
            ASSERT_TRUE(popup->isVisible());
            irr::video::IVideoDriver* driver = device->getVideoDriver();
            // A first frame lays the menu out, so that the item rectangles asked for below have
            // their final places.
            gui.draw(driver, kWidth, kHeight);
            // The pointer on "Transfer To" opens the transfer list beside it.
            for (irr::u32 i = 0; i < popup->getItemCount(); ++i)
                if (popup->getItemData(i) == L"10")
                {
                    // The entry is recognised by its data, "10", and not by its text, which comes
                    // from the string table. Its rectangle is worked out from the popup's absolute
                    // position, so the centre is a point on the screen, as a pointer would give.
                    const irr::core::recti place = popup->getHRect(popup->getItem(i), popup->getAbsolutePosition());
                    popup->highlight(place.getCenter(), true);
                }
            // The second draw is the one compared, since only it contains the list opened by the
            // highlight.
            ExpectMatchesReference(driver, gui.draw(driver, kWidth, kHeight), "item_context_menu");
            logic.UnregisterHandler(ItemContextManager::kName, &menu);
            logic.UnregisterHandler(InventoryManager::kName, &window);
        }
        dockedBaseId = 0;
        ResetGameStatus();
        ForgetPlayerShip();
        LogicManager::SetLogicManager(previous);
        // Released only after the window and the menu are gone, because the factory's string
        // source hands out this same pointer.
        strings->drop();
    }
    ClosePictureWindow(device);
}
