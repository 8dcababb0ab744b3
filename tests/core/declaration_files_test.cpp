// Turning declaration elements of XML documents into registered blobs.

#include "core/decls/declaration_files.h"
#include "core/decls/declaration_registry.h"

#include "blob_builder.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

namespace
{

// The document is destroyed on return, so what the registry keeps must not point into it. The
// result is passed on as it comes, including -1 for a document without the expected root. A parse
// error is reported but does not stop the load.
int Load(DeclarationRegistry& registry, const char* xml)
{
    TiXmlDocument document;
    document.Parse(xml);
    EXPECT_FALSE(document.Error()) << document.ErrorDesc();
    return decls::LoadDeclarationsXml(registry, document);
}

// An unknown name gives an empty vector, so a missing blob shows up as a failed comparison and not
// as a null access.
std::vector<uint8_t> Stored(const DeclarationRegistry& registry, const char* name)
{
    const ByteBuffer* blob = registry.Find(name);
    return blob ? std::vector<uint8_t>(blob->Data(), blob->Data() + blob->Length()) : std::vector<uint8_t>{};
}

} // namespace

TEST(DeclarationFiles, EachDeclarationElementBecomesABlob)
{
    DeclarationRegistry registry;
    const int count = Load(registry, R"(<?xml version="1.0"?>
        <!-- comment -->
        <other><declaration><name>outside</name></declaration></other>
        <declarations>
            <declaration>
                <name>flare</name>
                <inherit>Glow</inherit>
                <color>#ffee88</color>
                <empty></empty>
                <nested><inner>not a text</inner></nested>
                <color>#000000</color>
            </declaration>
            <effectdecl><name>beam</name><width>2</width></effectdecl>
            <template><name>skipped</name></template>
            <declaration><size>3</size></declaration>
            <declaration><name></name><empty/></declaration>
        </declarations>)");

    // flare, beam and the unnamed one (counted, not registered); the one of empty elements yields nothing.
    EXPECT_EQ(count, 3);
    // Entries keep document order and both colors survive. The element without text and the one
    // that only holds another element leave no entry.
    EXPECT_EQ(Stored(registry, "flare"),
              MakeBlob({{"name", "flare"}, {"inherit", "Glow"}, {"color", "#ffee88"}, {"color", "#000000"}}));
    EXPECT_EQ(Stored(registry, "beam"), MakeBlob({{"name", "beam"}, {"width", "2"}}));
    EXPECT_EQ(registry.Find("skipped"), nullptr);
    EXPECT_EQ(registry.Find("outside"), nullptr);
}

TEST(DeclarationFiles, ADocumentWithoutDeclarationsContributesNothing)
{
    DeclarationRegistry registry;
    // A declaration under another root is not looked for. The result -1 tells this case from an
    // empty declarations element, which is valid and gives 0.
    EXPECT_EQ(Load(registry, "<effects><declaration><name>x</name></declaration></effects>"), -1);
    EXPECT_EQ(registry.Find("x"), nullptr);
    EXPECT_EQ(Load(registry, "<declarations/>"), 0);
}

TEST(DeclarationFiles, TheLastLoadedDeclarationOfANameWins)
{
    DeclarationRegistry registry;
    ASSERT_EQ(Load(registry, "<declarations><declaration><name>spark</name><size>1</size></declaration>"
                             "</declarations>"),
              1);
    const ByteBuffer* first = registry.Find("spark");
    ASSERT_EQ(Load(registry, "<declarations><declaration><name>Spark</name><size>2</size></declaration>"
                             "</declarations>"),
              1);
    // Names match regardless of case, so "Spark" replaces "spark". The blob object stays the same,
    // which means a pointer obtained earlier now shows the new bytes.
    EXPECT_EQ(registry.Find("spark"), first);
    // The name entry keeps the spelling of the newer declaration; only the lookup ignores case.
    EXPECT_EQ(Stored(registry, "spark"), MakeBlob({{"name", "Spark"}, {"size", "2"}}));
}

TEST(DeclarationFiles, LargeDeclarationsOutgrowTheInlineArea)
{
    // The value alone is 9000 bytes, and the comparison at the end requires it whole, with the
    // name entry before it still in place.
    const std::string text(9000, 'x');
    DeclarationRegistry registry;
    ASSERT_EQ(Load(registry, ("<declarations><declaration><name>big</name><notes>" + text +
                              "</notes></declaration></declarations>")
                                 .c_str()),
              1);
    EXPECT_EQ(Stored(registry, "big"), MakeBlob({{"name", "big"}, {"notes", text}}));
}
