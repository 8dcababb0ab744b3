/*
 * Checks an ordered set of named, typed attributes: look-up by name and index, setting by name,
 * reading through to a second set of defaults, and the XML form. The plain tests use the set
 * alone, while the AttributeSetXml fixture adds a null device whose file system supplies the XML
 * writer and reader. Its Write() turns a set into text through a memory buffer and its Read()
 * feeds text to a set, so a round trip chains the two.
 */
#include "gui/toolkit/qvgui_attributes.h"

#include "support/null_device.h"

#include <gtest/gtest.h>

#include <string>

using namespace qvgui;

namespace
{

// Owns the one reference a new set starts with and drops it at the end of the scope. Copying is
// deleted because a copy would drop that same reference a second time.
struct Set
{
    Set() : set(new QVGUIAttributes()) {}
    ~Set() { set->drop(); }
    Set(const Set&) = delete;
    Set& operator=(const Set&) = delete;
    QVGUIAttributes* operator->() const { return set; }
    QVGUIAttributes* set;
};

class AttributeSetXml : public ::testing::Test
{
protected:
    std::string Write(QVGUIAttributes* set)
    {
        irr::io::IWriteFile* file =
            device.device->getFileSystem()->createMemoryWriteFile(buffer, sizeof buffer, "out.xml");
        irr::io::IXMLWriter* writer = device.device->getFileSystem()->createXMLWriter(file);
        EXPECT_TRUE(set->write(writer));
        // The position after writing is the length in bytes. It has to be read before the drops
        // below, since the file may be gone after them.
        const long length = file->getPos();
        writer->drop();
        file->drop();
        // The writer writes UTF-32 wide characters after a byte-order mark; keep the low bytes.
        std::string text;
        const auto* chars = reinterpret_cast<const char32_t*>(buffer);
        for (long i = 0; i < length / 4; ++i)
            if (chars[i] != 0xFEFF)
                text += static_cast<char>(chars[i]);
        return text;
    }

    // The text goes in as UTF-32 after a byte-order mark, so characters above 255 reach the reader.
    bool Read(QVGUIAttributes* set, const std::wstring& xml, bool currentOnly = false)
    {
        std::u32string wide = U"\xFEFF";
        wide.append(xml.begin(), xml.end());
        // The memory belongs to the local string, which lives until both the reader and the file
        // have been dropped. The size is given in bytes, four per character.
        irr::io::IReadFile* file = device.device->getFileSystem()->createMemoryReadFile(
            wide.data(), static_cast<s32>(wide.size() * sizeof(char32_t)), "in.xml");
        irr::io::IXMLReader* reader = device.device->getFileSystem()->createXMLReader(file);
        // Moves the reader past the byte-order mark and other leading nodes onto the first
        // element, because a read of the current element starts from where the reader stands.
        if (currentOnly)
            while (reader->read() && reader->getNodeType() != irr::io::EXN_ELEMENT)
            {
            }
        const bool result = set->read(reader, currentOnly);
        reader->drop();
        file->drop();
        return result;
    }

