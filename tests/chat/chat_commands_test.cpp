/*
 * Types command lines into the chat through the fixture's Run and checks four results: the return
 * code, the lines shown, the packets sent and any client state the command changes. Client
 * services that a command reaches through a chat hook are swapped for lambdas that note their
 * arguments in a static variable. Hooks, login state, folders and settings are shared by the whole
 * process, so a test that changes them puts them back before it ends. Expected lines are compared
 * as a whole list in most places, so an extra or missing line fails as well as a wrong one.
 */
#include "chat_fixture.h"

#include "chat/chat_commands.h"

#include "core/config.h"
#include "core/profiler.h"
#include "game/lag_killer.h"
#include "services/client_folders.h"
#include "services/game_state.h"
#include "support/settings_on_disk.h"
#include "support/temp_folder.h"
#include "support/wire_bytes.h"

#include <map>

namespace
{

// Packet types as they stand in the header of a captured packet. They are written out here as
// numbers, so a type that changes in the client makes these tests fail.
constexpr uint8_t kTextMessage = 15;
constexpr uint8_t kHelpMessage = 50;
constexpr uint8_t kMuteMessage = 71;
constexpr uint8_t kLoginMessage = 74;
constexpr uint8_t kUnhateMessage = 90;

std::string Narrow(const std::wstring& text)
{
    // Each wide character is cut to one char, which keeps ASCII text intact and garbles anything
    // beyond it. The syntax lines compared here are plain ASCII.
    return {text.begin(), text.end()};
}

} // namespace

TEST_F(ChatTest, TheTableHoldsThe39CommandsWithTheirSyntaxLines)
{
    const auto& commands = chat::ChatCommands::Get()->Commands();
    EXPECT_EQ(commands.size(), 39u);
    // A sample of the table. The remaining commands are covered by the total of 39 and the count
    // of unlisted ones only, so a change to one of their syntax lines passes unnoticed here.
    const std::map<std::string, std::string> syntax = {
        {"say", "/say [text]"},
        {"help", "/help"},
        {"whisper", "/whisper <player> <message>"},
        {"search", "/search <galaxy>"},
        {"ignore", "/ignore <player>"},
        {"unignore", "/unignore <player>"},
        {"like", "/like <playername>"},
        {"setloginmsg", "/setloginmsg <message>"},
        {"muzzle", "/muzzle <player> <reason> [minutes]"},
        {"avoid", "/avoid <Galaxy Name>"},
        {"avoidteam", "/avoidteam <Galaxy Name>"},
        {"ap", "/ap <Galaxy Name>"},
        {"debug", "/debug <dump|megadump|testskin|net|memory|texreload>"},
        {"chatcolor", "/chatcolor <r> <g> <b> [r] [g] [b]"},
        {"LKL", "/LKL <value>"},
        {"GLKU", "/GLKU <value>"},
        {"LKC", "/LKC [value]"},
        {"EnableSkybox", "/EnableSkybox <Pregenerated Skybox Number>"},
        {"AdminAddSOB", "/AdminAddSOB <SOB Index number>"},
        {"AdminCheatTranswarp", "/AdminCheatTranswarp <item_ID> <gal_ID>"},
        {"AdminCheatTeleport", "/AdminCheatTeleport <x> <y>"},
        {"CountOwnedGals", "/CountOwnedGals <Layer>"},
        {"SelfMsg", "/SelfMsg"},
        {"Record", "/Record"},
    };
    for (const auto& [name, line] : syntax)
    {
        const chat::ChatCommand* command =
            chat::ChatCommands::Get()->Find(std::wstring(name.begin(), name.end()));
        // An assertion, because the next checks read through the pointer.
        ASSERT_NE(command, nullptr) << name;
        EXPECT_EQ(Narrow(command->GetSyntax()), line);
        EXPECT_EQ(command->owner, chat_);
    }
    // With 8 of the 39 commands unlisted, 31 are left for the help text.
    int unlisted = 0;
    for (const auto& [name, command] : commands)
        unlisted += command->listed ? 0 : 1;
    EXPECT_EQ(unlisted, 8);
    EXPECT_EQ(chat_->DefaultCommand(), chat::ChatCommands::Get()->Find(L"say"));
    // Lookup ignores case, and both spellings give the same object, which is also the command for
    // text without a slash.
    EXPECT_EQ(chat::ChatCommands::Get()->Find(L"SAY"), chat_->DefaultCommand());
}

