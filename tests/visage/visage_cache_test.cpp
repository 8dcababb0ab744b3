// The kind factory and its standard-output line, the cache's ids and shares, and composites: their parts
// from the cache or asked of the server, their nesting limit and their two written forms.
#include "net/bufio.h"
#include "net/server_globals.h"
#include "support/packet_capture.h"
#include "support/thrown_text.h"
#include "visage/kinds/composite_visages.h"
#include "visage/kinds/node_kinds.h"
#include "visage/visage_cache.h"
#include "visage_payloads.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

using namespace visage_payloads;

namespace
{
// Every test starts with an empty cache and a zero high feature word. The zero word lets payloads
// built from Base(0) parse, since some record fields depend on its bits. Test bodies drop their
// own shares before TearDown runs.
class VisageCacheTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The feature word is shared by the whole process, so the old value is kept before it is
        // zeroed and put back in TearDown.
        saved_ = ServerFeaturesHigh.load();
        ServerFeaturesHigh = 0;
        ClearVisageCache();
    }
    void TearDown() override
    {
        ClearVisageCache();
        ServerFeaturesHigh = saved_;
    }

    static VisageRef WithId(int32_t id)
    {
        // The reference takes over the creator's share without adding one, so the visage starts
        // with a count of 1.
        VisageRef visage(Visage::CreateFromType(0));
        visage->visageId = id;
        return visage;
    }

    static VisageRef Read(int type, const Bytes& payload)
    {
        VisageRef visage(Visage::CreateFromType(type));
        BufIn in(payload.data(), static_cast<uint32_t>(payload.size()));
        visage->Unserialize(in);
        // Leftover bytes mean the reader and the hand-written record disagree on a field, even
        // where no value looks wrong.
        EXPECT_EQ(in.Remaining(), 0u);
        return visage;
    }

    PacketCapture sent_;

private:
    uint32_t saved_ = 0;
};

// A composite holding a composite, depth levels in all.
Bytes Nested(int depth)
{
    // The innermost level is base fields, the composite's own id 7 and a part count of 0. Depth
    // must be at least 1, as a smaller value would never reach this end.
    if (depth == 1)
        return Join({Base(0), WireBytes().I32(7).I8(0)});
    // One part follows: the id 0 marks it as written inline, the 6 is its type (composite again),
    // and its whole record comes next. Nested(2) is therefore one composite holding one empty
    // composite.
    return Join({Base(0), WireBytes().I32(7).I8(1).I32(0).I8(6), Nested(depth - 1)});
}
} // namespace

TEST_F(VisageCacheTest, TheFactoryMakesEveryKindAndAPlainVisageWithItsLineForAnUnknownOne)
{
    for (int type = 0; type <= 40; ++type)
    {
        // 11 lies inside the range but has no kind of its own; it is checked with the unknown
        // types below.
        if (type == 11)
            continue;
        SCOPED_TRACE(type);
        const VisageRef visage(Visage::CreateFromType(type));
        EXPECT_EQ(visage->VisageType(), type);
        // Types 22 to 36 start with mask 2, the others with 3.
        const bool nodeKind = type >= 22 && type <= 36;
        EXPECT_EQ(visage->serializeMask, nodeKind ? 2 : 3);
        EXPECT_EQ(visage->Shares(), 1);
    }
    // Pairs of visage type and the record kind its holder starts with. Two types may share a kind:
    // 22 and 36 both hold kind 1.
    const std::pair<int, int> records[] = {{0, 0},  {2, 0},  {22, 1}, {23, 2}, {24, 5}, {25, 10}, {26, 3},
                                           {27, 11}, {28, 4}, {29, 6}, {30, 7}, {31, 8}, {32, 9},  {36, 1}};
    for (const auto& [type, kind] : records)
        EXPECT_EQ(VisageRef(Visage::CreateFromType(type))->nodeParams.Kind(), kind) << type;

    // The kind byte is read signed: 0xFF is -1.
    for (const int type : {11, 41, 127, static_cast<int>(static_cast<int8_t>(0xFF))})
    {
        // Capturing has to begin before the factory call, which is what prints the line.
        testing::internal::CaptureStdout();
        const VisageRef visage(Visage::CreateFromType(type));
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "Visage::CreateFromType:: unkown visage typeid:" + std::to_string(type) + "\n");
        // typeid compares the exact dynamic type, so a derived kind would fail here where a
        // dynamic_cast would pass.
        EXPECT_TRUE(typeid(*visage) == typeid(Visage));
    }
}

