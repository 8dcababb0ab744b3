// The byte buffer's storage rules and the entry format of declaration blobs.

#include "core/byte_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Stops at Length, so the unused storage behind the content never enters a comparison.
std::vector<uint8_t> Bytes(const ByteBuffer& buffer)
{
    return {buffer.Data(), buffer.Data() + buffer.Length()};
}

std::vector<std::pair<std::string, std::string>> Entries(const ByteBuffer& blob)
{
    // Walks a separate view because NextEntry moves the cursor of the buffer it is called on. The
    // argument is const and its own position stays as it was.
    ByteBuffer cursor = ByteBuffer::View(blob.Bytes());
    std::vector<std::pair<std::string, std::string>> entries;
    while (cursor.NextEntry())
        entries.emplace_back(
            std::string(cursor.Key(), cursor.KeyLength()),
            std::string(reinterpret_cast<const char*>(cursor.Value()), cursor.ValueLength()));
    return entries;
}

} // namespace

TEST(ByteBuffer, EntryGetsTheSmallestHeaderAndReadsBack)
{
    struct Case
    {
        size_t keyLength;
        size_t valueLength;
        std::vector<uint8_t> header;
    };
    // The one-byte form is 0x80 plus four times the key length plus the base-2 logarithm of the
    // value length: 4 and 4 give 0x80 + 16 + 2 = 0x92. A value of 7 or 0 bytes, or a key of 32,
    // needs two bytes: 0x40 plus the key length, then the value length. A key over 63 or a value
    // over 255 takes eight bytes; there 70 is stored halved, as 0x23.
    const Case cases[] = {
        {4, 4, {0x92}},
        {0, 1, {0x80}},
        {31, 8, {0xFF}},
        {5, 7, {0x45, 0x07}},
        {32, 1, {0x60, 0x01}},
        {63, 255, {0x7F, 0xFF}},
        {0, 0, {0x40, 0x00}},
        {70, 3, {0x00, 0x00, 0x00, 0x23, 0x00, 0x00, 0x00, 0x03}},
        {64, 0, {0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x00}},
        {10, 256, {0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x01, 0x00}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "key " << c.keyLength << ", value " << c.valueLength);
        const std::string key(c.keyLength, 'k');
        const std::string value(c.valueLength, 'v');
        ByteBuffer blob;
        blob.AppendEntry(key.data(), key.size(), value.data(), value.size());

        std::vector<uint8_t> expected = c.header;
        expected.insert(expected.end(), key.begin(), key.end());
        expected.insert(expected.end(), value.begin(), value.end());
        EXPECT_EQ(Bytes(blob), expected);
        EXPECT_EQ(Entries(blob), (std::vector<std::pair<std::string, std::string>>{{key, value}}));
    }
}