TEST_F(ChatTest, HelpPreparesTheListedCommandsAndAsksTheServer)
{
    // The command shows nothing itself: it leaves its text in PendingHelpText and sends a request
    // whose payload is one zero byte.
    EXPECT_EQ(Run(L"/help"), 0);
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(Sent(), (std::vector<SentPacket>{{kHelpMessage, WireBytes().U8(0)}}));
    // A search with rfind from position 0 can match only at the very start, so this is a test for
    // a prefix. It also fixes which two commands open the list.
    EXPECT_EQ(
        PendingHelpText.rfind("Chat Command List:\n    /AlternativeTitle - Toggles the alternative title bar "
                              "(concept by the Tarnwick).\n    /ap <Galaxy Name> - ",
                              0),
        0u)
        << PendingHelpText;
    EXPECT_NE(PendingHelpText.find("    /whisper <player> <message> - Send a private message to a player.\n"),
              std::string::npos);
    // An unlisted command must not be given away by the help text, though it can still be run.
    EXPECT_EQ(PendingHelpText.find("muzzle"), std::string::npos);
}

TEST_F(ChatTest, SayCutsAt200AndEchoesWhileWhispersGoWhole)
{
    // Plain text goes to the focused channel, so the focus decides where the first echo appears.
    chat_->FocusChannel(L"All");
    const std::wstring longText(250, L'x');
    EXPECT_EQ(Run(longText), 0);
    EXPECT_EQ(Run(L"/whisper Zed " + longText), 0);
    // The short name runs the same command, and the quotes around the player's name are not sent.
    EXPECT_EQ(Run(L"/w \"Zed\" hello"), 0);
    const std::string cut(200, 'x');
    const std::string whole(250, 'x');
    // The first byte is 0 for talk in All and 3 for a whisper, which carries the receiver's name
    // after the text. Of the 250 characters typed, the spoken line keeps 200 and the whisper keeps
    // them all.
    EXPECT_EQ(Sent(), (std::vector<SentPacket>{{kTextMessage, WireBytes().U8(0).Str(cut)},
                                               {kTextMessage, WireBytes().U8(3).Str(whole).Str("Zed")},
                                               {kTextMessage, WireBytes().U8(3).Str("hello").Str("Zed")}}));
    ASSERT_EQ(Lines().size(), 3u);
    // The echo shows the cut text, so the player sees what was really sent. A whisper's echo goes
    // to the channel named after the receiver.
    EXPECT_EQ(Lines()[0], (ShownLine{"All", chat::kPlayerWhite, L" (Me) " + std::wstring(200, L'x')}));
    EXPECT_EQ(Lines()[2], (ShownLine{"Zed", chat::kPlayerWhite, L" (Me) hello"}));
}

TEST_F(ChatTest, WithoutAWritableChannelPlainTextIsRefusedAndServerCommandsGoOutOnChannelZero)
{
    chat_->FocusChannel(L"Event");
    // Event takes no text from the player: the line is refused with 1, no packet leaves and no
    // message is shown.
    EXPECT_EQ(Run(L"hello"), 1);
    // Commands meant for the server travel as ordinary text with their slash. They go out with
    // channel byte 0 whether the focus is on Event or on Trade.
    EXPECT_EQ(Run(L"/mc 42"), 0);
    chat_->FocusChannel(L"Trade");
    EXPECT_EQ(Run(L"/squadjoin 7"), 0);
    EXPECT_EQ(Sent(), (std::vector<SentPacket>{{kTextMessage, WireBytes().U8(0).Str("/mc 42")},
                                               {kTextMessage, WireBytes().U8(0).Str("/squadjoin 7")}}));
    EXPECT_TRUE(Lines().empty());
}

