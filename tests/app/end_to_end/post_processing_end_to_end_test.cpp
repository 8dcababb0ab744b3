// The post processor end to end: at the graphics level HIGH the client builds the shader chain one step
// per loading-screen frame, and its frames then go through the post processor; the game's own pointers
// are loaded with the hardware cursor off.
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include "app/end_to_end/client_process.h"

#include <filesystem>
#include <fstream>
#include <string>

TEST(ClientEndToEnd, AtHighTheChainIsBuiltWhileLoadingAndTheFramesGoThroughThePostProcessor)
{
    TempFolder home;
    const std::string settings = home.File("settings/quorvane/config/UserConfig.xml");
    std::filesystem::create_directories(std::filesystem::path(settings).parent_path());
    std::ofstream(settings) << "<?xml version=\"1.0\" ?>\n<config show_startup_options=\"0\" hardware_cursor=\"0\">"
                               "<device graphics_level=\"HIGH\"/><device graphics_level=\"HIGH\"/></config>\n";
    ClientProcess client(home, 0);
    ASSERT_TRUE(client.Started());
    ASSERT_TRUE(WaitForLog(home, "The 3D view is drawn through the post processor"));
    ASSERT_TRUE(CloseClientWindow());
    EXPECT_EQ(client.Wait(), 0);

    const std::string log = ReadFile(home.File("settings/quorvane/quorvane.log"));
    size_t at = 0;
    for (int step = 0; step <= 27; ++step)
    {
        at = log.find("Post processor step:" + std::to_string(step) + "\n", at);
        ASSERT_NE(at, std::string::npos) << "step " << step;
    }
    EXPECT_LT(at, log.find("The game is set up"));
    EXPECT_EQ(LogCount(home, "Post processor step:28"), 0u);
    EXPECT_EQ(LogCount(home, "The mouse pointers could not be read"), 0u);
    EXPECT_EQ(LogLinesWithSeverity(home, 'E').size(), 0u) << log;
}