    NullDevice device;
    // At four bytes per character this holds 2048 characters, byte-order mark included. Write()
    // starts at the front each time, so a later call overwrites the earlier text; the returned
    // string is a copy.
    char buffer[8192];
};

TEST(AttributeSet, SameNameTwiceActsOnTheFirst)
{
    Set s;
    s->addInt("a", 1);
    s->addInt("a", 2);
    EXPECT_EQ(s->getAttributeCount(), 2u);
    EXPECT_EQ(s->getAttributeAsInt("a"), 1);
    s->setAttribute("a", 7);
    // By index the two entries stay apart: after the set by name, index 0 holds 7 and index 1
    // still holds 2.
    EXPECT_EQ(s->getAttributeAsInt(0), 7);
    EXPECT_EQ(s->getAttributeAsInt(1), 2);
}

TEST(AttributeSet, SetByNameConvertsIntoTheFoundKindOrAppendsANewOne)
{
    Set s;
    s->addString("n", "x");
    // The entry keeps its string kind and takes the number as the text "12".
    s->setAttribute("n", 12);
    EXPECT_EQ(s->getAttributeType("n"), irr::io::EAT_STRING);
    EXPECT_EQ(std::string(s->getAttributeAsString("n").c_str()), "12");
    // There is no "r" yet, so one is appended, and its kind follows from the type of the argument.
    s->setAttribute("r", core::rect<f32>(0, 0, 1, 1));
    EXPECT_EQ(s->getAttributeType("r"), static_cast<irr::io::E_ATTRIBUTE_TYPE>(EAT_RECTF));
    EXPECT_EQ(s->getAttributeAsRectf("r"), core::rect<f32>(0, 0, 1, 1));
    EXPECT_EQ(s->getAttributeAsRect("r"), core::rect<s32>(0, 0, 1, 1));
    s->setAttribute("v", core::vector2df(1, 2));
    EXPECT_STREQ(s->getAttributeTypeString("v"), L"vector2d");
}

TEST(AttributeSet, NullTextRemovesTheFirstOfTheName)
{
    Set s;
    s->addInt("a", 1);
    s->addInt("a", 2);
    // The cast picks the 8-bit text overload among the setters that take a pointer. Null removes
    // just one entry, so the second "a" moves up to index 0 and answers for the name.
    s->setAttribute("a", static_cast<const c8*>(nullptr));
    EXPECT_EQ(s->getAttributeCount(), 1u);
    EXPECT_EQ(s->getAttributeAsInt("a"), 2);
    // With text that is not null, a missing name is appended as a string.
    s->setAttribute("t", "text");
    EXPECT_EQ(s->getAttributeType("t"), irr::io::EAT_STRING);
}

TEST(AttributeSet, MissingNamesAndIndexes)
{
    Set s;
    EXPECT_EQ(s->getAttributeType("none"), static_cast<irr::io::E_ATTRIBUTE_TYPE>(EAT_UNKNOWN));
    EXPECT_EQ(s->getAttributeType(3), static_cast<irr::io::E_ATTRIBUTE_TYPE>(EAT_UNKNOWN));
    EXPECT_STREQ(s->getAttributeTypeString("none"), L"unknown");
    // Null and not an empty text, so a caller must check the result before using it as a string.
    EXPECT_EQ(s->getAttributeName(0), nullptr);
    EXPECT_EQ(s->getAttributeAsRectf("none"), core::rect<f32>(0, 0, 0, 0));
    EXPECT_EQ(s->getAttributeAsColor("none"), video::SColor(0));
    EXPECT_EQ(s->getAttributeAsEnumeration("none"), nullptr);
    // Setting by name appends when nothing is found, but an index has no name to append under.
    s->setAttribute(5, 3); // out of range: nothing
    EXPECT_EQ(s->getAttributeCount(), 0u);
}

TEST(AttributeSet, ReadThroughToDefaults)
{
    Set defaults;
    defaults->addBool("Visible", true);
    Set s;
    s->setDefaults(defaults.set);
    // Mode 7 has its lowest bit set and still does not read through, so the mode is not a set of
    // independent flag bits.
    for (s32 mode : {0, 2, 7})
    {
        s->setDefaultsMode(mode);
        EXPECT_FALSE(s->existsAttribute("Visible")) << mode;
    }
    s->setDefaultsMode(1);
    EXPECT_TRUE(s->existsAttribute("Visible"));
    EXPECT_TRUE(s->getAttributeAsBool("Visible"));
    // Entries of the defaults answer by name but are not counted and have no index in this set, so
    // code that loops over indexes does not meet them.
    EXPECT_EQ(s->getAttributeCount(), 0u);
    EXPECT_EQ(s->findAttribute("Visible"), -1);
    // A set by name that resolves into the defaults changes the default.
    s->setAttribute("Visible", false);
    EXPECT_FALSE(defaults->getAttributeAsBool("Visible"));
}

TEST_F(AttributeSetXml, WritesEachKindAsAnElementAndLeavesOutDefaultsInModeTwoOrThree)
{
    Set defaults;
    defaults->addBool("Visible", true);
    defaults->addBool("Enabled", true);
    Set s;
    s->addBool("Visible", true);
    s->addInt("Enabled", 1); // "1" is not the text "true" of the default
    s->addRectf("PercRect", core::rect<f32>(0, 0, 1, 1));
    core::array<core::stringw> texts;
    texts.push_back(L"a");
    texts.push_back(L"b");
    s->addArray("Items", texts);
    s->setDefaults(defaults.set);

    // Mode 1 uses the defaults for look-up, yet a value equal to its default is still written.
    s->setDefaultsMode(1);
    EXPECT_NE(Write(s.set).find("<bool name=\"Visible\" value=\"true\" />"), std::string::npos);

    s->setDefaultsMode(3);
    const std::string xml = Write(s.set);
    // "Visible" matches its default in kind and text and is left out. "Enabled" means the same as
    // its default but is an int, so it stays.
    EXPECT_EQ(xml.find("Visible"), std::string::npos);
    EXPECT_NE(xml.find("<int name=\"Enabled\" value=\"1\" />"), std::string::npos);
    EXPECT_NE(xml.find("<rectf name=\"PercRect\" value=\"0.000000, 0.000000, 1.000000, 1.000000\" />"),
              std::string::npos);
    // A list is written as a count and one numbered value per entry instead of a single value.
    EXPECT_NE(xml.find("<stringwarray name=\"Items\" count=\"2\" value0=\"a\" value1=\"b\" />"),
              std::string::npos);
    EXPECT_NE(xml.find("</attributes>"), std::string::npos);
}

TEST_F(AttributeSetXml, WrittenSetsReadBack)
{
    Set s;
    s->addInt("Id", -3);
    s->addString("Caption", L"Hello");
    s->addRect("Rect", core::rect<s32>(1, 2, 30, 40));
    s->addRectf("PercRect", core::rect<f32>(0, 0, 1, 1));
    s->addColor("Colour", video::SColor(255, 255, 128, 0));
    s->addColorf("Tint", video::SColorf(0.5f, 0.25f, 1.f, 1.f));
    s->addPosition2d("Pos", core::position2di(-1, -1));
    core::array<core::stringw> texts;
    texts.push_back(L"one");
    s->addArray("Items", texts);
    const c8* const literals[] = {"defaultFont", "buttonFont", nullptr};
    // Index 1 picks "buttonFont" as the value. The literals are not part of the value, so reading
    // back is compared by text.
    s->addEnum("Font", 1, literals);
    s->addBool("Visible", false);
    const std::string xml = Write(s.set);

    Set back;
    ASSERT_TRUE(Read(back.set, std::wstring(xml.begin(), xml.end())));
    // The loop below indexes both sets in step, so a different count has to stop the test here.
    ASSERT_EQ(back->getAttributeCount(), s->getAttributeCount());
    for (u32 i = 0; i < s->getAttributeCount(); ++i)
    {
        EXPECT_STREQ(back->getAttributeName(i), s->getAttributeName(i));
        EXPECT_EQ(back->getAttributeType(i), s->getAttributeType(i)) << s->getAttributeName(i);
        EXPECT_EQ(std::wstring(back->getAttributeAsStringW(i).c_str()),
                  std::wstring(s->getAttributeAsStringW(i).c_str()));
    }
    EXPECT_EQ(back->getAttributeAsArray("Items")[0], core::stringw(L"one"));
    EXPECT_EQ(back->getAttributeAsColor("Colour"), video::SColor(255, 255, 128, 0));
}

TEST_F(AttributeSetXml, ReadingSkipsUnknownAndBinaryElementsAndStopsAtItsOwnEnd)
{
    Set s;
    ASSERT_TRUE(Read(s.set, L"<attributes>"
                            L"<binary name=\"b\" value=\"00ff\"/>"
                            L"<userPointer name=\"p\" value=\"0x10\"/>"
                            L"<other><int name=\"inside\" value=\"1\"/></other>"
                            L"<string name=\"s\" value=\"\x141x\"/>"
                            L"<stringwarray name=\"w\" count=\"2\" value0=\"a\"/>"
                            L"</attributes>"
                            L"<int name=\"after\" value=\"2\"/>"));
    // The three are "inside", "s" and "w". The unknown <other> gives no entry, but reading
    // continues into it and takes its child.
    EXPECT_EQ(s->getAttributeCount(), 3u);
    EXPECT_EQ(s->getAttributeAsInt("inside"), 1);
    EXPECT_EQ(std::string(s->getAttributeAsString("s").c_str()), "Ax"); // 0x141 keeps its low byte
    const core::array<core::stringw> w = s->getAttributeAsArray("w");
    // The size comes from the count in the XML, not from the values present: value1 is absent and
    // becomes an empty text.
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[1], core::stringw(L""));
    // The element follows </attributes>, where reading ends.
    EXPECT_FALSE(s->existsAttribute("after"));
}