TEST_F(ChatTest, ModerationAndSocialCommandsSendTheirMessages)
{
    // Without a time the mute lasts 120 minutes. The highest time accepted is 129600, which is 90
    // days of 24 hours of 60 minutes.
    EXPECT_EQ(Run(L"/muzzle Zed spam"), 0);
    EXPECT_EQ(Run(L"/muzzle Zed spam 129600"), 0);
    EXPECT_EQ(Run(L"/muzzle Zed spam 129601"), 1);
    // This number does not fit in 64 bits. It must be refused like 129601 and like a word, not
    // wrap round to a time within the limit.
    EXPECT_EQ(Run(L"/muzzle Zed spam 99999999999999999999"), 1);
    EXPECT_EQ(Run(L"/muzzle Zed spam soon"), 1);
    // The login message is the raw rest of the line, so its quotes and double space survive. The
    // name given to /like is put together from its words with single spaces, so "Ann  Marie" is
    // sent as "Ann Marie".
    EXPECT_EQ(Run(L"/setloginmsg \"Welcome\"  all"), 0);
    EXPECT_EQ(Run(L"/like Ann  Marie"), 0);
    EXPECT_EQ(Sent(), (std::vector<SentPacket>{
                          {kMuteMessage, WireBytes().Str("Zed").I32(120).Str("spam")},
                          {kMuteMessage, WireBytes().Str("Zed").I32(129600).Str("spam")},
                          {kLoginMessage, WireBytes().U8(1).Str("\"Welcome\"  all")},
                          {kUnhateMessage, WireBytes().Str("Ann Marie")},
                      }));
    // One line for each of the three refused times; the accepted commands show nothing.
    ASSERT_EQ(Lines().size(), 3u);
    EXPECT_EQ(Lines()[0],
              (ShownLine{"", chat::kCommandRed,
                         L"The time parameter must be a value in minutes of at most 129600 (90 days)."}));
}

TEST_F(ChatTest, ColoursSelfMessagesAndSwitchesTellWhatTheyDid)
{
    // Static so that the lambda can use it without a capture, and cleared because it keeps its
    // content when the test is repeated in one process.
    static std::vector<std::pair<uint32_t, uint32_t>> frames;
    frames.clear();
    chat::GetChatHooks().setChatFrameColours = [](uint32_t first, uint32_t second)
    {
        frames.emplace_back(first, second);
        return true;
    };
    // Three numbers colour both parts: 10, 20 and 30 give 0xFF0A141E twice. Six give each part its
    // own colour, and the word x counts as 0, hence 0xFF040500. Four numbers are neither form, so
    // the command returns 1, shows its syntax and leaves the hook uncalled.
    EXPECT_EQ(Run(L"/chatcolor 10 20 30"), 0);
    EXPECT_EQ(Run(L"/chatcolor 1 2 3 4 5 x"), 0);
    EXPECT_EQ(Run(L"/chatcolor 1 2 3 4"), 1);
    chat::GetChatHooks().setChatFrameColours = nullptr;
    EXPECT_EQ(frames, (std::vector<std::pair<uint32_t, uint32_t>>{{0xFF0A141E, 0xFF0A141E},
                                                                  {0xFF010203, 0xFF040500}}));

    Run(L"/SelfMsg note one");
    Run(L"/selfmsg two");
    const bool title = AlternativeTitleBar;
    // Each switch is thrown twice, which shows both of its messages and leaves the global as it
    // was found.
    Run(L"/AlternativeTitle");
    EXPECT_NE(AlternativeTitleBar, title);
    Run(L"/AlternativeTitle");
    Run(L"/HideHuiMethod");
    Run(L"/HideHuiMethod");
    const uint32_t grey = chat::kInfoGrey;
    EXPECT_EQ(Lines(), (std::vector<ShownLine>{{"", chat::kWarningRed, L"/chatcolor <r> <g> <b> [r] [g] [b]"},
                                               {"Self", grey, L"note one"},
                                               {"Self", grey, L"two"},
                                               {"", grey, L"Enabled alternative title bar."},
                                               {"", grey, L"Disabled alternative title bar"},
                                               {"", grey, L"Ui hide will now be a toggle."},
                                               {"", grey, L"Ui hide is back to normal."}}));
}

