// Over-long server messages arrive in pieces: consecutive type-103 packets whose payloads, joined, are
// the type byte of the message, its payload length (unsigned 32-bit little-endian) and its payload.
// Pieces may be cut anywhere, empty pieces included; other packets may arrive between them. The message
// is complete when the joined bytes reach the length; docs/protocol.md describes the rule.
#pragma once

#include "net/sc_message.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

inline constexpr uint8_t kFragmentType = 103;
inline constexpr uint32_t kFragmentHeadSize = 5;
// The largest payload the client joins; a longer one is skipped piece by piece without being stored.
inline constexpr uint32_t kMaxJoinedPayload = 16u << 20;

// One piece: every byte of its payload.
class SCMtoolargemessage : public SCmessage
{
public:
    explicit SCMtoolargemessage(BufIn& in);
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

struct JoinedMessage
{
    uint8_t type = 0;
    std::vector<uint8_t> payload;
};

class FragmentList
{
public:
    // Takes a piece; returns the message when this piece completes it. Throws a text (std::string) when
    // the pieces do not form a message: a joined type of 103, a length above kMaxJoinedPayload (the
    // rest of that message is then skipped), or bytes past the end of the message (all dropped).
    std::optional<JoinedMessage> Add(std::unique_ptr<SCMtoolargemessage> piece);
    // Drops a partial message (the connection ended).
    void Clear();
    bool Empty() const { return head_.empty() && skipRemaining_ == 0; }

private:
    std::optional<JoinedMessage> Take(const uint8_t* bytes, size_t count);

    std::vector<uint8_t> head_;
    JoinedMessage message_;
    uint32_t length_ = 0;
    // Bytes still to skip of a message that was too long to keep.
    uint64_t skipRemaining_ = 0;
};

// The process's list, used by the dispatcher for type 103.
FragmentList& GetFragmentList();
