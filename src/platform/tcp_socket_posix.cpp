/*
 * Implements the TCP connection on a descriptor that stays non-blocking for its whole life.
 * Connect tries the resolved addresses in turn and keeps the first descriptor that connects;
 * sending, receiving and waiting then work on it. Blocking behaviour is made with poll where it is
 * wanted. Shutdown ends the traffic, but only the destructor closes the descriptor.
 */
#include "platform/tcp_socket.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform
{
namespace
{
std::string ErrorText(int error)
{
    return std::strerror(error);
}

class PosixTcpSocket : public TcpSocket
{
public:
    ~PosixTcpSocket() override
    {
        if (fd_ >= 0)
            ::close(fd_);
    }

    bool Connect(const std::string& host, uint16_t port, std::chrono::milliseconds timeout,
                 std::string& error) override
    {
        addrinfo hints{};
        // Both IPv4 and IPv6 addresses are accepted.
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* addresses = nullptr;
        const std::string service = std::to_string(port);
        if (const int failure = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &addresses);
            failure != 0)
        {
            error = ::gai_strerror(failure);
            return false;
        }
        // Remains only if the list is empty; each failed attempt overwrites it, so the caller sees
        // the last address's reason.
        error = "no address";
        for (addrinfo* address = addresses; address != nullptr; address = address->ai_next)
            if (TryConnect(*address, timeout, error))
            {
                ::freeaddrinfo(addresses);
                return true;
            }
        ::freeaddrinfo(addresses);
        return false;
    }

    bool SendAll(std::span<const uint8_t> bytes, std::string& error) override
    {
        size_t sent = 0;
        while (sent < bytes.size())
        {
            // Without MSG_NOSIGNAL, sending to a closed connection would raise SIGPIPE, which ends
            // the process by default.
            const ssize_t count = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (count > 0)
            {
                // The kernel may take only part: after 600 of 1000 bytes the next round sends the
                // remaining 400.
                sent += static_cast<size_t>(count);
                continue;
            }
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            {
                // The send buffer is full. The wait has no time limit; Shutdown from another
                // thread ends it with POLLHUP.
                pollfd wait{fd_, POLLOUT, 0};
                if (::poll(&wait, 1, -1) < 0 && errno != EINTR)
                {
                    error = ErrorText(errno);
                    return false;
                }
                // After an interrupted poll revents is still 0, so the loop simply tries to send
                // again.
                if (wait.revents & (POLLERR | POLLHUP | POLLNVAL))
                {
                    error = "connection closed";
                    return false;
                }
                continue;
            }
            error = count == 0 ? "connection closed" : ErrorText(errno);
            return false;
        }
        return true;
    }

    ReceiveStatus Receive(std::span<uint8_t> buffer, size_t& received) override
    {
        received = 0;
        for (;;)
        {
            const ssize_t count = ::recv(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT);
            if (count > 0)
            {
                received = static_cast<size_t>(count);
                return ReceiveStatus::Data;
            }
            // A zero count means the peer's end of stream only if there was room to receive into.
            if (count == 0)
                return buffer.empty() ? ReceiveStatus::WouldBlock : ReceiveStatus::Closed;
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return ReceiveStatus::WouldBlock;
            return ReceiveStatus::Error;
        }
    }

    // An ended or failed connection also counts as readable, and Receive then tells which it is. A
    // poll that fails, for instance by a signal, gives false like a timeout.
    bool WaitReadable(std::chrono::milliseconds timeout) override
    {
        pollfd wait{fd_, POLLIN, 0};
        const int ready = ::poll(&wait, 1, static_cast<int>(timeout.count()));
        return ready > 0;
    }

    void Shutdown() override
    {
        // The descriptor stays open, so its number cannot be reused while another thread is still
        // in send or poll.
        if (fd_ >= 0)
            ::shutdown(fd_, SHUT_RDWR);
    }

private:
    bool TryConnect(const addrinfo& address, std::chrono::milliseconds timeout, std::string& error)
    {
        const int fd = ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                                address.ai_protocol);
        if (fd < 0)
        {
            error = ErrorText(errno);
            return false;
        }
        // A non-blocking connect normally answers EINPROGRESS; the outcome comes later.
        if (::connect(fd, address.ai_addr, address.ai_addrlen) != 0 && errno != EINPROGRESS)
        {
            // Taken before close, which may change errno.
            error = ErrorText(errno);
            ::close(fd);
            return false;
        }
        pollfd wait{fd, POLLOUT, 0};
        const int ready = ::poll(&wait, 1, static_cast<int>(timeout.count()));
        // Writable only means that the attempt has ended; SO_ERROR tells whether it succeeded.
        int failure = 0;
        socklen_t length = sizeof failure;
        if (ready <= 0)
            failure = ready == 0 ? ETIMEDOUT : errno;
        else if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &length) != 0)
            failure = errno;
        if (failure != 0)
        {
            error = ErrorText(failure);
            ::close(fd);
            return false;
        }
        // Small packets (pongs, positions) go out at once.
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        // Stored only after success; on the failing paths this method closes the descriptor
        // itself.
        fd_ = fd;
        return true;
    }

    int fd_ = -1;
};
} // namespace

std::unique_ptr<TcpSocket> CreateTcpSocket()
{
    return std::make_unique<PosixTcpSocket>();
}

} // namespace platform
