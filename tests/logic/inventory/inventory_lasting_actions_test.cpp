// The ship inventory's actions that change or remove items for good, and its transfers, repairs, pins, market
// check and chat links: every box text, each box answered Yes, No and closed without a button, and the
// byte-exact messages. Only an explicit Yes goes on.
#include "inventory_test_fixture.h"

#include "model/objects/space_base.h"
#include "support/event_line_capture.h"
#include "core/wide_text_rules.h"
#include "support/wire_bytes.h"

namespace
{

using Boxes = std::vector<std::pair<std::wstring, std::wstring>>;

constexpr int32_t kYes = kMessageBoxAnsweredYes;
constexpr int32_t kNo = kMessageBoxAnsweredNo;
// Kept apart from kNo so that each question can be tried with both; neither may let an action go
// on.
constexpr int32_t kClosed = kMessageBoxClosedWithoutAnswer;

// (item id, count) entries, then the container id.
std::vector<uint8_t> Counts(std::initializer_list<std::pair<int32_t, int32_t>> entries, int32_t container)
{
    WireBytes bytes;
    for (const auto& [id, count] : entries)
        bytes.I32(id).I32(count);
    return bytes.I32(container);
}

class LastingActionsTest : public InventoryTest
{
protected:
    // Undocks before the base class tears down, so that dockedBaseId doesn't outlast the station
    // that Dock registered.
    void TearDown() override
    {
        dockedBaseId = 0;
        InventoryTest::TearDown();
    }
    // Runs the action with the answers; returns the messages it sent.
    std::vector<SentMessage> Run(const std::function<void()>& action, std::initializer_list<int32_t> answers)
    {
        // Boxes and answers are set anew for each run, so boxes.shown afterwards holds this run's
        // boxes alone. An empty answer list marks a run that should ask nothing.
        boxes.shown.clear();
        boxes.answers = answers;
        const size_t before = Sent().size();
        action();
        const std::vector<SentMessage> all = Sent();
        return {all.begin() + static_cast<std::ptrdiff_t>(before), all.end()};
    }
    // Registers the station before dockedBaseId names it, and returns it so that a test can change
    // its capacity while docked.
    SpaceBase& Dock(int32_t capacity = 100)
    {
        auto* station = AddRegistered<SpaceBase>(900, 0, 0);
        station->m_name = "Port";
        station->m_cargoCapacity = capacity;
        // Docked, the player's ship is one of the station's docked ships.
        station->m_dockedShips = {kShipId};
        dockedBaseId = 900;
        return *station;
    }
    // missing is the gap to a full 1000, so Damaged(7, "Laser", 300) stands at 700 of 1000. The
    // repair texts below price each missing point at one credit when docked.
    Item& Damaged(int32_t id, const std::string& name, int32_t missing, int32_t kind = 1)
    {
        Item& item = AddItem(id, name, 1, kind);
        item.m_maxDurability = 1000;
        item.m_durability = 1000 - missing;
        item.m_durabilityInfo = 1000;
        return item;
    }
};

TEST_F(LastingActionsTest, DestroyGoesOnOnlyAfterTwoYes)
{
    Item& booster = AddItem(7, "Booster", 1, 13);
    // Only an equipped item can be destroyed; the test clears this flag further down and then
    // expects neither box nor message.
    booster.m_flags = kItemEquipped;
    Show(L"7");
    const Boxes both = {
        {L"", L"Are you sure you want to destroy Booster? Once destroyed it will be gone forever."},
        {L"", L"Are you really really sure you want to destroy Booster? Once destroyed it will be gone forever. "
              L"Theres no turning back after this."}};
    const std::vector<SentMessage> destroyed = {{115, Counts({{7, 1}}, kShipId)}};
    EXPECT_EQ(Run([&] { window->DestroyItem(); }, {kYes, kYes}), destroyed);
    EXPECT_EQ(boxes.shown, both);
    // Each list ends at its first refusal, and as many boxes as answers are expected: {kYes, kNo}
    // shows two, {kNo} just one, so a refusal at the first box never leads to the second.
    for (const std::vector<int32_t>& answers : std::vector<std::vector<int32_t>>{{kYes, kNo}, {kYes, kClosed}, {kNo}, {kClosed}})
    {
        // Run takes an initializer_list, which can't be made from a vector, so the loop does by
        // hand what Run does.
        boxes.answers.assign(answers.begin(), answers.end());
        boxes.shown.clear();
        const size_t before = Sent().size();
        window->DestroyItem();
        EXPECT_EQ(Sent().size(), before);
        EXPECT_EQ(boxes.shown.size(), answers.size());
    }

    // Unequipped: nothing; two items: the Event line.
    booster.m_flags = 0;
    Show(L"7");
    EXPECT_TRUE(Run([&] { window->DestroyItem(); }, {kYes, kYes}).empty());
    EXPECT_TRUE(boxes.shown.empty());
    AddItem(8, "Ore", 3, 0);
    Show(L"7|8");
    EventLineCapture lines;
    window->DestroyItem();
    EXPECT_EQ(lines.Narrow(), std::vector<std::string>{"Can only destroy one augmenter at a time."});
}

TEST_F(LastingActionsTest, DissolveListsTheDissolvableItemsAndSendsOneMessageEach)
{
    AddItem(7, "Scrap", 4, 0).m_dissolvable = 1;
    AddItem(8, "Husk Plate", 2, 0).m_dissolvable = 1;
    // Not dissolvable, so it stays out of both the list in the box and the messages although it is
    // selected.
    AddItem(9, "Ore", 3, 0);
    Show(L"7|8|9");
    EXPECT_EQ(Run([&] { window->DissolveItems(); }, {kYes}),
              (std::vector<SentMessage>{{174, Counts({{7, 4}}, kShipId)}, {174, Counts({{8, 2}}, kShipId)}}));
    // The entries follow the header with their quantity and name, and there is no line break after
    // the last one.
    EXPECT_EQ(boxes.shown, (Boxes{{L"", L"Are you sure you want to dissolve the following items?\n- 4 x Scrap\n"
                                        L"- 2 x Husk Plate"}}));
    EXPECT_TRUE(Run([&] { window->DissolveItems(); }, {kNo}).empty());
    EXPECT_TRUE(Run([&] { window->DissolveItems(); }, {kClosed}).empty());
    // Nothing dissolvable: the header line alone, nothing sent.
    Show(L"9");
    EXPECT_TRUE(Run([&] { window->DissolveItems(); }, {kYes}).empty());
    EXPECT_EQ(boxes.shown, (Boxes{{L"", L"Are you sure you want to dissolve the following items?\n"}}));
}

TEST_F(LastingActionsTest, NeurobindRebindModStripAndDisassemble)
{
    AddItem(7, "Laser");
    Show(L"7");
    EXPECT_EQ(Run([&] { window->NeurobindItem(); }, {kYes}), (std::vector<SentMessage>{{135, Counts({{7, 1}}, kShipId)}}));
    EXPECT_EQ(boxes.shown, (Boxes{{L"", L"Neurobinding Laser for added modifications will consume 1 Bindomite. "
                                        L"Neurobound items can not be traded. Would you like to proceed?"}}));
    EXPECT_TRUE(Run([&] { window->NeurobindItem(); }, {kNo}).empty());
    EXPECT_TRUE(Run([&] { window->NeurobindItem(); }, {kClosed}).empty());
    ship->FindItem(7)->m_flags = kItemNeurobound;
    Show(L"7");
    Run([&] { window->NeurobindItem(); }, {kNo});
    EXPECT_EQ(boxes.shown, (Boxes{{L"", L"Laser is already neurobound but has room for improvement. Improving this "
                                        L"item will consume 1 Bindomite. Would you like to proceed?"}}));

    // Rebind without conversions asks nothing.
    EXPECT_EQ(Run([&] { window->RebindItem(); }, {}), (std::vector<SentMessage>{{168, WireBytes().I32(kShipId).I32(7)}}));
    EXPECT_TRUE(boxes.shown.empty());
    // As in the rebind message, the ship id stands first and no count is sent, the reverse of the
    // layout Counts builds.
    EXPECT_EQ(Run([&] { window->DisassembleItems(); }, {}), (std::vector<SentMessage>{{170, WireBytes().I32(kShipId).I32(7)}}));

    // Mod strip: an unmodded item gets the OK box and nothing is sent.
    EXPECT_TRUE(Run([&] { window->ModStripItems(); }, {kYes}).empty());
    EXPECT_EQ(boxes.shown, (Boxes{{L"Unmodded item(s) selected", L"You can only mod strip items that have mods on them."}}));
}

TEST_F(LastingActionsTest, ModStripCountsUnitsAndBindomite)
{
    Item& a = AddItem(7, "Laser", 6, 1);
    Item& b = AddItem(8, "Shield", 5, 2);
    a.m_mods.mods = 1;
    b.m_mods.mods = 1;
    // Only neurobound units cost Bindomite: the 5 shields cost 5 and the 6 lasers none, though all
    // 11 are stripped.
    b.m_flags = kItemNeurobound;
    Show(L"7|8");
    EXPECT_EQ(Run([&] { window->ModStripItems(); }, {kYes}),
              (std::vector<SentMessage>{{173, Counts({{7, 6}, {8, 5}}, kShipId)}}));
    // 6 + 5 = 11 units carry the exclamation marks; one laser fewer gives 10, which shows without
    // them.
    EXPECT_EQ(boxes.shown[0].second,
              L"11(!!!!!) items can be stripped of all mods by consuming 5 Bindomite. Would you like to proceed ? ");
    a.m_quantity = 5;
    Show(L"7|8");
    Run([&] { window->ModStripItems(); }, {kNo});
    EXPECT_EQ(boxes.shown[0].second,
              L"10 items can be stripped of all mods by consuming 5 Bindomite. Would you like to proceed ? ");
    // 1,495 + 5 = 1,500 shows the thousands separator, and with no neurobound item left the
    // Bindomite part drops out of the sentence.
    a.m_quantity = 1495;
    b.m_flags = 0;
    Show(L"7|8");
    EXPECT_TRUE(Run([&] { window->ModStripItems(); }, {kClosed}).empty());
    EXPECT_EQ(boxes.shown[0].second, L"1,500(!!!!!) items can be stripped of all mods. Would you like to proceed ? ");
    // One neurobound item: 1 Bindomite whatever its quantity.
    b.m_flags = kItemNeurobound;
    Show(L"8");
    Run([&] { window->ModStripItems(); }, {kNo});
    // A single item is called by its name and mod description instead of a count. The expected
    // text takes both from the item itself, so it follows the wording of Description.
    EXPECT_EQ(boxes.shown[0].second, WidenBytes(b.GetDisplayName() + b.m_mods.Description()) +
                                         L" can be stripped of all mods by consuming 1 Bindomite. Would you like to "
                                         L"proceed ? ");
}

TEST_F(LastingActionsTest, CreditRepairsLimitEachItemAndDoubleTheCostUndocked)
{
    // The three damages fall on both sides of the 500 limit: 300 stays whole, 800 is cut to 500.
    // The third item, of kind 12, is taken by the full repair alone.
    Damaged(7, "Laser", 300);
    Damaged(8, "Shield", 800, 2);
    Damaged(9, "Drone Bay", 100, 12);
    Show(L"7|8|9");
    // Limit 500: 300 + 500 points, the drone left out; undocked the cost shows doubled.
    EXPECT_EQ(Run([&] { window->RepairSomeWithCredits(); }, {kYes}),
              (std::vector<SentMessage>{{111, WireBytes().I64(500).I32(kShipId).U8(0).I32(7).I32(8)}}));
    // (300 + 500) x 2 = 1,600. The message carries the limit, the ship, a byte that is 0 for
    // credits and 1 for parts, and then the bare item ids.
    EXPECT_EQ(boxes.shown, (Boxes{{L"Repairing those 2 items using Credits",
                                   L"Repairing those 2 items will cost 1,600 credits.\nDo you wish to proceed?\nP.S. "
                                   L"Undocked repair cost twice as much and will paralyze your ship for 10 seconds"}}));
    // Fully, docked: every damaged item at its whole missing amount.
    Dock();
    Show(L"7|8|9");
    EXPECT_EQ(Run([&] { window->RepairWithCredits(); }, {kYes}),
              (std::vector<SentMessage>{{111, WireBytes().I64(-1).I32(kShipId).U8(0).I32(7).I32(8).I32(9)}}));
    // 300 + 800 + 100 = 1,200, neither cut nor doubled, and the P.S. goes away with the doubling.
    // In the message -1 takes the place of the limit.
    EXPECT_EQ(boxes.shown[0].second, L"Repairing those 3 items will cost 1,200 credits.\nDo you wish to proceed?");
    EXPECT_TRUE(Run([&] { window->RepairWithCredits(); }, {kNo}).empty());
    EXPECT_TRUE(Run([&] { window->RepairWithCredits(); }, {kClosed}).empty());
}

TEST_F(LastingActionsTest, PartsRepairsAndAnUndamagedSelection)
{
    Damaged(7, "Laser", 300);
    Damaged(8, "Shield", 0, 2);
    Show(L"7|8");
    // The undamaged item is neither counted nor sent; undocked the warning follows "parts" directly.
    EXPECT_EQ(Run([&] { window->RepairWithParts(); }, {kYes}),
              (std::vector<SentMessage>{{111, WireBytes().I64(-1).I32(kShipId).U8(1).I32(7)}}));
    // The cost stays at the 300 missing points even undocked; where credits show the doubled sum,
    // parts only add the warning. With one item left the text uses its name.
    EXPECT_EQ(boxes.shown, (Boxes{{L"Repairing Laser using Damaged Parts",
                                   L"Repairing Laser will cost 300 credits in parts(warning, repairing undocked may "
                                   L"cost up to twice as many parts).\n Do you wish to proceed?"}}));
    Dock();
    Show(L"7");
    // 300 is below the limit of 500, so the partial repair quotes the same cost as a full one.
    Run([&] { window->RepairSomeWithParts(); }, {kNo});
    EXPECT_EQ(boxes.shown[0].second, L"Repairing Laser will cost 300 credits in parts.\n Do you wish to proceed?");

    EventLineCapture lines;
    Show(L"8");
    EXPECT_TRUE(Run([&] { window->RepairWithCredits(); }, {kYes}).empty());
    EXPECT_TRUE(Run([&] { window->RepairWithParts(); }, {kYes}).empty());
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(lines.Narrow(), (std::vector<std::string>{"This ship is fully repaired.", "This ship is fully repaired."}));
}

TEST_F(LastingActionsTest, TransferPromptsStartAtWhatFits)
{
    Item& crates = AddItem(7, "Crates", 7, 0);
    crates.m_size = 10;
    AddItem(8, "Pod", 1, 0);
    SpaceBase& station = Dock(50);
    Show(L"7");
    window->TransferSomeToStation();
    ASSERT_EQ(host.prompts.size(), 1u);
    EXPECT_EQ(host.prompts[0].question, L"How many items do you want to transfer?");
    EXPECT_EQ(host.prompts[0].confirmCaption, L"Transfer");
    // A capacity of 50 divided by a size of 10 lets 5 crates in, so the prompt starts at 5, while
    // the maximum stays at the 7 aboard.
    EXPECT_EQ(host.prompts[0].initial, 5);
    EXPECT_EQ(host.prompts[0].maximum, 7);
    host.AnswerPrompt(true, 5);
    // First comes the item id, then source and destination, then its count; further items follow
    // as pairs of id and count.
    EXPECT_EQ(Sent().back(), (SentMessage{24, WireBytes().I32(7).I32(kShipId).I32(900).I32(5)}));
    // A roomy station starts at the whole quantity; one unit goes without asking.
    station.m_cargoCapacity = 1000;
    window->TransferSomeToStation();
    // 1000 / 10 = 100 would fit, so the 7 crates aboard set the start.
    EXPECT_EQ(host.prompts.back().initial, 7);
    host.AnswerPrompt(false, 0);
    Show(L"8");
    window->TransferSomeToStation();
    EXPECT_EQ(host.prompts.size(), 2u);
    EXPECT_EQ(Sent().back(), (SentMessage{24, WireBytes().I32(8).I32(kShipId).I32(900).I32(1)}));

    // Shift moves one of each; type and all go at once.
    Show(L"7|8");
    host.shift = true;
    window->TransferToStation();
    EXPECT_EQ(Sent().back(), (SentMessage{24, WireBytes().I32(7).I32(kShipId).I32(900).I32(1).I32(8).I32(1)}));
    window->TransferAllTo(kShipId, 900);
    // Only the source and destination are sent, with no item ids, so the selection plays no part.
    EXPECT_EQ(Sent().back(), (SentMessage{83, WireBytes().I32(kShipId).I32(900)}));
    // A destination that is no holder ends the action without a word.
    window->TransferSomeOfItemTo(kShipId, 12345, 7);
    EXPECT_EQ(host.prompts.size(), 2u);
}

TEST_F(LastingActionsTest, PinsMarketCheckAndChatLinks)
{
    AddItem(7, "Laser");
    AddItem(8, "Ore", 3, 0);
    Show(L"");
    window->PinItems();
    EXPECT_TRUE(Sent().empty());
    Show(L"7|8");
    window->UnpinItems();
    // Both ids go in one message; the byte before them is 0 for unpinning.
    EXPECT_EQ(Sent().back(), (SentMessage{150, WireBytes().I32(kShipId).U8(0).I32(7).I32(8)}));
    window->CheckMarketPrice();
    // Still just the unpin message: with two items selected the market check does nothing.
    EXPECT_EQ(Sent().size(), 1u);
    Show(L"8");
    window->CheckMarketPrice();
    // The chat command on channel 3 with an empty recipient.
    EXPECT_EQ(Sent().back(), (SentMessage{15, WireBytes().U8(3).Str("/mc Ore").Str("")}));

    host.chatInput = L"look: ";
    window->ShareToChat(7);
    window->ShareToChat(99);
    // The link is added after the text already typed, and the id 99, which no item has, adds
    // nothing.
    EXPECT_EQ(host.chatInput, L"look: [[Laser]]");
}

} // namespace
