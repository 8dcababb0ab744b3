// One row of a client message table: how the message is built and sent, and the packets that must leave.
#pragma once

#include "support/packet_capture.h"
#include "support/wire_bytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

struct ExpectedPacket
{
    uint8_t type = 0;
    std::vector<uint8_t> payload;
};

struct WireCase
{
    std::string name;
    std::function<void()> send;
    // Empty: the message's own send rule sends nothing.
    std::vector<ExpectedPacket> packets;
};

// Sends every case through the packet seam and compares header and payload of each packet.
inline void ExpectWire(const std::vector<WireCase>& cases)
{
    for (const WireCase& wireCase : cases)
    {
        SCOPED_TRACE(wireCase.name);
        PacketCapture capture;
        wireCase.send();
        const std::vector<std::vector<uint8_t>> packets = capture.Packets();
        ASSERT_EQ(packets.size(), wireCase.packets.size());
        for (size_t i = 0; i < packets.size(); ++i)
        {
            const ExpectedPacket& expected = wireCase.packets[i];
            ASSERT_EQ(packets[i].size(), kPacketHeaderSize + expected.payload.size());
            const PacketHeader header = ReadPacketHeader(packets[i].data());
            EXPECT_EQ(header.type, expected.type);
            EXPECT_EQ(header.payloadLength, expected.payload.size());
            EXPECT_EQ(std::vector<uint8_t>(packets[i].begin() + kPacketHeaderSize, packets[i].end()),
                      expected.payload);
        }
    }
}

// A case whose message sends one packet.
inline WireCase One(std::string name, std::function<void()> send, uint8_t type, std::vector<uint8_t> payload)
{
    return {std::move(name), std::move(send), {{type, std::move(payload)}}};
}

#include "net/client_messages/client_message_hooks.h"

// Gives a test its own hooks and puts the process's back afterwards.
class ScopedClientMessageHooks
{
public:
    ScopedClientMessageHooks() : saved_(GetClientMessageHooks()) { GetClientMessageHooks() = {}; }
    ~ScopedClientMessageHooks() { GetClientMessageHooks() = saved_; }
    ScopedClientMessageHooks(const ScopedClientMessageHooks&) = delete;
    ScopedClientMessageHooks& operator=(const ScopedClientMessageHooks&) = delete;

    ClientMessageHooks& operator*() { return GetClientMessageHooks(); }
    ClientMessageHooks* operator->() { return &GetClientMessageHooks(); }

private:
    ClientMessageHooks saved_;
};

// Each family's table, one per test file; the catalogue test checks that together they cover every message.
std::vector<WireCase> ConnectionWireCases();
std::vector<WireCase> FlightWireCases();
std::vector<WireCase> ItemWireCases();
std::vector<WireCase> StationWireCases();
std::vector<WireCase> SocialWireCases();
std::vector<WireCase> CharacterWireCases();
