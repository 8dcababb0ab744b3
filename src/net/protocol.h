// The one connection to the game server: connect and logon, the polled receive that frames and
// dispatches packets on the main thread, the blocking send, logout, and the reconnection after a lost
// connection.
//
// Threads: Open runs on a worker for the login screen and on the main thread for reconnections. The
// main thread (the dispatch thread) reads and dispatches; a worker's Open waits without dispatching.
// Sends from any thread take one lock. A Logout while an Open is in progress does not wait for it: it
// closes what is open now and makes that Open give up.
#pragma once

#include "net/cs_message.h"
#include "net/framing.h"
#include "platform/tcp_socket.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

inline constexpr int32_t kDefaultGamePort = 3030;

// Set while the client re-enters the game by itself (reconnection, forced reload, playback).
extern std::atomic<bool> AutoReconnectActive;
// Set by the forced-reload command: the next Open re-enters the game by itself.
extern std::atomic<bool> QuickReconnect;

// The values of the last successful Open.
struct ConnectionValues
{
    std::string host;
    int32_t port = 0;
    std::string login;
    std::string password;
};

class QuorvaneProtocol : public ClientPacketSender
{
public:
    static constexpr int kGlobalsWaitRounds = 100;
    static constexpr std::chrono::milliseconds kGlobalsWaitRound{20};
    static constexpr std::chrono::milliseconds kConnectTimeout{5000};
    // The most the packets kept while an action runs may take; past it the connection is closed as
    // lost (and the game's reconnection starts) rather than grow without end.
    static constexpr size_t kMaxHeldBytes = size_t{16} << 20;

    // The process's connection; it installs itself as the client packet sender.
    static QuorvaneProtocol& Instance();

    QuorvaneProtocol();
    ~QuorvaneProtocol() override;
    QuorvaneProtocol(const QuorvaneProtocol&) = delete;
    QuorvaneProtocol& operator=(const QuorvaneProtocol&) = delete;

    // Closes any connection, connects, sets the login state to 1, clears the high feature word and the
    // globals flag and asks for the globals; with wait or a login waits for them (at most 100 rounds of
    // 20 ms; on the dispatch thread it reads and dispatches meanwhile); with a login sends the logon.
    // False when the socket could not be opened (login state 0) or a Logout came meanwhile.
    bool Open(const std::string& host, int32_t port, bool wait, const std::string& login,
              const std::string& password);
    // Sends the logout when connected, sets the login state to 0 and closes the socket.
    void Logout();

    // The frame's receive step (dispatch thread): takes what arrived, dispatches every complete packet
    // (or the due records of a playback), and turns a lost connection into the reconnection. Called again
    // while a packet's action runs (the nested frames of a modal box), it keeps the connection alive: it
    // answers the server's pings and keeps every other packet, in order, for after that action.
    void ReadIncomingData();

    bool IsConnected() const;
    ConnectionValues CurrentConnection() const;
    // Which thread dispatches: the thread that made the protocol, until told otherwise.
    void SetDispatchThread(std::thread::id thread) { dispatchThread_.store(thread); }

    // The connection's side of CSmessage::Send; throws std::runtime_error without a connection.
    void SendPacket(std::span<const uint8_t> packet) override;

    // After a lost connection in the game: log out, open again with the current values and wait;
    // clears AutoReconnectActive when that fails. Runs as a main-thread task.
    void Reconnect();

    // Told when the connection is lost (the login screen's issue returns to it); may be empty.
    void SetConnectionLostHook(std::function<void(bool reconnecting)> hook);
    // Tests replace the sockets.
    using SocketFactory = std::function<std::unique_ptr<platform::TcpSocket>()>;
    void SetSocketFactory(SocketFactory factory);

private:
    std::shared_ptr<platform::TcpSocket> CurrentSocket() const;
    // Whether socket is still the connection's; asked after every dispatched packet, so it compares
    // under the lock without copying the shared pointer.
    bool IsCurrentSocket(const platform::TcpSocket* socket) const;
    void CloseSocket();
    void LogoutLocked();
    // True when a Logout asked the running Open to give up; it then closes.
    bool CloseRequested();
    bool WaitForGlobals();
    // Sends one of the protocol's own messages on this connection, logging a failure.
    void SendOwn(const CSmessage& message);
    void ReceiveFromSocket();
    void TakeSocketAndGeneration(std::shared_ptr<platform::TcpSocket>& socket, uint64_t& generation) const;
    // Reads what arrived (a frame's share) into the framer and hands each complete packet to onPacket,
    // which answers false to stop; a lost connection of that generation is reported.
    void ReadPackets(platform::TcpSocket& socket, uint64_t generation,
                     const std::function<bool(const Packet&)>& onPacket);
    // The nested receive while an action runs: pings answered, the rest kept in deferred_ up to
    // kMaxHeldBytes.
    void KeepAliveDuringDispatch();
    // Dispatches the kept packets in order; false when an action changed the connection.
    bool DispatchDeferred(const std::shared_ptr<platform::TcpSocket>& socket);
    void ClearDeferred();
    void DispatchReceived(const Packet& packet);
    void PlayDueRecords();
    // The loss of the connection of that generation; ignored when a newer one has replaced it.
    void OnConnectionLost(uint64_t generation, const std::string& reason);

    mutable std::mutex stateMutex_;
    std::shared_ptr<platform::TcpSocket> socket_;
    // Raised with every new socket so that the dispatch thread starts the new stream afresh.
    uint64_t generation_ = 0;
    ConnectionValues current_;
    std::function<void(bool)> connectionLostHook_;
    SocketFactory socketFactory_;

    ClientPacketSender* previousSender_ = nullptr;
    // Held for a whole Open; recursive so that an action dispatched during Open's wait may log out.
    std::recursive_mutex openMutex_;
    std::atomic<bool> closeRequested_{false};
    std::mutex sendMutex_;
    std::atomic<std::thread::id> dispatchThread_;

    // Dispatch thread only.
    PacketFramer framer_;
    uint64_t framedGeneration_ = 0;
    bool dispatching_ = false;
    // The payload an action works on, copied out of the framer, which a nested receive may compact.
    std::vector<uint8_t> dispatchedPayload_;
    struct DeferredPacket
    {
        uint8_t type;
        std::vector<uint8_t> payload;
    };
    std::deque<DeferredPacket> deferred_;
    // What deferred_ takes, counted as in KeepAliveDuringDispatch.
    size_t deferredBytes_ = 0;
};

// Logs out of the process's connection.
void Logout();

// True when the file "betaclient" can be opened in the working folder; asked once per run.
bool IsBetaClient();
