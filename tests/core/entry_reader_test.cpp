// Walking declaration entries and reading their values as numbers and texts.

#include "core/decls/entry_reader.h"

#include "blob_builder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using decls::EntryReader;

namespace
{

// A reader positioned on one entry whose value is the given bytes.
struct OneValue
{
    explicit OneValue(const std::string& value) : blob(MakeBlob({{"v", value}})), reader(blob)
    {
        // The getters can be called at once, because the reader already stands on its entry. A
        // fatal assertion cannot be used in a constructor, so this one only records the failure.
        EXPECT_TRUE(reader.NextUnique(false));
    }
    // Must stay before the reader: members are initialised in the order of declaration, and the
    // reader is built from these bytes.
    std::vector<uint8_t> blob;
    EntryReader reader;
};

// Builds the text from a range, so zero bytes count as content and do not end the value.
std::string Bin(std::initializer_list<uint8_t> bytes)
{
    return {bytes.begin(), bytes.end()};
}

} // namespace

TEST(EntryReader, NextUniqueSkipsKeysSeenBeforeOnlyWhenAsked)
{
    // Three spellings of one key: with skipping, only the first entry, "red", is returned for
    // them.
    const auto blob = MakeBlob({{"color", "red"}, {"size", "2"}, {"Color", "blue"}, {"COLOR", "green"}});
    for (bool skip : {true, false})
    {
        SCOPED_TRACE(skip ? "skipping" : "not skipping");
        EntryReader reader(blob);
        std::vector<std::string> values;
        while (reader.NextUnique(skip))
            values.push_back(reader.GetText());
        const std::vector<std::string> expected = skip
                                                      ? std::vector<std::string>{"red", "2"}
                                                      : std::vector<std::string>{"red", "2", "blue", "green"};
        EXPECT_EQ(values, expected);
    }
}

TEST(EntryReader, GetIntReadsDecimalHexAndBinaryValues)
{
    // None of the cases yields 99 by itself, so this result shows that the default was used.
    const uint32_t kDefault = 99;
    struct Case
    {
        std::string value;
        uint32_t expected;
    };
    // Digits alone are decimal, while a letter from a to f makes the value hexadecimal without a
    // prefix: "26" and "1a" both give 26. A lone "#" is a number without digits and gives 0, not
    // the default. Values that are not numbers are read as at most four little-endian bytes; the
    // fifth byte 0x99 is ignored.
    const Case cases[] = {
        {"0x1A", 26},
        {"#1a", 26},
        {"26", 26},
        {"1a", 26},
        {"1f", 31},
        {"0XFf", 255},
        {" 7", 7},
        {"\t7 \r\n", 7},
        {"", kDefault},
        {"   ", kDefault},
        {"#", 0},
        {"4294967297", 1}, // 32-bit arithmetic
        {"-5", 0x352D},    // no sign here: the text is read as bytes
        {"12z", 0x7A3231}, // not a number: its first bytes, little-endian
        {"1.5", 0x352E31},
        {Bin({0x01, 0x00, 0x00, 0x00}), 1},
        {Bin({0x05, 0x01}), 0x0105},
        {Bin({0x78, 0x56, 0x34, 0x12, 0x99}), 0x12345678},
        {Bin({0x01, 0x00, 0x00, 0x20}), 0x20000001}, // a trailing 0x20 byte is part of the number
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("value \"" + c.value + "\"");
        OneValue one(c.value);
        EXPECT_EQ(one.reader.GetInt(kDefault), c.expected);
    }
}

