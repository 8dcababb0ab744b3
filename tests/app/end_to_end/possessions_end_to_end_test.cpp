// The player's possessions from the scripted test server: the client keeps what the reports list and marks
// the list complete at its end; the items the server selects on the player's ship. The probe after each
// step shows them.
#include "app/end_to_end/client_process.h"
#include "support/temp_folder.h"
#include "support/test_server_process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Two reports (the second without pairs), the end of the list, then the player's ship and its selected items.
TEST(ClientEndToEnd, ThePossessionsTheServerReportsAreKeptUntilTheListIsCompleteAndItsSelectionOnTheShip)
{
    TempFolder home;
    TestServerProcess server("possessions");
    ASSERT_GT(server.Port(), 0);
    ClientProcess client(home, server.Port());
    ASSERT_TRUE(client.Started());
    ExpectLines(server, {"asked-for-globals", "reports", "complete", "selected"});
    CloseAndExpectBothPassed(server, client);
    const std::string world = "probe ship=0 docked=0 galaxy=0 objects= detached=";
    const std::string properties = " properties=77:2:Outpost{crew=12,hull=90} 78:3:Drone{}";
    EXPECT_EQ(ProbeLines(home),
              (std::vector<std::string>{
                  world + properties + " property-list=open",
                  world + properties + " property-list=complete",
                  "probe ship=500 docked=0 galaxy=0 objects=500:SOB_SPACESHIP:0,0 detached=" + properties +
                      " property-list=complete selected=3,7",
              }));
    const std::string log = ReadFile(home.File("settings/quorvane/quorvane.log"));
    EXPECT_EQ(log.find(" dropped at byte "), std::string::npos) << "a possessions message was refused";
}
