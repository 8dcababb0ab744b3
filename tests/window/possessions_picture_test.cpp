// The possessions window as the client builds it from the dialog list, filled by its real manager from a
// fixture report: the search box, the table (galaxy, status, name) and the selected possession's attributes,
// against its stored picture.
#include "core/process_values.h"
#include "game/game_status.h"
#include "gui/text/string_table.h"
#include "gui/toolkit/qvgui_factory.h"
#include "logic/inventory/inventory_manager.h"
#include "logic/possessions/my_property_manager.h"
#include "services/game_values.h"
#include "services/logic_manager.h"

#include "widget_picture.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

// Loads the dialogs from the XML layout, puts four records straight into the property list, has
// the manager build its table and select a row, then compares the drawn frame. The logic manager,
// the clock and the property list are process-wide, so the test sets them before drawing, and
// afterwards empties the list and puts the previous logic manager back.
constexpr irr::u32 kWidth = 640;
constexpr irr::u32 kHeight = 500;

// Satisfies the manager's host interface with nothing behind it: no remote window is made and no
// timer is given.
class PictureHost final : public MyPropertyHost
{
public:
    std::unique_ptr<InventoryManager> CreateRemoteWindow(int32_t, int32_t) override { return nullptr; }
    void RemoveRemoteDialog(int32_t) override {}
    EventTimer* Timer() override { return nullptr; }
};

} // namespace

TEST(PossessionsPicture, TheWindowWithAFixtureReport)
{
    irr::IrrlichtDevice* device = OpenPictureWindow(kWidth, kHeight);
    ASSERT_NE(device, nullptr);
    {
        PictureGui gui(device);
        qvgui::StringTable* strings = LoadDataStringTable(device);
        ASSERT_NE(strings, nullptr);
        qvgui::QVGUIFactory dialogs(*gui.environment, "UI/XML/root.xml");
        dialogs.setStringTableSource([strings] { return strings; });
        LogicManager logic;
        // The previous pointer is kept because logic is a local of this block and must not stay
        // installed after it.
        LogicManager* previous = LogicManager::SetLogicManager(&logic);
        GameClock = 10'000'000;

        PictureHost host;
        {
            MyPropertyManager window(gui.environment->getBindingRegistry(), host);
            logic.RegisterHandler(managers::MyPropertyManager::kName, &window);
            ASSERT_TRUE(dialogs.loadRoot());
            dialogs.GetTopLevelElementForGuiDialog("connectionDialog")->setVisible(false);
            irr::gui::IGUIElement* dialog = dialogs.GetTopLevelElementForGuiDialog("possessionsDialog");
            ASSERT_NE(dialog, nullptr);
            // Shown, the window asks for a new report; the fixture's arrives after.
            dialog->setVisible(true);
            AddPropertyEntry(AppendPropertyRecord(1, 501, "Spare Hauler"), "Galaxy", "Alpha");
            // This record takes three attributes, the others one each; all three are added before
            // the next append, so the reference is not used once the list grows again.
            PropertyRecord& bot = AppendPropertyRecord(2, 601, "Miner Bot");
            AddPropertyEntry(bot, "Galaxy", "Beta");
            AddPropertyEntry(bot, "Status", "Mining");
            AddPropertyEntry(bot, "Hull", "87%");
            AddPropertyEntry(AppendPropertyRecord(3, 701, "Scout Drone"), "Galaxy", "Alpha");
            AddPropertyEntry(AppendPropertyRecord(4, 801, "Haven Outpost"), "Galaxy", "Gamma");
            PropertyListComplete = true;
            window.BuildPropertyTable();
            // 601 is the second number given to Miner Bot, so the attribute part has Galaxy,
            // Status and Hull to show.
            window.SelChangedMyProp(L"601");

            irr::video::IVideoDriver* driver = device->getVideoDriver();
            // This first frame is thrown away; the comparison uses the second, drawn with whatever
            // the first one set up already in place.
            gui.draw(driver, kWidth, kHeight);
            ExpectMatchesReference(driver, gui.draw(driver, kWidth, kHeight), "possessions_window");
            logic.UnregisterHandler(managers::MyPropertyManager::kName, &window);
        }
        ClearPropertyList();
        PropertyListComplete = false;
        LogicManager::SetLogicManager(previous);
        strings->drop();
    }
    ClosePictureWindow(device);
}
