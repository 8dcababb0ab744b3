#include "platform/process_start.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"
#include "support/wait_until.h"

#include <filesystem>

namespace
{

namespace fs = std::filesystem;

// Waits for a file that another process writes and renames into place when done.
bool WaitUntilExists(const std::string& path)
{
    return WaitUntil([&] { return fs::exists(path); });
}

// A program that writes its arguments and its working folder, one per line, into "started" beside it.
void WriteRecordingProgram(const std::string& path, const std::string& result)
{
    WriteFile(path, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" \"$(pwd -P)\" > '" + result + ".part' && mv '" +
                        result + ".part' '" + result + "'\n");
    fs::permissions(path, fs::perms::owner_all);
}

} // namespace

TEST(ProgramStarterTest, StartsTheFileWithItsArgumentsInTheWorkingFolder)
{
    TempFolder install;
    TempFolder elsewhere;
    const std::string program = install.File("refitter.exe");
    const std::string result = elsewhere.File("started");
    WriteRecordingProgram(program, result);

    ASSERT_TRUE(platform::SystemProgramStarter().Start(program, {"-autostart"},
                                                       fs::canonical(install.File("")).string()));
    ASSERT_TRUE(WaitUntilExists(result));
    EXPECT_EQ(ReadFile(result), program + "\n-autostart\n" + fs::canonical(install.File("")).string() + "\n");
}

TEST(ProgramStarterTest, OnlyAnExistingExecutableFileNamedByAnAbsolutePathIsStarted)
{
    TempFolder install;
    const std::string result = install.File("started");
    const std::string program = install.File("refitter.exe");
    WriteRecordingProgram(program, result);
    const std::string plain = install.File("plain.exe");
    WriteFile(plain, "#!/bin/sh\ntouch '" + result + "'\n");
    fs::permissions(plain, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directory(install.File("folder.exe"));

    platform::ProgramStarter& starter = platform::SystemProgramStarter();
    const fs::path before = fs::current_path();
    fs::current_path(install.File(""));
    // Relative names would be looked for in the working folder (or through PATH): never.
    EXPECT_FALSE(starter.Start("refitter.exe", {}, install.File("")));
    EXPECT_FALSE(starter.Start("./refitter.exe", {}, install.File("")));
    fs::current_path(before);
    EXPECT_FALSE(starter.Start("", {}, install.File("")));
    EXPECT_FALSE(starter.Start(install.File("missing.exe"), {}, install.File("")));
    EXPECT_FALSE(starter.Start(plain, {}, install.File("")));
    EXPECT_FALSE(starter.Start(install.File("folder.exe"), {}, install.File("")));
    // A program started after the refused ones has run to its end: one of them, had it been started, would
    // have had as long to write its file.
    const std::string marker = install.File("marker");
    WriteRecordingProgram(install.File("later.exe"), marker);
    ASSERT_TRUE(starter.Start(install.File("later.exe"), {}, install.File("")));
    ASSERT_TRUE(WaitUntilExists(marker));
    EXPECT_FALSE(fs::exists(result));
}

TEST(ProgramStarterTest, TheActiveStarterIsTheSystemsUnlessOneIsInstalled)
{
    struct Refusing final : platform::ProgramStarter
    {
        bool Start(const std::string&, const std::vector<std::string>&, const std::string&) override
        {
            return false;
        }
    } refusing;
    EXPECT_EQ(&platform::ActiveProgramStarter(), &platform::SystemProgramStarter());
    platform::SetActiveProgramStarter(&refusing);
    EXPECT_EQ(&platform::ActiveProgramStarter(), &refusing);
    platform::SetActiveProgramStarter(nullptr);
    EXPECT_EQ(&platform::ActiveProgramStarter(), &platform::SystemProgramStarter());
}
