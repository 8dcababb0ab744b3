// The construction tab's descriptions: the blueprint cost text (numbers grouped by the locale given),
// SC_blueprintdesc, type 136 (a construction item's record and description) and SC_clearblueprints.
#include "messages/construction/construction_descriptions.h"
#include "messages/recording_managers.h"
#include "net/server_globals.h"
#include "support/log_capture.h"
#include "support/message_harness.h"
#include "support/scoped_env.h"
#include "support/wire_bytes.h"

#include <gtest/gtest.h>

#include <locale>
#include <string>
#include <vector>

namespace
{
constexpr uint8_t kBlueprintDesc = 85;
constexpr uint8_t kClearBlueprints = 94;
constexpr uint8_t kConstructionDesc = 136;

// Groups of three joined by ".", as some users' locales write them.
struct DotGroups : std::numpunct<char>
{
    // The facet overrides just the separator and the group size; the remaining numeric formatting
    // comes from the numpunct base.
    char do_thousands_sep() const override { return '.'; }
    // The string holds one character whose value is 3, not the digit "3". The last group size
    // repeats leftwards, so 1234567 becomes 1.234.567.
    std::string do_grouping() const override { return "\3"; }
};

// One cost line as sent: the quantity goes on the wire before the name, while the built text shows
// the name first.
struct Material
{
    int64_t quantity;
    std::string name;
};

// Writes the fields that open a blueprint description: a 16-bit count with that many quantity and
// name pairs, the same again for the periodic materials, then the 64-bit periodic cost. An empty
// list still sends its count of 0. Whatever a test appends lands straight after the cost, which is
// where the optional bonus byte or the leading text and id belong.
WireBytes CostFields(const std::vector<Material>& materials, const std::vector<Material>& periodic,
                     int64_t cost)
{
    WireBytes bytes;
    bytes.I16(static_cast<int16_t>(materials.size()));
    for (const Material& m : materials)
        bytes.I64(m.quantity).Str(m.name);
    bytes.I16(static_cast<int16_t>(periodic.size()));
    for (const Material& m : periodic)
        bytes.I64(m.quantity).Str(m.name);
    return bytes.I64(cost);
}

// An item record with feature words 0: kind, type id, id, quantity, flags, name, size, weight, tech level,
// kind byte, no roll choices.
WireBytes ItemRecord(int32_t id, uint16_t flags, int32_t size, int32_t weight, int16_t tech)
{
    WireBytes bytes;
    bytes.I8(5)
        .I16(7)
        .I32(id)
        .I32(1)
        .U16(flags)
        .Str("Hull plate")
        .I32(size)
        .I32(weight)
        .I16(tech)
        .I8(4)
        .I32(0);
    return bytes;
}
} // namespace

