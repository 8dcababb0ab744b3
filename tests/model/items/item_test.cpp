/*
 * Builds item records as bytes in wire order, reads them into items and checks the result, then
 * checks the rules items follow for quantity, display name, size and weight, charge, durability,
 * search and forced mod upgrades. The first half goes through a record builder and a reading
 * helper that also demands that no byte is left over. The later tests set item fields directly and
 * fill the shared mod container where a rule depends on mods. The clock and the service callbacks
 * are process-wide, so the fixture saves them before each test and puts them back afterwards.
 */
#include "core/process_values.h"
#include "model/items/item.h"
#include "model/mod_fixture.h"
#include "model/objects/sob_services.h"
#include "support/log_capture.h"
#include "support/thrown_text.h"
#include "support/wire_bytes.h"

namespace
{
// Bits of the record's 16-bit flags word. The kHas bits make Bytes() write a further field, so
// setting one changes the record's length; kEquipped, kNeurobound, kPinned and kCargo add no bytes
// and only carry a state.
constexpr uint16_t kEquipped = 1 << 0;
constexpr uint16_t kHasMods = 1 << 4;
constexpr uint16_t kHasExtraShort = 1 << 5;
constexpr uint16_t kHasShipClass = 1 << 7;
constexpr uint16_t kNeurobound = 1 << 8;
constexpr uint16_t kHasExtraInt = 1 << 9;
constexpr uint16_t kHasTags = 1 << 11;
constexpr uint16_t kPinned = 1 << 13;
constexpr uint16_t kCargo = 1 << 15;

// An item record in wire order with every optional field its flags and feature words call for.
struct Record
{
    uint16_t flags = 0;
    ServerFeatureWords features;
    // The default 7 is what ReadsEveryFieldUnderEveryGate expects back, so changing it breaks that
    // test.
    int32_t quantity = 7;
    std::vector<std::string> tags;
    int32_t rollCount = 0;

    Record& Flags(uint16_t value)
    {
        flags = value;
        return *this;
    }
    Record& Features(ServerFeatureWords value)
    {
        features = value;
        return *this;
    }
    Record& Quantity(int32_t value)
    {
        quantity = value;
        return *this;
    }
    Record& Tags(std::vector<std::string> value)
    {
        tags = std::move(value);
        return *this;
    }
    Record& Rolls(int32_t value)
    {
        rollCount = value;
        return *this;
    }