TEST(EntryReader, GetSignedIntNegatesAndRefusesEmptyValues)
{
    struct Case
    {
        std::string value;
        // No value means that the getter must return false.
        std::optional<int32_t> expected;
    };
    // The minus is taken off and the rest read by the same rules as above, so "-1f" is -31. A
    // value of 4294967295 has all 32 bits set and becomes -1. A sign with no digits after it is
    // refused.
    const Case cases[] = {
        {"-5", -5},
        {" -0x10", -16},
        {"-#1a", -26},
        {"-1f", -31},
        {"42", 42},
        {"4294967295", -1},
        {Bin({0xFF, 0xFF, 0xFF, 0xFF}), -1},
        {"-x", 0x782D}, // binary: the bytes as read, not negated
        {"-", std::nullopt},
        {" - ", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("value \"" + c.value + "\"");
        OneValue one(c.value);
        // A recognisable start value: after a refusal it must still be there, so a caller can put
        // its default in the variable beforehand.
        int32_t out = 12345;
        EXPECT_EQ(one.reader.GetSignedInt(out), c.expected.has_value());
        EXPECT_EQ(out, c.expected.value_or(12345));
    }
}

TEST(EntryReader, GetFloatReadsOnlyAWholeNumber)
{
    const float kDefault = -7.0f;
    struct Case
    {
        std::string value;
        float expected;
    };
    // Empty and blank values give 0 here and not the default, unlike in GetInt. Spaces around the
    // number are accepted, but any other text after it rejects the whole value.
    const Case cases[] = {
        {"2.5", 2.5f},
        {" 3", 3.0f},
        {"3 \n", 3.0f},
        {"-1e3", -1000.0f},
        {"", 0.0f},
        {"  ", 0.0f},
        {"abc", kDefault},
        {"1.5x", kDefault},
        {"1, 2", kDefault},
        {"1." + std::string(61, '0'), 1.0f},     // 63 bytes: read
        {"1." + std::string(62, '0'), kDefault}, // 64 bytes: too long
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("value \"" + c.value + "\"");
        OneValue one(c.value);
        // Exact comparison works because the expected numbers have exact binary forms.
        EXPECT_EQ(one.reader.GetFloat(kDefault), c.expected);
    }
}

TEST(EntryReader, GetFloatsReadsACommaSeparatedList)
{
    struct Case
    {
        std::string value;
        uint32_t count;
        std::vector<float> expected;
    };
    // The count limits the output, not the input. An empty item before a comma counts as 0, so
    // ",4" stores two numbers, and an empty value stores a single 0. Another separator ends the
    // list: "1;2" stores only 1.
    const Case cases[] = {
        {"1, 2.5,3", 4, {1.0f, 2.5f, 3.0f}},
        {"1, 2.5,3", 2, {1.0f, 2.5f}},
        {"4 , 5", 4, {4.0f, 5.0f}},
        {"1;2", 4, {1.0f}},
        {",4", 4, {0.0f, 4.0f}},
        {"", 3, {0.0f}},
        {"1,2", 0, {}},
        {std::string(1024, '1'), 4, {}}, // longer than 1023 bytes
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("value \"" + c.value.substr(0, 20) + "\", count " + std::to_string(c.count));
        OneValue one(c.value);
        // One element more than the getter may use; it keeps -1 if the limit is respected. It also
        // gives the case with count 0 a real buffer.
        std::vector<float> values(c.count + 1, -1.0f);
        const uint32_t stored = one.reader.GetFloats(values.data(), c.count);
        // Only the stored part is compared, so the returned number is checked together with the
        // values.
        EXPECT_EQ(std::vector<float>(values.begin(), values.begin() + stored), c.expected);
        EXPECT_EQ(values[c.count], -1.0f); // nothing written past count
    }
}

TEST(EntryReader, GetTextCopiesShortAndLongValues)
{
    const std::string longValue(300, 'x');
    // The order of lengths matters: "ok" after 300 characters would show leftovers of the longer
    // text, and the third value needs two characters more than the first.
    const auto blob =
        MakeBlob({{"long", longValue}, {"short", "ok"}, {"longer", longValue + "yz"}, {"empty", ""}});
    EntryReader reader(blob);
    ASSERT_TRUE(reader.NextUnique(true));
    EXPECT_EQ(std::string(reader.GetText()), longValue);
    ASSERT_TRUE(reader.NextUnique(true));
    EXPECT_EQ(std::string(reader.GetText()), "ok");
    ASSERT_TRUE(reader.NextUnique(true));
    EXPECT_EQ(std::string(reader.GetText()), longValue + "yz");
    // An entry with an empty value is still an entry; false comes only after the last one.
    ASSERT_TRUE(reader.NextUnique(true));
    EXPECT_EQ(std::string(reader.GetText()), "");
    EXPECT_FALSE(reader.NextUnique(true));
}
