#include "net/protocol.h"

#include "services/game_state.h"
#include "core/task_pool.h"
#include "net/dispatcher.h"
#include "net/fragments.h"
#include "net/client_messages/connection_messages.h"
#include "net/network_statistics.h"
#include "net/ping.h"
#include "net/recorder.h"
#include "net/server_globals.h"

#include <glog/logging.h>

#include <fstream>
#include <stdexcept>

std::atomic<bool> AutoReconnectActive{false};
std::atomic<bool> QuickReconnect{false};

namespace
{
// Reads per frame before the frame goes on; the rest waits for the next frame.
constexpr int kMaxReadsPerFrame = 64;
// What one held packet costs besides its payload: its entry in the list and its allocation, roughly.
constexpr size_t kHeldPacketOverhead = 64;
} // namespace

QuorvaneProtocol& QuorvaneProtocol::Instance()
{
    static QuorvaneProtocol protocol;
    return protocol;
}

QuorvaneProtocol::QuorvaneProtocol()
    : socketFactory_(platform::CreateTcpSocket), dispatchThread_(std::this_thread::get_id())
{
    previousSender_ = SetClientPacketSender(this);
}

QuorvaneProtocol::~QuorvaneProtocol()
{
    if (GetClientPacketSender() == this)
        SetClientPacketSender(previousSender_);
    CloseSocket();
}

bool QuorvaneProtocol::Open(const std::string& host, int32_t port, bool wait, const std::string& login,
                            const std::string& password)
{
    std::lock_guard<std::recursive_mutex> open(openMutex_);
    closeRequested_.store(false);
    LogoutLocked();
    if (port <= 0 || port > 0xFFFF)
    {
        LOG(ERROR) << "Cannot connect to " << host << ": port " << port << " is out of range.";
        return false;
    }
    std::unique_ptr<platform::TcpSocket> socket = socketFactory_();
    std::string error;
    if (!socket->Connect(host, static_cast<uint16_t>(port), kConnectTimeout, error))
    {
        LOG(WARNING) << "Cannot connect to " << host << ":" << port << ": " << error;
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        socket_ = std::move(socket);
        ++generation_;
    }
    if (CloseRequested())
        return false;
    LoginState.store(kLoginStateConnected);
    ClearServerGlobalsForConnect();
    SendOwn(CSMGetServerGlobals());
    if ((wait || !login.empty()) && !WaitForGlobals())
        LOG(WARNING) << "The server's globals did not arrive in time.";
    if (CloseRequested())
        return false;
    if (!login.empty())
        SendOwn(CSMSecureLogon(login, password));
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        current_ = {host, port, login, password};
    }
    if (QuickReconnect.exchange(false))
        AutoReconnectActive.store(true);
    if (CloseRequested())
        return false;
    return IsConnected();
}

void QuorvaneProtocol::Logout()
{
    std::unique_lock<std::recursive_mutex> open(openMutex_, std::try_to_lock);
    if (!open.owns_lock())
    {
        // An Open runs on another thread: it gives up at its next step, or stops waiting now.
        closeRequested_.store(true);
        WakeServerGlobalsWaiters();
    }
    LogoutLocked();
}

void QuorvaneProtocol::LogoutLocked()
{
    if (IsConnected())
        SendOwn(CSMlogout());
    LoginState.store(kLoginStateDisconnected);
    CloseSocket();
}

bool QuorvaneProtocol::CloseRequested()
{
    if (!closeRequested_.exchange(false))
        return false;
    LoginState.store(kLoginStateDisconnected);
    CloseSocket();
    return true;
}

void QuorvaneProtocol::CloseSocket()
{
    std::shared_ptr<platform::TcpSocket> socket;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        socket = std::move(socket_);
    }
    // Wakes a send blocked on another thread; the socket closes when its last user lets go.
    if (socket)
        socket->Shutdown();
}

std::shared_ptr<platform::TcpSocket> QuorvaneProtocol::CurrentSocket() const
{
    std::lock_guard<std::mutex> lock(stateMutex_);
    return socket_;
}

bool QuorvaneProtocol::IsCurrentSocket(const platform::TcpSocket* socket) const
{
    std::lock_guard<std::mutex> lock(stateMutex_);
    return socket_.get() == socket;
}

bool QuorvaneProtocol::IsConnected() const
{
    return CurrentSocket() != nullptr;
}

ConnectionValues QuorvaneProtocol::CurrentConnection() const
{
    std::lock_guard<std::mutex> lock(stateMutex_);
    return current_;
}

