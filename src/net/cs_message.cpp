/*
 * Turns a client message into a framed packet and passes it to the one process-wide sender. Send
 * frames first and looks up the sender second, so an oversized payload is reported even with no
 * connection. Both failures, and exceptions of the two caught types, end in the log.
 */
#include "net/cs_message.h"

#include "net/framing.h"

#include <glog/logging.h>

#include <atomic>
#include <exception>

namespace
{
// Not owned. The atomic guards the pointer alone, so a sender must outlive any Send that has
// already loaded it.
std::atomic<ClientPacketSender*> clientPacketSender{nullptr};
}

ClientPacketSender* GetClientPacketSender()
{
    return clientPacketSender.load();
}

ClientPacketSender* SetClientPacketSender(ClientPacketSender* sender)
{
    return clientPacketSender.exchange(sender);
}

std::vector<uint8_t> FrameClientMessage(const CSmessage& message)
{
    // One payload buffer per thread for every message: a packet's worth of bytes allocated and zeroed for each
    // message cost more than writing most messages.
    thread_local std::vector<uint8_t> storage(kMaxPayloadSize + 1);
    // The storage is shared by all messages of this thread, so a WritePayload must not frame
    // another message itself.
    BufOut payload(storage.data(), static_cast<uint32_t>(storage.size()));
    message.WritePayload(payload);
    if (payload.Overflowed())
        return {};
    // A message without payload still yields the header bytes, which leaves an empty result free
    // to mean failure.
    std::vector<uint8_t> packet(kPacketHeaderSize + payload.Length());
    WritePacketHeader(packet.data(), {static_cast<uint16_t>(payload.Length()), message.Type()});
    std::copy(payload.Bytes().begin(), payload.Bytes().end(), packet.begin() + kPacketHeaderSize);
    return packet;
}

void CSmessage::Send()
{
    // Payloads are never logged: logon messages carry credentials.
    try
    {
        const std::vector<uint8_t> packet = FrameClientMessage(*this);
        if (packet.empty())
        {
            LOG(ERROR) << "Client message " << int(Type())
                       << " not sent: its payload does not fit in a packet.";
            return;
        }
        ClientPacketSender* sender = GetClientPacketSender();
        if (sender == nullptr)
        {
            LOG(WARNING) << "Client message " << int(Type()) << " not sent: no connection.";
            return;
        }
        sender->SendPacket(packet);
    }
    catch (const std::exception& error)
    {
        LOG(ERROR) << "Client message " << int(Type()) << " not sent: " << error.what();
    }
    catch (const std::string& text)
    {
        LOG(ERROR) << "Client message " << int(Type()) << " not sent: " << text;
    }
}
