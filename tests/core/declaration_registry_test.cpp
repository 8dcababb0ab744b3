// The registry of declaration blobs and the expansion of inheritance.

#include "core/decls/declaration_handlers.h"
#include "core/decls/declaration_registry.h"
#include "core/decls/entry_reader.h"

#include "blob_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using decls::ExpandedDeclaration;

namespace
{

// Copies a span into a vector, since spans have no equality operator. The copy also stays
// unchanged if the source is replaced later.
std::vector<uint8_t> Bytes(std::span<const uint8_t> bytes)
{
    return {bytes.begin(), bytes.end()};
}

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Every value of one key in the expansion, in order.
std::vector<std::string> ValuesOf(const ExpandedDeclaration& expanded, const std::string& key)
{
    // Repeated keys are not skipped here, so values overridden by a more specific declaration are
    // listed too. The key is compared exactly, without folding case.
    decls::EntryReader reader(expanded.Bytes());
    std::vector<std::string> values;
    while (reader.NextUnique(false))
    {
        if (reader.Key() == key)
            values.push_back(reader.GetText());
    }
    return values;
}

} // namespace

TEST(DeclarationKeys, OnlyAsciiLettersAreFolded)
{
    EXPECT_TRUE(decls::KeysEqual("Name", "name"));
    EXPECT_TRUE(decls::KeysEqual("NAME", "name"));
    EXPECT_FALSE(decls::KeysEqual("names", "name"));
    EXPECT_FALSE(decls::KeysEqual("nam", "name"));
    EXPECT_FALSE(decls::KeysEqual("@", "`")); // one bit apart, but not letters
    // These two bytes also differ only by 0x20, the bit that separates upper from lower case, but
    // they lie outside ASCII and must stay distinct.
    EXPECT_FALSE(decls::KeysEqual("\xC9", "\xE9"));
    // Keys that compare equal must hash equally, or a hash table would miss a name written in
    // another case.
    EXPECT_EQ(decls::FoldedKeyHash{}("Spark"), decls::FoldedKeyHash{}("sPARK"));
}

TEST(DeclarationRegistry, FindsInsertsAndReplacesByFoldedName)
{
    DeclarationRegistry registry;
    const auto first = MakeBlob({{"name", "Spark"}, {"size", "1"}});
    const auto second = MakeBlob({{"name", "spark"}, {"size", "2"}, {"glow", "yes"}});

    // False means that no blob was replaced, not that the insert failed: the lookup that follows
    // finds the new blob.
    EXPECT_FALSE(registry.Insert(first, "Spark", 5));
    const ByteBuffer* stored = registry.Find("SPARK");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(Bytes(stored->Bytes()), first);
    // With a length of 5 only "spark" is compared; the call without a length takes the text up to
    // its end and finds nothing.
    EXPECT_EQ(registry.Find("sparkle", 5), stored); // an explicit length
    EXPECT_EQ(registry.Find("sparkle"), nullptr);
    EXPECT_EQ(registry.Find(nullptr), nullptr);

    EXPECT_TRUE(registry.Insert(second, "spark", 5));
    EXPECT_EQ(registry.Find("spark"), stored); // the same blob object, new bytes
    EXPECT_EQ(Bytes(stored->Bytes()), second);

    // Empty bytes, a null name and a negative length are refused. The result is false as for a new
    // name, so only a lookup can tell the two apart.
    EXPECT_FALSE(registry.Insert({}, "other", 5));
    EXPECT_FALSE(registry.Insert(first, nullptr, 5));
    EXPECT_FALSE(registry.Insert(first, "other", -1));
    EXPECT_EQ(registry.Find("other"), nullptr);
}

TEST(DeclarationRegistry, AddRegistersUnderTheFirstNameEntry)
{
    DeclarationRegistry registry;
    // The key "Name" counts as a name entry whatever its case. It need not be the first entry of
    // the blob, but it must be the first of its kind.
    const auto named = MakeBlob({{"size", "3"}, {"Name", "flare"}, {"name", "ignored"}});
    EXPECT_TRUE(registry.Add(named));
    ASSERT_NE(registry.Find("flare"), nullptr);
    EXPECT_EQ(Bytes(registry.Find("flare")->Bytes()), named);
    EXPECT_EQ(registry.Find("ignored"), nullptr);

    EXPECT_FALSE(registry.Add(MakeBlob({{"size", "3"}})));
    // An empty first name makes the registration fail; the later, usable name is not tried.
    EXPECT_FALSE(registry.Add(MakeBlob({{"name", ""}, {"name", "late"}})));
    EXPECT_EQ(registry.Find("late"), nullptr);
}