    // The order of the writes is the format, so a new optional field must go exactly where the
    // reader looks for it. The constants written here (-3, 501, 9001, "Laser", 46 and so on) are
    // repeated as expected values in ReadsEveryFieldUnderEveryGate, and both places have to change
    // together.
    std::vector<uint8_t> Bytes() const
    {
        WireBytes bytes;
        bytes.I8(-3).I16(501).I32(9001).I32(quantity).U16(flags).Str("Laser").I32(4).I32(12).I16(30);
        if (features.high & Item::kFeature1QualityTier)
            bytes.U8(3);
        // A mod set: the mod bits, the forged mod and its forge level. The level is on the wire
        // only because the forged mod is positive; with a forged mod of 0 it would have to be left
        // out.
        if (flags & kHasMods)
            bytes.U64(kModA | kModC).I64(kModC).I16(2);
        // This field needs both gates: without the mods flag there is no mod set for it to belong
        // to. In the rolls further down the feature bit alone decides, because each roll is itself
        // a mod set.
        if ((flags & kHasMods) && (features.low & ItemModSet::kFeature2ExtraForge))
            bytes.I16(1);
        if (features.low & Item::kFeature2Disassemble)
            bytes.U8(1);
        if (flags & kHasExtraShort)
            bytes.I16(-9);
        if (flags & kHasShipClass)
            bytes.I8(7);
        // The item type is written under no gate although it stands between optional fields, so a
        // reader that skips or adds one field before it gets a wrong type and not just a wrong
        // neighbour.
        bytes.I8(46);
        if (flags & kHasExtraInt)
            bytes.I32(123456);
        if (flags & kHasTags)
        {
            // The count goes first, and the flag alone decides whether it is written: with the
            // flag set and no tags, a count of 0 is still sent.
            bytes.I32(static_cast<int32_t>(tags.size()));
            for (const std::string& tag : tags)
                bytes.Str(tag);
        }
        if (features.low & Item::kFeature2ExtraText)
            bytes.Str("extra");
        // The roll count has no gate, so a record without rolls carries a 0 here.
        bytes.I32(rollCount);
        for (int32_t i = 0; i < rollCount; ++i)
        {
            // Roll i holds the single mod bit 1 << i, so roll 1 reads back as 2. The forged mod is
            // 0, hence no forge level follows it. The 64-bit cast keeps the shift from being done
            // in int.
            bytes.U64(uint64_t(1) << i).I64(0);
            if (features.low & ItemModSet::kFeature2ExtraForge)
                bytes.I16(0);
        }
        if (features.extra & Item::kFeature3Dissolve)
            bytes.U8(1);
        return bytes;
    }
};

// Reads a whole record and fails the test if reading throws, returns false or leaves bytes behind.
// The check on the remaining bytes catches a gate that the reader skips at the end of a record,
// which the field values alone might not show. On a throw, the position tells how far the reader
// got.
void Read(Item& item, const Record& record)
{
    std::vector<uint8_t> bytes = record.Bytes();
    BufIn in(bytes.data(), static_cast<uint32_t>(bytes.size()));
    EXPECT_EQ(ThrownText([&] { EXPECT_TRUE(item.Unserialize(in, record.features)); }), "") << in.Position();
    EXPECT_EQ(in.Remaining(), 0u);
}

// Returns what the call printed to standard error. GoogleTest allows one such capture at a time,
// so the call must not start another.
std::string StderrOf(const std::function<void()>& call)
{
    testing::internal::CaptureStderr();
    call();
    return testing::internal::GetCapturedStderr();
}

// Keeps changes to the global clock and services from reaching other tests. The base fixture is
// set up first and torn down last, so the restore runs while it is still in place.
class ItemTest : public ModTest
{
protected:
    void SetUp() override
    {
        ModTest::SetUp();
        savedClock_ = GameClock;
        savedServices_ = GetSobServices();
    }
    void TearDown() override
    {
        GameClock = savedClock_;
        GetSobServices() = savedServices_;
        ModTest::TearDown();
    }

private:
    int64_t savedClock_ = 0;
    SobServices savedServices_;
};
} // namespace

