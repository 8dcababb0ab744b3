// The store in the client program against the scripted test server: a purchase result held in its box with
// the mod table and the selected items, then the store opened and used as a player does.
#include "support/temp_folder.h"
#include "support/test_server_process.h"

#include <gtest/gtest.h>

#include "app/end_to_end/client_process.h"

#include <string>
#include <vector>

namespace
{

// Where the store's buttons are in the 1024 x 768 window, from the layouts: the store button at the top
// right (store_button.xml), the second popular item's Buy button on the home page and the conversion of 40
// Space Points (store.xml, the store 640 x 540 in the middle), and the purchase panel's Buy
// (store_purchase.xml, 480 x 328 in the middle).
constexpr int kStoreLeft = 512 - 320;
constexpr int kStoreTop = 384 - 270;
constexpr int kPurchaseLeft = 512 - 240;
constexpr int kPurchaseTop = 384 - 164;
constexpr int kStoreButtonX = 1024 - 76 + 36;
constexpr int kStoreButtonY = 8 + 18;
constexpr int kSecondPopularBuyX = kStoreLeft + 20 + 202 + 166;
constexpr int kSecondPopularBuyY = kStoreTop + 96 + 188 + 103;
constexpr int kConvert40X = kStoreLeft + 197;
constexpr int kConvert40Y = kStoreTop + 518;
constexpr int kConfirmX = kPurchaseLeft + 329;
constexpr int kConfirmY = kPurchaseTop + 304;

} // namespace

// A successful space-point purchase puts up the "Purchase Success" box: under it the client answers pings
// (the probes show the box and nothing of what waits) while the mod table, the selected items and a target
// from the server wait; Return
// closes it, the waiting messages come through (the station is targeted, the server checks it) and the probe
// shows the selected items and counts the mods.
// Then the store, as a player uses it: its button opens it, the second popular item's Buy button chooses
// Neurobound Augmenter Retrieval Module (id 2) and the purchase panel's Buy asks; Y buys it (the server
// checks the id) and the result's box shows. N and Escape on two more confirmations send nothing: the next
// message the server gets is the conversion of 40 Space Points answered Y, whose "Processing" box shows.
TEST(ClientEndToEnd, APurchaseBoxHoldsTheModTableUntilThePlayerClosesIt)
{
    TempFolder home;
    TestServerProcess server("mods-store");
    ASSERT_GT(server.Port(), 0);
    ClientProcess client(home, server.Port());
    ASSERT_TRUE(client.Started());
    ExpectLines(server, {"asked-for-globals", "objects", "control", "box-up"});
    // The mod table, the selected items and the target, then a ping: the pong comes first while the box holds
    // the rest back.
    ASSERT_EQ(server.ReadLine(), "held") << "the target came through while the box was up";
    Keyboard keyboard;
    ASSERT_TRUE(keyboard.Ready());
    keyboard.Stroke(XK_Return);
    ExpectLines(server, {"targeted 600", "mods", "store-data"});

    keyboard.Click(kStoreButtonX, kStoreButtonY);
    keyboard.Click(kSecondPopularBuyX, kSecondPopularBuyY);
    keyboard.Click(kConfirmX, kConfirmY);
    keyboard.Stroke(XK_y);
    ExpectLines(server, {"purchased 2", "purchase-box"});
    keyboard.Stroke(XK_Return);
    keyboard.Click(kConfirmX, kConfirmY);
    keyboard.Stroke(XK_n);
    keyboard.Click(kConfirmX, kConfirmY);
    keyboard.Stroke(XK_Escape);
    keyboard.Click(kConvert40X, kConvert40Y);
    keyboard.Stroke(XK_y);
    ExpectLines(server, {"converted 40", "converting", "conversion-box"});
    keyboard.Stroke(XK_Return);
    CloseAndExpectBothPassed(server, client);

    const std::string objects = " galaxy=3 objects=500:SOB_SPACESHIP:300,0 600:SOB_SPACEBASE:300,0 detached=";
    const std::string mods = "probe ship=500 docked=0" + objects + " selected=900,902 mods=3";
    std::vector<std::string> probes = ProbeLines(home);
    // The offer's window shows at the store's next frame after the offers came: the ping behind them may be
    // read in the same frame (the window not shown yet) or in a later one.
    if (probes.size() > 5 && probes[5] == mods + " shown=storeOfferDialog")
        probes[5] = mods;
    EXPECT_EQ(probes, (std::vector<std::string>{
                                    "probe ship=0 docked=0" + objects,
                                    "probe ship=500 docked=0" + objects,
                                    "probe ship=500 docked=0" + objects + " box=Purchase Success",
                                    "probe ship=500 docked=0" + objects + " box=Purchase Success",
                                    mods,
                                    mods,
                                    mods + " box=Purchase Success shown=storeDialog shown=storePurchaseDialog"
                                           " shown=storeOfferDialog",
                                    mods + " shown=storeDialog shown=storePurchaseDialog"
                                           " shown=storeSubProcessingDialog shown=storeOfferDialog",
                                    mods + " box=Purchase Success shown=storeDialog shown=storePurchaseDialog"
                                           " shown=storeSubProcessingDialog shown=storeOfferDialog",
                                }));
    const std::string log = ReadFile(home.File("settings/quorvane/quorvane.log"));
    EXPECT_EQ(log.find(" dropped at byte "), std::string::npos) << "a store or mod message was refused";
}
