// Installs itself as the process-wide client packet sender while it exists and keeps every packet sent,
// so that a test can compare a message's bytes.
#pragma once

#include "net/cs_message.h"
#include "net/framing.h"

#include <mutex>
#include <vector>

class PacketCapture : public ClientPacketSender
{
public:
    PacketCapture() : previous_(SetClientPacketSender(this)) {}
    ~PacketCapture() override { SetClientPacketSender(previous_); }
    PacketCapture(const PacketCapture&) = delete;
    PacketCapture& operator=(const PacketCapture&) = delete;

    void SendPacket(std::span<const uint8_t> packet) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        packets_.emplace_back(packet.begin(), packet.end());
    }

    // Every packet sent so far, header included.
    std::vector<std::vector<uint8_t>> Packets() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return packets_;
    }

    void Clear()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        packets_.clear();
    }

    // The payloads only, after checking that every header's length matches.
    std::vector<std::vector<uint8_t>> Payloads() const
    {
        std::vector<std::vector<uint8_t>> payloads;
        for (const std::vector<uint8_t>& packet : Packets())
            if (packet.size() >= kPacketHeaderSize &&
                ReadPacketHeader(packet.data()).payloadLength == packet.size() - kPacketHeaderSize)
                payloads.emplace_back(packet.begin() + kPacketHeaderSize, packet.end());
        return payloads;
    }

private:
    ClientPacketSender* previous_;
    mutable std::mutex mutex_;
    std::vector<std::vector<uint8_t>> packets_;
};
