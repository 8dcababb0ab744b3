// The base of every client message: a type number, a payload writer and the blocking send.
#pragma once

#include "core/generic_memory_manager.h"
#include "net/bufio.h"

#include <cstdint>
#include <span>
#include <vector>

// Where CSmessage::Send puts a framed packet. The connection installs itself; tests install a capture.
class ClientPacketSender
{
public:
    virtual ~ClientPacketSender() = default;
    // Sends the whole packet (header and payload) before returning; throws std::runtime_error on failure.
    virtual void SendPacket(std::span<const uint8_t> packet) = 0;
};

// The process-wide sender; null (the default) while there is no connection.
ClientPacketSender* GetClientPacketSender();
// Returns the sender it replaces.
ClientPacketSender* SetClientPacketSender(ClientPacketSender* sender);

class CSmessage : public GenericMemoryManager
{
public:
    static constexpr uint8_t kBaseType = 255;

    CSmessage() = default;
    virtual ~CSmessage() = default;

    virtual uint8_t Type() const { return kBaseType; }
    // Appends the payload; the base has none.
    virtual void WritePayload(BufOut&) const {}
    // Frames the payload and hands it to the sender at once, blocking. Failures (no connection, a payload
    // too large for the frame, a socket error) are logged here and not reported to the caller.
    virtual void Send();

protected:
    CSmessage(const CSmessage&) = default;
    CSmessage& operator=(const CSmessage&) = default;
};

// The framed bytes of a message (header and payload); empty when the payload does not fit in one frame.
std::vector<uint8_t> FrameClientMessage(const CSmessage& message);
