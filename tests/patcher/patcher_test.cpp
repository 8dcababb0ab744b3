/*
 * Runs patcherThreadMain from connection to result against a fake link, in a scratch installation
 * holding two small files. Each test sets how the link answers an uploaded digest list, or how
 * connecting fails, then checks the result, the message, the logged lines and what the link
 * recorded. A reply is a row of fields closed by backquotes: first a base address, then the files
 * to download. The run sends further lists until the server asks for nothing more, and deals with
 * the scripts in actions after that.
 */
#include "core/md5.h"
#include "patcher.h"
#include "patcher_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace refitter;

namespace
{

// One patch run of a fresh process in a scratch installation, on a fake link.
struct PatchRun
{
    PatchRun()
    {
        // The patcher takes ownership of the link. The raw pointer is kept so that tests can set
        // answers and read the records, and it is good only while patcher lives.
        auto fake = std::make_unique<FakeLink>();
        link = fake.get();
        patcher = std::make_unique<Patcher>(std::move(fake));
        // A run waits for script markers by polling, so a short interval keeps the tests quick.
        patcher->markerPollInterval = std::chrono::milliseconds(1);
        // The contents matter: the expected lists below are built from the digests of "updater"
        // and "client".
        ScratchInstall::Put("refitter.exe", "updater", 0755);
        ScratchInstall::Put("Quorvane.exe", "client", 0755);
    }
    // The run's result and message.
    std::pair<int, std::string> Go()
    {
        // Go may be called again on the same patcher. The output starts afresh, while the patcher
        // keeps what it learned in the earlier run.
        output.resetForRun();
        patcherThreadMain(*patcher, output, "refitter.exe", "patch.test:30030");
        const PatchProgress progress = output.progress();
        // Replaced on every run, so a count of lines covers the latest run alone.
        lines = DrainLines(output);
        return {progress.result, progress.resultMessage};
    }

    // Declared first, so the folder exists before the constructor writes into it and is destroyed
    // after the patcher.
    ScratchInstall install;
    PatcherOutput output;
    FakeLink* link = nullptr;
    std::unique_ptr<Patcher> patcher;
    std::vector<std::string> lines;
};

const std::string kBase = "http://h/files/";

std::string HexDigest(const std::string& text)
{
    return Md5Hex(text.data(), text.size());
}

} // namespace

// Both runs share one patcher and one folder. In the first list the client still carries
// kNotHashedDigest while the updater is hashed already; by lists[2] both have real digests. The
// second run can build on what was confirmed and sends a single list, so the total goes from 4 to
// 5.
TEST(PatchDriver, UpToDateFirstRunTakesFourExchangesThenOneOnTheNextRun)
{
    PatchRun run;
    // A base address with no file behind it means that there is nothing to download.
    run.link->answer = [](const std::string&) { return kBase + "`"; };
    EXPECT_EQ(run.Go(), (std::pair<int, std::string>{ReadyToPlay, "Success"}));
    EXPECT_EQ(run.link->lists.size(), 4u);
    EXPECT_EQ(CountLines(run.lines, "All files are up to date."), 4u);
    EXPECT_EQ(run.lines.back(), "No scripts to execute.");
    EXPECT_EQ(run.lines.front(), "Attempting connection to patch.test:30030.");
    // The lists: staged, then in full, digests and paths in path order.
    EXPECT_EQ(run.link->lists[0], kNotHashedDigest + "./Quorvane.exe`" + HexDigest("updater") + "./refitter.exe`");
    EXPECT_EQ(run.link->lists[2], HexDigest("client") + "./Quorvane.exe`" + HexDigest("updater") + "./refitter.exe`");
    EXPECT_TRUE(run.patcher->confirmed("./Quorvane.exe"));

    EXPECT_EQ(run.Go().first, ReadyToPlay);
    EXPECT_EQ(run.link->lists.size(), 5u);
}

