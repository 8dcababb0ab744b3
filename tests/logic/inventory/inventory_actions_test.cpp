// The ship inventory's everyday item actions: the exact boxes and messages of equip, use, toss, sell and
// trade offers, each box answered Yes, No and closed without a button; the single pending prompt; and items
// looked up again after a box whose loop changed them.
#include "inventory_test_fixture.h"

#include "support/wire_bytes.h"

#include <functional>

namespace
{

using InventoryActionsTest = InventoryTest;

// The message types expected as the first field of SentMessage. Equipping and unequipping share
// 16: a positive count equips, and -1 unequips.
constexpr uint8_t kEquip = 16;
constexpr uint8_t kSell = 12;
constexpr uint8_t kDrop = 21;
constexpr uint8_t kUse = 22;
constexpr uint8_t kTrade = 104;
constexpr uint8_t kTransfer = 24;

// (item id, count) entries, then the container id.
std::vector<uint8_t> Counts(std::initializer_list<std::pair<int32_t, int32_t>> entries, int32_t container)
{
    // Each entry is written as two 32-bit values with no leading entry count, and the container
    // comes last, so {{7, 1}} gives 7, 1, kShipId. The bytes are compared as a whole, so entries
    // must stand in the order the window sends them.
    WireBytes bytes;
    for (const auto& [id, count] : entries)
        bytes.I32(id).I32(count);
    return bytes.I32(container);
}

const std::vector<std::pair<std::wstring, std::wstring>> kNoBoxes;

TEST_F(InventoryActionsTest, TossAsksForWeightyItemsAndGoesOnOnlyOnYes)
{
    // The kind, passed last, differs between the two items: 15 asks before it is tossed, while 0
    // goes at once even with 30 units.
    Item& orders = AddItem(7, "Orders", 1, 15);
    (void)orders;
    AddItem(8, "Ore", 30, 0);
    // Closing the box has to count as a refusal; code that only tested for No would send in the
    // third round.
    const std::pair<int32_t, bool> answers[] = {{kMessageBoxAnsweredYes, true},
                                                {kMessageBoxAnsweredNo, false},
                                                {kMessageBoxClosedWithoutAnswer, false}};
    for (const auto& [answer, sent] : answers)
    {
        Show(L"7");
        boxes.shown.clear();
        boxes.answers = {answer};
        const size_t before = Sent().size();
        window->TossItems();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0], (std::pair<std::wstring, std::wstring>{
                                      L"Toss item(s)?", L"Are you sure you want to toss your 'Orders'?"}));
        EXPECT_EQ(Sent().size(), before + (sent ? 1 : 0)) << "answer " << answer;
    }
    EXPECT_EQ(Sent().front(), (SentMessage{kDrop, Counts({{7, 1}}, kShipId)}));

    // Ordinary cargo goes without a box; two weighty items name their count.
    Show(L"8");
    boxes.shown.clear();
    window->TossItems();
    EXPECT_EQ(boxes.shown, kNoBoxes);
    EXPECT_EQ(Sent().back(), (SentMessage{kDrop, Counts({{8, 30}}, kShipId)}));
    Show(L"7|8");
    boxes.answers = {kMessageBoxAnsweredNo};
    window->TossItems();
    // One item that asks is enough to bring up the box for a mixed selection. The 2 counts
    // selected items, not the 1 + 30 units.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].second, L"Are you sure you want to toss these 2 items?");
}

// Answers Yes after running the step, as a box's own loop would apply server messages.
class BoxThatRuns final : public MessageBoxPresenter
{
public:
    // Installs itself as the presenter and remembers the one it replaces. step_ is declared ahead
    // of previous_ and so is already set when the object becomes reachable through
    // SetMessageBoxPresenter.
    explicit BoxThatRuns(std::function<void()> step) : step_(std::move(step)), previous_(SetMessageBoxPresenter(this)) {}
    // Puts the replaced presenter back, so several of these would have to end in the reverse order
    // of their creation.
    ~BoxThatRuns() override { SetMessageBoxPresenter(previous_); }
    int32_t Show(const MessageBoxRequest& request) override
    {
        // The text is recorded before the step runs, and the caller gets its answer only
        // afterwards; whatever the step changes has therefore happened by the time the action
        // continues.
        texts.push_back(request.text);
        step_();
        return kMessageBoxAnsweredYes;
    }
    int32_t ShowTextInput(const TextInputBoxRequest&, std::wstring&) override { return kMessageBoxAnsweredCancel; }

    std::vector<std::wstring> texts;

private:
    std::function<void()> step_;
    MessageBoxPresenter* previous_;
};