bool QuorvaneProtocol::WaitForGlobals()
{
    const std::chrono::milliseconds total = kGlobalsWaitRounds * kGlobalsWaitRound;
    if (std::this_thread::get_id() != dispatchThread_.load())
        return WaitForServerGlobals(total, [this] { return closeRequested_.load(); });
    // Nobody else reads the socket while the dispatch thread waits here.
    const auto deadline = std::chrono::steady_clock::now() + total;
    while (!ServerGlobalsReceived.load() && std::chrono::steady_clock::now() < deadline)
    {
        std::shared_ptr<platform::TcpSocket> socket = CurrentSocket();
        if (!socket)
            return false;
        socket->WaitReadable(kGlobalsWaitRound);
        ReadIncomingData();
    }
    return ServerGlobalsReceived.load();
}

void QuorvaneProtocol::SendOwn(const CSmessage& message)
{
    const std::vector<uint8_t> packet = FrameClientMessage(message);
    try
    {
        SendPacket(packet);
    }
    catch (const std::exception& error)
    {
        LOG(WARNING) << "Client message " << int(message.Type()) << " not sent: " << error.what();
    }
}

void QuorvaneProtocol::SendPacket(std::span<const uint8_t> packet)
{
    std::shared_ptr<platform::TcpSocket> socket = CurrentSocket();
    if (!socket)
        throw std::runtime_error("no connection");
    std::lock_guard<std::mutex> lock(sendMutex_);
    std::string error;
    if (!socket->SendAll(packet, error))
        throw std::runtime_error("send failed: " + error);
    if (packet.size() >= kPacketHeaderSize)
        NetworkStatistics::Instance().RecordSent(packet[2], static_cast<uint32_t>(packet.size()));
}

void QuorvaneProtocol::ReadIncomingData()
{
    // An action that runs a nested frame loop (a modal box) comes back here: its packets wait until the
    // outer dispatch is done, so a packet is never dispatched inside another; only pings are answered.
    if (dispatching_)
    {
        KeepAliveDuringDispatch();
        return;
    }
    dispatching_ = true;
    struct Done
    {
        bool& flag;
        ~Done() { flag = false; }
    } done{dispatching_};

    if (IsPlaying())
    {
        PlayDueRecords();
        return;
    }
    ReceiveFromSocket();
}

void QuorvaneProtocol::ReceiveFromSocket()
{
    std::shared_ptr<platform::TcpSocket> socket;
    uint64_t generation = 0;
    TakeSocketAndGeneration(socket, generation);
    if (generation != framedGeneration_)
    {
        // A new connection: nothing of the old stream carries over.
        framer_.Clear();
        ClearDeferred();
        GetFragmentList().Clear();
        framedGeneration_ = generation;
    }
    if (!socket || !DispatchDeferred(socket))
        return;
    ReadPackets(*socket, generation,
                [&](const Packet& packet)
                {
                    dispatchedPayload_.assign(packet.payload.begin(), packet.payload.end());
                    DispatchReceived(Packet{packet.type, dispatchedPayload_});
                    // An action logged out or reconnected: the rest of this stream is gone.
                    return IsCurrentSocket(socket.get()) && DispatchDeferred(socket);
                });
}

void QuorvaneProtocol::KeepAliveDuringDispatch()
{
    if (IsPlaying())
        return;
    std::shared_ptr<platform::TcpSocket> socket;
    uint64_t generation = 0;
    TakeSocketAndGeneration(socket, generation);
    // A connection opened meanwhile starts afresh once the outer dispatch is over.
    if (!socket || generation != framedGeneration_)
        return;
    ReadPackets(*socket, generation,
                [this, generation](const Packet& packet)
                {
                    if (packet.type == kServerPingType)
                    {
                        DispatchReceived(packet);
                        return true;
                    }
                    deferredBytes_ += packet.payload.size() + kHeldPacketOverhead;
                    if (deferredBytes_ > kMaxHeldBytes)
                    {
                        OnConnectionLost(generation, "more than " + std::to_string(kMaxHeldBytes >> 20) +
                                                         " MB of messages arrived while a box was open");
                        return false;
                    }
                    deferred_.push_back({packet.type, {packet.payload.begin(), packet.payload.end()}});
                    return true;
                });
}

void QuorvaneProtocol::TakeSocketAndGeneration(std::shared_ptr<platform::TcpSocket>& socket,
                                               uint64_t& generation) const
{
    std::lock_guard<std::mutex> lock(stateMutex_);
    socket = socket_;
    generation = generation_;
}

