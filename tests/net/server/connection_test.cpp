/*
 * Runs the real protocol against a separate server process on the local machine, whose first
 * argument picks the scenario. Open connects and logs on, ReadIncomingData reads and dispatches
 * what has arrived, and Logout or a loss ends the connection. The server reports its progress as
 * text lines, which the tests use to order their steps. Login state and the received globals are
 * process-wide, so the fixture resets them around each test.
 */
#include "net/protocol.h"

#include "services/game_state.h"
#include "core/task_pool.h"
#include "net/listener_registry.h"
#include "net/server_globals.h"
#include "services/message_box.h"

#include "support/log_capture.h"
#include "support/scoped_task_manager.h"
#include "support/test_server_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace
{
// Collects the server options offered to the listeners.
class OptionsSeen : public MsgNotifyReq
{
public:
    OptionsSeen() { Register(); }
    bool OnMessage(SCmessage& message, BufIn&) override;
    std::vector<std::map<std::string, std::string>> seen;
};

// Keeps one map per options message, in order of arrival, so tests can check both the count and
// the contents.
bool OptionsSeen::OnMessage(SCmessage& message, BufIn&)
{
    if (auto* options = dynamic_cast<SCMoptions*>(&message))
        seen.push_back(options->Options());
    return false;
}

class ConnectionTest : public testing::Test
{
protected:
    ConnectionTest()
    {
        LoginState = kLoginStateDisconnected;
        ServerGlobalsReceived = false;
    }
    ~ConnectionTest() override { LoginState = kLoginStateDisconnected; }

    // Reads and dispatches until the condition holds or the connection is gone.
    template <class Condition> void DispatchUntil(Condition done)
    {
        // There is no time limit here: the loop relies on the condition coming true or on the
        // server closing the connection.
        while (!done() && protocol.IsConnected())
        {
            protocol.ReadIncomingData();
            std::this_thread::yield();
        }
    }

    QuorvaneProtocol protocol;
};
} // namespace

TEST_F(ConnectionTest, LogonPingAndLogoutOnTheMainThread)
{
    TestServerProcess server("logon", {"--login", "pilot", "--password", "s3cret pass"});
    ASSERT_GT(server.Port(), 0);
    LogCapture log;
    ASSERT_TRUE(protocol.Open("127.0.0.1", server.Port(), false, "pilot", "s3cret pass"));
    EXPECT_TRUE(ServerGlobalsReceived) << "the main thread's wait dispatched the globals itself";
    EXPECT_EQ(LoginState, kLoginStateConnected);
    // Both bits that add version fields to the logon message are set, so this logon sends the
    // longer form.
    EXPECT_EQ(ServerFeaturesHigh, 0x80800000u);
    EXPECT_EQ(server.ReadLine(), "asked-for-globals");
    EXPECT_EQ(server.ReadLine(), "logged-on");
    // The server pings; the dispatch answers with the pong.
    std::atomic<bool> ponged{false};
    // Kept apart from ponged so that the loop below ends even when the server's line is not the
    // expected one.
    std::atomic<bool> watched{false};
    // ReadLine waits for the server, and the server waits for a pong that goes out only while this
    // thread dispatches. Waiting for the line here would block both sides, so another thread does
    // it.
    std::thread watcher(
        [&]
        {
            ponged = server.ReadLine() == "ponged";
            watched = true;
        });
    DispatchUntil([&] { return watched.load(); });
    watcher.join();
    EXPECT_TRUE(ponged);
    const ConnectionValues current = protocol.CurrentConnection();
    EXPECT_EQ(current.host, "127.0.0.1");
    EXPECT_EQ(current.login, "pilot");
    protocol.Logout();
    EXPECT_EQ(LoginState, kLoginStateDisconnected);
    EXPECT_EQ(server.Wait(), 0);
    for (const std::string& line : log.Containing("s3cret"))
        ADD_FAILURE() << "password logged: " << line;
}

