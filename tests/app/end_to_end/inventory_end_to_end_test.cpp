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
constexpr int kSecondRowY = kFirstRowY + 21;
constexpr int kTitleX = kDialogLeft + 300;
constexpr int kTitleY = kDialogTop + 8;

// The trade window, from pvp_trade.xml: the dialog at (160, 100), its own offer's table (12, 76) with a header
// row and rows 21 px high, and its Accept button (206, 330, 332, 354). The ship window covers its right part.
constexpr int kTradeLeft = 160;
constexpr int kTradeTop = 100;
constexpr int kTradeTitleX = kTradeLeft + 80;
constexpr int kTradeTitleY = kTradeTop + 8;
constexpr int kOwnOfferX = kTradeLeft + 12 + 110;
constexpr int kOwnOfferFirstRowY = kTradeTop + 76 + 21 + 10;
constexpr int kAcceptX = kTradeLeft + 269;
constexpr int kAcceptY = kTradeTop + 342;

// Whether a table row around the point shows text.
bool RowShown(int x, int y, int width)
{
    return LightPixels(WindowPixels(x - width / 2, y - 4, width, 9)) >= 20;
}

// Waits until the row around the point shows text, or with shown false until it shows none.
bool WaitForRow(int x, int y, int width, bool shown = true)
{
    return WaitUntil([=] { return RowShown(x, y, width) == shown; }, std::chrono::seconds(30),
                     std::chrono::milliseconds(20));
}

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

// A trade the server plays: the laser dragged from the ship window onto the own offer goes out as a trade
// offer; the server's answer shows it and disables Accept for two seconds. The run waits until the button
// shows enabled, then accepts (the server refuses an accept that comes sooner); the server closes the trade
// and the laser leaves the ship window.
TEST(ClientEndToEnd, ATradeOffersTheDraggedItemAndAcceptsOnceTheButtonIsEnabled)
{
    TempFolder home;
    TestServerProcess server("trade");
    ASSERT_GT(server.Port(), 0);
    ClientProcess client(home, server.Port());
    ASSERT_TRUE(client.Started());
    ExpectLines(server, {"asked-for-globals", "trading"});
    Keyboard keyboard;
    ASSERT_TRUE(keyboard.Ready());
    keyboard.Focus();
    // The ship window in front, showing the unequipped items: the laser, then the ore.
    keyboard.Click(kTitleX, kTitleY);
    keyboard.Click(kUnequipX, kUnequipY);
    ASSERT_TRUE(WaitForRow(kFirstRowX, kFirstRowY, 300))
        << "the ship window shows no first row";
    // Selected by a click away from where the drag starts, so that the drag's press makes no double click.
    keyboard.Click(kFirstRowX - 100, kFirstRowY);
    keyboard.Drag(kFirstRowX, kFirstRowY, kOwnOfferX, kOwnOfferFirstRowY + 40);
    ExpectLines(server, {"offered 900"});
    keyboard.Click(kTradeTitleX, kTradeTitleY);
    ASSERT_TRUE(WaitForRow(kOwnOfferX, kOwnOfferFirstRowY, 200))
        << "the own offer shows no laser";
    ASSERT_TRUE(WaitForRow(kAcceptX, kAcceptY, 80))
        << "the Accept button stays disabled";
    keyboard.Click(kAcceptX, kAcceptY);
    ExpectLines(server, {"accepted", "traded"});
    EXPECT_TRUE(WaitForRow(kFirstRowX, kSecondRowY, 300, false))
        << "the ship window still lists two items";
    EXPECT_TRUE(RowShown(kFirstRowX, kFirstRowY, 300)) << "the ore left the ship window too";
    CloseAndExpectBothPassed(server, client);
}