void QuorvaneProtocol::ReadPackets(platform::TcpSocket& socket, uint64_t generation,
                                   const std::function<bool(const Packet&)>& onPacket)
{
    for (int read = 0;; ++read)
    {
        // Packets already framed come first: a nested read (a modal box opened by a packet of the same
        // receive) finds the rest of that receive here, and no later bytes may ever come to wake it.
        Packet packet;
        while (framer_.Next(packet))
            if (!onPacket(packet))
                return;
        if (read == kMaxReadsPerFrame)
            return;
        framer_.Compact();
        size_t received = 0;
        const platform::ReceiveStatus status = socket.Receive(framer_.FreeSpace(), received);
        if (status == platform::ReceiveStatus::WouldBlock)
            return;
        if (status != platform::ReceiveStatus::Data)
        {
            OnConnectionLost(generation, status == platform::ReceiveStatus::Closed ? "closed by the server"
                                                                                   : "receive failed");
            return;
        }
        framer_.Commit(received);
    }
}

bool QuorvaneProtocol::DispatchDeferred(const std::shared_ptr<platform::TcpSocket>& socket)
{
    while (!deferred_.empty())
    {
        // Taken off first: the action may open a box that defers more behind it.
        const DeferredPacket next = std::move(deferred_.front());
        deferred_.pop_front();
        deferredBytes_ -= next.payload.size() + kHeldPacketOverhead;
        DispatchReceived(Packet{next.type, next.payload});
        if (!IsCurrentSocket(socket.get()))
            return false;
    }
    return true;
}

void QuorvaneProtocol::ClearDeferred()
{
    deferred_.clear();
    deferredBytes_ = 0;
}

void QuorvaneProtocol::DispatchReceived(const Packet& packet)
{
    NetworkStatistics::Instance().RecordReceived(
        packet.type, static_cast<uint32_t>(packet.payload.size() + kPacketHeaderSize));
    if (PacketRecorder* recorder = GetRecorderState().recorder.get())
        recorder->RecordPacket(packet.type, packet.payload);
    DispatchPacket(packet.type, packet.payload);
}

void QuorvaneProtocol::PlayDueRecords()
{
    // Held here: a dispatched packet may stop the playback, which lets the state's reference go.
    const std::shared_ptr<PacketPlayer> player = GetRecorderState().player;
    player->PlayDue([](const Packet& packet) { DispatchPacket(packet.type, packet.payload); });
    if (player->Finished() && GetRecorderState().player == player)
        StopPlayback();
}

void QuorvaneProtocol::OnConnectionLost(uint64_t generation, const std::string& reason)
{
    bool inGame = false;
    std::shared_ptr<platform::TcpSocket> lost;
    {
        // Under the lock, so that an Open on a worker either replaced the socket before (the report is
        // about a connection that is already gone) or comes after and finds the state reset.
        std::lock_guard<std::mutex> lock(stateMutex_);
        if (generation != generation_)
        {
            LOG(INFO) << "A replaced connection to the game server ended: " << reason;
            return;
        }
        LOG(WARNING) << "Connection to the game server lost: " << reason;
        inGame = LoginState.load() == kLoginStateInGame;
        lost = std::move(socket_);
        LoginState.store(kLoginStateDisconnected);
    }
    if (lost)
        lost->Shutdown();
    framer_.Clear();
    ClearDeferred();
    GetFragmentList().Clear();
    bool reconnecting = false;
    if (inGame)
        if (GenericTaskManager* pool = GetGenericTaskManager())
        {
            AutoReconnectActive.store(true);
            pool->AddMainThreadTask([this] { Reconnect(); });
            reconnecting = true;
        }
    std::function<void(bool)> hook;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        hook = connectionLostHook_;
    }
    if (hook)
        hook(reconnecting);
}

void QuorvaneProtocol::Reconnect()
{
    const ConnectionValues values = CurrentConnection();
    Logout();
    // The flag stays set on success: the login screen uses it to pick the character played before.
    if (!Open(values.host, values.port, true, values.login, values.password))
        AutoReconnectActive.store(false);
}

void QuorvaneProtocol::SetConnectionLostHook(std::function<void(bool reconnecting)> hook)
{
    std::lock_guard<std::mutex> lock(stateMutex_);
    connectionLostHook_ = std::move(hook);
}

void QuorvaneProtocol::SetSocketFactory(SocketFactory factory)
{
    std::lock_guard<std::recursive_mutex> open(openMutex_);
    socketFactory_ = factory ? std::move(factory) : SocketFactory(platform::CreateTcpSocket);
}

void Logout()
{
    QuorvaneProtocol::Instance().Logout();
}

bool IsBetaClient()
{
    // 0 not yet asked, 1 present, -1 absent.
    static std::atomic<int32_t> state{0};
    if (state.load() == 0)
        state.store(std::ifstream("betaclient").is_open() ? 1 : -1);
    return state.load() > 0;
}