TEST_F(VisageCacheTest, LocalIdsComeFromTheCounterAndNeverReplaceAnEntry)
{
    VisageRef first = WithId(0);
    VisageRef second = WithId(0);
    // The counter is not reset between tests, so only differences from this first id are checked,
    // never a fixed number.
    const int32_t n = first->RegisterInCache();
    EXPECT_EQ(second->RegisterInCache(), n - 1);
    EXPECT_EQ(FindCachedVisage(n), first.get());
    EXPECT_EQ(first->Shares(), 2) << "the cache holds a share of its own";

    // The id n - 3 is taken: the counter steps over it.
    VisageRef taken = WithId(n - 3);
    // A visage that already has an id is entered under it and does not move the counter. The next
    // two local ones get n - 2 and then n - 4.
    EXPECT_EQ(taken->RegisterInCache(), n - 3);
    VisageRef third = WithId(0);
    VisageRef fourth = WithId(0);
    EXPECT_EQ(third->RegisterInCache(), n - 2);
    EXPECT_EQ(fourth->RegisterInCache(), n - 4);
    EXPECT_EQ(FindCachedVisage(n - 3), taken.get());

    // A second visage of a cached id is not entered.
    VisageRef again = WithId(n - 3);
    // The call returns the id even when another visage holds it, so the return value does not tell
    // whether this one was entered. The share count of 1 below does.
    EXPECT_EQ(again->RegisterInCache(), n - 3);
    EXPECT_EQ(FindCachedVisage(n - 3), taken.get());
    EXPECT_EQ(again->Shares(), 1);
    // first, second, taken, third and fourth; again is not counted.
    EXPECT_EQ(CachedVisageCount(), 5);
}

TEST_F(VisageCacheTest, ClearingGivesBackTheCachesSharesOnlyAndTheCounterGoesOn)
{
    VisageRef shown = WithId(500);
    shown->RegisterInCache();
    VisageRef local = WithId(0);
    const int32_t n = local->RegisterInCache();
    // The temporary reference dies at the end of this statement, which leaves the cache's share as
    // the last one.
    WithId(501)->RegisterInCache(); // only the cache holds it
    ASSERT_TRUE(IsVisageCached(501));

    ClearVisageCache();
    EXPECT_FALSE(IsVisageCached(500));
    EXPECT_FALSE(IsVisageCached(501));
    EXPECT_EQ(FindCachedVisage(n), nullptr);
    // The objects keep theirs.
    EXPECT_TRUE(shown->IsValid());
    EXPECT_EQ(shown->Shares(), 1);
    // Clearing does not rewind the counter, so an id handed out before is not given to a different
    // visage afterwards.
    EXPECT_EQ(WithId(0)->RegisterInCache(), n - 1);
}

// The client's own visages (the login scene's among them) never take an id the server may send: a
// server's visage 54 arriving after many local ones is entered and shown, not hidden by a local one.
TEST_F(VisageCacheTest, LocalIdsKeepToARangeTheServersIdsNeverMeet)
{
    std::vector<VisageRef> local;
    for (int i = 0; i < 100; ++i)
    {
        local.push_back(WithId(0));
        // The counter runs downwards, so the first local id is the upper bound for all the later
        // ones.
        EXPECT_LE(local.back()->RegisterInCache(), kFirstLocalVisageId);
    }
    VisageRef fromServer = WithId(54);
    EXPECT_EQ(fromServer->RegisterInCache(), 54);
    EXPECT_EQ(FindCachedVisage(54), fromServer.get());
}