TEST_F(ChatTest, TheGalaxyCommandsSayWhenTheyFindNothing)
{
    // The focus shows in the last expected line: /ap answers in the focused channel, while the
    // other three answer without one.
    chat_->FocusChannel(L"Galaxy");
    EXPECT_EQ(Run(L"/search Nowhere :x"), 1);
    EXPECT_EQ(Run(L"/avoid Nowhere"), 1);
    EXPECT_EQ(Run(L"/avoidteam Nowhere"), 1);
    EXPECT_EQ(Run(L"/ap Nowhere :12"), 1);
    EXPECT_EQ(Lines(), (std::vector<ShownLine>{
                           {"", chat::kCommandRed, L"Galaxy is not known."},
                           {"", chat::kCommandRed, L"Unable to find the galaxy."},
                           {"", chat::kCommandRed, L"Unable to find the galaxy."},
                           {"Galaxy", chat::kCommandRed, L"Unable to find the galaxy or space object."}}));
}

TEST_F(ChatTest, LagKillerCommandsStoreTheirValuesAndSaveOnlyWhileLoggedIn)
{
    static int saves = 0;
    saves = 0;
    // Counts the calls and reports success, as the count is above zero after the increment.
    chat::GetChatHooks().saveLagKiller = [] { return ++saves > 0; };
    const LagKillerState before = LagKiller;
    // The expected values show which limits a command sets: /LKU changes both maximums, while
    // /CLKL and /glkl change one minimum each. A number too large for 32 bits stops at INT32_MAX
    // and a word is stored as 0.
    Run(L"/LKU 5");
    EXPECT_EQ(LagKiller.logicMax, 5);
    EXPECT_EQ(LagKiller.fpsMax, 5);
    Run(L"/CLKL 99999999999");
    EXPECT_EQ(LagKiller.logicMin, INT32_MAX);
    Run(L"/glkl x");
    EXPECT_EQ(LagKiller.fpsMin, 0);
    EXPECT_EQ(saves, 0);
    // Until here no command has saved anything. From here each /LKC counts as one save, the one
    // with the unknown type included, which makes three.
    LoginState.store(kLoginStateInGame);
    // The override is capped, so 12 is stored and reported as 10. A negative value removes it and
    // brings back the default.
    Run(L"/LKC particles 12");
    Run(L"/LKC particles -3");
    Run(L"/LKC nosuchtype");
    LoginState.store(kLoginStateDisconnected);
    EXPECT_EQ(saves, 3);
    chat::GetChatHooks().saveLagKiller = nullptr;
    // The limits and the override are process-wide, so both are put back; -1 stands for no
    // override, as the /LKC line with -3 shows.
    LagKiller = before;
    SetLagKillerOverride(LagKillerTypeIndex("particles"), -1.0f);
    const uint32_t grey = chat::kInfoGrey;
    EXPECT_EQ(Lines(),
              (std::vector<ShownLine>{{"", grey, L"Lagkillers maximum is now 5"},
                                      {"", grey, L"Lagkiller for logicfps minimum is now 2147483647"},
                                      {"", grey, L"Lagkiller for fps minimum is now 0"},
                                      {"", grey, L"lag killer type 'particles' set at '10.000000'"},
                                      {"", grey, L"lag killer type 'particles' reset to default"},
                                      {"", chat::kWarningRed, L"Invalid lag killer type 'nosuchtype'"}}));
}

TEST_F(ChatTest, LkcAloneShowsItsUsageInTheBlackBox)
{
    static std::string shown;
    shown.clear();
    chat::GetChatHooks().showBlackBoxText = [](const std::string& text) { shown = text; };
    // Without an argument the command succeeds and hands its usage to the text box hook.
    EXPECT_EQ(Run(L"/LKC"), 0);
    chat::GetChatHooks().showBlackBoxText = nullptr;
    EXPECT_EQ(shown.rfind("This command is to manually override any different lagkiller type.\n", 0), 0u);
    EXPECT_NE(shown.find("Available types are:\n\n  \"gpureduce\" : That type is for reducing the quality"),
              std::string::npos);
    EXPECT_NE(shown.find("  \"noplayerdata\" : This block player nametag"), std::string::npos);
}

