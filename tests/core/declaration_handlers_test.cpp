// Finding the handler that serves a declaration through namespace and class handlers.

#include "core/decls/declaration_handlers.h"
#include "core/decls/entry_reader.h"

#include "blob_builder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using decls::ClassHandler;
using decls::ExpandedDeclaration;
using decls::NamespaceHandler;

namespace
{

// Publishes a registry for the lookups that take none as an argument. The pointer is set after the
// member exists and cleared before it is destroyed, even when an assertion leaves the test early.
// The destructor sets null and does not restore an earlier registry, so instances must not
// overlap.
struct PublishedRegistry
{
    PublishedRegistry() { SetDeclarationRegistry(&registry); }
    ~PublishedRegistry() { SetDeclarationRegistry(nullptr); }
    DeclarationRegistry registry;
};

// Returns the filled argument so that a call can stand inside another call. The caller owns the
// declaration and must keep it alive while the reference is in use.
ExpandedDeclaration& Expand(DeclarationRegistry& registry, ExpandedDeclaration& out,
                            const std::vector<std::pair<std::string, std::string>>& entries)
{
    EXPECT_TRUE(registry.Expand(MakeBlob(entries), &out));
    return out;
}

} // namespace

TEST(NamespaceHandler, MatchesItsLowerCaseNameExactly)
{
    // The constructor lowers the name, but matching does not lower its input. "Object" therefore
    // fails even against the handler that was created with that spelling.
    NamespaceHandler object("Object");
    EXPECT_EQ(object.Name(), "object");
    EXPECT_TRUE(object.MatchesName("object", 6));
    EXPECT_FALSE(object.MatchesName("Object", 6));
    EXPECT_FALSE(object.MatchesName("objects", 7));
    EXPECT_FALSE(object.MatchesName("obj", 3));
}

TEST(NamespaceHandler, AddsEachAcceptingChildOnce)
{
    NamespaceHandler thruster("thruster");
    ClassHandler plume("Plume");
    EXPECT_TRUE(thruster.AddChild(&plume));
    // The same object a second time is refused, so a handler is not asked twice.
    EXPECT_FALSE(thruster.AddChild(&plume));

    NamespaceHandler sameName("THRUSTER");
    NamespaceHandler otherName("object");
    // A namespace is accepted as a child only under the same name, compared after lowering;
    // "object" is refused below for that reason. A class handler may have any name, as with the
    // plume above.
    EXPECT_TRUE(thruster.AddChild(&sameName));
    EXPECT_FALSE(thruster.AddChild(&otherName));
    EXPECT_FALSE(thruster.AddChild(nullptr));
}

TEST(NamespaceHandler, AsksItsChildrenInOrder)
{
    DeclarationRegistry registry;
    ClassHandler spark("spark");
    ClassHandler sparkAgain("SPARK");
    ClassHandler glow("Glow");
    NamespaceHandler inner("object");
    ASSERT_TRUE(inner.AddChild(&glow));
    NamespaceHandler object("object");
    ASSERT_TRUE(object.AddChild(&inner));
    ASSERT_TRUE(object.AddChild(&spark));
    ASSERT_TRUE(object.AddChild(&sparkAgain));

    ExpandedDeclaration sparkDecl, glowDecl, plainDecl, otherDecl;
    // Both spark handlers would match, so the one added first wins. Glow below is reached through
    // the inner namespace, which shows that the search descends.
    EXPECT_EQ(object.FindHandler(Expand(registry, sparkDecl, {{"inherit", "Spark"}})), &spark);
    EXPECT_EQ(object.FindHandler(Expand(registry, glowDecl, {{"inherit", "glow"}})), &glow);
    // Without an inherited name there is no class to match. "Sparks" fails below because the whole
    // name must agree, not just its beginning.
    EXPECT_EQ(object.FindHandler(Expand(registry, plainDecl, {{"size", "1"}})), nullptr);
    EXPECT_EQ(object.FindHandler(Expand(registry, otherDecl, {{"inherit", "Sparks"}})), nullptr);
}

TEST(DeclarationLookup, FindInBlobExpandsTheFirstAcceptedNestedDeclaration)
{
    PublishedRegistry published;
    ASSERT_TRUE(published.registry.Add(
        MakeBlob({{"name", "thruster_base"}, {"inherit", "Plume"}, {"color", "#4f9dff"}, {"width", "0.8"}})));
    ASSERT_TRUE(published.registry.Add(
        MakeBlob({{"name", "ion_drive"}, {"inherit", "thruster_base"}, {"color", "#7fe0ff"}})));

    ClassHandler plume("plume");
    NamespaceHandler thruster("thruster");
    ASSERT_TRUE(thruster.AddChild(&plume));
    NamespaceHandler object("object");

    // A ship's description holding its thruster as a nested declaration.
    const auto ship = MakeBlob({{"mesh", "frigate.obj"},
                                {"Thruster", AsText(MakeBlob({{"inherit", "Warp"}}))}, // upper case: not ours
                                {"thruster", AsText(MakeBlob({{"inherit", "ion_drive"}, {"length", "5"}}))},
                                {"thruster", AsText(MakeBlob({{"inherit", "Warp"}}))}});
    ExpandedDeclaration expanded;
    // The nested declaration inherits ion_drive, which inherits thruster_base, whose parent Plume
    // is not registered and so becomes the class. The last thruster entry is not used.
    EXPECT_EQ(decls::FindInBlob(thruster, ship, &expanded), &plume);
    EXPECT_EQ(expanded.ClassName(), "Plume");
    decls::EntryReader reader(expanded.Bytes());
    std::map<std::string, std::string> values;
    // Skipping repeated keys leaves the most specific value: length from the ship, color from
    // ion_drive over that of thruster_base, and width from thruster_base.
    while (reader.NextUnique(true))
        values[std::string(reader.Key())] = reader.GetText();
    EXPECT_EQ(values["color"], "#7fe0ff");
    EXPECT_EQ(values["length"], "5");
    EXPECT_EQ(values["width"], "0.8");

    EXPECT_EQ(decls::FindInBlob(thruster, ship), &plume); // into a temporary expansion
    // The ship has no entry with the key "object", and this handler has no children either.
    EXPECT_EQ(decls::FindInBlob(object, ship), nullptr);
}

TEST(DeclarationLookup, NothingWithoutAPublishedRegistry)
{
    ClassHandler spark("Spark");
    // Expansion needs the published registry; without one the answer is null even though the class
    // would match, as the same call shows once a registry is there.
    EXPECT_EQ(decls::ExpandAndFind(spark, MakeBlob({{"inherit", "Spark"}})), nullptr);
    PublishedRegistry published;
    EXPECT_EQ(decls::ExpandAndFind(spark, MakeBlob({{"inherit", "Spark"}})), &spark);
}