TEST_F(ItemTest, ReadsEveryFieldUnderEveryGate)
{
    // Every bit except 10 and 12. The bits given as plain numbers belong to options that have no
    // constant above.
    const uint16_t allFlags = kEquipped | 0x2 | 0x4 | 0x8 | kHasMods | kHasExtraShort | 0x40 | kHasShipClass |
                              kNeurobound | kHasExtraInt | kHasTags | kPinned | 0x4000 | kCargo;
    const ServerFeatureWords allFeatures{Item::kFeature1QualityTier | Item::kFeature1Pinned,
                                         Item::kFeature2Disassemble | Item::kFeature2ExtraText |
                                             ItemModSet::kFeature2ExtraForge,
                                         Item::kFeature3Dissolve};
    // No gates, flags only, features only, and both. The two mixed cases are what tells a field
    // that needs one gate from a field that needs both, such as pinned.
    struct Case
    {
        uint16_t flags;
        ServerFeatureWords features;
    } cases[] = {{0, {}}, {allFlags, {}}, {0, allFeatures}, {allFlags, allFeatures}};

    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " word1 " << c.features.high);
        Item item;
        // Tags are always handed to the builder, but reach the bytes only when the flags call for
        // them. The two rolls are sent in all four cases.
        Read(item, Record().Flags(c.flags).Features(c.features).Tags({"Hot", "Old"}).Rolls(2));
        bool flagged = c.flags != 0;
        bool featured = c.features.high != 0;
        EXPECT_EQ(item.m_kind, -3);
        EXPECT_EQ(item.m_typeId, 501);
        EXPECT_EQ(item.m_itemId, 9001);
        EXPECT_EQ(item.GetQuantity(), 7);
        EXPECT_EQ(item.m_name, "Laser");
        EXPECT_EQ(item.m_size, 4);
        EXPECT_EQ(item.m_weight, 12);
        EXPECT_EQ(item.m_techLevel, 30);
        EXPECT_EQ(item.m_type, 46);
        EXPECT_EQ(item.m_qualityTier, featured ? 3 : 0);
        EXPECT_EQ(item.m_mods.mods, flagged ? uint64_t(kModA | kModC) : 0u);
        EXPECT_EQ(item.m_mods.ForgeLevel(), flagged ? 2 : 0);
        EXPECT_EQ(item.m_disassemblable, featured ? 1 : 0);
        // An omitted short reads as -1, whereas the other omitted numbers checked here read as 0.
        EXPECT_EQ(item.m_extraShort, flagged ? -9 : -1);
        EXPECT_EQ(item.m_shipClass, flagged ? 7 : 0);
        EXPECT_EQ(item.m_extraInt, flagged ? 123456 : 0);
        EXPECT_EQ(item.m_tags.size(), flagged ? 2u : 0u);
        EXPECT_EQ(item.m_extraText, featured ? "extra" : "");
        EXPECT_EQ(item.m_dissolvable, featured ? 1 : 0);
        EXPECT_EQ(item.IsDissolvable(), featured);
        // Five options of 0 or 1 are added up, so 5 means that each one is on and 0 that none is.
        EXPECT_EQ(item.m_usable + item.m_equippable + item.m_useSome + item.m_option6 +
                      item.m_freeWhenEquipped,
                  flagged ? 5 : 0);
        EXPECT_EQ(item.IsUsable(), flagged);
        EXPECT_EQ(item.IsFreeWhenEquipped(), flagged);
        EXPECT_EQ(item.IsEquipped(), flagged);
        EXPECT_EQ(item.IsNeurobound(), flagged);
        EXPECT_EQ(item.IsCargo(), flagged);
        // Pinned needs both the wire bit and the feature bit.
        EXPECT_EQ((item.m_flags & kItemPinned) != 0, flagged && featured);
        ASSERT_NE(item.m_rollChoices, nullptr);
        EXPECT_EQ(item.m_rollChoices->m_totalRollCount, 2);
        EXPECT_EQ(item.m_rollChoices->choices[1].mods, 2u);
        EXPECT_EQ(item.m_maxCapacitance, -1.0);

        std::vector<uint8_t> bytes = Record().Flags(c.flags).Features(c.features).Tags({"Hot"}).Bytes();
        // Cuts the record at every length short of the full one, so each prefix lacks at least its
        // last byte and must throw. The error depends on where the cut falls: inside a number or
        // inside a string. A fresh item is used per cut, so nothing carries over from an earlier
        // attempt.
        for (size_t cut = 0; cut < bytes.size(); ++cut)
        {
            Item truncated;
            BufIn in(bytes.data(), static_cast<uint32_t>(cut));
            std::string thrown = ThrownText([&] { truncated.Unserialize(in, c.features); });
            EXPECT_TRUE(thrown == "Message too short!" || thrown == "String not terminated!") << cut;
        }
    }
}

TEST_F(ItemTest, ReadingAgainKeepsWhatTheRecordLeavesOut)
{
    Item item;
    // These values are set before any reading, so the checks below can tell what a record
    // overwrites, what it resets and what it leaves alone.
    item.m_flags = 0x40 | kItemPinned;
    item.m_maxCapacitance = 10;
    item.m_capacitance = 5;
    item.m_chargeTime = 1234;
    // The record has the pinned bit but is read without feature words, so the bit must not count.
    Read(item, Record().Flags(kEquipped | kHasTags | kPinned).Tags({"A"}).Rolls(2));
    Item copy = item;

    // The second record drops equipped, brings a negative quantity and has no rolls. Tags are
    // merged with the earlier ones, giving {A, B}, while -5 is stored as 0. Both capacitance
    // values are reset, but the charge time survives.
    Read(item, Record().Flags(kHasTags).Quantity(-5).Tags({"B"}));
    EXPECT_FALSE(item.IsEquipped()) << "an item re-sent as unequipped is unequipped";
    EXPECT_EQ(item.m_flags & kItemPinned, 0) << "pinned is cleared without its feature bit";
    EXPECT_EQ(item.m_flags & 0x40, 0x40) << "unknown bits keep their value";
    EXPECT_EQ(item.m_tags, (std::set<std::string>{"A", "B"}));
    EXPECT_EQ(item.GetQuantity(), 0);
    EXPECT_EQ(item.m_rollChoices->m_totalRollCount, 2) << "a roll count of 0 keeps the stored choices";
    EXPECT_EQ(item.m_maxCapacitance, -1.0);
    EXPECT_EQ(item.m_capacitance, 0.0);
    EXPECT_EQ(item.m_chargeTime, 1234);

    // The copy shares the stored choices: a later update shows in both.
    Read(item, Record().Rolls(1));
    EXPECT_EQ(copy.m_rollChoices->m_totalRollCount, 1);

    // A lying or negative tag count neither allocates nor adds.
    std::vector<uint8_t> lying = WireBytes()
                                     .I8(0)
                                     .I16(0)
                                     .I32(0)
                                     .I32(0)
                                     .U16(kHasTags)
                                     .Str("")
                                     .I32(0)
                                     .I32(0)
                                     .I16(0)
                                     .I8(0)
                                     .I32(0x7FFFFFFF)
                                     .Str("C");
    // The count promises 2,147,483,647 tags and the bytes hold one. "C" is read, then the next
    // string finds no data and throws, so the failure comes from the missing bytes and not from an
    // attempt to reserve room for the count.
    BufIn in(lying.data(), static_cast<uint32_t>(lying.size()));
    EXPECT_EQ(ThrownText([&] { item.Unserialize(in, {}); }), "String not terminated!");
}

