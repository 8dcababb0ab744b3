/*
 * Cuts packets out of one buffer by moving begin_ past each complete one, without copying; end_
 * marks where received bytes stop.
 */
#include "net/framing.h"

#include <cstring>

PacketFramer::PacketFramer() : buffer_(kCapacity) {}

bool PacketFramer::Next(Packet& packet)
{
    if (end_ - begin_ < kPacketHeaderSize)
        return false;
    const PacketHeader header = ReadPacketHeader(buffer_.data() + begin_);
    const size_t size = kPacketHeaderSize + header.payloadLength;
    // A payload of 5 needs 8 buffered bytes; with 7, nothing moves.
    if (end_ - begin_ < size)
        return false;
    packet.type = header.type;
    packet.payload = {buffer_.data() + begin_ + kPacketHeaderSize, header.payloadLength};
    begin_ += size;
    return true;
}

void PacketFramer::Compact()
{
    if (begin_ == 0)
        return;
    const size_t unread = end_ - begin_;
    // memmove, because the two ranges may overlap.
    if (unread > 0)
        std::memmove(buffer_.data(), buffer_.data() + begin_, unread);
    begin_ = 0;
    end_ = unread;
}
