// The neurobinding window and its options window on the shipped dialogs: the cargo combo and its choice,
// the mod table, the roll request, the listener's answers, the roll choices' texts, tooltips and previews,
// and the pick.
#include "inventory_test_fixture.h"

#include "logic/inventory/neurobinding_manager.h"
#include "messages/item_payloads.h"
#include "messages/items/item_messages.h"
#include "messages/mods/mod_messages.h"
#include "model/items/dummy_items.h"
#include "net/bufio.h"
#include "support/fake_item_tooltips.h"
#include "support/wire_bytes.h"

#include <IGUIElement.h>

namespace
{

// Type bytes of the two requests the windows send: kRoll asks for new rolls of an item, kPick
// chooses one of those offered.
constexpr uint8_t kRoll = 168;
constexpr uint8_t kPick = 169;
// Mods are single bits of a mask, so a roll combines them with "|".
constexpr int64_t kKeen = 1 << 0;
constexpr int64_t kSturdy = 1 << 1;
constexpr int64_t kSwift = 1 << 2;
// Has a record with a name like the others, but its bit lies past those the change list walks
// through, so the name must not turn up in the texts.
constexpr int64_t kBeyondList = int64_t{1} << 29;

ModRecord Named(const std::string& name)
{
    ModRecord record;
    record.name = name;
    return record;
}

// Describes one roll: mods is the mask of its mods, plusMod the one mod that carries a plus and
// plusLevel its level. The defaults give a roll without a plus mod.
ItemModSet Roll(uint64_t mods, int64_t plusMod = 0, int16_t plusLevel = 0, int16_t xtraForge = 0)
{
    ItemModSet roll;
    roll.mods = mods;
    roll.forgedMod = plusMod;
    roll.forgeLevel = plusLevel;
    roll.xtraForge = xtraForge;
    return roll;
}

// Holds the window and its options window, which the manager owns, with a recorder for the values
// of each. ReceiveChoices plays the server's answer to a roll, and Last reads what a window showed
// most recently.
class NeurobindingTest : public InventoryTest
{
protected:
    void SetUp() override
    {
        InventoryTest::SetUp();
        // The mod container is shared by the whole process, so the fixture installs its own four
        // names here and empties it again in TearDown.
        ModContainer::Instance().Replace({{kKeen, Named("Keen")},
                                          {kSturdy, Named("Sturdy")},
                                          {kSwift, Named("Swift")},
                                          {kBeyondList, Named("Hidden")}});
        host.tooltips = &tooltips;
        neuro = std::make_unique<NeurobindingManager>(Registry(), host);
        logic.RegisterHandler(NeurobindingManager::kName, neuro.get());
        values = std::make_unique<RecordingHolder>(Registry(), NeurobindingManager::kName,
                                                   NeurobindingManager::Window().ValueNames());
        // The options window emits under its own name, so it needs a second recorder even though
        // the one manager drives both windows.
        options = std::make_unique<RecordingHolder>(Registry(), NeurobindingOptionsManager::kName,
                                                    NeurobindingOptionsManager::Window().ValueNames());
    }
    void TearDown() override
    {
        // Recorders go before the manager whose values they listen to. A test may already have
        // destroyed the manager, in which case its reset does nothing.
        options.reset();
        values.reset();
        neuro.reset();
        ModContainer::Instance().Replace({});
        InventoryTest::TearDown();
    }

    Item& Cargo(int32_t id, const std::string& name, bool equipped = false)
    {
        Item& item = AddItem(id, name, 1);
        if (equipped)
            item.m_flags |= kItemEquipped;
        return item;
    }
    // The roll choices as the reader hands them to the listeners; the listener's answer on a second offer.
    bool ReceiveChoices(int32_t itemId, std::vector<ItemModSet> rolls)
    {
        // The payload carries just the item id and a zero; the rolls are written into the decoded
        // message afterwards. Index 0 is the existing roll, 1 and 2 are the first and second
        // alternatives.
        const std::vector<uint8_t> payload = WireBytes().I32(itemId).I32(0);
        BufIn in(payload);
        SCMSendModificationRollChoices message(in);
        for (size_t k = 0; k < rolls.size(); ++k)
            message.choices.choices[k] = rolls[k];
        message.choices.m_totalRollCount = static_cast<int32_t>(rolls.size());
        return neuro->OnMessage(message, in);
    }
    bool OptionsShown()
    {
        irr::gui::IGUIElement* dialog = dialogs.findDialog(L"neuroWorkshopOptionsDialog");
        return dialog != nullptr && dialog->isVisible();
    }
    std::wstring Last(RecordingHolder& holder, const std::string& name)
    {
        const std::vector<std::wstring> emitted = holder.Values(name);
        return emitted.empty() ? L"<none>" : emitted.back();
    }

