// A small HTTP/1.1 server on 127.0.0.1 for download tests: fixed answers by path, one thread per
// connection, stopped and joined at destruction.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

// Binds the socket to a port of 127.0.0.1 that the system picks; returns the port.
inline int BindToFreeLoopbackPort(int socketFd)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    getsockname(socketFd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

struct CannedResponse
{
    int status = 200;
    std::string body;
    // Without a length the body ends when the connection closes.
    bool sendLength = true;
    // Sent as the Location header when not empty.
    std::string location;
    // Reads the request and never answers, until the server stops.
    bool hang = false;

    static CannedResponse Page(std::string body, bool sendLength = true)
    {
        CannedResponse response;
        response.body = std::move(body);
        response.sendLength = sendLength;
        return response;
    }
    static CannedResponse Error(int status, std::string body)
    {
        CannedResponse response = Page(std::move(body));
        response.status = status;
        return response;
    }
    static CannedResponse Redirect(std::string location)
    {
        CannedResponse response = Error(302, "");
        response.location = std::move(location);
        return response;
    }
    static CannedResponse Hanging()
    {
        CannedResponse response;
        response.hang = true;
        return response;
    }
};

class LoopbackHttpServer
{
public:
    explicit LoopbackHttpServer(std::map<std::string, CannedResponse> routes) : routes_(std::move(routes))
    {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        port_ = BindToFreeLoopbackPort(listener_);
        listen(listener_, 16);
        acceptor_ = std::thread([this] { AcceptLoop(); });
    }

    ~LoopbackHttpServer()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        shutdown(listener_, SHUT_RDWR); // wakes the accept
        acceptor_.join();
        {
            // Ends the hangs whose clients are still connected.
            std::lock_guard<std::mutex> lock(mutex_);
            for (int connection : hanging_)
                shutdown(connection, SHUT_RDWR);
        }
        close(listener_);
        for (std::thread& connection : connections_)
            connection.join();
    }

    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // host:port of the server.
    std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }
    std::string Url(const std::string& path) const { return "http://" + Host() + path; }

    // Blocks until `count` requests for hanging paths have arrived.
    void WaitForHangingRequests(int count)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return hangingRequests_ >= count; });
    }

    // Blocks until every hanging connection was closed by its client.
    void WaitForHangingClosed()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return hangingClosed_ == hangingRequests_; });
    }

private:
    void AcceptLoop()
    {
        for (;;)
        {
            const int connection = accept(listener_, nullptr, nullptr);
            if (connection < 0)
                return;
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_)
            {
                close(connection);
                return;
            }
            connections_.emplace_back([this, connection] { Serve(connection); });
        }
    }

    void Serve(int connection)
    {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536)
        {
            const ssize_t got = recv(connection, buffer, sizeof(buffer), 0);
            if (got <= 0)
                break;
            request.append(buffer, static_cast<size_t>(got));
        }
        const size_t pathStart = request.find(' ') + 1;
        const std::string path = request.substr(pathStart, request.find(' ', pathStart) - pathStart);
        const auto route = routes_.find(path);
        if (route != routes_.end() && route->second.hang)
            Hang(connection);
        else
            Answer(connection,
                   route != routes_.end() ? route->second : CannedResponse::Error(404, "no such page"));
        close(connection);
    }

    void Hang(int connection)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++hangingRequests_;
            hanging_.insert(connection);
            if (stopping_)
                shutdown(connection, SHUT_RDWR);
        }
        changed_.notify_all();
        // The client's close ends the wait: recv answers 0 then.
        char byte;
        while (recv(connection, &byte, 1, 0) > 0)
        {
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++hangingClosed_;
            hanging_.erase(connection);
        }
        changed_.notify_all();
    }

    static void Answer(int connection, const CannedResponse& response)
    {
        std::string head = "HTTP/1.1 " + std::to_string(response.status) + " Canned\r\nConnection: close\r\n";
        if (response.sendLength)
            head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
        if (!response.location.empty())
            head += "Location: " + response.location + "\r\n";
        const std::string reply = head + "\r\n" + response.body;
        for (size_t sent = 0; sent < reply.size();)
        {
            const ssize_t wrote = send(connection, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
            if (wrote <= 0)
                return; // the client gave up (a body over its bound)
            sent += static_cast<size_t>(wrote);
        }
    }

    std::map<std::string, CannedResponse> routes_;
    int listener_ = -1;
    int port_ = 0;
    std::thread acceptor_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    int hangingRequests_ = 0;
    int hangingClosed_ = 0;
    std::set<int> hanging_;
    std::vector<std::thread> connections_;
};

// A loopback host:port where nothing listens: connections to it are refused.
inline std::string RefusingHost()
{
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    const int port = BindToFreeLoopbackPort(probe);
    close(probe); // bound but never listening, and now free: nothing answers there
    return "127.0.0.1:" + std::to_string(port);
}

inline std::string RefusingUrl()
{
    return "http://" + RefusingHost() + "/";
}
