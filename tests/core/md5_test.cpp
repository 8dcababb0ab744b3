/*
 * Checks that the one-call Md5Hex and the update, finalize, hexdigest sequence give the same
 * published digest for the same bytes, also at block edges and after finalize.
 */
#include "core/md5.h"

#include <gtest/gtest.h>


TEST(Md5, FollowsTheTestSuiteOfRfc1321)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, digest] : cases)
    {
        EXPECT_EQ(Md5Hex(text.data(), text.size()), digest) << text;
        // The same in pieces that cut the 64-byte blocks anywhere.
        Md5 pieces;
        // The 80-character text goes in as eleven pieces of 7 bytes and one of 3; the tenth piece
        // covers bytes 63 to 69 and so crosses the block edge at 64. The empty text gets no update
        // at all.
        for (size_t i = 0; i < text.size(); i += 7)
            pieces.update(text.data() + i, std::min<size_t>(7, text.size() - i));
        pieces.finalize();
        EXPECT_EQ(pieces.hexdigest(), digest) << text;
    }
}

TEST(Md5, BlockBoundariesAndTheFinalizedState)
{
    // 55, 56 and 64 bytes: the padding fits, just does not fit, and takes a block of its own.
    EXPECT_EQ(Md5Hex(std::string(55, 'a').data(), 55), "ef1772b6dff9a122358552954ad0df65");
    EXPECT_EQ(Md5Hex(std::string(56, 'a').data(), 56), "3b0c8ac703f828b04c6c197006d17218");
    EXPECT_EQ(Md5Hex(std::string(64, 'a').data(), 64), "014842d480b571495a4a0363793f7367");
    Md5 digest;
    digest.update("abc", 3);
    // Before finalize there is no digest to show, so the result is empty. After it the state is
    // closed: neither a second finalize nor a later update changes the digest of "abc".
    EXPECT_EQ(digest.hexdigest(), "");
    digest.finalize();
    digest.finalize();
    digest.update("more", 4);
    EXPECT_EQ(digest.hexdigest(), "900150983cd24fb0d6963f7d28e17f72");
}
