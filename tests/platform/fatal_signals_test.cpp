#include "platform/fatal_signals.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

// Each case runs in a child process of its own: installing the handlers there leaves this process alone.
namespace
{

void Say(const char* text)
{
    [[maybe_unused]] ssize_t written = write(STDERR_FILENO, text, std::strlen(text));
}

void ReportCrash(int signalNumber)
{
    Say(signalNumber == SIGSEGV ? "crash handler: SIGSEGV\n" : "crash handler: other\n");
}

void ReportAbort(int signalNumber)
{
    Say(signalNumber == SIGABRT ? "abort handler: SIGABRT\n" : "abort handler: other\n");
}

void CrashAgain(int)
{
    Say("crashing inside the handler\n");
    raise(SIGSEGV);
    Say("still alive\n");
    std::_Exit(0);
}

void Hang(int)
{
    Say("hanging\n");
    for (;;)
        pause();
}

// Recurses until the stack runs out; the handler then needs the alternate stack.
int Deep(int depth)
{
    static volatile int never = 1 << 30;
    if (depth == never)
        return 0;
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    return Deep(depth + 1) + frame[0];
}

class FatalSignalsDeathTest : public ::testing::Test
{
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(FatalSignalsDeathTest, CrashHandlerRunsAndTheProcessDiesOfTheSignal)
{
    EXPECT_EXIT(
        {
            platform::InstallFatalSignalHandlers(ReportCrash, ReportAbort, 30);
            raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "crash handler: SIGSEGV");
}

TEST_F(FatalSignalsDeathTest, AbortGoesToTheAbortHandler)
{
    EXPECT_EXIT(
        {
            platform::InstallFatalSignalHandlers(ReportCrash, ReportAbort, 30);
            std::abort();
        },
        ::testing::KilledBySignal(SIGABRT), "abort handler: SIGABRT");
}

TEST_F(FatalSignalsDeathTest, StackOverflowIsHandledOnTheAlternateStack)
{
    EXPECT_EXIT(
        {
            platform::InstallFatalSignalHandlers(ReportCrash, ReportAbort, 30);
            Deep(0);
        },
        ::testing::KilledBySignal(SIGSEGV), "crash handler: SIGSEGV");
}

TEST_F(FatalSignalsDeathTest, CrashInsideTheHandlerEndsTheProcess)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer holds back signals raised inside a signal handler until it returns";
#endif
    EXPECT_EXIT(
        {
            platform::InstallFatalSignalHandlers(CrashAgain, nullptr, 30);
            raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "crashing inside the handler\n$");
}

TEST_F(FatalSignalsDeathTest, WatchdogEndsAHangingHandler)
{
    EXPECT_EXIT(
        {
            platform::InstallFatalSignalHandlers(Hang, nullptr, 1);
            raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGALRM), "hanging");
}

TEST_F(FatalSignalsDeathTest, AfterRestoringTheDefaultsNoHandlerRuns)
{
    EXPECT_EXIT(
        {
            platform::InstallFatalSignalHandlers(ReportCrash, ReportAbort, 30);
            platform::RestoreDefaultSignalHandling();
            std::abort();
        },
        ::testing::KilledBySignal(SIGABRT), "^$");
}

} // namespace