TEST_F(ConnectionTest, FragmentsJoinAtEverySplitPointOfTheServersSplitter)
{
    TestServerProcess server("fragments");
    ASSERT_GT(server.Port(), 0);
    OptionsSeen options;
    ASSERT_TRUE(protocol.Open("127.0.0.1", server.Port(), true, "", ""));
    DispatchUntil([&] { return !options.seen.empty() && options.seen.back().count("done") > 0; });
    ASSERT_FALSE(options.seen.empty());
    // The last two messages are not split ones: one carries "big" and the final one "done". The
    // other 33 have indexes 0 to 32, which leaves "big" at index 33.
    const size_t splits = options.seen.size() - 2;
    EXPECT_EQ(splits, 5 + 6 + 21 + 1u) << "one message per split point of the joined bytes";
    for (size_t i = 0; i < splits; ++i)
        EXPECT_EQ(options.seen[i].at("split"), std::string(20, 'v')) << "split " << i;
    // More than 65535 bytes, the most a 16-bit length can state.
    EXPECT_EQ(options.seen[splits].at("big").size(), 70000u);
    protocol.Logout();
    EXPECT_EQ(server.Wait(), 0);
}

TEST_F(ConnectionTest, ServerClosingInsideAPacketIsALostConnection)
{
    TestServerProcess server("close-mid-packet");
    ASSERT_GT(server.Port(), 0);
    OptionsSeen options;
    // No wait: the whole scenario, the close included, is read below.
    ASSERT_TRUE(protocol.Open("127.0.0.1", server.Port(), false, "", ""));
    bool lost = false;
    protocol.SetConnectionLostHook(
        [&](bool reconnecting)
        {
            lost = true;
            EXPECT_FALSE(reconnecting) << "not in the game: no reconnection";
        });
    LogCapture log;
    // The condition never holds, so only the loss of the connection ends the loop.
    DispatchUntil([] { return false; });
    EXPECT_TRUE(lost);
    EXPECT_EQ(LoginState, kLoginStateDisconnected);
    ASSERT_EQ(options.seen.size(), 1u) << "the cut packet is not dispatched";
    EXPECT_EQ(options.seen[0].count("before"), 1u);
    EXPECT_EQ(log.Containing("Connection to the game server lost: closed by the server").size(), 1u);
    EXPECT_EQ(server.Wait(), 0);
}

TEST_F(ConnectionTest, SilentServerEndsTheWaitForTheGlobalsInTime)
{
    TestServerProcess server("silent");
    ASSERT_GT(server.Port(), 0);
    const auto start = std::chrono::steady_clock::now();
    // Missing globals don't make Open fail: it gives up waiting and still reports a connection.
    EXPECT_TRUE(protocol.Open("127.0.0.1", server.Port(), true, "", ""));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(ServerGlobalsReceived);
    // The rounds add up to about 2 seconds; the limit of 10 leaves room for a slow machine.
    EXPECT_LT(waited, std::chrono::seconds(10)) << "bounded by 100 rounds of 20 ms";
    protocol.Logout();
    EXPECT_EQ(server.Wait(), 0);
}

TEST_F(ConnectionTest, LogoutFromTheMainThreadEndsAnOpenOnAWorker)
{
    TestServerProcess server("silent");
    ASSERT_GT(server.Port(), 0);
    // Starts at -1 so that 0 can only mean that Open returned false.
    std::atomic<int> opened{-1};
    std::thread worker([&]
                       { opened = protocol.Open("127.0.0.1", server.Port(), true, "pilot", "pw") ? 1 : 0; });
    // The worker is connected and waits for the globals that never come.
    EXPECT_EQ(server.ReadLine(), "asked-for-globals");
    protocol.Logout();
    worker.join();
    EXPECT_EQ(opened, 0);
    EXPECT_FALSE(protocol.IsConnected());
    EXPECT_EQ(LoginState, kLoginStateDisconnected);
    EXPECT_EQ(server.Wait(), 0);
}

TEST_F(ConnectionTest, NoServerMeansOpenFails)
{
    // A port that was just free: nothing listens there.
    int port = 0;
    {
        TestServerProcess probe("silent");
        port = probe.Port();
    }
    ASSERT_GT(port, 0);
    EXPECT_FALSE(protocol.Open("127.0.0.1", port, true, "", ""));
    EXPECT_EQ(LoginState, kLoginStateDisconnected);
}

