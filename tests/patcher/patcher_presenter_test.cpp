/*
 * Tests the presenter that turns progress snapshots into what the updater window shows, and button
 * presses and clock ticks into commands. No window or real clock takes part: the tests set the
 * time in a variable and read the view back. A run goes through onRunStarted, update and
 * onThreadFinished, which picks a countdown from the result last seen; onTick then shows the
 * seconds left and, after five, returns the command. Commands are only returned, so the caller has
 * to carry them out and report a started run itself.
 */
#include "patcher_presenter.h"

#include <gtest/gtest.h>

using namespace refitter;

namespace
{

struct PresenterFixture : ::testing::Test
{
    double now = 100.0;
    // The lambda reads now at each call, so a test moves time by changing the field and never has
    // to wait. The first argument selects the cowbell wording.
    PatcherPresenter presenter{false, [this] { return now; }};

    PatchProgress At(int phase, int result = None, std::string message = "")
    {
        PatchProgress progress;
        progress.phase = phase;
        progress.result = result;
        progress.resultMessage = std::move(message);
        return progress;
    }
    // A run that ended with the result; the presenter then picks its countdown.
    void Finish(int result, bool launch = true, std::string message = "")
    {
        // The order matters: onThreadFinished is given no result, so the update before it must
        // have delivered one. The launch flag stands for the launch box and decides whether a run
        // that is ready to play counts down.
        presenter.onRunStarted();
        presenter.update(At(Complete, result, std::move(message)), true);
        presenter.onThreadFinished(launch);
    }
};

using Presenter = PresenterFixture;

} // namespace

TEST_F(Presenter, PhaseTableGivesWordLightsBarAndFileLine)
{
    struct Row
    {
        int phase;
        const char* word;
        int lights;
        bool marquee;
        bool fileLine;
    };
    const Row rows[] = {
        {Idle, "Idle", 0, false, false},
        {Connecting, "Connecting", 0, true, false},
        {Connected, "Connected", 1, true, false},
        {Hashing, "Hashing", 1, false, true},
        {Communicating, "Communicating", 1, true, false},
        {Downloading, "Downloading", 2, false, true},
        {Decompressing, "Decompressing", 2, true, true},
        {Installing, "Installing", 3, true, false},
        {Complete, "Ready", 3, false, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.word);
        PatchProgress progress = At(row.phase);
        progress.currentName = "ships.tar.gz";
        progress.downloadIndex = 3;
        progress.queuedFiles = 10;
        // One of 4 is a quarter, and the expected 256 puts a full bar at 1024. The figures are the
        // same in every row, so what differs in the view comes from the phase.
        progress.total = 4;
        progress.barValue = 1;
        presenter.update(progress, true);
        const ViewState& view = presenter.view();
        EXPECT_EQ(view.status, row.word);
        EXPECT_EQ(view.title, std::string("Quorvane Refitter [") + row.word + "]");
        // The flags add up to the number of lit lights, and the next check wants the first one lit
        // whenever that number is not 0.
        EXPECT_EQ(view.lights[0] + view.lights[1] + view.lights[2], row.lights);
        EXPECT_EQ(view.lights[0], row.lights > 0);
        EXPECT_EQ(view.marquee, row.marquee);
        EXPECT_EQ(view.fileLineShown, row.fileLine);
        EXPECT_EQ(view.fileLine, row.fileLine ? "ships.tar.gz 3/10" : "");
        // A quarter, outside Idle and Complete and the marquee phases.
        EXPECT_EQ(view.bar, row.phase == Hashing || row.phase == Downloading ? 256 : 0);
    }
}

