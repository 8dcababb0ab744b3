#include "settings.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace refitter;

TEST(RefitterSettings, ProfileReading)
{
    std::istringstream in("; a comment\n"
                          "[Other]\nurl=elsewhere\n"
                          "  [ refitter ]  \n"
                          "  URL  =   \"quoted value\"  \n"
                          "url = second\n"
                          "; url = commented\n"
                          "Check_Access='0'\n"
                          "cowbell=\"more\n"
                          "no equals sign\n"
                          "empty=\n"
                          "[REFITTER]\n"
                          "cowbell = later\n"
                          "spaced key = x ; not a comment\n");
    const std::map<std::string, std::string> keys = ReadProfileSection(in, "Refitter");
    const std::map<std::string, std::string> expected = {
        {"url", "quoted value"}, {"check_access", "0"}, {"cowbell", "\"more"}, {"empty", ""},
        {"spaced key", "x ; not a comment"}};
    EXPECT_EQ(keys, expected);
}

TEST(RefitterSettings, ExactValues)
{
    struct Case
    {
        std::string ini;
        std::optional<std::string> address;
        bool compatibility, access;
        int cowbell;
    };
    const std::vector<Case> cases = {
        {"", std::nullopt, false, true, 0},
        {"url=   \nurl=x", std::nullopt, false, true, 0}, // the first one counts, and it is empty
        {"url= public ", "public", false, true, 0},
        {"check_compatibility=1\ncheck_access=0\ncowbell=more", std::nullopt, true, false, 1},
        {"check_compatibility=true\ncheck_access=false", std::nullopt, true, false, 0},
        {"check_compatibility=yes\ncheck_access=FALSE\ncowbell=More", std::nullopt, false, true, 0},
        {"check_compatibility=TRUE\ncheck_access=no", std::nullopt, false, true, 0},
    };
    for (const Case& each : cases)
    {
        TempFolder folder;
        WriteFile(folder.File("refitter.ini"), "[Refitter]\n" + each.ini + "\n");
        RefitterSettings settings;
        EXPECT_TRUE(readSettings(folder.File(""), settings));
        EXPECT_EQ(settings.serverAddress, each.address) << each.ini;
        EXPECT_EQ(settings.checkCompatibility, each.compatibility) << each.ini;
        EXPECT_EQ(settings.checkAccess, each.access) << each.ini;
        EXPECT_EQ(settings.cowbell, each.cowbell) << each.ini;
    }
    TempFolder empty;
    RefitterSettings settings;
    EXPECT_FALSE(readSettings(empty.File(""), settings));
    EXPECT_FALSE(settings.serverAddress);
}

TEST(RefitterSettings, ChannelTable)
{
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {std::nullopt, QV_PATCH_HOST_PUBLIC ":30030"},
        {"public", QV_PATCH_HOST_PUBLIC ":30030"},
        {"beta", QV_PATCH_HOST_BETA ":30032"},
        {"Public", "Public"},
        {"patch.example:31000", "patch.example:31000"},
    };
    for (const auto& [address, loaded] : cases)
    {
        RefitterSettings settings;
        settings.serverAddress = address;
        loadServerAddress(settings);
        EXPECT_EQ(settings.serverAddress, loaded);
    }
}

TEST(RefitterSettings, AutostartAnywhereInTheCommandLine)
{
    const std::pair<std::vector<std::string>, bool> cases[] = {
        {{"refitter"}, false},
        {{"refitter", "-autostart"}, true},
        {{"refitter", "x", "--autostarted"}, true},
        {{"refitter", "-AUTOSTART"}, false},
        {{"refitter", "-auto", "start"}, false},
    };
    for (const auto& [arguments, autostart] : cases)
    {
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        EXPECT_EQ(HasAutostart(int(argv.size()), argv.data()), autostart);
    }
}

TEST(RefitterSettings, CommandLineArgumentsAreAutostartOrHelp)
{
    struct Case
    {
        std::vector<std::string> arguments;
        bool help;
        std::optional<std::string> unknown;
    };
    const Case cases[] = {
        {{}, false, {}},
        {{"-autostart"}, false, {}},
        {{"x-autostarty"}, false, {}},
        {{"--help"}, true, {}},
        {{"-h", "-autostart"}, true, {}},
        {{"--frob", "-autostart"}, false, "--frob"},
        {{"-autostart", "extra", "-x"}, false, "extra"},
        {{"-Autostart"}, false, "-Autostart"},
        {{"-help", "--help"}, true, "-help"},
    };
    for (const Case& each : cases)
    {
        std::vector<char*> argv{const_cast<char*>("refitter")};
        for (const std::string& argument : each.arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        const CommandLine command = ParseCommandLine(int(argv.size()), argv.data());
        EXPECT_EQ(command.autostart, HasAutostart(int(argv.size()), argv.data()));
        EXPECT_EQ(command.help, each.help);
        EXPECT_EQ(command.unknown, each.unknown);
    }
    EXPECT_EQ(UsageText("refitter.exe").rfind("Usage: refitter.exe [-autostart]\n", 0), 0u);
}

TEST(RefitterSettings, ModulePathKinds)
{
    const std::string full = getModulePath(0);
    ASSERT_FALSE(full.empty());
    EXPECT_EQ(full.front(), '/');
    EXPECT_EQ(getModulePath(2) + getModulePath(1), full);
    EXPECT_EQ(getModulePath(2).back(), '/');
    EXPECT_EQ(getModulePath(1), "patcher_tests");
}

TEST(RefitterSettings, InternalErrorText)
{
    EXPECT_EQ(InternalErrorText("Failed to start the game.", 0),
              "The updater encountered an internal error:\nFailed to start the game.\n");
    EXPECT_EQ(InternalErrorText("x", ENOENT),
              "The updater encountered an internal error:\nx\nLast system error:\nNo such file or directory\n\n");
    EXPECT_EQ(InternalErrorText(std::string(20000, 'y'), 0).size(), 16383u);
    // The text alone: the box's title is no line of it.
    EXPECT_EXIT(
        {
            errno = 0;
            internalErrorBox("Failed to restart the %s.", "patcher");
        },
        testing::ExitedWithCode(1),
        "^The updater encountered an internal error:\nFailed to restart the patcher.\n$");
}