TEST_F(ConnectionTest, ConnectionLostInTheGameStartsTheReconnection)
{
    GenericTaskManager pool(0);
    // The reconnection runs as a task, so the pool must be installed before the connection is
    // lost.
    const ScopedActiveTaskManager installed(pool);
    TestServerProcess server("close-mid-packet");
    ASSERT_GT(server.Port(), 0);
    ASSERT_TRUE(protocol.Open("127.0.0.1", server.Port(), false, "", ""));
    // Set by hand, because the login state at the moment of the loss decides whether a
    // reconnection starts. The same server scenario without this line ends with no reconnection.
    LoginState = kLoginStateInGame;
    bool reconnecting = false;
    protocol.SetConnectionLostHook([&](bool started) { reconnecting = started; });
    DispatchUntil([] { return false; });
    EXPECT_TRUE(reconnecting);
    EXPECT_TRUE(AutoReconnectActive);
    // The server is gone for good: the reconnection fails and ends.
    EXPECT_EQ(server.Wait(), 0);
    // The server has exited by now, so the attempt finds nobody listening; its failure is handled
    // in a main-thread task, which has to run before the flag is cleared.
    pool.RunMainThreadTasks(1);
    EXPECT_FALSE(AutoReconnectActive);
    EXPECT_EQ(LoginState, kLoginStateDisconnected);
}

namespace
{
// A box whose nested frames read the connection, as the client's modal boxes do, until told to close.
class ReadingBox : public MessageBoxPresenter
{
public:
    ReadingBox(QuorvaneProtocol& protocol, std::function<bool()> closeWhen)
        : protocol_(protocol), closeWhen_(std::move(closeWhen))
    {
    }
    int32_t Show(const MessageBoxRequest&) override
    {
        ++shown;
        // The deadline keeps a condition that never comes true from hanging the test run.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The condition is stored before the time is checked, so after a timeout closedByCondition
        // holds false and the test can tell the two endings apart.
        while (!(closedByCondition = closeWhen_()) && std::chrono::steady_clock::now() < deadline)
        {
            protocol_.ReadIncomingData();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return kMessageBoxAnsweredOk;
    }
    int32_t ShowTextInput(const TextInputBoxRequest&, std::wstring&) override { return kMessageBoxAnsweredCancel; }
    int shown = 0;
    // Whether the box closed because its condition held, not because it waited too long.
    bool closedByCondition = false;

private:
    QuorvaneProtocol& protocol_;
    std::function<bool()> closeWhen_;
};
} // namespace

TEST_F(ConnectionTest, ABoxOpenedByAnActionAnswersPingsAndKeepsTheOtherMessagesForAfterIt)
{
    TestServerProcess server("ping-during-box");
    ASSERT_GT(server.Port(), 0);
    // A feature the server lacks: the globals' reader shows the mismatch box.
    RequiredServerFeatures[0][0x1] = "a feature of the test";
    OptionsSeen options;
    std::atomic<bool> ponged{false};
    size_t optionsDuringBox = 0;
    // The condition is evaluated on each round of the box's loop, so it also samples how many
    // options messages got through while the box was open.
    ReadingBox box(protocol,
                   [&]
                   {
                       optionsDuringBox = std::max(optionsDuringBox, options.seen.size());
                       return ponged.load();
                   });
    MessageBoxPresenter* previous = SetMessageBoxPresenter(&box);
    // The main thread is inside Open and the box, so the server's lines are read here. If the
    // first line is wrong, ponged stays false and the box runs into its deadline.
    std::thread watcher(
        [&]
        {
            if (server.ReadLine() == "asked-for-globals" && server.ReadLine() == "ponged")
                ponged = true;
        });
    EXPECT_TRUE(protocol.Open("127.0.0.1", server.Port(), true, "", ""));
    watcher.join();
    // The box is a local object, so the presenter must not point to it once the test ends.
    SetMessageBoxPresenter(previous);
    RequiredServerFeatures[0].clear();
    EXPECT_EQ(box.shown, 1);
    EXPECT_TRUE(box.closedByCondition) << "the ping waited for the box";
    EXPECT_EQ(optionsDuringBox, 0u) << "no other message is dispatched inside the box's action";
    // The message held back during the box is not lost: the next reads dispatch it.
    DispatchUntil([&] { return !options.seen.empty(); });
    ASSERT_EQ(options.seen.size(), 1u);
    EXPECT_EQ(options.seen[0].at("after"), "box");
    protocol.Logout();
    EXPECT_EQ(server.Wait(), 0);
}