TEST(PatchDriver, RepliesThatEndTheRun)
{
    struct Case
    {
        std::string reply;
        int result;
        std::string message;
        std::string error; // the last error line
    };
    const std::vector<Case> cases = {
        {"`", Failed, "", "Error: \"Invalid Protocol in url:\"."},
        {"gopher://x/`", Failed, "", "Error: \"Invalid Protocol in url:gopher://x/\"."},
        {"busy", Failed, "", "Error: \"Error received:busy\"."},
        {"ab", ReadyToPlay, "Success", ""},
        {"", ReadyToPlay, "Success", ""},
        {kBase + "`trailing text", ReadyToPlay, "Success", ""},
        {"https://h/`", ReadyToPlay, "Success", ""},
        {"ftps://h/`", ReadyToPlay, "Success", ""},
        {"HTTP://h/`", Failed, "", "Error: \"Invalid Protocol in url:HTTP://h/\"."},
        {kBase + "`" + kBase + "../x`", Failed, "", "Error: \"Invalid path in url:http://h/files/../x\"."},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.reply);
        PatchRun run;
        run.link->answer = [&](const std::string&) { return each.reply; };
        EXPECT_EQ(run.Go(), (std::pair<int, std::string>{each.result, each.message}));
        if (!each.error.empty())
        {
            // Three attempts, each reporting its failure.
            EXPECT_EQ(run.link->connects, 3);
            EXPECT_EQ(CountLines(run.lines, each.error), 3u);
        }
    }
}

TEST(PatchDriver, DownloadsUntilTheInstallationSettles)
{
    PatchRun run;
    run.link->answer = [](const std::string& list)
    {
        // A list that names the file already, or that is not fully hashed yet, gets no request.
        // Only a full list without the file asks for it, so it is requested once and the list sent
        // after the download settles the run.
        if (list.find("./data/a+b.txt`") != std::string::npos || list.find(kNotHashedDigest) != std::string::npos)
            return kBase + "`";
        return kBase + "`" + kBase + "data/a>*<b.txt`"; // a "+" the way the server writes it
    };
    // Stored under the decoded name: the run has to turn ">*<" back into "+" before it asks the
    // link for the file.
    run.link->files[kBase + "data/a+b.txt"] = "plus";
    EXPECT_EQ(run.Go().first, ReadyToPlay);
    EXPECT_EQ(ReadFile("data/a+b.txt"), "plus");
    EXPECT_EQ(run.link->downloads, std::vector<std::string>{kBase + "data/a+b.txt"});
}

TEST(PatchDriver, ServerThatNeverSettlesFailsAtTheSeventhPass)
{
    PatchRun run;
    run.link->files[kBase + "x"] = "x";
    // The download works, but the answer ignores the list and asks for x again each time, so no
    // pass can settle the installation. The seventh pass gives up before sending, which leaves six
    // lists per attempt.
    run.link->answer = [](const std::string&) { return kBase + "`" + kBase + "x`"; };
    EXPECT_EQ(run.Go(), (std::pair<int, std::string>{Failed, ""}));
    EXPECT_EQ(run.link->lists.size(), 18u); // six passes in each of three attempts
}

TEST(PatchDriver, UpdaterReplacedEndsTheRunAtOnce)
{
    PatchRun run;
    run.link->files[kBase + "refitter.exe"] = "new updater";
    run.link->files[kBase + "zzz"] = "later";
    // "refitter.exe" is the name passed to patcherThreadMain as the running updater, so fetching
    // it stops the run before a second list is sent.
    run.link->answer = [](const std::string&) { return kBase + "`" + kBase + "refitter.exe`" + kBase + "zzz`"; };
    EXPECT_EQ(run.Go(), (std::pair<int, std::string>{RestartRequired, ""}));
    EXPECT_EQ(run.link->lists.size(), 1u);
    EXPECT_EQ(ReadFile("refitter.exe"), "new updater");
    // The queue is worked in sorted order, "refitter.exe" before "zzz", so the later file is still
    // waiting when the run ends.
    EXPECT_EQ(run.patcher->state.downloadQueue, DownloadQueueSet{kBase + "zzz"});
}

TEST(PatchDriver, FailuresOfTheConnectionAndCancel)
{
    {
        PatchRun run;
        run.link->failConnect = [] { throw ConnectionFailure(); };
        EXPECT_EQ(run.Go(), (std::pair<int, std::string>{Failed, "Connection Failure"}));
        EXPECT_EQ(run.link->connects, 3);
        EXPECT_EQ(CountLines(run.lines, "Attempting connection to patch.test:30030."), 3u);
    }
    {
        PatchRun run;
        // An int is no std::exception, so this needs a catch of everything; otherwise it would
        // leave the thread's function.
        run.link->failConnect = [] { throw 42; };
        EXPECT_EQ(run.Go(), (std::pair<int, std::string>{Failed, "Unknown error"}));
    }
    {
        PatchRun run;
        run.link->failConnect = [] { throw PatcherError("broken"); };
        EXPECT_EQ(run.Go(), (std::pair<int, std::string>{Failed, "broken"}));
    }
    {
        PatchRun run;
        run.output.resetForRun();
        run.link->answer = [&](const std::string&)
        {
            // Cancelling from inside the answer places it in the middle of an exchange, when the
            // first attempt has already connected.
            run.output.requestCancel();
            return kBase + "`";
        };
        patcherThreadMain(*run.patcher, run.output, "refitter.exe", "patch.test:30030");
        EXPECT_EQ(run.output.progress().result, Canceled);
        EXPECT_EQ(run.output.progress().resultMessage, "Interrupted");
        EXPECT_EQ(run.link->connects, 1); // every further attempt stops at its first step
    }
}

