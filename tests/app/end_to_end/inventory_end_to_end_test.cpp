// The ship inventory window in the client program against the scripted test server: the server sends the
// ship's items and opens the window; the player filters and double-clicks as a player does.
#include "support/temp_folder.h"
#include "support/test_server_process.h"

#include <gtest/gtest.h>

#include "app/end_to_end/client_process.h"

#include <string>
#include <vector>

namespace
{

// Where the window's controls are in the 1024 x 768 window, from ship_inventory.xml: the dialog at (390, 10),
// its Unequip filter button (138, 54, 198, 76) and its table (10, 112) with a header row and rows 21 px high.
constexpr int kDialogLeft = 390;
constexpr int kDialogTop = 10;
constexpr int kUnequipX = kDialogLeft + 168;
constexpr int kUnequipY = kDialogTop + 65;
constexpr int kFirstRowX = kDialogLeft + 200;
constexpr int kFirstRowY = kDialogTop + 112 + 21 + 10;

} // namespace

// The server's items and its open-inventory message show the window (the probe names it); the Unequip filter
// leaves the laser on the first row, whose double click equips one laser on the player's ship: the server
// checks the equip message.
TEST(ClientEndToEnd, TheInventoryWindowEquipsTheDoubleClickedWeapon)
{
    TempFolder home;
    TestServerProcess server("inventory");
    ASSERT_GT(server.Port(), 0);
    ClientProcess client(home, server.Port());
    ASSERT_TRUE(client.Started());
    ExpectLines(server, {"asked-for-globals", "opened"});
    Keyboard keyboard;
    ASSERT_TRUE(keyboard.Ready());
    // Equipping waits for the client to be the foreground window.
    keyboard.Focus();
    keyboard.Click(kUnequipX, kUnequipY);
    keyboard.DoubleClick(kFirstRowX, kFirstRowY);
    ExpectLines(server, {"equipped 900"});
    CloseAndExpectBothPassed(server, client);

    EXPECT_EQ(ProbeLines(home), (std::vector<std::string>{"probe ship=500 docked=0 galaxy=0 objects=500:SOB_SPACESHIP:0,0 "
                                                          "detached= shown=shipInventoryDialog"}));
    const std::string log = ReadFile(home.File("settings/quorvane/quorvane.log"));
    EXPECT_EQ(log.find(" dropped at byte "), std::string::npos) << "an item message was refused";
}
