/*
 * Tests the window's logic without a real window: a fake view records what it is shown, and a
 * clock set by hand drives the countdowns. The window runs the given body on a thread, which
 * reports to a PatcherOutput. Two descriptors wake the window, one for pending output and one for
 * the thread's end, and the fixture plays the event loop that watches them. Buttons and ticks
 * happen only when a test calls them, so the outcome of a run can be checked once
 * RunUntilThreadEnds has returned.
 */
#include "patcher_error.h"
#include "patcher_window.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

using namespace refitter;

namespace
{

// Keeps every rendered state, so tests read the newest with back(). The launch field plays the box
// that decides whether a successful run starts the countdown.
class FakeView : public PatcherView
{
public:
    void render(const ViewState& state) override { states.push_back(state); }
    void appendLog(const std::vector<std::string>& lines) override
    {
        log.insert(log.end(), lines.begin(), lines.end());
    }
    bool launchWhenComplete() const override { return launch; }
    void close() override { ++closes; }

    std::vector<ViewState> states;
    std::vector<std::string> log;
    bool launch = true;
    int closes = 0;
};

// A timeout of 0 only looks and -1 waits without limit. Since poll ignores a negative descriptor,
// Readable(-1, 5) is simply a pause of 5 ms.
bool Readable(int descriptor, int timeoutMs)
{
    pollfd watched{descriptor, POLLIN, 0};
    return poll(&watched, 1, timeoutMs) > 0;
}

struct WindowFixture : ::testing::Test
{
    // Time in seconds. The presenter reads it through its lambda, so a test moves a countdown on
    // by assigning a value and calling onTick.
    double now = 0;
    PatcherOutput output;
    PatcherPresenter presenter{false, [this] { return now; }};
    FakeView view;

    // What the view's loop does until the run's thread has ended.
    void RunUntilThreadEnds(PatcherWindow& window)
    {
        while (!Readable(window.threadDescriptor(), 0))
        {
            // Waits at most 10 ms, so the loop neither spins nor overlooks the end of a thread
            // that has stopped reporting.
            if (Readable(window.sinkDescriptor(), 10))
                window.onSinkEvent();
        }
        window.onThreadFinished();
    }

    // A run's body that reports steps until it is cancelled, then reports the result.
    std::function<void()> StepsUntilCancelled(int result, std::string message)
    {
        // Result and message are captured by value because the returned function outlives this
        // call.
        return [this, result, message]
        {
            try
            {
                for (;;)
                {
                    // Once a cancel has been requested, this report throws PatcherInterrupted. A
                    // body that reports nothing would never notice the cancel.
                    output.onAuthenticating();
                    Readable(-1, 5);
                }
            }
            catch (const PatcherInterrupted&)
            {
                output.reportResult(result, message);
            }
        };
    }
};

using PatcherWindowLogic = WindowFixture;

} // namespace

TEST_F(PatcherWindowLogic, AutostartRunsLaunchesAfterTheCountdownAndShowsOnlyLinesWhileTheLogIsOpen)
{
    // Written on the run's thread, and read here only after that thread has ended.
    int runs = 0;
    PatcherWindow window(output, presenter,
                         [&]
                         {
                             ++runs;
                             output.onConnecting("h:1");
                             output.reportResult(ReadyToPlay, "Success");
                         });
    // The second argument starts the run at once and the third opens the log.
    window.create(view, true, true);
    EXPECT_TRUE(window.runGoing());
    RunUntilThreadEnds(window);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(view.log, (std::vector<std::string>{"Attempting connection to h:1."}));
    EXPECT_EQ(view.states.back().status, "Launching in 5s");
    EXPECT_EQ(view.states.back().mainButton.text, "Launching in 5s");

    // The run ended at time 0, so the countdown is due at 5: a tick at 4.9 does nothing and one at
    // 5 closes the window.
    now = 4.9;
    window.onTick();
    EXPECT_FALSE(window.closed());
    now = 5;
    window.onTick();
    EXPECT_TRUE(window.closed());
    EXPECT_EQ(view.closes, 1);
    EXPECT_EQ(window.exitAction(), ExitAction::LaunchClient);
}

TEST_F(PatcherWindowLogic, CancelStopsTheRunAndASecondCancelCloses)
{
    PatcherWindow window(output, presenter, StepsUntilCancelled(Canceled, "Interrupted"));
    window.create(view, false, false);
    EXPECT_FALSE(window.runGoing());
    EXPECT_EQ(view.states.back().mainButton.text, "Begin Update");
    window.onButton(WindowButton::Main);
    EXPECT_TRUE(window.runGoing());
    EXPECT_EQ(view.states.back().mainButton.text, "Updating...");
    // While a run is going, Cancel only asks it to stop. The window stays open and offers a retry,
    // and a further Cancel with no run going closes it.
    window.onButton(WindowButton::Cancel);
    RunUntilThreadEnds(window);
    EXPECT_TRUE(view.log.empty()); // the log stayed hidden
    EXPECT_EQ(view.states.back().status, "Update Canceled");
    EXPECT_EQ(view.states.back().mainButton.text, "Retry");
    EXPECT_FALSE(window.closed());
    window.onButton(WindowButton::Cancel);
    EXPECT_TRUE(window.closed());
    EXPECT_EQ(window.exitAction(), ExitAction::None);
}

