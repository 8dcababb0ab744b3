// The station's service pages in the client program against the scripted test server, used as a player
// uses them: an order from the Construction page of a base the players run, a tow from the Towing page of a
// station no player runs, and credits moved from the Control page and a ship sold from the Ships page of a
// player's base.
#include "support/temp_folder.h"
#include "support/test_server_process.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include "app/end_to_end/client_process.h"

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace
{

// Where the controls are in the 1024 x 768 window, from station.xml and the pages' layouts: the station
// window at (120, 60), its tab row (8, 30) 22 px high and its undock button (482, 466, 632, 490); each page
// at (12, 60) in it. The tabs of a base the player controls with construction: General, Trade, Control,
// Items, Construction (its centre 332 px into the window), Storage, Ships, Bulletin Board; of a station no
// player runs: General, Trade, Storage, Ships, Towing (its centre 309 px in).
constexpr int kTabsY = 60 + 30 + 11;
constexpr int kConstructionTabX = 120 + 332;
constexpr int kTowingTabX = 120 + 309;
constexpr int kUndockX = 120 + 557;
constexpr int kUndockY = 60 + 478;
// The first rows of the blueprints table (8, 56) and of the towing table (8, 256), a header row above them
// and rows 21 px high.
constexpr int kRowX = 120 + 12 + 8 + 100;
constexpr int kFirstBlueprintY = 60 + 60 + 56 + 21 + 10;
constexpr int kFirstTowableY = 60 + 60 + 256 + 21 + 10;

// The tabs of a player's base the player controls, without trade bay, colony or construction: General,
// Control (its centre 123 px into the window), Items, Ships (246 px in), Bulletin Board. The Control page's
// "Credits to Base" button at (470, 88, 608, 112); the Ships page's ship table at (8, 60) with rows as above
// and its "Sell Ship" button at (8, 362, 148, 386).
constexpr int kControlTabX = 120 + 123;
constexpr int kShipsTabX = 120 + 246;
constexpr int kCreditsToBaseX = 120 + 12 + 539;
constexpr int kCreditsToBaseY = 60 + 60 + 100;
constexpr int kFirstShipY = 60 + 60 + 60 + 21 + 10;
constexpr int kSecondShipY = kFirstShipY + 21;
constexpr int kSellShipX = 120 + 12 + 78;
constexpr int kSellShipY = 60 + 60 + 374;
// The strips looked at for a text: across a row's first columns, and inside a button's frame.
constexpr int kRowStripWidth = 180;
constexpr int kButtonStripWidth = 120;

// Whether a text is drawn in the strip of width x 9 px around that point (grey rows' text is 150 at its
// brightest, the table's lines 51).
bool TextAt(int x, int y, int width)
{
    const std::vector<uint8_t> rgb = WindowPixels(x - width / 2, y - 4, width, 9);
    int light = 0;
    for (std::size_t at = 0; at + 2 < rgb.size(); at += 3)
        light += std::max({rgb[at], rgb[at + 1], rgb[at + 2]}) >= 120 ? 1 : 0;
    return light >= 20;
}

// Waits until a text shows around that point, or until it has gone.
bool TextShown(int x, int y, int width, bool shown = true)
{
    return WaitUntil([x, y, width, shown] { return TextAt(x, y, width) == shown; }, std::chrono::seconds(30),
                     std::chrono::milliseconds(20));
}

// Waits until the row at that height shows the flown ship's green text (no other page draws that green).
bool FlownShipRowShown(int y)
{
    return WaitUntil(
        [y]
        {
            const std::vector<uint8_t> rgb = WindowPixels(kRowX - kRowStripWidth / 2, y - 4, kRowStripWidth, 9);
            int green = 0;
            for (std::size_t at = 0; at + 2 < rgb.size(); at += 3)
                green += rgb[at + 1] >= 200 && rgb[at] < 150 && rgb[at + 2] < 150 ? 1 : 0;
            return green >= 20;
        },
        std::chrono::seconds(30), std::chrono::milliseconds(20));
}

// Waits until the row at that height shows its text.
bool RowShown(int y)
{
    return TextShown(kRowX, y, kRowStripWidth);
}

} // namespace