TEST_F(Presenter, StatusOfACompleteRunByResultAndCowbell)
{
    // A failed run shows its message, or Update Failed when that is empty. The other results have
    // fixed texts, so Success and Interrupted do not appear.
    const std::pair<PatchProgress, const char*> cases[] = {
        {At(Complete, None), "Ready"},
        {At(Complete, ReadyToPlay, "Success"), "Ready to Play"},
        {At(Complete, Failed, "Connection Failure"), "Connection Failure"},
        {At(Complete, Failed), "Update Failed"},
        {At(Complete, Canceled, "Interrupted"), "Update Canceled"},
        {At(Complete, RestartRequired), "Restart Required"},
    };
    for (const auto& [progress, status] : cases)
    {
        presenter.update(progress, false);
        EXPECT_EQ(presenter.view().status, status);
    }

    // A failed run names the error that ended it on the file line; other results show none.
    for (const int result : {Failed, Canceled, ReadyToPlay})
    {
        PatchProgress progress = At(Complete, result, "Connection Failure");
        progress.lastError = "Connection refused (h:1)";
        presenter.update(progress, false);
        EXPECT_EQ(presenter.view().fileLineShown, result == Failed);
        EXPECT_EQ(presenter.view().fileLine, result == Failed ? progress.lastError : "");
    }

    // The flag changes the title and the word for Downloading; Hashing keeps its usual word.
    PatcherPresenter cowbell(true, [this] { return now; });
    cowbell.update(At(Downloading), true);
    EXPECT_EQ(cowbell.view().status, "Adding More Cowbell");
    EXPECT_EQ(cowbell.view().title, "Refitter More Cowbell Edition\u2122 [Adding More Cowbell]");
    cowbell.update(At(Hashing), true);
    EXPECT_EQ(cowbell.view().status, "Hashing");
}