TEST_F(ItemTest, QuantityRules)
{
    Item item;
    item.SetQuantity(3);
    // The message must name the old quantity, so it has to be put together before the quantity is
    // overwritten.
    EXPECT_EQ(StderrOf([&] { item.SetQuantity(-5); }),
              "RootItem::SetQuantity, invalid argument. old quant: 3,  invalid arg: -5. Set to 0.\n");
    EXPECT_EQ(item.GetQuantity(), 0);

    item.SetQuantity(3);
    // Starts at 1 so that the expected 0 can only come from the call.
    int32_t result = 1;
    EXPECT_EQ(
        StderrOf([&] { result = item.DeltaQuantity(-4); }),
        "RootItem::DeltaQuantity - invalid argument quant(3) + arg(-4) == invalid(-1). Setting to 0.\n");
    EXPECT_EQ(result, 0);
    item.SetQuantity(3);
    // 3 - 3 is exactly 0, the lowest valid quantity, so nothing is printed. One less, as above,
    // gives -1, which is reported and raised to 0.
    EXPECT_EQ(StderrOf([&] { result = item.DeltaQuantity(-3); }), "");
    EXPECT_EQ(result, 0);
    item.SetQuantity(INT32_MAX);
    EXPECT_EQ(item.DeltaQuantity(INT32_MAX), INT32_MAX) << "a sum past the range stays at its top";
}

// An empty name shows as "Unnamed". Mods add "*", and roll choices add "?" only when their count
// is above 0; merely having the choices object adds nothing.
TEST_F(ItemTest, DisplayNames)
{
    Item item;
    EXPECT_EQ(item.GetDisplayName(), "Unnamed");
    item.m_mods.mods = kModA;
    EXPECT_EQ(item.GetDisplayName(), "Unnamed*");
    item.m_mods.mods = 0;
    item.m_rollChoices = std::make_shared<ModRollChoices>();
    EXPECT_EQ(item.GetDisplayName(), "Unnamed");
    item.m_rollChoices->m_totalRollCount = 2;
    item.m_name = "Gun";
    EXPECT_EQ(item.GetDisplayName(), "Gun?");
}

// The check that spares writing the display name must accept it alone, whatever marks the item has.
TEST_F(ItemTest, OnlyTheDisplayNameIsTheDisplayName)
{
    // Includes both orders of the two marks, a doubled mark, a name with one letter changed and a
    // name cut short, so a check that compares only lengths, beginnings or single marks is caught.
    // All 14 are tried against all 8 item states.
    const char* const candidates[] = {"",          "Unnamed", "Unnamed*", "Unnamed?", "Unnamed*?",
                                      "Unnamed?*", "Gun",     "Gun*",     "Gun?",     "Gun*?",
                                      "Gun?*",     "Gum*?",   "Gun**",    "Gu"};
    Item item;
    item.m_rollChoices = std::make_shared<ModRollChoices>();
    for (const char* name : {"", "Gun"})
        for (const bool modded : {false, true})
            for (const bool choosing : {false, true})
            {
                // The name is emptied as well as filled, so the "Unnamed" fallback gets the same
                // check as a real name.
                item.m_name = name;
                item.m_mods.mods = modded ? kModA : 0;
                item.m_rollChoices->m_totalRollCount = choosing ? 1 : 0;
                const std::string shown = item.GetDisplayName();
                for (const char* candidate : candidates)
                    EXPECT_EQ(item.HasDisplayName(candidate), shown == candidate)
                        << "'" << candidate << "' against '" << shown << "'";
            }
}

