// The patch driver and its TCP link against the patch server of tests/server, one fault at a time.
#include "patcher.h"
#include "patcher/patcher_fixture.h"
#include "support/test_server_process.h"

#include <gtest/gtest.h>

using namespace refitter;

namespace
{

// Holds plain copies, because the server, the folders and the patcher are gone when RunAgainst
// returns.
struct Outcome
{
    int result;
    std::string message;
    std::vector<std::string> lines;
};

// The link: TCP, or the HTTP form requests posted to the server's /patch.
enum class Link
{
    Tcp,
    Http,
};

// Each call sets up a new server, installation and patcher, so no fault carries over to the next
// case. An empty fault leaves the server to behave normally.
Outcome RunAgainst(const std::string& fault, Link kind = Link::Tcp)
{
    TempFolder publish;
    // Published before the server starts. The plus sign makes a whole run also cover the way that
    // character is written in an address.
    ScratchInstall::Put(publish.File("data/c+d.txt"), "plus");
    ScratchInstall install;
    ScratchInstall::Put("refitter.exe", "updater", 0755);
    std::vector<std::string> options;
    if (!fault.empty())
        options = {"--fault", fault};
    TestServerProcess server(publish.File(""), options);
    EXPECT_GT(server.Port(), 0);

    LinkSettings settings;
    // A failing run makes three attempts, so the pause between them is cut to almost nothing.
    settings.reconnectPause = std::chrono::milliseconds(1);
    // A server that falls silent in a reply costs 300 ms per attempt, or about 0.9 s for all
    // three.
    settings.replySilenceLimit = std::chrono::milliseconds(300);
    std::string address = "127.0.0.1:" + std::to_string(server.Port());
    std::unique_ptr<ICommunication> link = std::make_unique<SockCommunication>(settings);
    if (kind == Link::Http)
    {
        // The server prints a line such as "http 8080"; dropping its first five characters leaves
        // "8080".
        address = "http://127.0.0.1:" + server.ReadLine().substr(5) + "/patch"; // "http <port>"
        link = std::make_unique<LibCurlCommunication>(settings);
    }
    Patcher patcher(std::move(link));
    PatcherOutput output;
    output.resetForRun();
    patcherThreadMain(patcher, output, "refitter.exe", address);
    Outcome outcome{output.progress().result, output.progress().resultMessage, DrainLines(output)};
    // Checked here because the installation's folder goes away on return. Runs with a fault are
    // not expected to have fetched the file.
    if (fault.empty())
    {
        EXPECT_EQ(ReadFile("data/c+d.txt"), "plus");
    }
    return outcome;
}

} // namespace

TEST(PatchServer, WholeRun)
{
    const Outcome outcome = RunAgainst("");
    EXPECT_EQ(outcome.result, ReadyToPlay);
    EXPECT_EQ(outcome.message, "Success");
    // Seen once, so the run needed no second attempt.
    EXPECT_EQ(CountLines(outcome.lines, "Authenticating."), 1u);
}

TEST(PatchServer, WholeRunOverHttpFormRequests)
{
    const Outcome outcome = RunAgainst("", Link::Http);
    EXPECT_EQ(outcome.result, ReadyToPlay);
    EXPECT_EQ(outcome.message, "Success");
    EXPECT_EQ(CountLines(outcome.lines, "Authenticating."), 1u);
    // Replies the updater cannot unscramble end the run as failed with the decoding error.
    const Outcome wrongKey = RunAgainst("wrong-key", Link::Http);
    EXPECT_EQ(wrongKey.result, Failed);
    EXPECT_EQ(wrongKey.message, "Connection Failure");
}

TEST(PatchServer, Faults)
{
    struct Case
    {
        std::string fault;
        int result;
        std::string message;
        std::string line; // begins a line logged by every attempt
    };
    // A broken link or handshake gives the message "Connection Failure". A reply that arrives
    // whole but is refused leaves the message empty, and only the log names the reason. For
    // "no-end-mark" and "close" the line shows that the attempt got as far as the upload. The last
    // row stops before the port, which differs between runs.
    const std::vector<Case> cases = {
        {"number0", Failed, "Connection Failure", "Error: \"Connection failed\"."},
        {"wrong-validate", Failed, "Connection Failure", "Error: \"Connection failed: Validation error\"."},
        {"wrong-accept", Failed, "Connection Failure", "Error: \"Connection failed: Authentification error\"."},
        {"no-end-mark", Failed, "Connection Failure", "Uploading MD5 list to the server."},
        {"close", Failed, "Connection Failure", "Uploading MD5 list to the server."},
        {"error-text", Failed, "", "Error: \"Error received:Server is busy\"."},
        {"bad-protocol", Failed, "", "Error: \"Invalid Protocol in url:gopher://example/x\"."},
        {"traversal", Failed, "", "Error: \"Invalid path in url:http://127.0.0.1:"},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.fault);
        const Outcome outcome = RunAgainst(each.fault);
        EXPECT_EQ(outcome.result, each.result);
        EXPECT_EQ(outcome.message, each.message);
        size_t found = 0;
        // Searching from position 0 backwards matches only at the start of a line, and each match
        // adds one.
        for (const std::string& line : outcome.lines)
            found += line.rfind(each.line, 0) == 0;
        // One line from each of the three attempts, so a fault is retried and not given up at
        // once.
        EXPECT_EQ(found, 3u);
    }
}
