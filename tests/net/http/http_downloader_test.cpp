/*
 * Runs HTTP downloads against a server on the local machine and checks their status, body and
 * lifetime. A started downloader joins a process-wide active set, and PollDownloads brings the
 * outcome of ended transfers into their downloaders, so a status stays Running until a poll.
 * Ending, destroying or abandoning a download takes it out of the set. The last test runs a
 * Transfer directly, without downloader or poll.
 */
#include "net/http/http_downloader.h"
#include "net/http/http_transfer.h"

#include <gtest/gtest.h>

#include "support/loopback_http_server.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace
{

using httpdl::HttpDownloader;
using httpdl::Status;

// Polls once per "frame", as the main loop does, until the transfer has ended.
Status PollUntilEnded(const HttpDownloader& download)
{
    // The limit turns a transfer that hangs into a failed comparison: after 20 seconds the status
    // returned is still Running.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (download.status() == Status::Running && std::chrono::steady_clock::now() < deadline)
    {
        httpdl::PollDownloads();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return download.status();
}

// Builds the string from pointer and size, since bodies may contain zero bytes; without data it
// gives an empty string.
std::string BodyOf(const HttpDownloader& download)
{
    return download.data() != nullptr
               ? std::string(reinterpret_cast<const char*>(download.data()), download.size())
               : std::string();
}

class HttpDownloaderTest : public testing::Test
{
protected:
    // Declared before server_, which copies it into its pages: members are initialised in the
    // order of declaration.
    const std::string largest_ = std::string(HttpDownloader::kMaxBodySize, 'x');
    LoopbackHttpServer server_{{
        {"/news", CannedResponse::Page(std::string("head\0url\0title", 14))},
        {"/empty", CannedResponse::Page("")},
        {"/unsized", CannedResponse::Page("until the connection closes", false)},
        {"/moved", CannedResponse::Redirect("/news")},
        {"/to-file", CannedResponse::Redirect("file:///etc/hostname")},
        {"/broken", CannedResponse::Error(500, "server error")},
        {"/largest", CannedResponse::Page(largest_)},
        {"/too-large", CannedResponse::Page(largest_ + "x")},
        {"/too-large-unsized", CannedResponse::Page(largest_ + "x", false)},
        {"/hang", CannedResponse::Hanging()},
    }};
};

// Covers both sides of the size limit: a body of exactly kMaxBodySize succeeds and one byte more
// fails, whether or not the server announces the length. A redirect to another page is followed,
// but one to a file address fails just as a file address given directly does.
TEST_F(HttpDownloaderTest, TransfersEndAsThePollFindsThem)
{
    struct Case
    {
        std::string url;
        Status status;
        std::string body;
    };
    const Case cases[] = {
        {server_.Url("/news"), Status::Succeeded, std::string("head\0url\0title", 14)},
        {server_.Url("/empty"), Status::Succeeded, ""},
        {server_.Url("/unsized"), Status::Succeeded, "until the connection closes"},
        {server_.Url("/moved"), Status::Succeeded, std::string("head\0url\0title", 14)},
        {server_.Url("/largest"), Status::Succeeded, largest_},
        {server_.Url("/missing"), Status::Failed, ""},
        {server_.Url("/broken"), Status::Failed, ""},
        {server_.Url("/too-large"), Status::Failed, ""},
        {server_.Url("/too-large-unsized"), Status::Failed, ""},
        {server_.Url("/to-file"), Status::Failed, ""},
        {RefusingUrl(), Status::Failed, ""},
        {"file:///etc/hostname", Status::Failed, ""},
        {"not an address", Status::Failed, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        HttpDownloader download(c.url, true);
        // Holds even for text that is not an address: the failure shows after a poll, not from the
        // constructor.
        EXPECT_EQ(download.status(), Status::Running);
        EXPECT_EQ(PollUntilEnded(download), c.status);
        EXPECT_EQ(BodyOf(download), c.body);
        EXPECT_EQ(download.size(), c.body.size());
        // The downloader is still in scope here, so it was the end of the transfer that took it
        // out of the active set, not its destruction.
        EXPECT_EQ(httpdl::ActiveDownloadCount(), 0u);
    }
}

TEST_F(HttpDownloaderTest, IdleDownloaderStartsLaterAndAgainAfterFailing)
{
    HttpDownloader download;
    EXPECT_EQ(download.status(), Status::New);
    EXPECT_EQ(download.data(), nullptr);
    EXPECT_EQ(httpdl::ActiveDownloadCount(), 0u);

    download.start(server_.Url("/missing"));
    EXPECT_EQ(download.status(), Status::Running);
    // Starting joins the active set at once, without waiting for a poll.
    EXPECT_EQ(httpdl::ActiveDownloadCount(), 1u);
    EXPECT_EQ(PollUntilEnded(download), Status::Failed);

    download.start(server_.Url("/news"));
    EXPECT_EQ(PollUntilEnded(download), Status::Succeeded);
    // A later start replaces the address of the failed attempt.
    EXPECT_EQ(download.url(), server_.Url("/news"));
    EXPECT_EQ(download.size(), 14u);

    // Done downloaders start again too; the old body is gone until the new one arrives.
    download.start(server_.Url("/unsized"));
    // Checked before any poll, so this shows that start itself drops the old body.
    EXPECT_EQ(download.data(), nullptr);
    EXPECT_EQ(PollUntilEnded(download), Status::Succeeded);
    EXPECT_EQ(BodyOf(download), "until the connection closes");
}

TEST_F(HttpDownloaderTest, AddressGivenAtConstructionWaitsForStart)
{
    HttpDownloader download(server_.Url("/news"), false);
    // With false as the second argument the address is stored, but nothing is running or counted
    // until start() is called.
    EXPECT_EQ(download.status(), Status::New);
    EXPECT_EQ(httpdl::ActiveDownloadCount(), 0u);
    download.start();
    EXPECT_EQ(PollUntilEnded(download), Status::Succeeded);
}

TEST_F(HttpDownloaderTest, StartingWhileRunningChangesNothing)
{
    HttpDownloader download(server_.Url("/hang"), true);
    // Waits until the request has reached the server, so the second start meets a transfer that is
    // really under way.
    server_.WaitForHangingRequests(1);
    download.start(server_.Url("/news"));
    // The second address is ignored, not queued: the first transfer keeps its address and its
    // place in the set.
    EXPECT_EQ(download.url(), server_.Url("/hang"));
    EXPECT_EQ(download.status(), Status::Running);
    EXPECT_EQ(httpdl::ActiveDownloadCount(), 1u);
}

TEST_F(HttpDownloaderTest, DestructionCancelsARunningTransferAndLeavesTheActiveSet)
{
    auto download = std::make_unique<HttpDownloader>(server_.Url("/hang"), true);
    server_.WaitForHangingRequests(1);
    EXPECT_EQ(httpdl::ActiveDownloadCount(), 1u);

    // Owners destroy downloaders on a detached thread while the main thread keeps polling.
    std::thread destroyer([owned = std::move(download)]() mutable { owned.reset(); });
    // Runs alongside the destruction in no fixed order. The poll may find the downloader still in
    // the active set or already gone, and must cope with both.
    httpdl::PollDownloads();
    destroyer.join();

    // The server seeing its connection close proves that the transfer was cancelled, not merely
    // forgotten by the active set.
    server_.WaitForHangingClosed();
    EXPECT_EQ(httpdl::ActiveDownloadCount(), 0u);
}

// The lookup by user value also gives up what it finds too old: a match older than the given
// number of seconds is marked abandoned, leaves the active set and counts as not active. A
// negative age makes any running download too old without waiting.
TEST_F(HttpDownloaderTest, StaleDownloadIsAbandonedWhenLookedUpByUserValue)
{
    HttpDownloader download(server_.Url("/hang"), true);
    download.setUserValue(1042);
    server_.WaitForHangingRequests(1);

    // Another user value finds nothing and leaves this download untouched.
    EXPECT_FALSE(httpdl::IsRecentDownloadActive(1043, 20));
    EXPECT_TRUE(httpdl::IsRecentDownloadActive(1042, 20));
    EXPECT_FALSE(download.isAbandoned());

    // Started more than -1 seconds ago: too old, given up.
    EXPECT_FALSE(httpdl::IsRecentDownloadActive(1042, -1));
    EXPECT_TRUE(download.isAbandoned());
    EXPECT_EQ(httpdl::ActiveDownloadCount(), 0u);
    EXPECT_FALSE(httpdl::IsRecentDownloadActive(1042, 20));

    // The poll no longer looks at it.
    httpdl::PollDownloads();
    // An abandoned download keeps its last status, so code waiting for Running to end must also
    // ask isAbandoned().
    EXPECT_EQ(download.status(), Status::Running);
}

} // namespace

namespace
{

TEST(HttpTransferTest, ATimeOutFailsATransferThatHangs)
{
    LoopbackHttpServer server({{"/hang", CannedResponse::Hanging()}, {"/page", CannedResponse::Page("body")}});
    // A page that answers within its time limit shows that the limit alone does not fail a
    // transfer.
    httpdl::Transfer page(server.Url("/page"), 100, std::chrono::milliseconds(2000));
    page.Run();
    EXPECT_TRUE(page.Succeeded());

    // Run returns once the transfer has ended, here through the 200 millisecond limit, because the
    // server does not answer.
    httpdl::Transfer hanging(server.Url("/hang"), 100, std::chrono::milliseconds(200));
    const auto start = std::chrono::steady_clock::now();
    hanging.Run();
    EXPECT_TRUE(hanging.Finished());
    EXPECT_FALSE(hanging.Succeeded());
    EXPECT_TRUE(hanging.Body().empty());
    // Far above the 200 milliseconds to allow for a slow machine, but still a bound on how long
    // Run may block.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

} // namespace