TEST(DeclarationRegistry, ExpansionPutsTheMostSpecificEntriesFirst)
{
    DeclarationRegistry registry;
    const auto a = MakeBlob({{"name", "A"}, {"inherit", "B"}, {"inherit", "C"}, {"x", "a"}});
    const auto b = MakeBlob({{"name", "B"}, {"inherit", "D"}, {"x", "b"}});
    const auto c = MakeBlob({{"name", "C"}, {"inherit", "D"}, {"x", "c"}, {"y", "c"}});
    const auto d = MakeBlob({{"name", "D"}, {"x", "d"}, {"y", "d"}, {"z", "d"}});
    // Only the parents are registered beforehand. Expanding A registers it as well, which the end
    // of the test relies on.
    for (const auto* blob : {&b, &c, &d})
        ASSERT_TRUE(registry.Add(*blob));

    ExpandedDeclaration expanded;
    ASSERT_TRUE(registry.Expand(a, &expanded));
    // D is inherited twice but appears once, after both B and C, so that either can override it.
    // Among siblings the later one comes first. The order can be worked out by listing parents
    // before their children, which gives D, B, C, A, and reading it backwards.
    EXPECT_EQ(Bytes(expanded.Bytes()), Concat({a, c, b, d}));
    EXPECT_EQ(ValuesOf(expanded, "x"), (std::vector<std::string>{"a", "c", "b", "d"}));
    // B, C and D are all registered, so no inherited name is left over to serve as the class. The
    // view then has a null pointer, not just a length of zero.
    EXPECT_EQ(expanded.ClassName().data(), nullptr);

    decls::EntryReader reader(expanded.Bytes());
    std::vector<std::string> firstValues;
    // Reading only the first value of a key gives the effective declaration: x comes from A, y
    // from C because C stands before D, and z from D, its only source.
    while (reader.NextUnique(true))
        firstValues.push_back(std::string(reader.Key()) + "=" + reader.GetText());
    EXPECT_EQ(firstValues, (std::vector<std::string>{"name=A", "inherit=B", "x=a", "y=c", "z=d"}));

    // Expanding registered A under its own name.
    ASSERT_NE(registry.Find("A"), nullptr);
    EXPECT_EQ(Bytes(registry.Find("A")->Bytes()), a);
}

TEST(DeclarationRegistry, AnUnregisteredInheritedNameIsTheClass)
{
    DeclarationRegistry registry;
    ASSERT_TRUE(registry.Add(MakeBlob({{"name", "base"}, {"inherit", "Spark"}, {"size", "1"}})));

    ExpandedDeclaration direct;
    // Nothing called Spark is registered, so the name is not a parent to append but the class
    // itself.
    ASSERT_TRUE(registry.Expand(MakeBlob({{"inherit", "Spark"}}), &direct));
    EXPECT_EQ(direct.ClassName(), "Spark");

    // Found through a parent, in storage that moved to the heap while parents were appended.
    ASSERT_TRUE(registry.Add(MakeBlob({{"name", "big"}, {"pad", std::string(2000, '.')}})));
    ExpandedDeclaration inherited;
    ASSERT_TRUE(registry.Expand(MakeBlob({{"inherit", "base"}, {"inherit", "big"}}), &inherited));
    EXPECT_EQ(inherited.ClassName(), "Spark");
    // The class name must be a view into the final bytes of the expansion. If it had been taken
    // before the storage grew and not adjusted, it would point into released memory.
    const auto* classInBytes = reinterpret_cast<const char*>(inherited.Bytes().data());
    EXPECT_GE(inherited.ClassName().data(), classInBytes);
    EXPECT_LT(inherited.ClassName().data(), classInBytes + inherited.Bytes().size());
}

TEST(DeclarationRegistry, InheritanceCyclesEnd)
{
    DeclarationRegistry registry;
    // Ping and pong inherit from each other, and pong also from itself, so following parents
    // without remembering the visited ones would not end.
    ASSERT_TRUE(registry.Add(MakeBlob({{"name", "ping"}, {"inherit", "pong"}, {"x", "ping"}})));
    ASSERT_TRUE(
        registry.Add(MakeBlob({{"name", "pong"}, {"inherit", "ping"}, {"inherit", "pong"}, {"x", "pong"}})));

    ExpandedDeclaration expanded;
    ASSERT_TRUE(registry.Expand(registry.Find("ping")->Bytes(), &expanded));
    const auto values = ValuesOf(expanded, "x");
    ASSERT_FALSE(values.empty());
    // Only the start is fixed: the declaration itself, then its parent. Whether values repeat
    // after that is left open.
    EXPECT_EQ(values.front(), "ping");
    EXPECT_EQ(values[1], "pong");
}

