/*
 * Drives SockCommunication::downloadFile against a scripted transfer, so that cuts, retries,
 * resuming, the size bound and cancelling can be checked without a network. Download wires up the
 * link and hands it a factory. Each FakeTransfer made there works on the one shared Transfers
 * record, where it finds its step by the number of calls so far and notes the URL and offset. The
 * tests then compare those offsets, the thrown text and the logged lines with what the script
 * should cause.
 */
#include "patcher_fixture.h"
#include "support/thrown_text.h"

#include <gtest/gtest.h>

using namespace refitter;

namespace
{

// Each transfer follows the script's next step: how many bytes of the file it delivers before it fails
// ("" error: it succeeds).
struct Step
{
    size_t bytes;
    std::string error;
};

struct Transfers
{
    std::string file;
    std::vector<Step> steps;
    std::vector<std::pair<std::string, int64_t>> calls; // URL and resume offset of each transfer
    bool writeFailed = false;
};

class FakeTransfer final : public Transfer
{
public:
    explicit FakeTransfer(Transfers& transfers) : t_(transfers) {}
    bool perform(const std::string& url, int64_t resumeFrom, const TransferCallbacks& callbacks,
                 std::string& error) override
    {
        t_.calls.emplace_back(url, resumeFrom);
        // The call just recorded has number calls.size(), so its step is at calls.size() - 1. Past
        // the end of the script a step without limit or error applies, so an empty script means
        // one transfer that succeeds.
        const Step step = t_.calls.size() <= t_.steps.size() ? t_.steps[t_.calls.size() - 1] : Step{SIZE_MAX, ""};
        const std::string rest = t_.file.substr(size_t(resumeFrom));
        const size_t count = std::min(step.bytes, rest.size());
        // The total is what remains after the offset, not the file's length: resuming at 11 of 20
        // bytes reports 9.
        callbacks.progress(double(rest.size()), 0);
        // Three bytes at a time, so the writer is called repeatedly within a transfer: a step of 5
        // arrives as 3 and 2.
        for (size_t at = 0; at < count; at += 3)
            if (!callbacks.write(rest.data() + at, std::min<size_t>(3, count - at)))
            {
                t_.writeFailed = true;
                error = "write failed";
                return false;
            }
        callbacks.progress(double(rest.size()), double(count));
        if (!step.error.empty())
        {
            error = step.error;
            return false;
        }
        return true;
    }

private:
    Transfers& t_;
};

struct Download
{
    explicit Download(std::vector<Step> steps, std::string file = "0123456789abcdefghij", uint64_t maxBytes = 1 << 20)
    {
        transfers.file = std::move(file);
        transfers.steps = std::move(steps);
        LinkSettings settings;
        // The factory captures this and the link is given a pointer to output, so a Download must
        // stay where it was constructed. The link is declared last and is therefore destroyed
        // before the members it uses.
        settings.createTransfer = [this] { return std::make_unique<FakeTransfer>(transfers); };
        settings.restartPause = std::chrono::milliseconds(0);
        settings.maxFileBytes = maxBytes;
        link = std::make_unique<SockCommunication>(settings);
        output.resetForRun();
        link->setOutput(&output);
        link->init();
    }
    std::string Run(const std::string& url = "http://u:p@h/f s.bin")
    {
        return ThrownText([&] { link->downloadFile(url, "f.tmp", "f s.bin", 0, 0); });
    }
    std::vector<int64_t> Offsets() const
    {
        std::vector<int64_t> offsets;
        for (const auto& call : transfers.calls)
            offsets.push_back(call.second);
        return offsets;
    }

    ScratchInstall install;
    Transfers transfers;
    PatcherOutput output;
    std::unique_ptr<SockCommunication> link;
};

} // namespace

TEST(Download, RetriesRestartOnceThenResume)
{
    // The restart discards the first 5 bytes. The second transfer brings 7, the third resumes
    // there and brings 4, and the fourth asks for offset 11 and delivers the last 9.
    Download d({{5, "cut"}, {7, "cut"}, {4, "cut"}});
    EXPECT_EQ(d.Run(), "");
    // The first retry starts again (the file's path was not recorded yet); later ones resume.
    EXPECT_EQ(d.Offsets(), (std::vector<int64_t>{0, 0, 7, 11}));
    EXPECT_EQ(ReadFile("f.tmp"), d.transfers.file);
    EXPECT_EQ(d.transfers.calls[0].first, "http://u:p@h/f%20s.bin");
    const std::vector<std::string> lines = DrainLines(d.output);
    EXPECT_EQ(lines.front(), "Attempting to download \"f s.bin\".");
    EXPECT_EQ(CountLines(lines, "Failed to download \"f.tmp\". Network error: \"cut\"."), 3u);
    // The last transfer itself reports 9 of 9, so the link has added the offset: 11 + 9 = 20.
    EXPECT_EQ(d.output.progress().done, 20);
}

TEST(Download, TenthAndTwentiethRetriesStartAgainAndTheThirtyFirstFailureThrows)
{
    // With one byte per step the offset counts the transfers since the last restart. That restart
    // is transfer 20, so transfer 30, the last one allowed, asks for offset 10.
    std::vector<Step> steps(31, Step{1, "cut"});
    Download d(steps);
    EXPECT_EQ(d.Run(), "cut");
    const std::vector<int64_t> offsets = d.Offsets();
    ASSERT_EQ(offsets.size(), 31u);
    EXPECT_EQ(offsets[1], 0);  // first retry
    EXPECT_EQ(offsets[9], 8);  // resumed
    EXPECT_EQ(offsets[10], 0); // the 10th retry
    EXPECT_EQ(offsets[11], 1);
    EXPECT_EQ(offsets[20], 0); // the 20th
    EXPECT_EQ(offsets[30], 10);
    // Each start again is logged as a new download.
    EXPECT_EQ(CountLines(DrainLines(d.output), "Attempting to download \"f s.bin\"."), 3u);
}

TEST(Download, BoundsAndWriteFailures)
{
    {
        Download d({}, std::string(100, 'x'), 50);
        EXPECT_EQ(d.Run(), "Download too large: f s.bin");
        EXPECT_EQ(d.transfers.calls.size(), 1u); // no retry
        EXPECT_FALSE(ScratchInstall::Exists("f.tmp"));
    }
    {
        Download d({});
        std::filesystem::create_directory("f.tmp"); // cannot be opened for writing
        EXPECT_EQ(d.Run(), "Error opening file f.tmp");
    }
    {
        Download d({});
        std::filesystem::create_symlink("/tmp/elsewhere", "f.tmp");
        EXPECT_EQ(d.Run(), "");
        EXPECT_FALSE(std::filesystem::is_symlink("f.tmp")); // the link is removed, never followed
    }
}

TEST(Download, ProgressAndElapsedTime)
{
    Download d({});
    EXPECT_EQ(d.Run("http://h/x"), "");
    const PatchProgress progress = d.output.progress();
    EXPECT_EQ(progress.total, 20);
    EXPECT_EQ(progress.barValue, 20);
    EXPECT_DOUBLE_EQ(progress.elapsed, 0.001); // 1 ms until half a second has passed
}

TEST(Download, CancelDuringATransferStopsIt)
{
    Download d({});
    // The request is already pending when the download begins. PatcherInterrupted has to pass
    // through ThrownText, which turns the text errors of the other tests into a return value.
    d.output.requestCancel();
    EXPECT_THROW(d.Run(), PatcherInterrupted);
}
