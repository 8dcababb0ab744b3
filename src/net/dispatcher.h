// The dispatch of received packets to server message classes.
#pragma once

#include "net/bufio.h"
#include "net/sc_message.h"

#include <cstdint>
#include <memory>
#include <string>

// Reads a message of one class from a payload.
using ServerMessageReader = std::unique_ptr<SCmessage> (*)(BufIn& in);

template <class Message> std::unique_ptr<SCmessage> ReadServerMessage(BufIn& in)
{
    return std::make_unique<Message>(in);
}

// The reader registered for a type, or null for a type without a class.
ServerMessageReader FindServerMessageReader(uint8_t type);

// The messages whose classes live above the network layer (src/messages) give their readers here at
// set-up. The type must have a name in the catalogue and no reader of this layer; anything else is a
// programming fault and aborts.
void InstallServerMessageReader(uint8_t type, ServerMessageReader read);

// The "SC_" name of a server type, or "Unknown:" and the number for a type without a name. Names and
// readers come from one catalogue (server_catalogue.cpp).
std::string MessageTypeName(uint8_t type);

// Dispatches one packet on the main thread: creates the message for the type from the payload, checks
// that its reader used every byte, runs its Action and destroys it. A text thrown after the reader
// returned gets OnError; a text thrown by the reader drops the message. Either is logged. Type 103
// goes to the fragment list, and a message it completes is dispatched in turn. A type without a class
// posts the "no such message" warning. Exceptions other than texts propagate (DispatchPacket catches
// them).
void ReadIncomingPacket(uint8_t type, BufIn& in);

// The receive loop's entry for one packet: ReadIncomingPacket with every exception caught and logged
// with the message's name, so that no reader or action ends the client.
void DispatchPacket(uint8_t type, std::span<const uint8_t> payload);