TEST(DeclarationRegistry, MoreThanSixtyFourParentsFailButKeepTheFirstSixtyFour)
{
    for (size_t parents : {DeclarationRegistry::kMaxParents, DeclarationRegistry::kMaxParents + 1})
    {
        SCOPED_TRACE(testing::Message() << parents << " parents");
        DeclarationRegistry registry;
        SetDeclarationRegistry(&registry);
        // Glow is not registered, so it becomes the class and takes none of the 64 parent places.
        std::vector<std::pair<std::string, std::string>> root = {{"inherit", "Glow"}};
        for (size_t i = 0; i < parents; ++i)
        {
            const std::string name = "p" + std::to_string(i);
            ASSERT_TRUE(registry.Add(MakeBlob({{"name", name}, {"id", name}})));
            root.emplace_back("inherit", name);
        }
        const auto blob = MakeBlob(root);

        ExpandedDeclaration expanded;
        const bool fits = parents <= DeclarationRegistry::kMaxParents;
        // With 65 parents the call returns false but still fills the expansion, so the return
        // value must be checked before the content is taken as complete.
        EXPECT_EQ(registry.Expand(blob, &expanded), fits);
        const auto ids = ValuesOf(expanded, "id");
        // The count is 64 in both passes. In the second pass p64 is the one dropped, and p63
        // remains at the front.
        ASSERT_EQ(ids.size(), DeclarationRegistry::kMaxParents);
        EXPECT_EQ(ids.front(), "p63"); // the last found first
        EXPECT_EQ(ids.back(), "p0");

        decls::ClassHandler glow("Glow");
        ExpandedDeclaration again;
        // A matching class is not enough: the lookup answers null when the expansion failed,
        // although the class Glow is named by the blob.
        EXPECT_EQ(decls::ExpandAndFind(glow, blob, &again), fits ? &glow : nullptr);
        // The registry ends with this pass of the loop, so the global pointer to it must be
        // cleared first.
        SetDeclarationRegistry(nullptr);
    }
}

TEST(DeclarationRegistry, ExpandingARegisteredBlobKeepsItIntact)
{
    DeclarationRegistry registry;
    const auto plume = MakeBlob({{"name", "plume"}, {"inherit", "Trail"}, {"length", "3"}});
    ASSERT_TRUE(registry.Add(plume));
    const ByteBuffer* stored = registry.Find("plume");

    // Without an expanded declaration to fill: only the registration happens.
    EXPECT_TRUE(registry.Expand(stored->Bytes()));
    // The source bytes belong to the very blob that is registered again under its own name, so
    // replacing it must not destroy them. Trail is not registered, hence nothing is appended and
    // the expansion equals the plume blob.
    ExpandedDeclaration expanded;
    EXPECT_TRUE(registry.Expand(stored->Bytes(), &expanded));
    EXPECT_EQ(registry.Find("plume"), stored);
    EXPECT_EQ(Bytes(stored->Bytes()), plume);
    EXPECT_EQ(Bytes(expanded.Bytes()), plume);
    EXPECT_EQ(expanded.ClassName(), "Trail");

    // A declaration nested inside a registered one, carrying the outer one's name, replaces it with
    // bytes taken from the outer blob's own storage.
    const auto nested = MakeBlob({{"name", "hull"}, {"inherit", "Mesh"}});
    const auto hull = MakeBlob({{"name", "hull"}, {"part", AsText(nested)}});
    ASSERT_TRUE(registry.Add(hull));
    // The view walks the registered bytes themselves. The first step reaches the name entry, the
    // second the part whose value is the nested blob.
    ByteBuffer cursor = ByteBuffer::View(registry.Find("hull")->Bytes());
    ASSERT_TRUE(cursor.NextEntry());
    ASSERT_TRUE(cursor.NextEntry());
    // Input and destination overlap here: the value is read from the storage that it replaces.
    // Afterwards the cursor refers to replaced bytes and must not be used.
    EXPECT_TRUE(registry.Expand({cursor.Value(), cursor.ValueLength()}));
    EXPECT_EQ(Bytes(registry.Find("hull")->Bytes()), nested);
}

TEST(DeclarationRegistry, ExpandsANestedDeclarationIntoTheBufferThatHoldsIt)
{
    DeclarationRegistry registry;
    const auto wake = MakeBlob({{"name", "wake"}, {"inherit", "Trail"}, {"pad", std::string(1200, '.')}});
    ExpandedDeclaration expanded;
    // The outer blob has no name, so it is expanded but not registered. Its bytes in the expansion
    // are the source for the second call.
    ASSERT_TRUE(registry.Expand(MakeBlob({{"thruster", AsText(wake)}}), &expanded));

    // The nested value lies in the expansion's heap storage, which appending it moves.
    ByteBuffer cursor = ByteBuffer::View(expanded.Bytes());
    ASSERT_TRUE(cursor.NextEntry());
    // The input lies inside the output. The nested bytes must survive while the buffer changes,
    // both for the registered copy and for the class name; the cursor is not valid after this.
    ASSERT_TRUE(registry.Expand({cursor.Value(), cursor.ValueLength()}, &expanded));
    EXPECT_EQ(expanded.ClassName(), "Trail");
    ASSERT_NE(registry.Find("wake"), nullptr);
    EXPECT_EQ(Bytes(registry.Find("wake")->Bytes()), wake);
}