TEST_F(ChatTest, DiagnosticCommandsPrintTheirLines)
{
    const bool profiling = profiler::IsEnabled();
    // The messages depend on the profiler's state, so it starts switched off. /CP enables it and
    // then resets its data; /DP dumps and disables a running profiler but enables a stopped one.
    profiler::SetEnabled(false);
    Run(L"/CP");
    Run(L"/CP");
    Run(L"/DP");
    EXPECT_FALSE(profiler::IsEnabled());
    Run(L"/DP");
    EXPECT_TRUE(profiler::IsEnabled());
    profiler::SetEnabled(profiling);
    // This returns 1 without a line, which is why the expected list goes from the profiler
    // straight to the mega dumps.
    EXPECT_EQ(Run(L"/debug DUMP"), 1);
    EXPECT_EQ(Run(L"/debug megadump"), 0);
    // Run twice to see both messages and leave the detection as it was.
    EXPECT_EQ(Run(L"/debug bgdetect"), 0);
    EXPECT_EQ(Run(L"/debug bgdetect"), 0);
    // A name with a path in it is refused, so the command cannot reach outside the Skins folder.
    EXPECT_EQ(Run(L"/debug testskin ../secret.png"), 1);
    EXPECT_EQ(Run(L"/debug texreload"), 1) << "without the driver's reload";
    EXPECT_EQ(Run(L"/CountOwnedGals 1"), 1) << "without a ship";
    const uint32_t grey = chat::kInfoGrey;
    EXPECT_EQ(Lines(), (std::vector<ShownLine>{
                           {"", grey, L"Profiler is now enabled. /dp to dump and disable it."},
                           {"", grey, L"Profiler data reinitialized."},
                           {"", grey, L"Profiler data dumped to .log.* file and to screen."},
                           {"", grey, L"Profiler is now enabled. /dp again to dump and disable it."},
                           {"", 0u, L"Mega dumps enabled."},
                           {"", 0u, L"Disabled background state detection"},
                           {"", 0u, L"Enabled background state detection"},
                           {"", chat::kCommandRed, L"The skin must be a file name in the Skins folder."},
                           {"", chat::kCommandRed, L"Textures cannot be reloaded."}}));
    // Kept out of the list above because the amount differs from run to run; only the start of the
    // text and the 2000 mb limit are fixed.
    Run(L"/debug memory");
    ASSERT_FALSE(Lines().empty());
    EXPECT_EQ(Lines().back().text.rfind(L"Approximately ", 0), 0u);
    EXPECT_NE(Lines().back().text.find(L"/2000 mb available for the client."), std::wstring::npos);
}

TEST_F(ChatTest, RecordAndPlayReportWhatTheyCouldNotStart)
{
    // With a name these commands start something, and without one they stop it. A stop with
    // nothing running succeeds silently, so only the first two lines typed leave a message.
    EXPECT_EQ(Run(L"/Record ../elsewhere"), 1);
    EXPECT_EQ(Run(L"/Play no-such-recording-here"), 1);
    EXPECT_EQ(Run(L"/Record"), 0) << "nothing to stop";
    EXPECT_EQ(Run(L"/Play"), 0) << "nothing to stop";
    ASSERT_EQ(Lines().size(), 2u);
    EXPECT_EQ(Lines()[0], (ShownLine{"", chat::kCommandRed, L"BeginRecord error:Invalid record name."}));
    EXPECT_EQ(Lines()[1].text.rfind(L"Beginplay error:", 0), 0u) << Lines()[1];
    EXPECT_EQ(Lines()[1].colour, chat::kCommandRed);
}

