/*
 * Checks the sink that a patch run reports to. Step calls queue text lines for the log, record the
 * phase and figures in a progress snapshot and set an event that wakes the reader. The tests play
 * both sides: they call steps as a worker would, then pop lines, read the progress or reset the
 * event. A cancel request is state shared by the two sides; it makes later steps throw until
 * resetForRun clears it for the next run.
 */
#include "patcher_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace refitter;

TEST(PatcherOutput, EachStepQueuesItsLineAndRecordsItsPhase)
{
    struct Case
    {
        std::function<void(PatcherOutput&)> step;
        std::vector<std::string> lines;
        int phase;
    };
    // The counts in the queued lines are the sizes of these containers: two downloads and one
    // script.
    const DownloadQueueSet downloads{"http://a/x", "http://a/y"};
    const ScriptQueueMap scripts{{"actions/a.bat", "d"}};
    // Idle is also the phase that resetForRun leaves, so a row with Idle fits a step that records
    // no phase. Names and errors with percent signs must come out unchanged, which they would not
    // if they were used as a format string.
    const std::vector<Case> cases = {
        {[](PatcherOutput& o) { o.showUsage(); },
         {"Quorvane Patcher", "Command line options:", "\t-repair\t\tReinstall dependencies."}, Idle},
        {[](PatcherOutput& o) { o.onConnecting("h:1"); }, {"Attempting connection to h:1."}, Connecting},
        {[](PatcherOutput& o) { o.onConnected("h:1"); }, {"Connected to h:1."}, Connected},
        {[](PatcherOutput& o) { o.onAuthenticating(); }, {"Authenticating."}, Idle},
        {[](PatcherOutput& o) { o.onInitializing(); }, {"Patcher initializing."}, Idle},
        {[](PatcherOutput& o) { o.onPatchComplete(); }, {"Patch complete."}, Complete},
        {[](PatcherOutput& o) { o.onHashing("./a", 2, 5); }, {"Hashing \"./a\"   [  2  /  5  ] ."}, Hashing},
        {[](PatcherOutput& o) { o.onUploadingList(); }, {"Uploading MD5 list to the server."}, Communicating},
        {[&](PatcherOutput& o) { o.onDownloadQueued("http://a/y", downloads); },
         {"Added \"http://a/y\" to the download queue. 2 files are queued."}, Downloading},
        {[](PatcherOutput& o) { o.onUpToDate(); }, {"All files are up to date."}, Downloading},
        {[](PatcherOutput& o) { o.onDownloadsStarting(); }, {"Processing download queue."}, Downloading},
        {[](PatcherOutput& o) { o.onDownloadsComplete(); }, {"Downloads complete."}, Downloading},
        {[](PatcherOutput& o) { o.onDownloadStarting("u", "data/x"); }, {"Attempting to download \"data/x\"."},
         Downloading},
        {[](PatcherOutput& o) { o.onDownloadFailed("u", "100%.txt", ""); }, {"Failed to download \"100%.txt\"."},
         Downloading},
        {[](PatcherOutput& o) { o.onDownloadFailed("u", "x", "50% %s lost"); },
         {"Failed to download \"x\". Network error: \"50% %s lost\"."}, Downloading},
        {[](PatcherOutput& o) { o.onDecompressing("x"); }, {}, Decompressing},
        {[](PatcherOutput& o) { o.onInstallingFile("x"); }, {}, Decompressing},
        {[](PatcherOutput& o) { o.onPatcherUpdated(); }, {"Patcher updated, restarting."}, Complete},
        {[&](PatcherOutput& o) { o.onScriptQueued("actions/a.bat", scripts); },
         {"Added \"actions/a.bat\" to script queue. 1 scripts queued."}, Installing},
        {[](PatcherOutput& o) { o.onNoScripts(); }, {"No scripts to execute."}, Installing},
        {[](PatcherOutput& o) { o.onScriptsStarting(); }, {"Processing script queue."}, Installing},
        {[](PatcherOutput& o) { o.onScriptsFinished(); }, {"Finished processing script queue."}, Installing},
        {[](PatcherOutput& o) { o.onScriptExecuting("a.bat"); }, {"Executing \"a.bat\"."}, Installing},
        {[](PatcherOutput& o) { o.onScriptSucceeded("a.bat"); }, {"Execution successful."}, Installing},
        {[](PatcherOutput& o) { o.onError("bad %d"); }, {"Error: \"bad %d\"."}, Idle},
        {[](PatcherOutput& o) { o.onMessage("ignored"); }, {}, Idle},
        {[](PatcherOutput& o) { o.onFileSkipped("./data/pipe"); },
         {"Skipped \"./data/pipe\": not a regular file."},
         Idle},
    };
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(i);
        PatcherOutput output;
        output.resetForRun();
        cases[i].step(output);
        EXPECT_EQ(DrainLines(output), cases[i].lines);
        EXPECT_EQ(output.progress().phase, cases[i].phase);
    }
}

