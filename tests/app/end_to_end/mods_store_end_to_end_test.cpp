// The store's purchase result, the mod table and the selected items in the client program against the scripted
// test server.
#include "support/temp_folder.h"
#include "support/test_server_process.h"

#include <gtest/gtest.h>

#include "app/end_to_end/client_process.h"

#include <string>
#include <vector>

// A successful space-point purchase puts up the "Purchase Success" box: under it the client answers pings
// (the probes show the box and nothing of what waits) while the mod table, the selected items and a target
// from the server wait; Return
// closes it, the waiting messages come through (the station is targeted, the server checks it) and the probe
// shows the selected items and counts the mods.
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
    ExpectLines(server, {"targeted 600", "mods"});
    CloseAndExpectBothPassed(server, client);
    const std::string objects = " galaxy=3 objects=500:SOB_SPACESHIP:300,0 600:SOB_SPACEBASE:300,0 detached=";
    EXPECT_EQ(ProbeLines(home), (std::vector<std::string>{
                                    "probe ship=0 docked=0" + objects,
                                    "probe ship=500 docked=0" + objects,
                                    "probe ship=500 docked=0" + objects + " box=Purchase Success",
                                    "probe ship=500 docked=0" + objects + " box=Purchase Success",
                                    "probe ship=500 docked=0" + objects + " selected=900,902 mods=3",
                                }));
    const std::string log = ReadFile(home.File("settings/quorvane/quorvane.log"));
    EXPECT_EQ(log.find(" dropped at byte "), std::string::npos) << "a store or mod message was refused";
}
