/*
 * Crashes forked children of the test process in several ways and reads the dump each leaves for
 * its cause, backtrace and open profiler step. PrepareCrashDumps names the folders to try, beside
 * the program first and the temporary one second, and InstallCrashHandling then puts the handlers
 * in. The parent creates the folders beforehand and reads the dump after the child has died. Dumps
 * on request are tested in this process itself, without a crash.
 */
#include "diagnostics/crash_dump.h"

#include "app/client_main.h"
#include "core/crash_handling.h"
#include "core/fatal_check.h"
#include "core/profiler.h"
#include "visage/background_loading.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace
{

// Each crash happens in a forked child process whose handlers leave this process alone; forked rather than
// started anew, so that the child writes into this test's folder.
class CrashDumpDeathTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "fast");
        std::filesystem::create_directory(programFolder);
        std::filesystem::create_directory(temporaryFolder);
    }

    // In the child: what the client's start-up does, with a step of the main loop still open.
    void StartLikeTheClient()
    {
        PrepareCrashDumps("quorvane", programFolder, temporaryFolder);
        InstallCrashHandling(CrashFilter, AbortHandler);
        profiler::SetEnabled(true);
        profiler::SetPaused(false);
        profiler::Mark("MainLoop->1.9", true);
    }

    // Members are initialised in the order of their declaration, so the folder has to stand before
    // the paths built from it.
    TempFolder folder;
    const std::string programFolder = folder.File("program");
    const std::string temporaryFolder = folder.File("tmp");
    const std::string besideProgram = programFolder + "/quorvane.dmp";
    const std::string inTemporary = temporaryFolder + "/quorvane.dmp";
};

// The dump names its cause, holds a backtrace of at least one frame and the open step.
void ExpectDump(const std::string& path, const std::string& cause)
{
    const std::string dump = ReadFile(path);
    // Searching backwards from position 0 can match only at the very start, so the dump must begin
    // with this text.
    EXPECT_EQ(dump.rfind("Quorvane crash dump\nCause: " + cause + "\nBacktrace:\n", 0), 0u) << dump;
    // 11 is the length of "Backtrace:" and its line break, so the search below starts at the first
    // frame and needs one complete line there.
    const std::size_t trace = dump.find("Backtrace:\n") + 11;
    EXPECT_NE(dump.find('\n', trace), std::string::npos) << "a frame";
    EXPECT_NE(dump.find("Crash detected\n-- Currently open timer --:\nMainLoop->1.9"), std::string::npos)
        << dump;
}

TEST_F(CrashDumpDeathTest, FaultsAbortsAndFailedChecksWriteTheDumpAndDieOfTheirSignal)
{
    struct Case
    {
        const char* what;
        std::function<void()> crash;
        int signalNumber;
        std::string cause;
    };
    // A failed check ends in an abort, so it shares the signal and the cause of the plain abort.
    const Case cases[] = {
        {"fault", [] { raise(SIGSEGV); }, SIGSEGV, "signal 11 (SIGSEGV)"},
        {"arithmetic", [] { raise(SIGFPE); }, SIGFPE, "signal 8 (SIGFPE)"},
        {"abort", [] { std::abort(); }, SIGABRT, "signal 6 (SIGABRT)"},
        {"failed check", [] { FatalCheckFailed("Check failed: skill table"); }, SIGABRT,
         "signal 6 (SIGABRT)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A dump left by the previous case could otherwise pass for this one's if the crash wrote
        // nothing.
        std::filesystem::remove(besideProgram);
        // The handler must let the process die of the original signal after writing the dump; a
        // normal exit would fail here even with the right message.
        EXPECT_EXIT(
            {
                StartLikeTheClient();
                c.crash();
            },
            ::testing::KilledBySignal(c.signalNumber),
            "Quorvane has crashed and cannot recover\\. A crash dump file was written.*\n.*quorvane\\.dmp\n");
        ExpectDump(besideProgram, c.cause);
    }
}

TEST_F(CrashDumpDeathTest, AFolderBesideTheProgramThatTakesNoDumpSendsItToTheTemporaryFolder)
{
    // The folder from SetUp is still empty, so this removes it and the first place to write is
    // gone.
    std::filesystem::remove(programFolder);
    EXPECT_EXIT(
        {
            StartLikeTheClient();
            raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "tmp/quorvane\\.dmp\n");
    ExpectDump(inTemporary, "signal 11 (SIGSEGV)");
}

TEST_F(CrashDumpDeathTest, APlantedLinkIsNotFollowed)
{
    const std::string victim = folder.File("victim");
    WriteFile(victim, "keep me");
    // The dump's own name is taken by a link to an existing file. Writing through it would
    // overwrite that file, so the dump has to go to the temporary folder.
    std::filesystem::create_symlink(victim, besideProgram);
    EXPECT_EXIT(
        {
            StartLikeTheClient();
            raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "tmp/quorvane\\.dmp\n");
    EXPECT_EQ(ReadFile(victim), "keep me");
    ExpectDump(inTemporary, "signal 11 (SIGSEGV)");
}

TEST_F(CrashDumpDeathTest, WithoutAnyFolderTheNoDumpMessageIsShown)
{
    // Neither folder exists, so the message names no file. The closing $ in the pattern makes sure
    // that no path follows the text.
    EXPECT_EXIT(
        {
            PrepareCrashDumps("quorvane", folder.File("none"), folder.File("neither"));
            InstallCrashHandling(CrashFilter, AbortHandler);
            std::abort();
        },
        ::testing::KilledBySignal(SIGABRT),
        "Quorvane has crashed and cannot recover\\. To help us resolve the problem as quickly as possible, "
        "please contact support with a description of the conditions under which this crash occurred\\.\n$");
}

TEST_F(CrashDumpDeathTest, ADumpOnRequestLeavesTheProcessRunning)
{
    PrepareCrashDumps("quorvane", programFolder, temporaryFolder);
    profiler::SetEnabled(true);
    profiler::SetPaused(false);
    profiler::Mark("MainLoop->1.9", true);
    ASSERT_TRUE(WriteCrashDump(0, kCrashDumpOrdinary));
    // The step and the profiler belong to this process, so both are closed again before later
    // tests run.
    profiler::Mark("MainLoop->1.9", false);
    profiler::SetEnabled(false);
    EXPECT_EQ(std::string(LastCrashDumpPath()), besideProgram);
    ExpectDump(besideProgram, "dump requested");

    // With nowhere to write, the request reports false and the process goes on.
    PrepareCrashDumps("quorvane", folder.File("none"), "");
    EXPECT_FALSE(WriteCrashDump(0, kCrashDumpOrdinary));
}

TEST(CrashDump, TheClientsHooksSendDumpsBesideTheProgram)
{
    // Nothing here calls PrepareCrashDumps, so the dump's place beside the executable comes from
    // asking for the hooks.
    const StartupHooks hooks = ClientStartupHooks();
    EXPECT_EQ(hooks.OpenBackgroundLoadingMapping, OpenBackgroundLoadingMapping);
    EXPECT_EQ(hooks.CrashFilter, CrashFilter);
    EXPECT_EQ(hooks.AbortHandler, AbortHandler);

    ASSERT_TRUE(WriteCrashDump(0, kCrashDumpOrdinary));
    // The link in /proc leads to the running test program, so its folder is the one expected.
    const std::filesystem::path expected =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "quorvane.dmp";
    EXPECT_EQ(std::string(LastCrashDumpPath()), expected.string());
    // This dump lies outside any temporary folder, so the test removes it itself.
    std::filesystem::remove(expected);
}

} // namespace