TEST(PatchDriver, ScriptsRunWhenTheyMatchTheCheckedList)
{
    PatchRun run;
    // Deleting its own marker is how a script tells the run that it is done. The relative path
    // works because scripts run in the installation's folder.
    ScratchInstall::Put("actions/setup.bat", "rm -f actions/setup.bat.running\n");
    ScratchInstall::Put("actions/readme.txt", "text");
    run.link->answer = [](const std::string&) { return kBase + "`"; };
    EXPECT_EQ(run.Go().first, ReadyToPlay);
    EXPECT_EQ(CountLines(run.lines, "Executing \"actions/setup.bat\"."), 1u);
    EXPECT_EQ(run.lines.back(), "Finished processing script queue.");
    EXPECT_FALSE(ScratchInstall::Exists("actions/setup.bat.running"));

    // A script changed after the list that the server checked was sent is not run: the runner starts nothing.
    std::vector<std::string> started;
    // The real start function is wrapped, not replaced, so a script started by mistake would
    // really run and leave actions/ran behind.
    const auto start = run.patcher->scripts.start;
    run.patcher->scripts.start = [&started, start](const std::string& path, std::string& error)
    {
        started.push_back(path);
        return start(path, error);
    };
    // The script is rewritten while the server answers, so its digest no longer matches the one in
    // the list just sent.
    run.link->answer = [](const std::string&)
    {
        ScratchInstall::Put("actions/setup.bat", "echo changed > actions/ran\n");
        return kBase + "`";
    };
    // A refused script is logged as an error but does not fail the run.
    EXPECT_EQ(run.Go().first, ReadyToPlay);
    EXPECT_EQ(CountLines(run.lines, "Executing \"actions/setup.bat\"."), 0u);
    EXPECT_EQ(CountLines(run.lines,
                         "Error: \"Script not run, it differs from the checked installation: actions/setup.bat\"."),
              1u);
    EXPECT_EQ(run.lines.back(), "No scripts to execute.");
    EXPECT_EQ(started, std::vector<std::string>{});
    EXPECT_FALSE(ScratchInstall::Exists("actions/ran"));
}

TEST(PatchDriver, MarkerOfAScriptStillRunningKeepsTheRunWaiting)
{
    PatchRun run;
    ScratchInstall::Put("actions/slow.bat", "sleep 0.3\nrm -f actions/slow.bat.running\n");
    // Nothing deletes this marker, so a run that took it for a live script would have nothing to
    // end its wait.
    ScratchInstall::Put("actions/stale.bat.running", ""); // left from an earlier run: no process
    run.link->answer = [](const std::string&) { return kBase + "`"; };
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(run.Go().first, ReadyToPlay);
    // The script sleeps 300 ms before it removes its marker; the bound of 250 ms leaves some slack
    // for timing.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
    EXPECT_FALSE(ScratchInstall::Exists("actions/slow.bat.running"));
}

TEST(PatchDriver, WhatIsNotARegularFileInActionsIsSkipped)
{
    PatchRun run;
    ScratchInstall::Put("actions/setup.bat", "rm -f actions/setup.bat.running\n");
    // Opening a FIFO for reading blocks until a writer opens it, so a run that tried to hash this
    // entry would hang.
    ASSERT_EQ(mkfifo("actions/pipe.bat", 0644), 0);
    // The log beside a script is only read when it is a regular file.
    ASSERT_EQ(mkfifo("actions/setup.bat.log", 0644), 0);
    run.link->answer = [](const std::string&) { return kBase + "`"; };
    std::pair<int, std::string> result;
    // The helper's return value only tells whether the run blocked, so the run's own result comes
    // out through the capture.
    EXPECT_FALSE(BlockedOnPipes({"actions/pipe.bat", "actions/setup.bat.log"}, [&] { result = run.Go(); }));
    EXPECT_EQ(result.first, ReadyToPlay);
    EXPECT_EQ(CountLines(run.lines, "Skipped \"actions/pipe.bat\": not a regular file."), 1u);
    EXPECT_EQ(CountLines(run.lines, "Executing \"actions/setup.bat\"."), 1u);
    EXPECT_EQ(CountLines(run.lines, "Executing \"actions/pipe.bat\"."), 0u);
}