TEST_F(PatcherWindowLogic, AFailedRunIsRetriedAfterFiveSeconds)
{
    int runs = 0;
    PatcherWindow window(output, presenter,
                         [&]
                         {
                             ++runs;
                             output.reportResult(runs == 1 ? Failed : ReadyToPlay, "Connection Failure");
                         });
    // Clearing the box holds back the launch after a success, but not the retry after a failure.
    view.launch = false;
    window.create(view, true, false);
    RunUntilThreadEnds(window);
    EXPECT_EQ(view.states.back().status, "Retrying in 5s");
    // The tick that ends the retry countdown starts a second thread, which needs a loop of its own
    // to see it finish.
    now = 5;
    window.onTick();
    EXPECT_TRUE(window.runGoing());
    RunUntilThreadEnds(window);
    EXPECT_EQ(runs, 2);
    // The box was cleared: no countdown, the main button launches.
    EXPECT_EQ(view.states.back().mainButton.text, "Launch Game");
    window.onButton(WindowButton::Main);
    EXPECT_EQ(window.exitAction(), ExitAction::LaunchClient);
}

TEST_F(PatcherWindowLogic, TerminationCancelsTheRunAndClosesWithoutAnExitAction)
{
    // The run fails, as a cancelled run of the driver does when the server cannot be reached: no countdown
    // may start, nor may the retry.
    PatcherWindow window(output, presenter, StepsUntilCancelled(Failed, "Connection Failure"));
    window.create(view, true, false);
    EXPECT_FALSE(window.waitsForInput());
    // The cancel is requested now, but closing waits for the thread so that it is not left
    // running.
    window.onTerminate();
    EXPECT_FALSE(window.closed()); // until the run has ended
    RunUntilThreadEnds(window);
    EXPECT_TRUE(window.closed());
    EXPECT_TRUE(window.terminated());
    EXPECT_EQ(window.exitAction(), ExitAction::None);
    EXPECT_EQ(presenter.countdown(), CountdownKind::None);
    // Later than a five-second countdown could last. After closing, neither a tick nor the main
    // button may start a run or close the view again.
    now = 10;
    window.onTick();
    window.onButton(WindowButton::Main);
    EXPECT_FALSE(window.runGoing());
    EXPECT_EQ(view.closes, 1);
}

TEST_F(PatcherWindowLogic, TerminationClosesAtOnceWithoutARunAndFiveSecondsLaterWithOneThatHangs)
{
    {
        // In a countdown: it never acts.
        PatcherWindow window(output, presenter, [&] { output.reportResult(ReadyToPlay, "Success"); });
        window.create(view, true, false);
        RunUntilThreadEnds(window);
        EXPECT_FALSE(window.waitsForInput()); // the Launching countdown runs
        window.onTerminate();
        EXPECT_TRUE(window.closed());
        EXPECT_EQ(window.exitAction(), ExitAction::None);
    }
    {
        // A presenter of its own, because the fixture's one still carries the state of the window
        // terminated above.
        PatcherPresenter idle{false, [this] { return now; }};
        PatcherWindow window(output, idle, [] {});
        window.create(view, false, false);
        EXPECT_TRUE(window.waitsForInput());
        window.onTerminate();
        EXPECT_TRUE(window.closed());
    }
    {
        // A step that never reports (a name lookup that hangs) cannot see the cancel.
        int release[2];
        ASSERT_EQ(pipe(release), 0);
        PatcherPresenter hanging{false, [this] { return now; }};
        // Blocks until a byte arrives in the pipe and reports nothing meanwhile, so the request to
        // cancel goes unseen.
        PatcherWindow window(output, hanging, [&] { Readable(release[0], -1); });
        window.create(view, true, false);
        // The time limit counts from the termination and not from the start of the run: 20 + 5 =
        // 25, so 24.9 is still too early.
        now = 20;
        window.onTerminate();
        now = 24.9;
        window.onTick();
        EXPECT_FALSE(window.closed());
        now = 25;
        window.onTick();
        EXPECT_TRUE(window.closed());
        // The window has given up waiting, but the thread is still alive.
        EXPECT_TRUE(window.runGoing());
        // Lets the thread finish before the block ends, since its body uses the pipe array on this
        // stack. The descriptors are closed only after that.
        EXPECT_EQ(write(release[1], "x", 1), 1);
        RunUntilThreadEnds(window);
        close(release[0]);
        close(release[1]);
    }
}
