// The chat end to end: the client program against the scripted test server's "chat-client" scenario. After
// the login the server's lines reach their channels and the chat window (the whisper's item link asks the
// server for its rarity), the player's saved commands ran at the start, and lines typed into the chat
// window's input line (from the test's chat lines file, one after each answered ping) reach the server: a
// whisper and the help command, whose answer the server then sends.
#include "support/temp_folder.h"
#include "support/test_server_process.h"

#include <gtest/gtest.h>

#include "app/end_to_end/client_process.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

TEST(ClientEndToEnd, ChatLinesReachTheirChannelsAndTypedCommandsReachTheServer)
{
    TempFolder home;
    const std::string commands = home.File("settings/quorvane/config/commands.txt");
    std::filesystem::create_directories(std::filesystem::path(commands).parent_path());
    std::ofstream(commands) << "/chatcolor 10 20 30\n";
    std::ofstream(home.File("typed.txt")) << "/w Zed hello\n/help\n";
    TestServerProcess server("chat-client");
    ASSERT_GT(server.Port(), 0);
    ClientProcess client(home, server.Port(), QV_DATA_DIR, "",
                         {"ALSOFT_DRIVERS=null", "QUORVANE_TEST_CHAT_LINES=" + home.File("typed.txt")});
    ASSERT_TRUE(client.Started());
    ExpectLines(server, {"asked-for-globals", "lines", "whispered", "help-answered"});
    CloseAndExpectBothPassed(server, client);

    EXPECT_EQ(LogCount(home, "commands.txt: \"/chatcolor 10 20 30\" gave"), 1u) << "the saved command ran";
    EXPECT_EQ(
        LogLinesStartingWith(home, "chat"),
        (std::vector<std::string>{"chat [All] (Ann) hi all", "chat [Zed] (Zed) psst [Ion Cannon]",
                                  "chat [Zed]hello", "chat typed \"/w Zed hello\" into the input line",
                                  "chat typed \"/help\" into the input line"}));
    // The whisper opened the "Zed" tab, whose lines (the rarity answer in, the typed whisper echoed) the
    // window shows.
    const std::vector<std::string> shown = LogLinesStartingWith(home, "shown in the chat window");
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "shown in the chat window (Zed):  (Zed) psst [Ion Cannon] | hello");
}
