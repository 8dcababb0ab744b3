// The ship windows in the client program against the scripted test server: the transwarp window the server
// opens, with a jump confirmed and one abandoned, and the statistics window opened by its key.
#include "support/temp_folder.h"
#include "support/test_server_process.h"

#include <gtest/gtest.h>

#include "app/end_to_end/client_process.h"

namespace
{

// The transwarp window at its layout's place (transwarp.xml): its table's first two rows and the Warp button.
constexpr int kTranswarpLeft = 320;
constexpr int kTranswarpTop = 160;
constexpr int kRowX = kTranswarpLeft + 80;
constexpr int kFirstRowY = kTranswarpTop + 86;
constexpr int kSecondRowY = kTranswarpTop + 107;
constexpr int kWarpX = kTranswarpLeft + 165;
constexpr int kWarpY = kTranswarpTop + 288;

} // namespace

// Beta's row, Warp and Y send the jump with the server's echo value (the server checks both); Gamma's row,
// Warp and Escape send nothing (the next message is the statistics window's). The P key opens the statistics window, which reports
// itself open and asks for its tables once; the server's answers bring no further request.
TEST(ClientEndToEnd, TheTranswarpWindowJumpsOnlyOnYesAndTheStatisticsWindowAsksOnce)
{
    TempFolder home;
    TestServerProcess server("ship-windows");
    ASSERT_GT(server.Port(), 0);
    ClientProcess client(home, server.Port());
    ASSERT_TRUE(client.Started());
    ExpectLines(server, {"asked-for-globals", "in-alpha", "transwarp-up"});
    Keyboard keyboard;
    ASSERT_TRUE(keyboard.Ready());
    keyboard.Click(kRowX, kFirstRowY);
    keyboard.Click(kWarpX, kWarpY);
    keyboard.Stroke(XK_y);
    ExpectLines(server, {"jumping 4", "transwarp-again"});
    keyboard.Click(kRowX, kSecondRowY);
    keyboard.Click(kWarpX, kWarpY);
    keyboard.Stroke(XK_Escape);
    keyboard.Stroke(XK_p);
    ExpectLines(server, {"stats-asked", "stats-filled"});
    CloseAndExpectBothPassed(server, client);
}

namespace
{

// The slave order window at its layout's place (slave_orders.xml): the table's second row, Delete, Deactivate
// and OK.
constexpr int kOrdersLeft = 300;
constexpr int kOrdersTop = 120;
constexpr int kOrderRowX = kOrdersLeft + 80;
constexpr int kSecondOrderRowY = kOrdersTop + 107;
constexpr int kDeleteX = kOrdersLeft + 198;
constexpr int kDeleteY = kOrdersTop + 318;
constexpr int kDeactivateX = kOrdersLeft + 350;
constexpr int kDeactivateY = kOrdersTop + 290;
constexpr int kOrdersOkX = kOrdersLeft + 340;
constexpr int kOrdersOkY = kOrdersTop + 353;

} // namespace

// The server's order list opens the window; the Buy row deleted and Deactivate added after the jump, OK sends
// the list back (the server checks the orders and the extras it sent).
TEST(ClientEndToEnd, TheSlaveOrderWindowSendsTheEditedList)
{
    TempFolder home;
    TestServerProcess server("slave-orders");
    ASSERT_GT(server.Port(), 0);
    ClientProcess client(home, server.Port());
    ASSERT_TRUE(client.Started());
    ExpectLines(server, {"asked-for-globals", "in-alpha", "orders-up"});
    Keyboard keyboard;
    ASSERT_TRUE(keyboard.Ready());
    keyboard.Click(kOrderRowX, kSecondOrderRowY);
    keyboard.Click(kDeleteX, kDeleteY);
    keyboard.Click(kDeactivateX, kDeactivateY);
    keyboard.Click(kOrdersOkX, kOrdersOkY);
    ExpectLines(server, {"orders-sent"});
    CloseAndExpectBothPassed(server, client);
}