TEST_F(InventoryActionsTest, SellAsksAboveFiveItemsAndSellsWhatIsLeftAfterTheBox)
{
    // Each item's quantity equals its id, so in the expected messages {4, 4} shows at once that a
    // count stayed with its own item.
    for (int32_t id = 1; id <= 6; ++id)
        AddItem(id, "Ore " + std::to_string(id), id, 0);
    Show(L"1|2|3|4|5");
    window->SellItems();
    EXPECT_EQ(boxes.shown, kNoBoxes) << "five items go without a box";
    EXPECT_EQ(Sent().back(), (SentMessage{kSell, Counts({{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}, kShipId)}));

    for (const int32_t answer : {kMessageBoxAnsweredNo, kMessageBoxClosedWithoutAnswer})
    {
        Show(L"1|2|3|4|5|6");
        const size_t before = Sent().size();
        boxes.shown.clear();
        boxes.answers = {answer};
        window->SellItems();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0], (std::pair<std::wstring, std::wstring>{
                                      L"Sell items?", L"Are you sure you want to sell these 6 items?"}));
        EXPECT_EQ(Sent().size(), before);
    }

    // While the box is open the server takes two of them: only the four left are sold.
    Show(L"1|2|3|4|5|6");
    BoxThatRuns box(
        [this]
        {
            // Taking 2 and 5 leaves gaps in the middle of the selection, so ids, not positions,
            // have to decide what is sold: 1, 3, 4 and 6.
            for (const int32_t gone : {2, 5})
                ship->TakeItem(gone, ship->FindItem(gone));
            // Refresh and the deferred pass run while SellItems is still waiting for its answer,
            // so the window's own list is renewed under the running action.
            window->Refresh();
            GameClock += InventoryManager::kDeferredPassIntervalMs;
            InventoryManager::RunDeferredPass();
        });
    window->SellItems();
    // The question still says 6, having been put together before the items left, while the message
    // below it carries only 4.
    EXPECT_EQ(box.texts, std::vector<std::wstring>{L"Are you sure you want to sell these 6 items?"});
    EXPECT_EQ(Sent().back(), (SentMessage{kSell, Counts({{1, 1}, {3, 3}, {4, 4}, {6, 6}}, kShipId)}));
}

TEST_F(InventoryActionsTest, EquipAndUnequipOneOrAPromptedCount)
{
    Item& laser = AddItem(1, "Laser", 1, 1);
    laser.m_equippable = 1;
    Item& mines = AddItem(2, "Mine", 5, 1);
    mines.m_equippable = 1;
    Show(L"1");
    window->EquipItems();
    EXPECT_EQ(Sent().back(), (SentMessage{kEquip, Counts({{1, 1}}, kShipId)}));

    Show(L"2");
    window->EquipItems();
    ASSERT_EQ(host.prompts.size(), 1u);
    EXPECT_EQ(host.prompts[0].question, L"Equip how many items?");
    EXPECT_EQ(host.prompts[0].confirmCaption, L"Equip");
    EXPECT_EQ(host.prompts[0].initial, 5);
    EXPECT_EQ(host.prompts[0].maximum, 5);
    // A second prompt of the window is refused while the first is open.
    window->UseSomeItems();
    EXPECT_EQ(host.prompts.size(), 1u);
    host.AnswerPrompt(true, 3);
    EXPECT_EQ(Sent().back(), (SentMessage{kEquip, Counts({{2, 3}}, kShipId)}));
    // Confirming 3 of the 5 mines sends 3, and the answer clears the pending action; were it left
    // set, the window would refuse its next prompt.
    EXPECT_FALSE(window->PendingAction().pending);

    // The server says the laser is equipped now: unequipping it sends -1.
    ship->FindItem(1)->m_flags = kItemEquipped;
    // Shown again so that the new flag reaches the window, which keeps its own copies of the
    // ship's items.
    Show(L"1");
    window->UnequipItems();
    EXPECT_EQ(Sent().back(), (SentMessage{kEquip, Counts({{1, -1}}, kShipId)}));

    // Several items at once: only those not yet in the wanted state, without a prompt.
    Show(L"1|2");
    window->EquipItems();
    EXPECT_EQ(Sent().back(), (SentMessage{kEquip, Counts({{2, 5}}, kShipId)}));

    // Nothing while the client's window is in the background.
    WindowInForeground = false;
    const size_t before = Sent().size();
    Show(L"2");
    window->EquipItems();
    host.AnswerPrompt(true, 2);
    EXPECT_EQ(Sent().size(), before);
}

