// The base of every server message.
//
// A received packet becomes one object of a class derived from SCmessage: its constructor reads the
// payload from a BufIn (throwing "Message too short!" or "String not terminated!"), Action applies it on
// the main thread, OnError releases what the reader made when applying fails, and the object goes away
// after its dispatch (ReadIncomingPacket).
#pragma once

#include "core/generic_memory_manager.h"
#include "net/bufio.h"

#include <cstdint>
#include <string>

class SCmessage : public GenericMemoryManager
{
public:
    SCmessage() = default;
    virtual ~SCmessage() = default;
    SCmessage(const SCmessage&) = delete;
    SCmessage& operator=(const SCmessage&) = delete;

    virtual void Action() {}
    virtual void OnError() {}

    // Offers the message, with the reader positioned after what its reader took, to the registered
    // listeners in registration order until one claims it.
    void NotifyListeners(BufIn& in);
};

// A reply that the request manager matches to its request by id.
class SCMResponseMessage : public SCmessage
{
public:
    // The reply's own server type number.
    virtual uint8_t MessageType() const = 0;

    int32_t requestId = 0;
};