TEST(PatcherOutput, ColourCodesAreInTheQueuedLines)
{
    PatcherOutput output;
    output.onError("x");
    output.onHashing("./a", 1, 2);
    EXPECT_EQ(*output.popLogLine(), "\\cf5Error: \\cf1\"x\".");
    // The spaces around the codes remain when the codes are stripped, which is why the plain
    // hashing line has three spaces before the bracket and two around the numbers.
    EXPECT_EQ(*output.popLogLine(), "Hashing \\cf2\"./a\" \\cf4  [ \\cf1 1 \\cf4 / \\cf1 2 \\cf4 ]\\cf1 .");
    // Code 3 is removed like the others the lines use, while 0, 6 and a code without a digit stay.
    EXPECT_EQ(StripColourCodes("\\cf0\\cf6\\cf3x\\cf"), "\\cf0\\cf6x\\cf");
}

TEST(PatcherOutput, ProgressFields)
{
    PatcherOutput output;
    output.onDownloadStarting("u", "big.bin");
    // The size is unknown until the first progress report, so a reader must expect a total of 0
    // and not divide by it.
    EXPECT_EQ(output.progress().total, 0);
    EXPECT_EQ(output.progress().downloadIndex, 1);
    // The fourth argument is in milliseconds, so 1500 is stored as 1.5 seconds. With a negative
    // last argument the bar follows the bytes done, here 300; the later call passes 7 and the bar
    // takes that.
    output.onDownloadProgress("p", 300, 1000, 1500, -1.0);
    PatchProgress progress = output.progress();
    EXPECT_EQ(progress.barValue, 300);
    EXPECT_EQ(progress.done, 300);
    EXPECT_EQ(progress.total, 1000);
    EXPECT_DOUBLE_EQ(progress.elapsed, 1.5);
    output.onDownloadProgress("p", 300, 1000, 1500, 7);
    EXPECT_EQ(output.progress().barValue, 7);
    output.onHashing("./x", 3, 9);
    progress = output.progress();
    EXPECT_EQ(progress.currentName, "./x");
    EXPECT_EQ(progress.barValue, 3);
    EXPECT_EQ(progress.total, 9);
    output.onPatcherUpdated();
    EXPECT_EQ(output.progress().result, RestartRequired);
}

TEST(PatcherOutput, EventIsSetByEveryStepAndResetUnderTheLock)
{
    PatcherOutput output;
    EXPECT_TRUE(output.eventIsSet()); // created set
    output.resetForRun();
    EXPECT_FALSE(output.eventIsSet());
    // Two steps set the event, yet one reset clears it. It does not count, so a reader has to pop
    // until the queue is empty after a wake-up or lines stay behind.
    output.onUpToDate();
    output.onNoScripts();
    EXPECT_TRUE(output.eventIsSet());
    output.resetEvent();
    EXPECT_FALSE(output.eventIsSet());
    // Both lines wait, in order, for the one wake-up.
    EXPECT_EQ(DrainLines(output), (std::vector<std::string>{"All files are up to date.", "No scripts to execute."}));
    output.reportResult(Failed, "why");
    EXPECT_TRUE(output.eventIsSet());
}

