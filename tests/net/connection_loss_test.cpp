// A lost connection against sockets of the test's own: the loss report of a socket that an Open has
// already replaced must leave the new connection alone.
#include "net/protocol.h"

#include "net/listener_registry.h"
#include "net/server_globals.h"
#include "services/game_state.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace
{

// A one-way gate between threads.
class Gate
{
public:
    void Open()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    void Wait()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

// Connects at once. The first receive announces itself, then holds until `release` opens and reports
// the connection closed; sends announce themselves through `sent`.
class ScriptedSocket : public platform::TcpSocket
{
public:
    ScriptedSocket(Gate* receiving, Gate* release, Gate* sent) : receiving_(receiving), release_(release), sent_(sent)
    {
    }
    bool Connect(const std::string&, uint16_t, std::chrono::milliseconds, std::string&) override { return true; }
    bool SendAll(std::span<const uint8_t>, std::string&) override
    {
        if (sent_ != nullptr)
            sent_->Open();
        return true;
    }
    platform::ReceiveStatus Receive(std::span<uint8_t>, size_t&) override
    {
        if (receiving_ == nullptr)
            return platform::ReceiveStatus::WouldBlock;
        receiving_->Open();
        release_->Wait();
        return platform::ReceiveStatus::Closed;
    }
    bool WaitReadable(std::chrono::milliseconds) override { return false; }
    void Shutdown() override {}

private:
    Gate* receiving_;
    Gate* release_;
    Gate* sent_;
};

} // namespace

TEST(ConnectionLoss, TheLossOfASocketAnOpenHasReplacedLeavesTheNewConnectionAlone)
{
    Gate oldReceiving, releaseOld, newSent;
    int made = 0;
    QuorvaneProtocol protocol;
    protocol.SetSocketFactory(
        [&]() -> std::unique_ptr<platform::TcpSocket>
        {
            // The first socket is the old connection, whose receive reports the loss late; the second
            // is the login screen's new one.
            if (made++ == 0)
                return std::make_unique<ScriptedSocket>(&oldReceiving, &releaseOld, nullptr);
            return std::make_unique<ScriptedSocket>(nullptr, nullptr, &newSent);
        });
    ASSERT_TRUE(protocol.Open("server", 3030, false, "", ""));

    // The dispatch thread is inside the old socket's receive when the worker's Open replaces the
    // socket; the old socket's "closed" comes only once the new connection has asked for the globals.
    std::thread dispatch([&] { protocol.ReadIncomingData(); });
    oldReceiving.Wait();
    std::thread worker(
        [&]
        {
            EXPECT_TRUE(protocol.Open("server", 3030, false, "", ""));
        });
    newSent.Wait();
    worker.join();
    releaseOld.Open();
    dispatch.join();

    EXPECT_TRUE(protocol.IsConnected()) << "the old socket's report closed the new connection";
    EXPECT_EQ(LoginState.load(), kLoginStateConnected);
    protocol.Logout();
}

namespace
{

inline constexpr uint8_t kServerOptionsType = 125;

// Connects at once; its receives stream server options without options (3 bytes each), up to `limit`
// bytes in all, then would block.
class FloodingSocket : public platform::TcpSocket
{
public:
    explicit FloodingSocket(size_t limit) : left_(limit) {}
    bool Connect(const std::string&, uint16_t, std::chrono::milliseconds, std::string&) override { return true; }
    bool SendAll(std::span<const uint8_t>, std::string&) override { return true; }
    platform::ReceiveStatus Receive(std::span<uint8_t> space, size_t& received) override
    {
        received = std::min(space.size(), left_) / kPacketHeaderSize * kPacketHeaderSize;
        if (received == 0)
            return platform::ReceiveStatus::WouldBlock;
        for (size_t at = 0; at < received; at += kPacketHeaderSize)
            WritePacketHeader(space.data() + at, {0, kServerOptionsType});
        left_ -= received;
        return platform::ReceiveStatus::Data;
    }
    bool WaitReadable(std::chrono::milliseconds) override { return false; }
    void Shutdown() override {}

private:
    size_t left_;
};

// The first server options open a box whose frames read the connection until it is gone or nothing
// more arrives.
class BoxOnFirstOptions : public MsgNotifyReq
{
public:
    explicit BoxOnFirstOptions(QuorvaneProtocol& protocol) : protocol_(protocol) { Register(); }
    bool OnMessage(SCmessage& message, BufIn&) override
    {
        if (dynamic_cast<SCMoptions*>(&message) == nullptr || boxOpened)
            return false;
        boxOpened = true;
        for (int frame = 0; frame < 100000 && protocol_.IsConnected(); ++frame)
            protocol_.ReadIncomingData();
        connectedWhenTheBoxClosed = protocol_.IsConnected();
        return false;
    }
    bool boxOpened = false;
    bool connectedWhenTheBoxClosed = true;

private:
    QuorvaneProtocol& protocol_;
};

} // namespace

TEST(ConnectionLoss, MessagesPastTheBoundWhileABoxIsOpenCloseTheConnection)
{
    QuorvaneProtocol protocol;
    // Twice what the bound holds: each message without payload is counted at 64 bytes.
    protocol.SetSocketFactory([] { return std::make_unique<FloodingSocket>(QuorvaneProtocol::kMaxHeldBytes / 64 * 2 * 3); });
    ASSERT_TRUE(protocol.Open("server", 3030, false, "", ""));
    bool lostReported = false;
    protocol.SetConnectionLostHook([&](bool) { lostReported = true; });
    BoxOnFirstOptions box(protocol);
    LogCapture log;
    protocol.ReadIncomingData();
    ASSERT_TRUE(box.boxOpened);
    EXPECT_FALSE(box.connectedWhenTheBoxClosed) << "the held messages grew past the bound";
    EXPECT_TRUE(lostReported);
    EXPECT_EQ(LoginState.load(), kLoginStateDisconnected);
    EXPECT_EQ(log.Containing("while a box was open").size(), 1u);
}