TEST_F(Presenter, ButtonsInEveryState)
{
    struct Case
    {
        const char* name;
        std::function<void()> reach;
        ButtonState main, cancel;
    };
    // When launching or retrying, the main button carries the countdown; for a restart the cancel
    // button does and the main one stays disabled. With the launch box cleared nothing counts down
    // and the main button offers the launch instead.
    const Case cases[] = {
        {"idle", [] {}, {"Begin Update", true}, {"Close", true}},
        {"running",
         [&] {
             presenter.onRunStarted();
             presenter.update(At(Hashing), true);
         },
         {"Updating...", false},
         {"Cancel", true}},
        {"ready, launching", [&] { Finish(ReadyToPlay); }, {"Launching in 5s", true}, {"Close", true}},
        {"ready, box cleared", [&] { Finish(ReadyToPlay, false); }, {"Launch Game", true}, {"Close", true}},
        {"failed, retrying", [&] { Finish(Failed); }, {"Retrying in 5s", true}, {"Close", true}},
        {"canceled", [&] { Finish(Canceled); }, {"Retry", true}, {"Close", true}},
        {"restarting", [&] { Finish(RestartRequired); }, {"Updating...", false}, {"Restarting in 5s", true}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The reach functions act on the fixture's presenter, so a new one is swapped into its
        // place; otherwise a row would start in the state the row before it left.
        PatcherPresenter fresh(false, [this] { return now; });
        std::swap(presenter, fresh);
        // The first update the window makes before any run.
        presenter.update(At(Idle), false);
        c.reach();
        EXPECT_EQ(presenter.view().mainButton.text, c.main.text);
        EXPECT_EQ(presenter.view().mainButton.enabled, c.main.enabled);
        EXPECT_EQ(presenter.view().cancelButton.text, c.cancel.text);
        EXPECT_EQ(presenter.view().cancelButton.enabled, c.cancel.enabled);
    }
}

TEST_F(Presenter, RestartRequiredWithoutCountdownKeepsTheMainText)
{
    Finish(RestartRequired);
    // Cancel closes without a restart.
    EXPECT_EQ(presenter.onButton(WindowButton::Cancel), (WindowCommand{WindowCommand::Close, ExitAction::None}));
    PatcherPresenter other(false, [this] { return now; });
    other.onRunStarted();
    other.update(At(Complete, RestartRequired), true);
    other.onThreadFinished(true);
    // Exactly five seconds are enough for the countdown to end.
    now += 5;
    EXPECT_EQ(other.onTick(), (WindowCommand{WindowCommand::Close, ExitAction::RestartUpdater}));
    // After the countdown has acted, the main button is enabled again but keeps its text, and
    // pressing it gives an empty command.
    EXPECT_EQ(other.view().mainButton.text, "Updating...");
    EXPECT_TRUE(other.view().mainButton.enabled);
    EXPECT_EQ(other.onButton(WindowButton::Main), WindowCommand{});
}

TEST_F(Presenter, CountdownsCountDownAndActAfterFiveSeconds)
{
    struct Case
    {
        int result;
        const char* word;
        WindowCommand action;
    };
    // A failed run is repeated in the same window, while the other two results close it with an
    // exit action for the caller.
    const Case cases[] = {
        {ReadyToPlay, "Launching", {WindowCommand::Close, ExitAction::LaunchClient}},
        {RestartRequired, "Restarting", {WindowCommand::Close, ExitAction::RestartUpdater}},
        {Failed, "Retrying", {WindowCommand::StartRun}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.word);
        now = 100;
        PatcherPresenter fresh(false, [this] { return now; });
        std::swap(presenter, fresh);
        Finish(c.result);
        EXPECT_EQ(presenter.view().status, std::string(c.word) + " in 5s");
        // The countdown began at 100. At 101.4 there are 3.6 seconds left, shown as 4s; at 104.99
        // a tick still gives nothing, and at 105 it gives the action.
        now += 1.4;
        EXPECT_EQ(presenter.onTick(), WindowCommand{});
        EXPECT_EQ(presenter.view().status, std::string(c.word) + " in 4s");
        EXPECT_EQ(presenter.view().title, std::string("Quorvane Refitter [") + c.word + " in 4s]");
        now += 3.59;
        EXPECT_EQ(presenter.onTick(), WindowCommand{});
        now += 0.01;
        EXPECT_EQ(presenter.onTick(), c.action);
        EXPECT_EQ(presenter.countdown(), CountdownKind::None);
        // A countdown acts once.
        now += 10;
        EXPECT_EQ(presenter.onTick(), WindowCommand{});
    }
}

TEST_F(Presenter, ButtonsActByState)
{
    const WindowCommand close{WindowCommand::Close}, start{WindowCommand::StartRun};
    // Idle.
    EXPECT_EQ(presenter.onButton(WindowButton::Main), start);
    // The press above only asked for a run. Until onRunStarted is called the state stays idle, so
    // the cancel button still closes.
    EXPECT_EQ(presenter.onButton(WindowButton::Cancel), close);
    // Running: the cancel button cancels, the main button does nothing.
    presenter.onRunStarted();
    EXPECT_EQ(presenter.onButton(WindowButton::Main), WindowCommand{});
    EXPECT_EQ(presenter.onButton(WindowButton::Cancel), WindowCommand{WindowCommand::Cancel});
    // Launching: the main button launches at once, the cancel button closes without.
    Finish(ReadyToPlay);
    EXPECT_EQ(presenter.onButton(WindowButton::Main), (WindowCommand{WindowCommand::Close, ExitAction::LaunchClient}));
    EXPECT_EQ(presenter.onButton(WindowButton::Cancel), close);
    Finish(ReadyToPlay, false);
    // With the box cleared there is no countdown, yet a press launches just the same.
    EXPECT_EQ(presenter.onButton(WindowButton::Main), (WindowCommand{WindowCommand::Close, ExitAction::LaunchClient}));
    Finish(RestartRequired);
    // The press gives the restart command even though the view shows this button as disabled
    // during the countdown.
    EXPECT_EQ(presenter.onButton(WindowButton::Main), (WindowCommand{WindowCommand::Close, ExitAction::RestartUpdater}));
    // Retrying: the main button retries at once; a new run stops the countdown.
    Finish(Failed);
    EXPECT_EQ(presenter.onButton(WindowButton::Main), start);
    presenter.onRunStarted();
    EXPECT_EQ(presenter.countdown(), CountdownKind::None);
    Finish(Canceled);
    EXPECT_EQ(presenter.onButton(WindowButton::Main), start);
    EXPECT_EQ(presenter.onButton(WindowButton::Cancel), close);
}

TEST_F(Presenter, DownloadCountersRefreshEvery600MsAfterOneSecondAboveOnePercent)
{
    now = 0;
    PatchProgress progress = At(Downloading);
    progress.total = 409600;
    // A quarter of the total, far above the 1 % limit, so at first only the elapsed time holds the
    // figures back.
    progress.barValue = 102400;
    progress.done = 102400;
    progress.elapsed = 1.0; // not more than 1 s yet
    presenter.update(progress, true);
    EXPECT_EQ(presenter.view().remaining, "");
    EXPECT_EQ(presenter.view().speed, "");

    progress.elapsed = 10;
    now += 0.5; // no refresh within 600 ms of the last one in this phase
    presenter.update(progress, true);
    EXPECT_EQ(presenter.view().remaining, "");
    // At 0.6 the interval is over. A quarter took 10 seconds, so the whole takes 40 and 30 remain.
    // The speed is 102400 bytes in 10 seconds, 10240 a second, which is 10.0KB at 1024 bytes each.
    now += 0.1;
    presenter.update(progress, true);
    EXPECT_EQ(presenter.view().remaining, "Remaining:\n00:00:30");
    EXPECT_EQ(presenter.view().speed, "10.0KB/s");
    EXPECT_EQ(presenter.view().bar, 256);

    // Hours, minutes and seconds each from the fraction of the unit before.
    progress.barValue = progress.total / 1000 * 11; // 1.1 %
    // At 1.1 % after 100 seconds the whole would take 9090.9 seconds and 8990.9 remain: 2 hours,
    // 29 minutes and 50.9 seconds, shown as 51.
    progress.elapsed = 100;
    now += 1;
    presenter.update(progress, true);
    EXPECT_EQ(presenter.view().remaining, "Remaining:\n02:29:51");

    // At or below 1 %: no remaining time, no speed.
    progress.barValue = progress.total / 200;
    now += 1;
    presenter.update(progress, true);
    EXPECT_EQ(presenter.view().remaining, "");
    EXPECT_EQ(presenter.view().speed, "");

    // A download before its first report: total 0 stands for an empty bar.
    progress.total = 0;
    presenter.update(progress, true);
    EXPECT_EQ(presenter.view().bar, 0);

    // Hashing counts at once on a new phase.
    PatchProgress hashing = At(Hashing);
    hashing.done = 3;
    hashing.total = 7;
    // The clock has not moved since the last refresh, so the change of phase alone brings this
    // one. Hashing shows its count in place of the time and has no speed.
    presenter.update(hashing, true);
    EXPECT_EQ(presenter.view().remaining, "[3/7]");
    EXPECT_EQ(presenter.view().speed, "");
}

TEST_F(Presenter, LogLinesAreDroppedWhileTheLogIsHidden)
{
    EXPECT_FALSE(presenter.view().logShown);
    // These two lines are gone for good: once the log is shown, the next call returns only the
    // lines it was given.
    EXPECT_TRUE(presenter.takeLogLines({"a", "b"}).empty());
    presenter.showLog(true);
    // The button names what a press will do, not the present state of the log.
    EXPECT_EQ(presenter.view().logButton, "Hide Log");
    EXPECT_EQ(presenter.takeLogLines({"c", "d"}), (std::vector<std::string>{"c", "d"}));
    presenter.showLog(false);
    EXPECT_EQ(presenter.view().logButton, "Show Log");
}
