/*
 * Joins the payloads of successive pieces into one message. Add passes a piece's bytes to Take,
 * which first uses up any skip count, then collects the five head bytes, then appends payload
 * until the announced length is reached. Progress is held in the members between calls, and each
 * completed or rejected message goes through Clear so that the next byte starts a new head.
 */
#include "net/fragments.h"

#include <algorithm>
#include <cstring>

SCMtoolargemessage::SCMtoolargemessage(BufIn& in)
{
    const std::span<const uint8_t> rest = in.ReadBytes(in.Remaining());
    bytes_.assign(rest.begin(), rest.end());
}

std::optional<JoinedMessage> FragmentList::Add(std::unique_ptr<SCMtoolargemessage> piece)
{
    const std::vector<uint8_t>& bytes = piece->Bytes();
    return Take(bytes.data(), bytes.size());
}

std::optional<JoinedMessage> FragmentList::Take(const uint8_t* bytes, size_t count)
{
    if (skipRemaining_ > 0)
    {
        const uint64_t skipped = std::min<uint64_t>(skipRemaining_, count);
        skipRemaining_ -= skipped;
        bytes += skipped;
        count -= skipped;
        if (count == 0)
            return std::nullopt;
        // A piece that goes on after the skipped message starts nothing: pieces follow one message.
        Clear();
        throw std::string("Fragment continues past the end of the skipped message");
    }
    // The head (type and length) may itself be cut between pieces.
    while (head_.size() < kFragmentHeadSize && count > 0)
    {
        head_.push_back(*bytes++);
        --count;
        if (head_.size() == kFragmentHeadSize)
        {
            message_.type = head_[0];
            // Little-endian, so head bytes 1 to 4 of 00 01 00 00 give 256.
            length_ = uint32_t(head_[1]) | uint32_t(head_[2]) << 8 | uint32_t(head_[3]) << 16 |
                      uint32_t(head_[4]) << 24;
            message_.payload.clear();
            if (message_.type == kFragmentType)
            {
                Clear();
                throw std::string("Fragmented message of type 103 dropped");
            }
            if (length_ > kMaxJoinedPayload)
            {
                // Copied first because Clear zeroes length_; the skip count is set after Clear for
                // the same reason.
                const uint32_t length = length_;
                Clear();
                skipRemaining_ = length;
                // The rest of this piece belongs to the skipped message too.
                if (count > 0)
                    Take(bytes, count);
                throw std::string("Fragmented message of " + std::to_string(length) + " bytes is too long");
            }
        }
    }
    if (head_.size() < kFragmentHeadSize)
        return std::nullopt;
    // With a length of 10 and 6 bytes held, a piece of 5 makes 11 and the whole message is
    // dropped. A length of 0 with nothing after the head passes and completes with an empty
    // payload.
    if (message_.payload.size() + count > length_)
    {
        Clear();
        throw std::string("Fragment runs past the end of its message");
    }
    message_.payload.insert(message_.payload.end(), bytes, bytes + count);
    if (message_.payload.size() < length_)
        return std::nullopt;
    JoinedMessage joined = std::move(message_);
    Clear();
    return joined;
}

void FragmentList::Clear()
{
    head_.clear();
    message_ = {};
    length_ = 0;
    skipRemaining_ = 0;
}

FragmentList& GetFragmentList()
{
    static FragmentList list;
    return list;
}