// Docked with control at a base its players run, the Construction page lists the base's blueprint; its
// double click asks "How many to build?" and Return takes the prompt's 1 (the server checks the order).
// Undocked and docked at a station no player runs, the Towing page lists a ship elsewhere; its double click
// tows it and asks for the list again (the server checks both).
TEST(ClientEndToEnd, AnOrderFromTheConstructionPageAndATowFromTheTowingPage)
{
    TempFolder home;
    TestServerProcess server("player-base-building");
    ASSERT_GT(server.Port(), 0);
    ClientProcess client(home, server.Port());
    ASSERT_TRUE(client.Started());
    ExpectLines(server, {"asked-for-globals", "objects", "control", "docked-base"});
    Keyboard keyboard;
    ASSERT_TRUE(keyboard.Ready());
    keyboard.Click(kConstructionTabX, kTabsY);
    ExpectLines(server, {"blueprints-listed"});
    ASSERT_TRUE(RowShown(kFirstBlueprintY)) << "the blueprints table shows no first row";
    keyboard.DoubleClick(kRowX, kFirstBlueprintY);
    keyboard.Stroke(XK_Return);
    ExpectLines(server, {"ordered"});
    keyboard.Click(kUndockX, kUndockY);
    ExpectLines(server, {"docked-station"});
    keyboard.Click(kTowingTabX, kTabsY);
    ExpectLines(server, {"towables-listed"});
    ASSERT_TRUE(RowShown(kFirstTowableY)) << "the towing table shows no first row";
    keyboard.DoubleClick(kRowX, kFirstTowableY);
    ExpectLines(server, {"towed"});
    CloseAndExpectBothPassed(server, client);
    const std::string log = ReadFile(home.File("settings/quorvane/quorvane.log"));
    EXPECT_EQ(log.find(" dropped at byte "), std::string::npos) << "a station message was refused";
}

// Docked with control at a player's base, the Control page's "Credits to Base" opens the quantity prompt:
// "5000" and Return move 5000 credits to the base (the server checks CSMxferfunds; digits only, as the
// letter keys also run their key actions, "k" targeting). The Ships page lists the player's second ship;
// with its row clicked, "Sell Ship" asks, Return answers Yes and the server checks CSMsellship; its answer
// takes the ship off the base, and the row goes. Each click waits for what it clicks: the button's caption,
// the flown ship's green row.
TEST(ClientEndToEnd, CreditsMovedFromTheControlPageAndAShipSoldFromTheShipsPage)
{
    TempFolder home;
    TestServerProcess server("player-base-control");
    ASSERT_GT(server.Port(), 0);
    ClientProcess client(home, server.Port());
    ASSERT_TRUE(client.Started());
    ExpectLines(server, {"asked-for-globals", "objects", "docked-base"});
    Keyboard keyboard;
    ASSERT_TRUE(keyboard.Ready());
    keyboard.Click(kControlTabX, kTabsY);
    ASSERT_TRUE(TextShown(kCreditsToBaseX, kCreditsToBaseY, kButtonStripWidth))
        << "the control page shows no credits button";
    keyboard.Click(kCreditsToBaseX, kCreditsToBaseY);
    keyboard.Type("5000");
    keyboard.Stroke(XK_Return);
    ExpectLines(server, {"transferred"});
    keyboard.Click(kShipsTabX, kTabsY);
    ASSERT_TRUE(FlownShipRowShown(kFirstShipY)) << "the ships page shows no flown ship";
    ASSERT_TRUE(RowShown(kSecondShipY)) << "the ships table shows no second row";
    keyboard.Click(kRowX, kSecondShipY);
    keyboard.Click(kSellShipX, kSellShipY);
    keyboard.Stroke(XK_Return);
    ExpectLines(server, {"sold"});
    EXPECT_TRUE(TextShown(kRowX, kSecondShipY, kRowStripWidth, false)) << "the sold ship stays in the table";
    CloseAndExpectBothPassed(server, client);
    const std::string log = ReadFile(home.File("settings/quorvane/quorvane.log"));
    EXPECT_EQ(log.find(" dropped at byte "), std::string::npos) << "a station message was refused";
}