TEST(BlueprintCostText, LinesAndNotesWithTheLocalesGrouping)
{
    MessageHarness harness;
    // The locale takes ownership of the facet and deletes it with the last locale that uses it, so
    // the plain new needs no matching delete.
    const std::locale grouped(std::locale::classic(), new DotGroups);
    struct Case
    {
        const char* name;
        std::vector<Material> materials;
        std::vector<Material> periodic;
        int64_t cost;
        uint32_t featuresLow;
        // Raw bytes placed after the cost. An empty vector means the byte is absent, which differs
        // from a byte of 0: the 0 makes the builder write the speed bonus note.
        std::vector<uint8_t> bonus;
        std::string expected;
    };
    // A cost of 0 writes no "Periodic cost" line and an empty periodic list no heading, while
    // "Misc. Details:" appears even with nothing under it. The minus sign stays outside the
    // grouping: -40000 gives -40.000.
    const Case cases[] = {
        {"plain: nothing after the details heading",
         {{1234567, "Steel"}, {5, "Wire"}},
         {},
         0,
         0,
         {},
         "Steel: 1.234.567\nWire: 5\n\nMisc. Details:\n"},
        {"periodic materials and cost; the bonus flag 0 writes its note",
         {{12, "Steel"}},
         {{2500, "Fuel"}},
         -40000,
         SCMblueprintdesc::kBonusFeature,
         {0},
         "Steel: 12\n\nPeriodic Materials:\nFuel: 2.500\n\nMisc. Details:\nPeriodic cost: -40.000\n"
         "Construction Speed Bonuses have no effect\n"},
        {"bonus flag 1: no note; a starred name adds the discount note once",
         {{1, "Gold*"}, {2, "Silver*"}},
         {},
         0,
         SCMblueprintdesc::kBonusFeature,
         {1},
         "Gold*: 1\nSilver*: 2\n\nMisc. Details:\n* Denotes no discount\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The feature word is a global that tells the builder whether a bonus byte follows, so it
        // is set on each pass and the flag of one case cannot reach the next.
        ServerFeaturesLow = c.featuresLow;
        std::vector<uint8_t> payload = CostFields(c.materials, c.periodic, c.cost);
        payload.insert(payload.end(), c.bonus.begin(), c.bonus.end());
        BufIn in(payload);
        EXPECT_EQ(BuildBlueprintCostText(in, grouped), c.expected);
        // Checks that the builder consumed the bonus byte too, even for the value 1, which adds
        // nothing to the text.
        EXPECT_EQ(in.Remaining(), 0u);
    }
}

TEST(BlueprintDescription, GoesToTheTabWithItsLeadingTextAndId)
{
    // The environment's locale is pinned: "C" groups nothing.
    ScopedEnv locale("LC_ALL", "C");
    MessageHarness harness;
    harness.AddManager<RecordingConstructionManager>(managers::ConstructionManager::kName);
    const std::vector<uint8_t> cost = CostFields({{1500, "Steel"}}, {}, 0);
    std::vector<uint8_t> withLead = cost;
    const std::vector<uint8_t> lead = WireBytes().Str("A station kit").I16(42);
    withLead.insert(withLead.end(), lead.begin(), lead.end());
    std::vector<uint8_t> idOnly = cost;
    // The id is 16 bits with the low byte first, so 9 then 0 reads as 9.
    idOnly.push_back(9);
    idOnly.push_back(0);

    harness.Dispatch(kBlueprintDesc, withLead);
    // Exactly two bytes after the costs: they are the id, the leading text is empty.
    harness.Dispatch(kBlueprintDesc, idOnly);
    EXPECT_EQ(
        harness.TakeCalls(),
        (std::vector<std::string>{"ConstructionManager::ShowBlueprintDescription 42 A station kit|Steel: "
                                  "1500\n\nMisc. Details:\n",
                                  "ConstructionManager::ShowBlueprintDescription 9 |Steel: 1500\n\nMisc. "
                                  "Details:\n"}));
    // Every cut is refused but one: two bytes of the leading text read as an id, as the layout says.
    EXPECT_EQ(harness.CutsNotRefused(kBlueprintDesc, withLead), std::vector<size_t>{cost.size() + 2});
}

// The payload ends in a bare 16-bit id, the form with an empty leading text, so the recorded call
// shows nothing between the id 3 and the bar.
TEST(BlueprintDescription, AnUnknownLocaleGroupsNothingAndWithoutTheTabTheTextIsDropped)
{
    ScopedEnv locale("LC_ALL", "xx_NOWHERE.UTF-8");
    MessageHarness harness;
    const std::vector<uint8_t> payload = CostFields({{1500, "Steel"}}, {}, 0).I16(3);
    // No tab: the text is built and dropped, and the message is not refused.
    LogCapture log;
    harness.Dispatch(kBlueprintDesc, payload);
    EXPECT_TRUE(log.Errors().empty());
    // The tab is added between two identical messages. The single call expected below therefore
    // belongs to the second one, and the text built without a tab is not kept for later.
    harness.AddManager<RecordingConstructionManager>(managers::ConstructionManager::kName);
    harness.Dispatch(kBlueprintDesc, payload);
    EXPECT_EQ(harness.Calls(),
              (std::vector<std::string>{
                  "ConstructionManager::ShowBlueprintDescription 3 |Steel: 1500\n\nMisc. Details:\n"}));
}

TEST(ConstructionDescription, TheTabsItemTakesTheRecordAndItsDescription)
{
    MessageHarness harness;
    auto& tab = harness.AddManager<RecordingConstructionManager>(managers::ConstructionManager::kName);
    tab.items[77] = std::make_unique<Item>();
    tab.items[77]->m_itemId = 77;
    tab.items[78] = nullptr;

    // The record names id 5: the item keeps the id the tab holds it under.
    std::vector<uint8_t> bytes = WireBytes().I32(77);
    const std::vector<uint8_t> record = ItemRecord(5, 0x100 /* neurobound */, 1234567, 2500, 3);
    bytes.insert(bytes.end(), record.begin(), record.end());
    const std::vector<uint8_t> texts = WireBytes().Str("Armour for stations").Str("Hull +5%");
    bytes.insert(bytes.end(), texts.begin(), texts.end());

    harness.Dispatch(kConstructionDesc, bytes);
    EXPECT_EQ(harness.TakeCalls(),
              (std::vector<std::string>{"ConstructionManager::SetConstructionItemDescription 77",
                                        "ConstructionManager::ShowConstructionDescription"}));
    // The text is put together from both sources: tech level, flag, weight and size from the
    // record, the two middle lines from the texts. Figures are grouped with commas, 2500 as 2,500,
    // though this test pins no locale.
    EXPECT_EQ(tab.descriptions[77],
              "Tech: 3\nArmour for stations\nHull +5%\n[Neurobound]\nWeight: 2,500\nSize: "
              "1,234,567");
    EXPECT_EQ(tab.items[77]->m_itemId, 77);
    EXPECT_EQ(tab.items[77]->m_name, "Hull plate");

    // An empty second text: the placeholder.
    std::vector<uint8_t> placeholder = WireBytes().I32(77);
    placeholder.insert(placeholder.end(), record.begin(), record.end());
    const std::vector<uint8_t> firstOnly = WireBytes().Str("Armour").Str("");
    placeholder.insert(placeholder.end(), firstOnly.begin(), firstOnly.end());
    harness.Dispatch(kConstructionDesc, placeholder);
    EXPECT_EQ(tab.descriptions[77], "...");

    // A cut record leaves the tab's item as it was.
    tab.items[77]->m_name = "Before";
    harness.ClearCalls();
    EXPECT_EQ(harness.CutsNotRefused(kConstructionDesc, bytes), std::vector<size_t>{});
    EXPECT_EQ(tab.items[77]->m_name, "Before");
    EXPECT_TRUE(harness.Calls().empty());
}

TEST(ConstructionDescription, AnIdTheTabLacksIsPassedOverAndNoTabLeavesTheRestUnread)
{
    MessageHarness harness;
    // The bytes after the id are no valid item record. They make a difference visible: without a
    // tab they are left over and logged as too long, with a tab that lacks the id they raise no
    // complaint.
    const std::vector<uint8_t> unknown = WireBytes().I32(12).U8(0xFF).Str("anything");
    {
        // This capture ends with the block, so the too long line it expects stays apart from the
        // second capture, which must find no errors or warnings.
        LogCapture log;
        harness.Dispatch(kConstructionDesc, unknown);
        EXPECT_EQ(log.Containing("Unknown:136 too long").size(), 1u);
    }
    auto& tab = harness.AddManager<RecordingConstructionManager>(managers::ConstructionManager::kName);
    // The map has an entry for 78 but no item behind it. That must count as an unknown id, since
    // filling in the record would need an object to write to.
    tab.items[78] = nullptr;
    LogCapture log;
    harness.Dispatch(kConstructionDesc, unknown);
    harness.Dispatch(kConstructionDesc, WireBytes().I32(78).U8(1));
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_TRUE(log.Warnings().empty());
    EXPECT_TRUE(harness.Calls().empty());
}

// The first message arrives with no tab and leaves no call behind. The second must clear the map
// before the list is rebuilt, or the list would be drawn from the old blueprints.
TEST(ClearBlueprints, EmptiesTheMapAndRebuildsTheList)
{
    MessageHarness harness;
    harness.Dispatch(kClearBlueprints, {});
    harness.AddManager<RecordingConstructionManager>(managers::ConstructionManager::kName);
    harness.Dispatch(kClearBlueprints, {});
    EXPECT_EQ(harness.Calls(), (std::vector<std::string>{"ConstructionManager::ClearBlueprints",
                                                         "ConstructionManager::UpdateBlueprintsList"}));
}
