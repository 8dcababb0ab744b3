// The updater's start-up and end: the install-folder check, the crash handler and the exit actions, each
// in a child process where it ends the program.
#include "access_check.h"
#include "crash_handler.h"
#include "patcher.h"
#include "patcher_fixture.h"
#include "patcher_presenter.h"
#include "settings.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>

using namespace refitter;

namespace
{

// A folder that cannot be written, for a user who may or may not be root (CI runs as root).
class FakeFolderAccess : public FolderAccess
{
public:
    FakeFolderAccess(bool writable, bool administrator) : writable_(writable), administrator_(administrator) {}
    bool testWriteAccess(const std::string&) override
    {
        ++tests;
        return writable_;
    }
    bool isAdministrator() override { return administrator_; }
    int repairFolderAcl(const std::string& folder) override
    {
        ++repairs;
        return FolderAccess::repairFolderAcl(folder);
    }
    int tests = 0;
    int repairs = 0;

private:
    bool writable_;
    bool administrator_;
};

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(StartUp, TheWriteTestLeavesNothingAndFollowsNoLink)
{
    ScratchInstall install;
    FolderAccess access;
    EXPECT_TRUE(access.testWriteAccess("./"));
    EXPECT_FALSE(ScratchInstall::Exists("refitter_test_file.txt"));
    // A link planted at the test file's name is not written through.
    ScratchInstall::Put("target", "kept");
    ASSERT_EQ(symlink("target", "refitter_test_file.txt"), 0);
    EXPECT_FALSE(access.testWriteAccess("./"));
    EXPECT_EQ(ReadAll("target"), "kept");
    EXPECT_FALSE(access.testWriteAccess("./missing/"));
    EXPECT_FALSE(access.testWriteAccess(std::string(16384 - 22, 'a') + "/"));
}

TEST(StartUp, EnsureWriteAccessRepairsNothing)
{
    struct Case
    {
        bool writable, administrator, usable;
        int repairs;
    };
    // Root always "repairs" (which changes nothing and fails); the folder's own state decides.
    const Case cases[] = {
        {true, false, true, 0},
        {true, true, true, 1},
        {false, false, false, 1},
        {false, true, false, 1},
    };
    for (const Case& c : cases)
    {
        FakeFolderAccess access(c.writable, c.administrator);
        EXPECT_EQ(ensureWriteAccess(access, "/x/", c.administrator), c.usable);
        EXPECT_EQ(access.repairs, c.repairs);
    }
    EXPECT_FALSE(FolderAccess().takeFolderOwnership("/x/"));
    EXPECT_TRUE(checkCompatibility());
}

TEST(StartUpDeathTest, AFolderThatIsNotWritableStopsTheProgramNamingIt)
{
    FakeFolderAccess notWritable(false, false);
    EXPECT_EXIT(
        checkInstallFolder(notWritable, "/srv/game/"), ::testing::ExitedWithCode(1),
        "^The updater encountered an internal error:\nThe install folder /srv/game/ is not writable.\n$");
    // Root goes on.
    FakeFolderAccess root(false, true);
    checkInstallFolder(root, "/srv/game/");
}

TEST(StartUpDeathTest, AMissingOrChangedClientIsNotStarted)
{
    ScratchInstall install;
    Patcher patcher;
    EXPECT_EXIT(performExitAction(ExitAction::LaunchClient, patcher), ::testing::ExitedWithCode(1),
                "Failed to start the game.");
    // Present, but not what the run checked.
    ScratchInstall::Put(kClientName, "#!/bin/sh\ntouch started\n", 0755);
    patcher.confirmedList["./" + kClientName] = "00000000000000000000000000000000";
    EXPECT_EXIT(performExitAction(ExitAction::LaunchClient, patcher), ::testing::ExitedWithCode(1),
                "Failed to start the game.");
    EXPECT_FALSE(ScratchInstall::Exists("started"));
    performExitAction(ExitAction::None, patcher);
}

TEST(StartUpDeathTest, ACrashWritesTheReportAndExitsWithOne)
{
    ScratchInstall install;
    const std::string folder = std::filesystem::current_path().string() + "/";
    EXPECT_EXIT(
        {
            installCrashHandler(folder);
            std::raise(SIGSEGV);
        },
        ::testing::ExitedWithCode(1),
        "Refitter has crashed and cannot recover. Please help us improve the software by sending the crash dump "
        "file to .*\\.\nThe crash report is " +
            folder + "refitter.dmp");
    const std::string report = ReadAll("refitter.dmp");
    EXPECT_NE(report.find("Refitter crashed: signal 11 (SEGV)\nBacktrace:\n"), std::string::npos) << report;

    // An abort ends the same way; without a writable folder the report goes to the temporary folder.
    const std::string temporary = folder + "tmp";
    std::filesystem::create_directory(temporary);
    setenv("TMPDIR", temporary.c_str(), 1);
    EXPECT_EXIT(
        {
            installCrashHandler(folder + "missing/");
            std::abort();
        },
        ::testing::ExitedWithCode(1), "The crash report is " + temporary + "/refitter.dmp");
    unsetenv("TMPDIR");
    EXPECT_NE(ReadAll(temporary + "/refitter.dmp").find("signal 6 (ABRT)"), std::string::npos);
}

TEST(StartUpDeathTest, ASecondCrashSettingsRecordAborts)
{
    ScratchInstall install;
    EXPECT_DEATH(
        {
            installCrashHandler("./");
            // The handler is in place: the abort of the second installation is reported as a crash.
            installCrashHandler("./");
        },
        "has crashed and cannot recover");
}

TEST(StartUp, DumpNameGainsItsExtensionOnlyWithoutADot)
{
    EXPECT_EQ(DumpFileName("refitter"), "refitter.dmp");
    EXPECT_EQ(DumpFileName("refitter.dmp"), "refitter.dmp");
    EXPECT_EQ(DumpFileName("a.b"), "a.b");
}