TEST_F(ItemTest, ModdedSizeAndWeight)
{
    ModRecord size, weight;
    // The size factor is 1.0 + 0.1 * level, where the level is the tech level shifted by the
    // quality tier. kModC stays out of the table on purpose for the unknown mod case.
    size.parameters[SIZE] = {.base = 1.0, .perLevel = 0.1};
    weight.parameters[WEIGHT] = {.base = 0.5};
    ModContainer::Instance().Replace({{kModA, size}, {kModB, weight}});

    // Tier 3 leaves the tech level as it is, so tech 10 gives factor 2 and size 10 becomes 20.
    // Cargo lowers the weight: 7 becomes 3, and 3000001 becomes 1000000, which is less than half.
    // The weight mod is present in one row only.
    struct Case
    {
        uint64_t mods;
        uint8_t tier;
        int16_t tech;
        int32_t size;
        int32_t weight;
        bool cargo;
        int32_t moddedSize;
        int32_t moddedWeight;
    } cases[] = {
        {0, 3, 10, 10, 3000001, false, 10, 3000001},
        {0, 3, 10, 10, 3000001, true, 10, 1000000},
        {0, 3, 10, 10, 7, true, 10, 3},
        {kModA, 3, 10, 10, 7, false, 20, 7},         // level 10: factor 2
        {kModA, 0, 15, 10, 7, false, 10, 7},         // 15 - 20 clamps to level 0
        {kModA, 7, 15, 10, 7, false, 35, 7},         // level 25: factor 3.5
        {kModA | kModB, 3, 0, 3, 9, false, 3, 5},    // 9 * 0.5 + 0.5 truncates to 5
        {kModA | kModC, 3, 10, 10, 7, false, 20, 7}, // an unknown mod counts as no mod
        {kModA, 9, 10, 10, 7, false, 20, 7},         // an unknown tier moves nothing
    };
    for (const Case& c : cases)
    {
        Item item;
        item.m_mods.mods = c.mods;
        item.m_qualityTier = c.tier;
        item.m_techLevel = c.tech;
        item.m_size = c.size;
        item.m_weight = c.weight;
        item.m_flags = c.cargo ? kItemCargo : 0;
        EXPECT_EQ(item.GetModdedSize(), c.moddedSize);
        EXPECT_EQ(item.GetModdedWeight(), c.moddedWeight);
        // The size class is the modded size, held at 5 at most. The row with size 3 is the one
        // that shows it below that limit.
        EXPECT_EQ(item.SizeClass(), std::min(c.moddedSize, 5));
        EXPECT_TRUE(item.HasSize());
    }
    Item empty;
    empty.m_size = 0;
    EXPECT_FALSE(empty.HasSize());
}

TEST_F(ItemTest, ChargeAndReadiness)
{
    // Static, so that the callback can count without capturing anything and the counter outlives
    // the test body. The reset below matters when the test is run repeatedly in one process.
    static int chimes;
    chimes = 0;
    GetSobServices().playSoundFile = [](const std::string& file)
    {
        EXPECT_EQ(file, "ItemCharged.wav");
        ++chimes;
    };
    for (int32_t kind : {0, kItemKindWeapon})
    {
        // The item lacks 6 of its 10 units and gains 2 a second, so it is ready in 3 seconds.
        // After 2000 ms it holds 8 and needs 1 more second. The next 5000 ms would bring it to 18,
        // but it stops at 10.
        Item item;
        item.m_kind = kind;
        item.m_maxCapacitance = 10;
        item.m_chargeRate = 2;
        item.m_capacitance = 4;
        // The charge time must equal the clock here; otherwise the first readiness call would
        // already count time as elapsed.
        GameClock = 50000;
        item.m_chargeTime = GameClock;
        EXPECT_DOUBLE_EQ(item.Readiness(), 3.0);
        GameClock += 2000;
        EXPECT_DOUBLE_EQ(item.Readiness(), 1.0);
        GameClock += 5000;
        EXPECT_DOUBLE_EQ(item.Readiness(), 0.0);
        // Nothing but Readiness has been called so far, so asking for the readiness also stores
        // the new charge.
        EXPECT_EQ(item.m_capacitance, 10);
        GameClock += 5000;
        // The item is already full, yet its charge time still moves up to the clock. No second
        // chime may come from this call, as the count after the loop shows.
        item.UpdateCharge();
        EXPECT_EQ(item.m_chargeTime, GameClock);
    }
    EXPECT_EQ(chimes, 1) << "the non-weapon chimes once; the weapon never";

    // An item without any charge setup answers -1, which differs from the 0 of an item that is
    // ready.
    Item none;
    EXPECT_EQ(none.Readiness(), -1.0);
    none.m_maxCapacitance = 0;
    EXPECT_EQ(none.Readiness(), 0.0);
}