TEST_F(VisageCacheTest, ACompositePartTakesTheCachedVisageOrAPlaceholderAndAsksTheServer)
{
    // Own id 9, one part, part id 500. A part with a non-zero id ends there; no type or record
    // follows.
    const Bytes composite = Join({Base(0), WireBytes().I32(9).I8(1).I32(500)});
    {
        const VisageRef missing = Read(6, composite);
        const auto& parts = dynamic_cast<const CompVisage&>(*missing).parts;
        ASSERT_EQ(parts.size(), 1u);
        // The placeholder is a plain Visage, so the part list keeps its length and the part is
        // never null.
        EXPECT_TRUE(typeid(*parts[0].visage) == typeid(Visage));
        EXPECT_EQ(missing->visageId, 9) << "the composite's own id follows its base fields";
        ASSERT_EQ(sent_.Payloads().size(), 1u);
        EXPECT_EQ(sent_.Payloads()[0], Bytes(WireBytes().I32(500).I32(0))) << "visage 500 for no object";
    }
    VisageRef cached = WithId(500);
    cached->RegisterInCache();
    {
        const VisageRef found = Read(6, composite);
        EXPECT_EQ(dynamic_cast<const CompVisage&>(*found).parts[0].visage.get(), cached.get());
        EXPECT_EQ(cached->Shares(), 3) << "ours, the cache's and the composite's";
        // The count is still 1 from the first read: a cache hit sends no request.
        EXPECT_EQ(sent_.Payloads().size(), 1u);
    }
    // The composite died with the block above and gave its share back, 3 to 2.
    EXPECT_EQ(cached->Shares(), 2);
    // A negative count reads no part.
    const VisageRef empty = Read(6, Join({Base(0), WireBytes().I32(9).I8(static_cast<int8_t>(0x80))}));
    EXPECT_TRUE(dynamic_cast<const CompVisage&>(*empty).parts.empty());
}

TEST_F(VisageCacheTest, CompositesNestDownToSixteenLevels)
{
    EXPECT_NE(Read(6, Nested(CompVisage::kMaxNesting)), nullptr);
    // One level beyond the limit makes the innermost read throw through all the outer ones, so the
    // full-depth read at the end also shows that the level count is undone on the way out.
    const Bytes deep = Nested(CompVisage::kMaxNesting + 1);
    const VisageRef visage(Visage::CreateFromType(6));
    BufIn in(deep.data(), static_cast<uint32_t>(deep.size()));
    EXPECT_EQ(ThrownText([&] { visage->Unserialize(in); }), "Visage composites nested too deeply!");
    // The limit counts levels being read, not composites read before.
    EXPECT_NE(Read(6, Nested(CompVisage::kMaxNesting)), nullptr);
}

TEST_F(VisageCacheTest, TheFirstCompositeFormLeavesOutTheNodeParts)
{
    // The record has three parts: an inline node visage of type 25, an inline plain one and a
    // reference to id 500. The cache is empty, so the last is a placeholder, yet it must still be
    // written as its id.
    const VisageRef composite = Read(6, KindRecord(6, 0));
    BufOut first;
    BufOut second;
    dynamic_cast<const CompVisage&>(*composite).SerializeFor(first, 0);
    dynamic_cast<const CompVisage&>(*composite).SerializeFor(second, 1);
    // The count is 2 rather than 3: the form for 0 drops the type 25 part from the count as well
    // as from the list.
    const Bytes plainAndCached = Join({Base(0), WireBytes().I32(7).I8(2).I32(0).I8(0), Base(0, 0),
                                       WireBytes().I32(500)});
    EXPECT_EQ(Bytes(first.Bytes().begin(), first.Bytes().end()), plainAndCached);
    EXPECT_EQ(Bytes(second.Bytes().begin(), second.Bytes().end()), KindRecord(6, 0));
}
