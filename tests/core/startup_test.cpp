/*
 * Checks the parts that run when the program starts: a user activity time kept in shared memory,
 * the record of crash report texts, the order of the startup actions, and the table of radar
 * models. The stamp tests open a section under a scratch name and read it through several
 * mappings. Tests that end in a signal run as death tests, so a child process dies in place of the
 * test program.
 */
#include "core/crash_handling.h"
#include "core/shared_constants.h"
#include "core/startup.h"
#include "core/user_activity_stamp.h"

#include "platform/shared_memory.h"
#include "platform/system_time.h"

#include "support/scratch_shared_memory.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

using ActivityStampTest = ScratchSharedMemoryTest;

TEST_F(ActivityStampTest, TwoClientsShareOneStampThatStartsLongPast)
{
    UserActivityStamp first, second;
    ASSERT_TRUE(first.Open(name));
    EXPECT_EQ(first.Read(), 0u);

    ASSERT_TRUE(second.Open(name));
    // Lies before the present on purpose, because Read replaces a future time with the current one
    // and the values would then differ.
    const uint64_t written = platform::SystemFileTimeNow() - 10'000'000;
    second.Write(written);
    EXPECT_EQ(first.Read(), written);

    // The stored form has the low 32 bits first.
    platform::SharedMemory raw;
    std::string error;
    ASSERT_TRUE(raw.Open(name, 8, error)) << error;
    unsigned char bytes[8];
    std::memcpy(bytes, raw.Data(), 8);
    // Checks the two ends of the value: for 0x0102030405060708 the first byte must be 0x08 and the
    // last 0x01.
    EXPECT_EQ(bytes[0], written & 0xFF);
    EXPECT_EQ(bytes[7], written >> 56);
}

TEST_F(ActivityStampTest, ATimeInTheFutureReadsAsNow)
{
    UserActivityStamp stamp;
    ASSERT_TRUE(stamp.Open(name));
    stamp.Write(UINT64_MAX);
    // The clock is read before and after, so the result of Read must fall between the two
    // readings.
    const uint64_t before = platform::SystemFileTimeNow();
    const uint64_t read = stamp.Read();
    EXPECT_GE(read, before);
    EXPECT_LE(read, platform::SystemFileTimeNow());
}

TEST(ActivityStamp, UnmappedStampReportsOnceAndIgnoresReadsAndWrites)
{
    UserActivityStamp stamp;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(stamp.Open("/no/such/section"));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Could not map shared memory.\n");
    stamp.WriteNow();
    EXPECT_EQ(stamp.Read(), 0u);
}

TEST(CrashHandling, SettingsRecordNamesTheApplicationInBothMessages)
{
    CrashReportSettings settings;
    // Fills the record with junk first, so that a text without its terminator or a Flags field
    // left unset fails the checks below.
    std::memset(&settings, 'x', sizeof settings);
    FillCrashReportSettings(settings);
    EXPECT_STREQ(settings.ApplicationName, "Quorvane");
    EXPECT_STREQ(settings.DumpBaseName, "quorvane");
    const std::string written = settings.DumpWrittenMessage;
    EXPECT_EQ(written.rfind("Quorvane has crashed and cannot recover. ", 0), 0u);
    EXPECT_TRUE(written.ends_with("Show this file in Explorer now?"));
    EXPECT_STREQ(
        settings.NoDumpMessage,
        "Quorvane has crashed and cannot recover. To help us resolve the problem as quickly as possible, "
        "please contact support with a description of the conditions under which this crash occurred.");
    EXPECT_EQ(settings.Flags, 0);
    EXPECT_EQ(GetCrashReportSettings(), nullptr) << "nothing is installed in a test program";
}

TEST(StartupDeathTest, ActionsRunInOrderAndCrashesReachTheFilter)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The threadsafe style runs the test again in the child process, so the name carries the
    // child's own process id.
    const std::string name = platform::PerUserSharedMemoryName("QV_TEST_STARTUP_" + std::to_string(getpid()));
    // Static so that the hooks can use it without a capture. It becomes true only if the stamp was
    // not yet mapped when the hook ran, which proves that the hook comes first.
    static bool s_mappingOpened = false;
    EXPECT_EXIT(
        {
            StartupHooks hooks;
            hooks.OpenBackgroundLoadingMapping = [] { s_mappingOpened = !TheUserActivityStamp().IsMapped(); };
            hooks.CrashFilter = [](int signalNumber)
            {
                const bool ready = s_mappingOpened && TheUserActivityStamp().IsMapped() &&
                                   GetCrashReportSettings() != nullptr && signalNumber == SIGSEGV;
                const char* text = ready ? "filter after every step\n" : "filter too early\n";
                // Calls write directly because this runs inside a signal handler, where buffered
                // stdio output is not allowed. The result is stored to quiet the unused-result
                // warning.
                [[maybe_unused]] ssize_t written = write(STDERR_FILENO, text, std::strlen(text));
            };
            RunStartupActions(hooks, name);
            // Mapped already; the name goes before the process dies.
            platform::SharedMemory::Remove(name);
            raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "filter after every step");
}

TEST(StartupDeathTest, InstallingCrashHandlingTwiceAborts)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            InstallCrashHandling(nullptr, nullptr);
            InstallCrashHandling(nullptr, nullptr);
        },
        ::testing::KilledBySignal(SIGABRT), "");
}

TEST(SharedConstants, RadarShowsMeshFilesForShipsAndBasesAndTheSphereElsewhere)
{
    for (int type = 0; type < kRadarModelCount; ++type)
    {
        SCOPED_TRACE(type);
        // Held as a std::string so that the comparisons look at the text and not at a pointer.
        const std::string model = kRadarModels[type];
        if (type == 4)
            EXPECT_EQ(model, "Models/UI/radarShip.obj");
        else if (type == 9 || type == 15 || type == 16)
            EXPECT_EQ(model, "Models/UI/cube.obj");
        else
            EXPECT_EQ(model, "sphere");
    }
}

} // namespace