TEST_F(ItemTest, DurabilityAndCounting)
{
    // A maximum of 0 or below means that durability does not apply: the item counts as full and
    // its fraction is 1.0, with no division by the maximum. Only 5 of 10 gives a real fraction,
    // 0.5.
    struct Case
    {
        int32_t durability;
        int32_t max;
        bool full;
        double fraction;
    } cases[] = {{-1, -1, true, 1.0}, {5, 0, true, 1.0}, {5, 10, false, 0.5}, {10, 10, true, 1.0}};
    for (const Case& c : cases)
    {
        Item item;
        item.m_durability = c.durability;
        item.m_maxDurability = c.max;
        EXPECT_EQ(item.IsAtFullDurability(), c.full);
        EXPECT_EQ(item.DurabilityFraction(), c.fraction);
    }

    Item item;
    EXPECT_TRUE(item.IsCounting());
    WriteGuard(item.m_guard2, 0u);
    EXPECT_FALSE(item.IsCounting()) << "a broken guard word counts only with a quantity";
    item.SetQuantity(1);
    EXPECT_TRUE(item.IsCounting());
    // Puts the guard word back, so that the item is destroyed with the value of a live one.
    WriteGuard(item.m_guard2, kItemGuardAlive);
}

TEST_F(ItemTest, InventorySearch)
{
    // The mod's name has to be in the container, because the bracketed search below matches it by
    // name.
    ModRecord keen;
    keen.name = "Keen";
    ModContainer::Instance().Replace({{kModB, keen}});
    Item laser;
    laser.m_name = "Laser";
    laser.m_qualityTier = 3;
    laser.m_flags = kItemNeurobound;
    laser.m_type = 46;
    laser.m_mods.mods = kModB;
    laser.m_tags = {"hot"};
    Item freighter;
    freighter.m_name = "Mule";
    freighter.m_shipClass = 7;
    freighter.m_kind = kItemKindStation;
    freighter.m_flags = kItemCargo;

    // Terms are split at "&", trimmed, and all of them must match. A term matches from the start
    // of a text: "INDUSTRIAL FREIGHTER" finds the freighter, "FREIGHTER" alone does not. An empty
    // term is ignored beside a real one, but a search made only of empty terms finds nothing. The
    // search texts are upper case while the items' names are not, so case must not matter.
    struct Case
    {
        const char* text;
        bool laser;
        bool freighter;
    } cases[] = {
        {"LASER", true, false},       {"RA", true, false},
        {"ARE", false, false},        {"LASER&NB", true, false},
        {"MULE&NB", false, false},    {"  &  ", false, false},
        {"", false, false},           {"NEUROBOUND", true, false},
        {"IF", false, true},          {"INDUSTRIAL FREIGHTER", false, true},
        {"FREIGHTER", false, false},  {"STATION", false, true},
        {"INDUSTRY", true, false},    {"*", true, false},
        {"CARGO", false, true},       {"FACTORY", true, false},
        {"[KEEN]", true, false},      {"[HOT", true, false},
        {" LASER \t& ", true, false}, {"JUNK", false, true},
        {"LASER&MULE", false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(laser.MatchesSearch(c.text), c.laser) << '"' << c.text << '"';
        EXPECT_EQ(freighter.MatchesSearch(c.text), c.freighter) << '"' << c.text << '"';
    }
}

TEST_F(ItemTest, KindTypeAndTierTexts)
{
    // The numbers sit on the edges of the named ranges and just outside them. Unnamed and negative
    // values get the fallback text, so they must not be used as an index unchecked.
    EXPECT_STREQ(ItemKindName(5), "Item");
    EXPECT_STREQ(ItemKindName(7), "Tractor");
    EXPECT_STREQ(ItemKindName(15), "Mission");
    EXPECT_STREQ(ItemKindName(16), "Item");
    EXPECT_STREQ(ItemTypeName(5), "Item");
    EXPECT_STREQ(ItemTypeName(74), "Item");
    EXPECT_STREQ(ItemTypeName(53), "Weapon");
    EXPECT_STREQ(ItemTypeName(60), "Weapon");
    EXPECT_STREQ(ItemTypeName(61), "Super Item");
    EXPECT_STREQ(ItemTypeName(75), "Station Skin");
    EXPECT_STREQ(ItemTypeName(-1), "Item");
    EXPECT_STREQ(QualityTierName(7), "Legendary");
    EXPECT_STREQ(QualityTierName(8), "Quality Tier Error");
    EXPECT_EQ(QualityTierColor(2), 0xFF40BF00u);
    EXPECT_EQ(QualityTierColor(-1), 0xFFFFFFFFu);
    // Tier 0 takes 20 levels off, so 15 would become -5 and is held at 0. Tier 7 adds 10. Tier 8
    // is unknown and changes nothing.
    EXPECT_EQ(QualityTechLevel(0, 15), 0);
    EXPECT_EQ(QualityTechLevel(7, 15), 25);
    EXPECT_EQ(QualityTechLevel(8, 15), 15);
}

TEST_F(ItemTest, RequiredSkillAndForcedUpgrades)
{
    // A skill of -1 means that none is required. Skill 0 is a real one, so callers must not test
    // the result for being non-zero.
    struct
    {
        int32_t kind;
        int32_t skill;
    } skills[] = {{0, -1}, {1, 1}, {3, 0}, {5, 8}, {6, 8}, {8, 12}, {12, 10}, {13, -1}, {-1, -1}};
    for (auto c : skills)
    {
        Item item;
        item.m_kind = c.kind;
        EXPECT_EQ(item.RequiredSkill(), c.skill) << c.kind;
    }

    ModRecord old, noUpgrade;
    old.name = "Old";
    old.minTech = 0;
    old.maxTech = 20;
    // The upgrade target kModC is not in the table itself; its id is reported all the same.
    old.ModForceUpgrade = kModC;
    noUpgrade.maxTech = 20;
    ModContainer::Instance().Replace({{kModA, old}, {kModB, noUpgrade}});
    Item item;
    std::vector<std::pair<int64_t, int64_t>> upgrades;
    EXPECT_FALSE(item.ForcedModUpgrades(upgrades));
    item.m_mods.mods = kModA | kModB;
    // The upper bound is inclusive: 20 is still in range and 21 is not. At 21 both mods are out of
    // range, but only the one that names an upgrade yields a pair of old and new id.
    item.m_techLevel = 20;
    EXPECT_FALSE(item.ForcedModUpgrades(upgrades)) << "inside the range";
    item.m_techLevel = 21;
    EXPECT_TRUE(item.ForcedModUpgrades(upgrades));
    EXPECT_EQ(upgrades, (std::vector<std::pair<int64_t, int64_t>>{{kModA, kModC}}));
}

TEST_F(ItemTest, DescriptionCache)
{
    // The cache is static, so entries left by earlier code must go before the first lookup can be
    // expected to fail.
    ItemDescriptionCache::Clear();
    EXPECT_EQ(ItemDescriptionCache::Find(5), nullptr);
    // Get makes the entry when there is none and returns it for writing, whereas Find gives null
    // for an unknown id.
    ItemDescriptionCache::Get(5) = {"Caption", "Stats"};
    ASSERT_NE(ItemDescriptionCache::Find(5), nullptr);
    EXPECT_EQ(ItemDescriptionCache::Find(5)->stats, "Stats");
    ItemDescriptionCache::Clear();
    EXPECT_EQ(ItemDescriptionCache::Find(5), nullptr);
}