TEST(ByteBuffer, WalkStopsAtTheFirstEntryThatDoesNotFit)
{
    ByteBuffer whole;
    // The undamaged pair of entries is the control: it reads back as two, so a shorter result
    // below is due to the damaged tail.
    whole.AppendEntry("name", 4, "spark", 5);
    whole.AppendEntry("color", 5, "#ff0000", 7);
    const std::vector<std::pair<std::string, std::string>> first = {{"name", "spark"}};

    // The last entry claims more value bytes than remain, or its header is cut short.
    struct Case
    {
        const char* what;
        std::vector<uint8_t> tail;
    };
    // In the first tail, 0x45 0x07 announces 5 key and 7 value bytes, but only two value bytes
    // follow. The last tail claims 0x7FFFFFFF value bytes, a length that would overflow a signed
    // 32-bit sum if it were simply added to a position.
    const Case cases[] = {
        {"value cut short", {0x45, 0x07, 'c', 'o', 'l', 'o', 'r', '#', 'f'}},
        {"two-byte header cut short", {0x45}},
        {"eight-byte header cut short", {0x00, 0x00, 0x00, 0x23}},
        {"lengths past the end", {0x00, 0x00, 0x00, 0x00, 0x7F, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ByteBuffer blob;
        blob.AppendEntry("name", 4, "spark", 5);
        blob.Append(c.tail.data(), c.tail.size());
        // The intact entry in front of the damage must still be returned, and nothing of the
        // damaged one.
        EXPECT_EQ(Entries(blob), first);
    }
    EXPECT_EQ(Entries(whole).size(), 2u);
}

TEST(ByteBuffer, CursorStartsOverAfterTheEnd)
{
    ByteBuffer blob;
    blob.AppendEntry("a", 1, "1", 1);
    ASSERT_TRUE(blob.NextEntry());
    EXPECT_EQ(blob.Position(), 1u);
    // The call that reports the end also rewinds the cursor and clears the key, so one more call
    // returns the first entry again. A loop has to stop at the first false.
    EXPECT_FALSE(blob.NextEntry());
    EXPECT_EQ(blob.Position(), 0u);
    EXPECT_EQ(blob.KeyLength(), 0u);
    ASSERT_TRUE(blob.NextEntry());
    EXPECT_EQ(std::string(blob.Key(), blob.KeyLength()), "a");
}

TEST(ByteBuffer, ReserveRoundsUpFillsWithSpacesAndKeepsTheBytes)
{
    ByteBuffer buffer;
    buffer.Append("abc", 3);
    EXPECT_EQ(buffer.Capacity(), 64);
    buffer.Reserve(65);
    EXPECT_EQ(buffer.Capacity(), 128);
    // Reads the whole capacity on purpose, beyond the three bytes of content: 3 + 125 spaces =
    // 128.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.Data()), 128), "abc" + std::string(125, ' '));
    buffer.Reserve(10); // already large enough
    EXPECT_EQ(buffer.Capacity(), 128);
}

TEST(ByteBuffer, OwnerStorageIsUsedUntilOutgrown)
{
    uint8_t storage[16];
    ByteBuffer buffer(storage, sizeof(storage));
    // A negative capacity marks storage lent by the owner, with its size as the absolute value.
    // Sixteen bytes fill it exactly and must not cause a move yet.
    EXPECT_EQ(buffer.Capacity(), -16);
    buffer.Append("0123456789abcdef", 16);
    EXPECT_EQ(buffer.Data(), storage);
    EXPECT_EQ(buffer.Capacity(), -16);

    buffer.Append("!", 1); // moves to the heap; the owner's array is left alone
    EXPECT_NE(buffer.Data(), storage);
    EXPECT_EQ(buffer.Capacity(), 64);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.Data()), buffer.Length()),
              "0123456789abcdef!");
}

TEST(ByteBuffer, AppendingToAViewCopiesAndLeavesTheViewedBytesAlone)
{
    const uint8_t original[] = {'x', 'y'};
    ByteBuffer view = ByteBuffer::View(original, sizeof(original));
    // Capacity 0 marks a view that owns nothing. The first append has to switch it to storage of
    // its own, which a positive capacity shows.
    EXPECT_EQ(view.Capacity(), 0);
    view.Append("z", 1);
    EXPECT_GT(view.Capacity(), 0);
    EXPECT_EQ(Bytes(view), (std::vector<uint8_t>{'x', 'y', 'z'}));
    EXPECT_EQ(original[0], 'x');
    EXPECT_EQ(original[1], 'y');
}

TEST(ByteBuffer, AppendsItsOwnBytesEvenWhenItGrows)
{
    ByteBuffer buffer;
    const std::string text(64, 'a'); // fills the first storage exactly
    buffer.Append(text.data(), text.size());
    ASSERT_EQ(buffer.Capacity(), 64);
    // 64 + 32 bytes exceed the capacity of 64, so the source pointer refers to storage that is
    // being replaced. Freeing the old block before copying from it would read released memory.
    buffer.Append(buffer.Data() + 32, 32); // the storage moves while appending from it
    EXPECT_EQ(buffer.Length(), 96u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.Data()), buffer.Length()),
              std::string(96, 'a'));

    buffer.Clear();
    buffer.Append("0123456789", 10);
    buffer.Clear();
    // Clear resets the length but leaves the digits in storage, so offset 4 still holds "456". The
    // source lies beyond the current length, and the copy must still find it.
    buffer.Append(buffer.Data() + 4, 3); // from behind the (cleared) start of its own storage
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.Data()), buffer.Length()), "456");
}