TEST_F(AttributeSetXml, CurrentElementOnlyNeedsTheReaderOnThatElement)
{
    Set s;
    s->addInt("old", 1);
    // The reader stands on <other>, not on <attributes>, so the read fails without looking for a
    // match further down.
    EXPECT_FALSE(Read(s.set, L"<other><int name=\"a\" value=\"1\"/></other>", true));
    EXPECT_EQ(s->getAttributeCount(), 0u); // cleared all the same
    EXPECT_TRUE(Read(s.set, L"<attributes><int name=\"a\" value=\"1\"/></attributes>", true));
    EXPECT_EQ(s->getAttributeAsInt("a"), 1);
    EXPECT_FALSE(s->read(nullptr));
    EXPECT_FALSE(s->write(nullptr));
}

TEST_F(AttributeSetXml, TexturesLoadThroughTheSetsDriver)
{
    // Held by a plain pointer because the Set helper creates its set without a driver; hence the
    // drop() at the end of the test.
    QVGUIAttributes* s = new QVGUIAttributes(device.driver());
    video::ITexture* texture = device.driver()->addTexture(core::dimension2du(2, 2), "made");
    s->addTexture("t", texture);
    EXPECT_EQ(std::wstring(s->getAttributeAsStringW("t").c_str()), L"made");
    // Empty text clears the texture but keeps the entry, unlike null text, which removes an entry.
    s->setAttribute("t", L"");
    EXPECT_EQ(s->getAttributeAsTexture("t"), nullptr);
    // The name leads back to the texture added to the driver above, so the same pointer is
    // expected and no file is needed.
    s->setAttribute("t", static_cast<const c8*>("made"));
    EXPECT_EQ(s->getAttributeAsTexture("t"), texture);
    s->drop();
}

} // namespace