TEST_F(InventoryActionsTest, EquippingALockedItemOfOneWarnsFirst)
{
    Item& augmenter = AddItem(1, "Booster", 1, 13);
    augmenter.m_equippable = 1;
    // m_option6 is what brings up the warning, and the kind picks its wording: 13 gets the
    // augmenter text, the plate's kind 2 the plain one.
    augmenter.m_option6 = 1;
    Item& plate = AddItem(2, "Plate", 1, 2);
    plate.m_equippable = 1;
    plate.m_option6 = 1;
    using Boxes = std::vector<std::pair<std::wstring, std::wstring>>;
    // boxes.shown isn't cleared between the two refused attempts, so it holds both warnings in the
    // order they came. Both boxes have an empty title.
    const Boxes warnings = {
        {L"", L"Booster cannot be freely unequipped. Augmenters can only be removed via destruction or an Augmenter "
              L"Retrieval Module. Are you sure you want to equip this item?"},
        {L"", L"Plate cannot be unequipped. Are you sure you want to equip it?"}};
    Show(L"1");
    boxes.answers = {kMessageBoxAnsweredNo};
    window->EquipItems();
    Show(L"2");
    boxes.answers = {kMessageBoxClosedWithoutAnswer};
    SlotDriver(Registry(), *window).Text("OnLButtonDblClk", L"0");
    EXPECT_EQ(boxes.shown, warnings);
    EXPECT_TRUE(Sent().empty());
    boxes.answers = {kMessageBoxAnsweredYes};
    window->EquipItems();
    EXPECT_EQ(Sent().back(), (SentMessage{kEquip, Counts({{2, 1}}, kShipId)}));
    // Several items at once: no warning.
    Show(L"1|2");
    boxes.shown.clear();
    window->EquipItems();
    EXPECT_EQ(boxes.shown, kNoBoxes);
}

TEST_F(InventoryActionsTest, DoubleClickTogglesEquipOrUses)
{
    Item& laser = AddItem(1, "Laser", 1, 1);
    laser.m_equippable = 1;
    // Not equippable, only usable, so its double click uses one of the 4 packs without first
    // prompting for a count.
    Item& pack = AddItem(2, "Repair Pack", 4, 5);
    pack.m_usable = 1;
    Show(L"1");
    SlotDriver driver(Registry(), *window);
    ASSERT_TRUE(driver.Text("OnLButtonDblClk", L"0"));
    EXPECT_EQ(Sent().back(), (SentMessage{kEquip, Counts({{1, 1}}, kShipId)}));
    Show(L"2");
    ASSERT_TRUE(driver.Text("OnLButtonDblClk", L"1"));
    EXPECT_EQ(Sent().back(), (SentMessage{kUse, WireBytes().I32(2).I32(1).I32(0).I32(kShipId)}));
}

TEST_F(InventoryActionsTest, UseAsksBeforeRedeemingSpexOnly)
{
    Item& spex = AddItem(1, "SPEX", 3, 5);
    spex.m_usable = 1;
    // Same quantity, kind and flag as the first item, which shows that the redeem question depends
    // on the name being exactly SPEX.
    Item& notSpex = AddItem(2, "SPEX Crate", 3, 5);
    notSpex.m_usable = 1;
    Show(L"1");
    boxes.answers = {kMessageBoxAnsweredNo};
    window->UseItem();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].second,
              L"Are you sure you want to redeem SPEX? This will add 20SP to your account and cannot be undone.");
    EXPECT_TRUE(Sent().empty());
    boxes.answers = {kMessageBoxClosedWithoutAnswer};
    window->UseItem();
    EXPECT_TRUE(Sent().empty());

    Show(L"2");
    window->UseSomeItems();
    ASSERT_EQ(host.prompts.back().question, L"How many items do you want to use?");
    host.AnswerPrompt(true, 5);
    // boxes.shown isn't cleared in this test: the two boxes are those of the refused attempts
    // above.
    EXPECT_EQ(boxes.shown.size(), 2u) << "a name that merely contains SPEX asks nothing";
    EXPECT_EQ(Sent().back(), (SentMessage{kUse, WireBytes().I32(2).I32(1).I32(0).I32(kShipId)}))
        << "an item not usable in quantity is used once";
}

