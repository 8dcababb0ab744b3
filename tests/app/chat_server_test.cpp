// The chat against the scripted test server, in process: lines from the server reach their channels, the
// player's saved commands run, a whisper and the help command reach the server, and the server's help answer
// reaches the black box window after the chat's own command list.
#include "app/client_hooks.h"
#include "chat/chat.h"
#include "chat/chat_hooks.h"
#include "chat/chat_set_up.h"
#include "managers/black_box_manager.h"
#include "messages/message_catalogue.h"
#include "net/protocol.h"
#include "services/game_values.h"
#include "services/logic_manager.h"

#include "support/temp_folder.h"
#include "support/test_server_process.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{

// Stands in for the black box window: registered under the manager's name, it keeps each text it
// is told to show.
class RecordingBlackBox final : public managers::BlackBoxManager
{
public:
    void ShowText(const std::string& text) override { shown.push_back(text); }
    std::vector<std::string> shown;
};

// Turns each added line into one string, the channel's name and then a colon before each token, so
// "All: (Ann) hi all" is the channel All with a single token that begins with a space.
class ChannelLines : public sigslot::has_slots<>
{
public:
    void OnLine(chat::ChatChannel* channel, const chat::TextTokens& tokens, int&)
    {
        std::string line = channel != nullptr ? std::string(channel->name.begin(), channel->name.end()) : "";
        for (const qvgui::QVGUITextToken& token : tokens)
            line += ":" + std::string(token.text.c_str(), token.text.c_str() + token.text.size());
        lines.push_back(line);
    }
    std::vector<std::string> lines;
};

std::vector<uint32_t> frameColours;

} // namespace

// The server's script and the test advance in step: each ReadLine waits for the server to report a
// stage before the client reads or sends more.
TEST(ChatAgainstTheServer, LinesWhispersSavedCommandsAndTheHelpAnswer)
{
    TestServerProcess server("chat");
    ASSERT_GT(server.Port(), 0);
    chat::ChatSetUp(nullptr);
    InstallServerMessages();
    InstallChatHooks();
    // Set after InstallChatHooks, so that nothing installed there can replace it.
    chat::GetChatHooks().setChatFrameColours = [](uint32_t first, uint32_t second)
    {
        frameColours = {first, second};
        return true;
    };
    LogicManager logic;
    LogicManager::SetLogicManager(&logic);
    RecordingBlackBox blackBox;
    logic.RegisterHandler(managers::BlackBoxManager::kName, &blackBox);
    chat::Chat& chat = *chat::Chat::Get();
    ChannelLines lines;
    chat.line_added.connect(&lines, &ChannelLines::OnLine);

    TempFolder folder;
    std::ofstream(folder.File("commands.txt")) << "/chatcolor 10 20 30\n";
    EXPECT_EQ(chat::RunCommandFile(folder.File("commands.txt")), 1);
    // 10, 20 and 30 are 0A, 14 and 1E in hexadecimal, behind a full alpha of FF. The command names
    // one colour, and both frame colours get it.
    EXPECT_EQ(frameColours, (std::vector<uint32_t>{0xFF0A141E, 0xFF0A141E}));

    QuorvaneProtocol protocol;
    ASSERT_TRUE(protocol.Open("127.0.0.1", server.Port(), true, "", ""));
    EXPECT_EQ(server.ReadLine(), "asked-for-globals");
    EXPECT_EQ(server.ReadLine(), "lines-sent");
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            // Incoming lines reach the chat only while this is called, so the wait has to keep
            // reading and not just sleep.
            protocol.ReadIncomingData();
            return lines.lines.size() >= 2;
        }));
    EXPECT_EQ(lines.lines, (std::vector<std::string>{"All: (Ann) hi all", "Zed: (Zed) psst"}));

    EXPECT_EQ(chat.RunCommandLine(L"/w Zed hello"), 0);
    EXPECT_EQ(server.ReadLine(), "whispered");
    EXPECT_EQ(chat.RunCommandLine(L"/help"), 0);
    EXPECT_EQ(server.ReadLine(), "help-answered");
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            protocol.ReadIncomingData();
            return !blackBox.shown.empty();
        }));
    // Finding the heading at position 0 makes this a test of how the text starts: the chat's own
    // list comes before the server's answer.
    EXPECT_EQ(blackBox.shown.front().rfind("Chat Command List:\n", 0), 0u);
    EXPECT_NE(blackBox.shown.front().find("Server commands: /mc"), std::string::npos);
    EXPECT_TRUE(PendingHelpText.empty());

    protocol.Logout();
    EXPECT_EQ(server.ReadLine(), "passed");
    EXPECT_EQ(server.Wait(), 0);
    chat::GetChatHooks().setChatFrameColours = nullptr;
    // The black box is local to this test, so it is taken out of the logic manager before either
    // is destroyed.
    logic.UnregisterHandler(managers::BlackBoxManager::kName, &blackBox);
    LogicManager::SetLogicManager(nullptr);
    chat::ChatTearDown();
}
