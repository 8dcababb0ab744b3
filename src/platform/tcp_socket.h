// One TCP connection to a server, behind the names the protocol uses; the POSIX implementation is the
// one Linux needs. Received data is polled: Receive never blocks.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace platform
{

enum class ReceiveStatus
{
    Data,       // some bytes arrived
    WouldBlock, // nothing yet
    Closed,     // the peer closed the connection
    Error,      // the connection failed
};

class TcpSocket
{
public:
    virtual ~TcpSocket() = default;
    // Resolves the host and connects, waiting at most timeout. On failure error tells why.
    virtual bool Connect(const std::string& host, uint16_t port, std::chrono::milliseconds timeout,
                         std::string& error) = 0;
    // Sends every byte before returning (blocking); false with the reason on failure or after Shutdown.
    virtual bool SendAll(std::span<const uint8_t> bytes, std::string& error) = 0;
    // Takes what has arrived, up to the buffer's size; received is the count for Data.
    virtual ReceiveStatus Receive(std::span<uint8_t> buffer, size_t& received) = 0;
    // Waits until data (or the end) can be received, at most timeout; false on timeout.
    virtual bool WaitReadable(std::chrono::milliseconds timeout) = 0;
    // Ends the connection both ways and wakes a blocked send; the socket is closed when destroyed.
    virtual void Shutdown() = 0;
};

std::unique_ptr<TcpSocket> CreateTcpSocket();

} // namespace platform
