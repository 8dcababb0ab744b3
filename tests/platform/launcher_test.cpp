#include "platform/launcher.h"

#include <gtest/gtest.h>

#include "support/log_capture.h"
#include "support/platform_doubles.h"
#include "support/temp_folder.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace
{

// Waits for a file that another process writes and renames into place when done.
bool WaitForFile(const std::string& path)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(path))
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(LauncherTest, PassesTheTargetAsOneUninterpretedArgument)
{
    TempFolder folder;
    const std::string opener = folder.File("opener");
    const std::string result = folder.File("arguments");
    // Writes each argument on a line of its own, then renames the file into place.
    WriteFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + result + ".part' && mv '" + result +
                          ".part' '" + result + "'\n");
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);

    const std::string target = "https://localhost/a b?c=1&d=$(touch " + folder.File("injected") + ");`true`";
    platform::ProgramLauncher launcher(opener);
    ASSERT_TRUE(launcher.Open(target));

    ASSERT_TRUE(WaitForFile(result));
    EXPECT_EQ(ReadFile(result), "1\n" + target + "\n");
    EXPECT_FALSE(std::filesystem::exists(folder.File("injected")));
}

TEST(LauncherTest, MissingProgramFailsWithALogLine)
{
    LogCapture log;
    platform::ProgramLauncher launcher("/nonexistent/opener");
    EXPECT_FALSE(launcher.Open("http://localhost/"));
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("/nonexistent/opener"), std::string::npos);
}

TEST(LauncherTest, ActiveLauncherIsTheSystemsUnlessOneIsInstalled)
{
    EXPECT_EQ(&platform::ActiveLauncher(), &platform::SystemLauncher());
    {
        RecordingLauncher recording;
        const ScopedActiveLauncher installed(recording);
        EXPECT_EQ(&platform::ActiveLauncher(), &recording);
    }
    EXPECT_EQ(&platform::ActiveLauncher(), &platform::SystemLauncher());
}

} // namespace