    FakeTooltips tooltips;
    std::unique_ptr<NeurobindingManager> neuro;
    std::unique_ptr<RecordingHolder> values;
    std::unique_ptr<RecordingHolder> options;
};

// The combo's selection is a position in the list, not an item id. "1" first means Beacon in
// Anchor|Beacon|Cutter and later Cutter in Anchor|Cutter, which is why the chosen id is checked
// beside it.
TEST_F(NeurobindingTest, TheComboListsUnequippedCargoAndKeepsTheChoiceWhileListed)
{
    Cargo(1, "Anchor");
    Cargo(9, "Reactor", true);
    Cargo(2, "Beacon");
    Cargo(3, "Cutter");
    neuro->SetSelectedItemData(L"2");
    neuro->RefreshNeurobinding();
    EXPECT_EQ(Last(*values, "comboNeuroWorkshopItemText"), L"Anchor|Beacon|Cutter");
    EXPECT_EQ(Last(*values, "comboNeuroWorkshopItemData"), L"1|2|3");
    EXPECT_EQ(Last(*values, "comboSetSelected"), L"1");
    EXPECT_EQ(neuro->SelectedItemId(), 2);

    // Equipped, the chosen item leaves the list and the last listed item is chosen.
    ship->FindItem(2)->m_flags |= kItemEquipped;
    neuro->RefreshNeurobinding();
    EXPECT_EQ(Last(*values, "comboNeuroWorkshopItemText"), L"Anchor|Cutter");
    EXPECT_EQ(Last(*values, "comboSetSelected"), L"1");
    EXPECT_EQ(neuro->SelectedItemId(), 3);

    // With no item left to list, the texts are emitted empty, the position becomes -1 and the
    // chosen id 0.
    for (const int32_t id : {1, 2, 3})
        ship->FindItem(id)->m_flags |= kItemEquipped;
    neuro->RefreshNeurobinding();
    EXPECT_EQ(Last(*values, "comboNeuroWorkshopItemText"), L"");
    EXPECT_EQ(Last(*values, "comboNeuroWorkshopItemData"), L"");
    EXPECT_EQ(Last(*values, "comboSetSelected"), L"-1");
    EXPECT_EQ(neuro->SelectedItemId(), 0);
}

TEST_F(NeurobindingTest, ChosenTextSetsTheIdOrFailsAndTheRollNamesShipAndItem)
{
    // Nothing is chosen yet, so the roll request must not go out.
    neuro->RollMod();
    EXPECT_TRUE(Sent().empty());

    Item& anchor = Cargo(42, "Anchor");
    anchor.m_mods = Roll(kKeen | kSwift, kSwift, 2);
    neuro->RefreshNeurobinding();
    // The error goes to stderr without a line break, and the captured text is compared whole. Text
    // without a number sets the id to -1 instead of keeping the former choice.
    testing::internal::CaptureStderr();
    neuro->SetSelectedItemData(L"nothing");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Failed to set ID");
    EXPECT_EQ(neuro->SelectedItemId(), -1);
    // Leading blanks are skipped and reading stops at the first character that is no digit, so "
    // 42abc" gives 42.
    neuro->SetSelectedItemData(L" 42abc");
    EXPECT_EQ(neuro->SelectedItemId(), 42);
    neuro->RollMod();
    EXPECT_EQ(Sent(), (std::vector<SentMessage>{{kRoll, WireBytes().I32(kShipId).I32(42)}}));

    // The mod table has one row for each mod of the chosen item, in bit order: Keen is bit 0 and
    // Swift bit 2. Sturdy, bit 1, is not on the item and gets no row.
    const qvgui::QVGUITable::RowList rows = neuro->BuildModRows();
    std::vector<std::wstring> names;
    for (const qvgui::QVGUITable::Row& row : rows)
    {
        ASSERT_EQ(row.cells.size(), 3u);
        EXPECT_EQ(row.cells[0].text, L"2");
        names.emplace_back(row.cells[1].text.c_str());
    }
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Keen", L"Swift"}));
}

TEST_F(NeurobindingTest, TheListenerClaimsOnlyChoicesForCargoItemsAndWatchesItsShip)
{
    Cargo(7, "Anchor");
    // Item 99 is not in the cargo, so the message is not claimed and the options window stays
    // closed.
    EXPECT_FALSE(ReceiveChoices(99, {Roll(0)}));
    EXPECT_FALSE(OptionsShown());
    EXPECT_TRUE(ReceiveChoices(7, {Roll(0), Roll(kKeen), Roll(kSturdy)}));
    EXPECT_TRUE(OptionsShown());
    ASSERT_EQ(tooltips.made.size(), 2u);

    // An item message for another owner leaves the window as it is; one for the ship refreshes it.
    neuro->RefreshNeurobinding();
    for (const int32_t owner : {kShipId + 1, kShipId})
    {
        // Cleared for each owner, so a combo text found afterwards can only come from this
        // message. The answer is false in both cases: the window refreshes from an item message
        // without claiming it.
        values->Clear();
        const std::vector<uint8_t> payload = ItemMessage(owner, ItemWire().Id(8));
        BufIn in(payload);
        SCMitem message(in);
        EXPECT_FALSE(neuro->OnMessage(message, in));
        EXPECT_EQ(values->Values("comboNeuroWorkshopItemText").empty(), owner != kShipId) << owner;
    }
}

// The name line compares the plus mod and its level, the change list the other mods and xtraForge.
// From Keen +3, a roll at level 5 reads +2 and one at level 1 reads -2. The dropped plus reads
// "Removed Keen" although Keen itself is still among the roll's mods.
TEST_F(NeurobindingTest, RollTextsTellWhatEachRollChanges)
{
    Item item;
    item.m_mods = Roll(kKeen | kSturdy, kKeen, 3);
    struct Case
    {
        const char* name;
        ItemModSet roll;
        std::wstring nameLine;
        std::wstring changes;
    };
    const Case cases[] = {
        {"the same roll", Roll(kKeen | kSturdy, kKeen, 3), L"No change", L""},
        {"another plus mod", Roll(kKeen | kSturdy, kSturdy, 1), L"Keen +3\n-> Sturdy +1", L""},
        {"a higher plus level", Roll(kKeen | kSturdy, kKeen, 5), L" +2 Keen", L""},
        {"a lower plus level", Roll(kKeen | kSturdy, kKeen, 1), L" -2 Keen", L""},
        {"the plus mod dropped", Roll(kKeen | kSwift), L"Removed Keen", L"- Sturdy\n+ Swift"},
        {"xtraForge and a mod past the list", Roll(kKeen | kSturdy | kBeyondList, kKeen, 3, 3), L"",
         L"\n[xtraForge: 3]"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(NeurobindingOptionsManager::NameLine(&item, c.roll), c.nameLine) << c.name;
        EXPECT_EQ(NeurobindingOptionsManager::ChangeList(&item, c.roll), c.changes) << c.name;
    }
    // With no plus mod on the item before, the new one is marked with "*" rather than shown as a
    // change. A null item is allowed and gives a fixed text.
    Item plain;
    EXPECT_EQ(NeurobindingOptionsManager::NameLine(&plain, Roll(kSwift, kSwift, 2)), L"* Swift +2");
    EXPECT_EQ(NeurobindingOptionsManager::NameLine(nullptr, Roll(0)), L"no item");
}

TEST_F(NeurobindingTest, HoverPreviewsARollAndAPickSendsItOnce)
{
    Item& anchor = Cargo(7, "Anchor");
    anchor.m_mods = Roll(kKeen);
    ASSERT_TRUE(ReceiveChoices(7, {Roll(kKeen), Roll(kSturdy), Roll(kSwift, 0, 0, 1)}));
    NeurobindingOptionsManager& window = neuro->Options();
    window.RefreshOptions();
    EXPECT_EQ(Last(*options, "setItemName"), L"Anchor");
    EXPECT_EQ(Last(*options, "setExistingModName"), L"No change");
    EXPECT_EQ(Last(*options, "setFirstModDesc"), L"- Keen\n+ Sturdy");

    window.hoverSecondMod();
    // Only the hovered roll gets the tinted background; the other two are set to white, so an
    // earlier highlight does not remain.
    EXPECT_EQ(Last(*options, "setSecondModBgCol"), L"0xDDFFFFDD");
    EXPECT_EQ(Last(*options, "setExistingModBgCol"), L"0xFFFFFFFF");
    EXPECT_EQ(Last(*options, "setFirstModBgCol"), L"0xFFFFFFFF");
    EXPECT_EQ(tooltips.made[1]->itemId, -1002);
    const std::shared_ptr<Item> preview = DummyItems::Instance().Find(-1002);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->m_name, "Anchor");
    EXPECT_EQ(preview->m_mods.mods, static_cast<uint64_t>(kSwift));

    // A second roll of the item keeps the same two tooltips; the window shown again previews the existing roll.
    ASSERT_TRUE(ReceiveChoices(7, {Roll(kKeen), Roll(kSturdy)}));
    EXPECT_EQ(tooltips.made.size(), 2u);
    EXPECT_EQ(tooltips.made[0]->itemId, 7);
    EXPECT_EQ(tooltips.made[1]->itemId, -1000);

    // The pick names ship, item and the roll's index, here 1, and closes the window.
    window.SelectFirstMod();
    EXPECT_EQ(Sent(), (std::vector<SentMessage>{{kPick, WireBytes().I32(kShipId).I32(7).U8(1)}}));
    EXPECT_FALSE(OptionsShown());

    // Gone from the cargo: the texts say so.
    ship->TakeItem(1, ship->FindItem(7));
    window.RefreshOptions();
    EXPECT_EQ(Last(*options, "setItemName"), L"Error");
    // The test still holds its own pointer to the preview, so the failed lookup shows that
    // DummyItems itself no longer keeps the item once the manager is gone.
    neuro.reset();
    EXPECT_EQ(DummyItems::Instance().Find(-1002), nullptr);
}

} // namespace
