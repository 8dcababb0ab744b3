/*
 * Cuts messages into fragment pieces and checks how FragmentList joins them again. The joined
 * bytes are a type, a four-byte length and the payload; Add returns nothing until the last piece
 * arrives, then hands over the whole message. The list carries state from piece to piece, so the
 * tests also check that it is empty again after a success, an error or a skipped message.
 */
#include "net/fragments.h"

#include "support/thrown_text.h"

#include <gtest/gtest.h>

#include <numeric>

namespace
{
std::unique_ptr<SCMtoolargemessage> Piece(const std::vector<uint8_t>& bytes)
{
    BufIn in(bytes);
    return std::make_unique<SCMtoolargemessage>(in);
}

// Writes the length low byte first: type 7 with payload 1, 2 becomes 7, 2, 0, 0, 0, 1, 2.
std::vector<uint8_t> Joined(uint8_t type, const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> bytes = {type};
    const uint32_t length = static_cast<uint32_t>(payload.size());
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<uint8_t>(length >> shift));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

} // namespace

TEST(FragmentList, JoinsAtEverySplitPointIntoTwoAndThreePieces)
{
    std::vector<uint8_t> payload(40);
    std::iota(payload.begin(), payload.end(), uint8_t(1));
    const std::vector<uint8_t> bytes = Joined(95, payload);
    // The 45 bytes are cut at every first position, including inside the five-byte head. Equal cut
    // points, or a cut at either end, give empty pieces.
    for (size_t first = 0; first <= bytes.size(); ++first)
        for (size_t second = first; second <= bytes.size(); second += 7)
        {
            FragmentList list;
            const std::vector<std::vector<uint8_t>> pieces = {{bytes.begin(), bytes.begin() + first},
                                                              {bytes.begin() + first, bytes.begin() + second},
                                                              {bytes.begin() + second, bytes.end()}};
            std::optional<JoinedMessage> joined;
            int completed = 0;
            for (const std::vector<uint8_t>& piece : pieces)
                if (std::optional<JoinedMessage> result = list.Add(Piece(piece)))
                {
                    joined = std::move(result);
                    ++completed;
                }
            // Exactly one Add may complete the message; an empty piece after the end must not
            // deliver it again.
            ASSERT_EQ(completed, 1) << first << "/" << second;
            EXPECT_EQ(joined->type, 95);
            EXPECT_EQ(joined->payload, payload);
            EXPECT_TRUE(list.Empty());
        }
}

TEST(FragmentList, MalformedPiecesAreDroppedAndTheNextMessageStillJoins)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string text;
    };
    // The length says 2 but three payload bytes follow.
    std::vector<uint8_t> pastEnd = Joined(7, {1, 2});
    pastEnd.push_back(3);
    const Case cases[] = {
        {"nested fragment", Joined(kFragmentType, {1}), "Fragmented message of type 103 dropped"},
        {"past the end", pastEnd, "Fragment runs past the end of its message"},
    };
    for (const Case& c : cases)
    {
        FragmentList list;
        EXPECT_EQ(ThrownText([&] { list.Add(Piece(c.bytes)); }), c.text) << c.name;
        // The list has to clear itself before it throws, or the next piece would be taken as a
        // continuation of the bad message.
        EXPECT_TRUE(list.Empty()) << c.name;
        const std::optional<JoinedMessage> next = list.Add(Piece(Joined(9, {4})));
        ASSERT_TRUE(next) << c.name;
        EXPECT_EQ(next->payload, std::vector<uint8_t>{4}) << c.name;
    }
}

TEST(FragmentList, TooLongMessageIsSkippedWithoutBeingStored)
{
    FragmentList list;
    const uint32_t length = kMaxJoinedPayload + 10;
    std::vector<uint8_t> head = {9, uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16),
                                 uint8_t(length >> 24)};
    head.resize(head.size() + 4, 0xEE); // the first 4 bytes of the skipped payload
    EXPECT_EQ(ThrownText([&] { list.Add(Piece(head)); }),
              "Fragmented message of " + std::to_string(length) + " bytes is too long");
    // The error comes as soon as the head is known, yet the list is not empty: it still has to
    // count off the rest of the payload.
    EXPECT_FALSE(list.Empty());
    // Four payload bytes came with the head, so length - 4 more end the skipping exactly. Nothing
    // is delivered and no second error is thrown.
    EXPECT_FALSE(list.Add(Piece(std::vector<uint8_t>(length - 4, 0xEE))));
    EXPECT_TRUE(list.Empty());
    // A message without payload is complete with its five-byte head.
    EXPECT_TRUE(list.Add(Piece(Joined(9, {}))));
}

TEST(FragmentList, EmptyPieceBeforeTheHeadChangesNothing)
{
    FragmentList list;
    EXPECT_FALSE(list.Add(Piece({})));
    EXPECT_TRUE(list.Empty());
}