TEST(PatcherOutput, CancelMakesTheNextStepThrowAfterRecording)
{
    PatcherOutput output;
    output.resetForRun();
    output.onConnecting("h");
    output.requestCancel();
    EXPECT_EQ(output.progress().phase, Connecting); // the phase stays
    // The step records first and throws last, so the name and line of the step that was
    // interrupted can still be read.
    EXPECT_THROW(output.onHashing("./a", 1, 1), PatcherInterrupted);
    EXPECT_EQ(output.progress().currentName, "./a");
    EXPECT_EQ(DrainLines(output).back(), "Hashing \"./a\"   [  1  /  1  ] .");
    // These two calls must not throw while the cancel is pending, or the end of a cancelled run
    // could not be reported.
    EXPECT_NO_THROW(output.reportResult(Canceled, "Interrupted"));
    EXPECT_NO_THROW(output.onMessage("x"));
    EXPECT_THROW(output.checkInterrupted(), PatcherInterrupted);

    // A new run drops the old cancel request and its result; otherwise its first step would throw
    // at once.
    output.resetForRun();
    EXPECT_NO_THROW(output.onUpToDate());
    EXPECT_EQ(output.progress().result, None);
}

TEST(PatcherOutput, ResetDropsQueuedLinesAndKeepsProgressNumbers)
{
    PatcherOutput output;
    output.onHashing("./a", 4, 8);
    output.onError("gone");
    output.reportResult(Failed, "x");
    output.resetForRun();
    const PatchProgress progress = output.progress();
    EXPECT_EQ(progress.phase, Idle);
    EXPECT_EQ(progress.result, None);
    EXPECT_EQ(progress.resultMessage, "");
    EXPECT_EQ(progress.currentName, "");
    EXPECT_EQ(progress.lastError, "");
    // The total of 8 from the hashing step outlives the reset, unlike the phase, the result, the
    // texts and the queued lines.
    EXPECT_EQ(progress.total, 8);
    EXPECT_FALSE(output.popLogLine());
}

TEST(PatcherOutput, TheLastErrorIsThatOfTheCurrentConnectionAttempt)
{
    PatcherOutput output;
    output.onError("first");
    output.onError("Connection refused (h:1)");
    EXPECT_EQ(output.progress().lastError, "Connection refused (h:1)");
    // A new attempt clears the error, so that one left by an earlier attempt is not taken for its
    // own.
    output.onConnecting("h:1");
    EXPECT_EQ(output.progress().lastError, "");
}

TEST(PatcherOutput, LongLinesAreCut)
{
    PatcherOutput output;
    output.onError(std::string(20000, 'x'));
    // The limit counts the raw line, with its colour codes and the words before the message, so
    // the line is popped here without stripping.
    EXPECT_EQ(output.popLogLine()->size(), 16383u);
}

TEST(PatcherOutput, CancelFromAnotherThreadStopsTheWorker)
{
    PatcherOutput output;
    output.resetForRun();
    std::atomic<bool> interrupted{false};
    std::atomic<int> steps{0};
    std::thread worker(
        [&]
        {
            try
            {
                for (;;)
                {
                    output.onHashing("./file", ++steps, 0);
                    // Popping in the loop keeps the queue from growing for as long as the worker
                    // runs.
                    output.popLogLine();
                }
            }
            catch (const PatcherInterrupted&)
            {
                interrupted = true;
            }
        });
    // Waits until the worker is well inside its loop, so the cancel meets steps in progress and
    // not a thread that has yet to start.
    while (steps < 100)
        std::this_thread::yield();
    // The lock is held for the reset because the worker's steps set the event at the same time.
    output.lock();
    output.resetEvent();
    output.unlock();
    output.requestCancel();
    // The loop has no way out but the exception, so the join returns only if a step notices the
    // cancel.
    worker.join();
    EXPECT_TRUE(interrupted);
    // Nobody calls reportResult here; the result comes from the cancel alone.
    EXPECT_EQ(output.progress().result, Canceled);
}
