/*
 * Loads small XML documents from memory into a string table and compares what a lookup composes
 * from each stored text: escapes resolved, percent numbers replaced by pending parameters. Those
 * parameters are shared state: they are pushed before a lookup, which empties them whether or not
 * it finds the id. The last test reads a table from the data folder, so it needs that folder in
 * place.
 */
#include "gui/text/string_table.h"

#include "support/null_device.h"

#include <gtest/gtest.h>

#include <string>

using namespace qvgui;

namespace
{

class StringTableTest : public ::testing::Test
{
protected:
    StringTableTest() : table(new StringTable()) {}
    ~StringTableTest() override { table->drop(); }

    bool Load(std::string xml)
    {
        // The memory file reads straight from xml, so it is dropped before the string goes out of
        // scope.
        irr::io::IReadFile* file = device.device->getFileSystem()->createMemoryReadFile(
            xml.data(), static_cast<irr::s32>(xml.size()), "strings.xml");
        const bool loaded = table->load(file);
        file->drop();
        return loaded;
    }

    std::wstring Get(const wchar_t* id) { return table->getString(id).c_str(); }

    NullDevice device;
    StringTable* table;
};

TEST_F(StringTableTest, TextsComposeAsWritten)
{
    // The raw literal passes backslashes on untouched. A backslash and n make a line break, while
    // a backslash before t just vanishes and leaves the t. A percent sign without a number
    // vanishes too, and two give one. %12 is read with both its digits: taking one would leave [2]
    // rather than [].
    ASSERT_TRUE(Load(R"(<strings>
        <string id="percent">100%</string>
        <string id="off">50% off</string>
        <string id="double">a %%b</string>
        <string id="breaks">one\ntwo\tthree\\four</string>
        <string id="params">%1 has %2 items</string>
        <string id="twelve">[%12]</string>
        <string id="trailing">end\</string>
        <string id="percentEscape">x%\n</string>
        <string id="cdata"><![CDATA[<b>%1</b>]]></string>
    </strings>)"));
    struct Case
    {
        const wchar_t* id;
        const wchar_t* text;
    };
    const Case cases[] = {
        {L"percent", L"100"},        {L"off", L"50 off"},
        {L"double", L"a %b"},        {L"breaks", L"one\ntwotthree\\four"},
        {L"params", L" has  items"}, {L"twelve", L"[]"},
        {L"trailing", L"end"},       {L"percentEscape", L"x\n"},
        {L"cdata", L"<b></b>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Get(c.id), c.text) << c.id;
}

TEST_F(StringTableTest, PendingParametersFillOneLookupOnly)
{
    ASSERT_TRUE(Load(R"(<strings><string id="p">%1 has %2 items%0%3</string></strings>)"));
    table->PendingParameters.push_back(L"Ann");
    table->PendingParameters.push_back(L"3");
    EXPECT_EQ(Get(L"p"), L"Ann has 3 items");
    EXPECT_EQ(table->PendingParameters.size(), 0u);
    EXPECT_EQ(Get(L"p"), L" has  items");

    for (int i = 1; i <= 12; ++i)
        table->PendingParameters.push_back(std::to_wstring(i).c_str());
    // Loading does not touch the pending parameters: the twelve pushed before it still serve the
    // next lookup.
    ASSERT_TRUE(Load(R"(<strings><string id="t">%12</string></strings>)"));
    EXPECT_EQ(Get(L"t"), L"12");
}

TEST_F(StringTableTest, UnknownIdsAnswerThemselvesAndDropTheParameters)
{
    ASSERT_TRUE(Load(R"(<strings>
        <string id="first">First</string>
        <string id="first">Second</string>
        <string>no id</string>
        <string id="">empty id</string>
        <string id="empty"></string>
        <string id="element"><b>text</b></string>
        <other id="other">x</other>
    </strings>)"));
    EXPECT_EQ(Get(L"first"), L"First");
    // None of these was stored: one has no text, one a child element in its place, one another
    // tag, and the last is in no file.
    for (const wchar_t* id : {L"empty", L"element", L"other", L"missing"})
        EXPECT_EQ(Get(id), id);
    table->PendingParameters.push_back(L"x");
    EXPECT_EQ(Get(L"missing"), L"missing");
    EXPECT_EQ(table->PendingParameters.size(), 0u);
}

TEST_F(StringTableTest, FilesWithoutAStringsRootAddNothing)
{
    // The root is never closed, and the complete string inside it is not kept either: a later
    // lookup of a answers the id.
    EXPECT_FALSE(Load("<strings><string id=\"a\">x</string>"));
    EXPECT_FALSE(Load("<other><string id=\"a\">x</string></other>"));
    EXPECT_FALSE(table->load(nullptr));
    EXPECT_EQ(Get(L"a"), L"a");
    // A later file adds to what is there.
    ASSERT_TRUE(Load("<strings><string id=\"a\">A</string></strings>"));
    ASSERT_TRUE(Load("<strings><string id=\"b\">B</string></strings>"));
    EXPECT_EQ(Get(L"a"), L"A");
    EXPECT_EQ(Get(L"b"), L"B");
}

TEST_F(StringTableTest, BytesAboveAsciiWidenWithTheirSign)
{
    ASSERT_TRUE(Load("<strings><string id=\"e\">\xe9</string></strings>"));
    // As a signed char the byte is -23, so it widens to 0xffe9 where wchar_t has 16 bits, not to
    // 0xe9.
    EXPECT_EQ(Get(L"e"), std::wstring(1, static_cast<wchar_t>(static_cast<signed char>('\xe9'))));
}

TEST_F(StringTableTest, TheDataFoldersTableLoads)
{
    irr::io::IReadFile* file =
        device.device->getFileSystem()->createAndOpenFile((std::string(QV_DATA_DIR) + "/UI/XML/StringTables/strings_us.xml").c_str());
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(table->load(file));
    file->drop();
    EXPECT_EQ(Get(L"id_gal_map_header"), L"Galaxy Map");
}

} // namespace
