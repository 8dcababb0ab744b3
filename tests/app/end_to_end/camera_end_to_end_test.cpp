// The game camera end to end: the client against the scripted test server's "camera" scenario, which moves
// the player's ship; the camera's probe line shows where the camera looks, and the zoom key's distance is in
// the settings the client saves.
#include "support/settings_on_disk.h"
#include "support/temp_folder.h"
#include "support/test_server_process.h"

#include <gtest/gtest.h>

#include "app/end_to_end/client_process.h"

#include <string>
#include <vector>

TEST(ClientEndToEnd, TheCameraFollowsThePlayersShipAndTheZoomKeysDistanceIsSaved)
{
    TempFolder home;
    TestServerProcess server("camera");
    ASSERT_GT(server.Port(), 0);
    ClientProcess client(home, server.Port());
    ASSERT_TRUE(client.Started());
    ExpectLines(server, {"asked-for-globals", "ship", "followed 0,0", "moved", "followed 1000,0", "moved",
                         "followed -400,300"});
    Keyboard keyboard;
    ASSERT_TRUE(keyboard.Ready());
    // Zoom in from the default distance of 1000.
    keyboard.Stroke(XK_Page_Up);
    CloseAndExpectBothPassed(server, client);

    const std::vector<std::string> lines = LogLinesStartingWith(home, "camera");
    // On a failure, what the world held at each ping.
    std::string probes;
    for (const std::string& line : LogLinesStartingWith(home, "probe"))
        probes += line + "\n";
    SCOPED_TRACE(probes);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[1], "camera target=0,0 zoom=1000");
    EXPECT_EQ(lines[3], "camera target=1000,0 zoom=1000");
    EXPECT_EQ(lines[5], "camera target=-400,300 zoom=1000");
    const std::string saved =
        SettingOnDisk(home.File("settings/quorvane/config/UserConfig.xml"), "camera_distance");
    EXPECT_NEAR(std::stod(saved), 666.6667, 1e-3) << saved;
}