TEST_F(ChatTest, SaveCommandsEditsTheSavedCommandsFileThroughTheTextEntry)
{
    TempFolder folder;
    const ClientFolders before = GetClientFolders();
    ClientFolders folders = before;
    folders.config = folder.File("");
    PublishClientFolders(folders);
    // The length is given because the text holds a NUL, at which a plain literal would end. The 18
    // characters are 10 up to the end of /CP, the NUL and 7 more; the text entry must show just
    // the first 10.
    WriteFile(folder.File("commands.txt"), std::string("/LKU 5\n/CP\0ignored", 18));
    static std::wstring opened;
    chat::GetChatHooks().openTextEntry = [](const std::wstring& caption, const std::wstring& text,
                                            ILogicHandler* target, const std::string& slot, int32_t lines,
                                            int32_t width)
    {
        // Joins all arguments into one string, so a single comparison covers the caption, text,
        // target, slot and size.
        opened = caption + L"|" + text + L"|" + (target != nullptr ? L"target" : L"none") + L"|" +
                 std::wstring(slot.begin(), slot.end()) + L"|" + std::to_wstring(lines) + L"x" +
                 std::to_wstring(width);
    };
    EXPECT_EQ(Run(L"/SaveCommands"), 0);
    chat::GetChatHooks().openTextEntry = nullptr;
    EXPECT_EQ(opened, L"Commands config|/LKU 5\n/CP|target|SavedCommandHandlerOk|15x700");
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0].text,
              L"Edit the command as you please then press ok. They will be executed every client start.");

    // Writes directly, without going through the text entry's answer. The new text replaces the
    // whole file, and an empty text leaves an empty file.
    EXPECT_TRUE(chatcmd::WriteSavedCommands(L"/SelfMsg hi\n"));
    EXPECT_EQ(ReadFile(folder.File("commands.txt")), "/SelfMsg hi\n");
    EXPECT_TRUE(chatcmd::WriteSavedCommands(L""));
    EXPECT_EQ(ReadFile(folder.File("commands.txt")), "");
    // This folder does not exist and is not created, so the write fails, returns false and tells
    // the player.
    folders.config = folder.File("missing/");
    PublishClientFolders(folders);
    EXPECT_FALSE(chatcmd::WriteSavedCommands(L"lost"));
    EXPECT_EQ(Lines().back(),
              (ShownLine{"", chat::kCommandRed, L"The commands could not be saved to config/commands.txt."}));
    // Put back while the temporary folder still exists, so the client is never left pointing at a
    // deleted one.
    PublishClientFolders(before);
}

TEST_F(ChatTest, TheSettingTogglesFlipAndWriteTheSettingsFileEachTime)
{
    TempFolder folder;
    Config config;
    // Load takes no path, so the file has to be saved first to give it something to read.
    ASSERT_TRUE(config.Save(folder.File("UserConfig.xml")));
    ASSERT_TRUE(config.Load()) << "the settings document of the file";
    PublishConfig(&config);
    // The start value is read, not assumed, and the expected messages below follow from it.
    const bool before = config.Settings().autoFinishCompleteMissions;
    Run(L"/toggleautocomplete");
    EXPECT_NE(config.Settings().autoFinishCompleteMissions, before);
    Run(L"/toggleautocomplete");
    EXPECT_EQ(config.Settings().autoFinishCompleteMissions, before);
    Run(L"/toggleitemsetdisplay");
    // The published pointer refers to a local object and must be withdrawn before that goes out of
    // scope.
    PublishConfig(nullptr);
    // Read from the file and not from memory, which shows that the toggle was saved.
    EXPECT_EQ(SettingOnDisk(folder.File("UserConfig.xml"), "showItemSetTooltipInfo"), "0");
    EXPECT_EQ(Lines(),
              (std::vector<ShownLine>{
                  {"", chat::kInfoGrey,
                   before ? L"Mission autocomplete turned off." : L"Mission autocomplete turned on."},
                  {"", chat::kInfoGrey,
                   before ? L"Mission autocomplete turned on." : L"Mission autocomplete turned off."},
                  {"", chat::kInfoGrey, L"Item Set Tooltip display set off."}}));
}