TEST_F(InventoryActionsTest, TossSomeTakesTheShownShipAndNeverTossesUnasked)
{
    AddItem(1, "Ore", 40, 0);
    AddItem(2, "Gas", 1, 0);
    Show(L"1");
    window->TossSomeSelected();
    ASSERT_EQ(host.prompts.size(), 1u);
    EXPECT_EQ(host.prompts[0].question, L"How many items do you want to throw overboard?");
    EXPECT_EQ(host.prompts[0].confirmCaption, L"Discard");
    EXPECT_EQ(host.prompts[0].initial, 1);
    // While that prompt is open another toss does nothing at all.
    window->TossSomeOfItem(kShipId, 1);
    EXPECT_EQ(host.prompts.size(), 1u);
    EXPECT_TRUE(Sent().empty());
    host.AnswerPrompt(true, 99);
    EXPECT_EQ(Sent().back(), (SentMessage{kDrop, Counts({{1, 40}}, kShipId)})) << "at most the quantity";

    // A quantity of 1 has nothing to prompt for; from no container nothing goes.
    window->TossSomeOfItem(kShipId, 2);
    window->TossSomeItems(0, {1, 2});
    EXPECT_EQ(host.prompts.size(), 1u);

    // Several items: the entered count of each, the whole quantity for a negative count.
    window->TossSomeItems(kShipId, {1, 2});
    ASSERT_EQ(host.prompts.size(), 2u);
    // One entered count serves items of different quantities, so the prompt has a fixed maximum
    // instead of one item's quantity.
    EXPECT_EQ(host.prompts[1].maximum, 1000000);
    host.AnswerPrompt(true, -1);
    EXPECT_EQ(Sent().back(), (SentMessage{kDrop, Counts({{1, 40}, {2, 1}}, kShipId)}));
    // A prompt closed without confirming sends nothing and frees the window for the next.
    window->TossSomeItems(kShipId, {1});
    host.AnswerPrompt(false, 5);
    EXPECT_FALSE(window->PendingAction().pending);
}

TEST_F(InventoryActionsTest, TradeOffersAndDroppedTransfers)
{
    AddItem(1, "Ore", 40, 0);
    AddItem(2, "Gas", 2, 0);
    Show(L"1|2");
    window->PvpTradeItems();
    const std::vector<SentMessage> sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    // Trade offers go one message per item, each with the item id, the count and a zero byte, and
    // no container id.
    EXPECT_EQ(sent[0], (SentMessage{kTrade, WireBytes().I32(1).I32(40).U8(0)}));
    EXPECT_EQ(sent[1], (SentMessage{kTrade, WireBytes().I32(2).I32(2).U8(0)}));

    Show(L"2");
    window->PvpTradeSomeItems();
    EXPECT_EQ(host.prompts.back().question, L"How many items do you want to trade?");
    // A count beyond 32 bits is held at the largest one.
    host.AnswerPrompt(true, int64_t{1} << 40);
    // Simply cutting 2^40 to 32 bits would leave 0. The count is held at 2,147,483,647 and not
    // lowered to the 2 units aboard, unlike a toss.
    EXPECT_EQ(Sent().back(), (SentMessage{kTrade, WireBytes().I32(2).I32(2147483647).U8(0)}));

    // -1 stands for the whole quantity, here 2. The message holds the item id, the source, the
    // destination and the count; a destination of 0 is refused with false.
    EXPECT_TRUE(window->TransferItems(kShipId, 900, window->GetSelectedItems(), -1));
    EXPECT_EQ(Sent().back(), (SentMessage{kTransfer, WireBytes().I32(2).I32(kShipId).I32(900).I32(2)}));
    EXPECT_FALSE(window->TransferItems(kShipId, 0, window->GetSelectedItems(), -1));
}

TEST_F(InventoryActionsTest, RemoteWindowsRefuseToEquipButUnequip)
{
    dialogs.CreateGuiDialog(L"shipInventoryDialogEx*|4");
    InventoryManager remote(Registry(), host, "4", 0);
    remote.SetShownShip(777);
    auto item = std::make_unique<Item>();
    item->m_itemId = 9;
    item->m_name = "Laser";
    item->m_quantity = 1;
    item->m_equippable = 1;
    remote.ClearItems();
    remote.AddItem(std::move(item));
    remote.OnTableChanged(L"9");
    const size_t before = Sent().size();
    remote.EquipItems();
    EXPECT_EQ(Sent().size(), before);
    // The flag is set on the window's own item, as this test adds no ship 777 to take it from.
    remote.GetSelectedItems().front()->m_flags = kItemEquipped;
    remote.UnequipItems();
    const std::vector<SentMessage> sent = Sent();
    // Stops the test before the indexing below could run past the end. No time is moved on in this
    // test, so the refill's requests aren't held back by the one-second limit of ordinary refills.
    ASSERT_GE(sent.size(), before + 3);
    EXPECT_EQ(sent[before], (SentMessage{kEquip, Counts({{9, -1}}, 777)}));
    EXPECT_EQ(sent[before + 1].type, 92) << "the refill after an action asks for the remote ship again";
}

} // namespace
