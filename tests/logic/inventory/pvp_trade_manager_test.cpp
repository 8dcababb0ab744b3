// The player trade window on the shipped dialogs as the trade messages drive it: what each message emits
// and in which order, the offer merge, the accept delay on the game clock and its highlight, taking items
// back, credits, and the toss question just after a trade.
#include "inventory_test_fixture.h"

#include "core/task_pool.h"
#include "game/game_status.h"
#include "gui/text/wide_text.h"
#include "logic/inventory/inventory_window.h"
#include "logic/inventory/pvp_trade_manager.h"
#include "messages/item_payloads.h"
#include "messages/trade/trade_messages.h"
#include "net/bufio.h"
#include "support/fake_item_tooltips.h"
#include "support/wire_bytes.h"

#include <IGUIElement.h>

namespace
{

// Type bytes of the messages the tests expect to be sent. They stand first in each expected pair,
// before the payload bytes.
constexpr uint8_t kDrop = 21;
constexpr uint8_t kCancel = 103;
constexpr uint8_t kTradeItem = 104;
constexpr uint8_t kCredits = 105;
constexpr uint8_t kConfirm = 106;

// Feeds trade messages to a real manager as bytes and checks two outputs: the values it emits,
// caught by the recorder, and the messages it sends. Time passes through GameClock and the
// main-thread tasks, so a delay ends without real waiting.
class PvpTradeTest : public InventoryTest
{
protected:
    // The base fixture goes first because the manager is built from its registry and host. The
    // recorder then listens under the manager's name for the value names its window declares.
    void SetUp() override
    {
        InventoryTest::SetUp();
        SetGenericTaskManager(&tasks);
        trade = std::make_unique<PvpTradeManager>(Registry(), host);
        logic.RegisterHandler(PvpTradeManager::kName, trade.get());
        values = std::make_unique<RecordingHolder>(Registry(), PvpTradeManager::kName,
                                                   PvpTradeManager::Window().ValueNames());
        PlayerCredits = 5000;
    }
    // Undoes SetUp from the end. The global task manager pointer is cleared here because the tasks
    // member it points to is destroyed once TearDown is over.
    void TearDown() override
    {
        values.reset();
        trade.reset();
        SetGenericTaskManager(nullptr);
        PlayerCredits = 0;
        InventoryTest::TearDown();
    }

    // SC_trade as the reader takes it, then its action.
    void ReceiveTrade(bool ownSide, int64_t credits, const std::vector<ItemWire>& items, bool itemsChanged = true)
    {
        WireBytes bytes;
        // The item count doubles as a flag: -1 says the items are unchanged, while 0 is a real,
        // empty list. With itemsChanged false any items passed would still be appended after the
        // -1, so callers pass none.
        bytes.Str("Vega").U8(ownSide ? 1 : 0).I64(credits).I32(itemsChanged ? static_cast<int32_t>(items.size()) : -1);
        for (const ItemWire& item : items)
            item.AppendTo(bytes);
        const std::vector<uint8_t> payload = bytes;
        BufIn in(payload);
        SCMtrade message(in);
        message.Action();
    }
    void ReceiveConfirm(bool ownSide, bool accepted)
    {
        const std::vector<uint8_t> payload = WireBytes().U8(ownSide ? 1 : 0).U8(accepted ? 1 : 0);
        BufIn in(payload);
        SCMconfirmtrade message(in);
        message.Action();
    }
    void ReceiveClose(const std::string& text)
    {
        const std::vector<uint8_t> payload = WireBytes().Str(text);
        BufIn in(payload);
        SCMclosetrade message(in);
        message.Action();
    }
    // Looks through the direct children of the trade dialog by their id name. It returns null when
    // the dialog or the child is missing, so callers assert the result before they use it.
    irr::gui::IGUIElement* Named(const wchar_t* name)
    {
        irr::gui::IGUIElement* dialog = dialogs.findDialog(L"PVPTradeDialog");
        if (dialog == nullptr)
            return nullptr;
        const auto& children = dialog->getChildren();
        for (irr::u32 i = 0; i < children.size(); ++i)
            if (auto* element = dynamic_cast<qvgui::QVGUIElement*>(children[i]);
                element != nullptr && element->getIdName() == irr::core::stringc(name))
                return children[i];
        return nullptr;
    }
    // Cell 4 of an offer row holds the item's name; the quantity is in cell 3.
    std::vector<std::wstring> OfferNames(bool ownSide) const
    {
        std::vector<std::wstring> names;
        for (const qvgui::QVGUITable::Row& row : trade->BuildOfferRows(ownSide))
            names.emplace_back(row.cells[4].text.c_str());
        return names;
    }
    // Runs the main-thread tasks once each frame until the condition holds or the frames run out.
    template <class Condition> bool RunFramesUntil(Condition condition, int frames, int64_t msPerFrame)
    {
        // The condition is checked before each frame, so one that already holds moves no time. The
        // clock moves before the tasks run, so a task sees the new time in the same frame.
        for (int i = 0; i < frames && !condition(); ++i)
        {
            GameClock += msPerFrame;
            tasks.RunMainThreadTasks(100);
        }
        return condition();
    }

    GenericTaskManager tasks{0};
    std::unique_ptr<PvpTradeManager> trade;
    std::unique_ptr<RecordingHolder> values;
};

TEST_F(PvpTradeTest, EachTradeMessageEmitsItsValuesInOrder)
{
    // A message for the own side fills the "our" credits text and offeredCredits; the one for the
    // partner's side below fills the other credits text.
    ReceiveTrade(true, 1234567, {ItemWire().Id(1).Name("Ore").Quantity(3)});
    EXPECT_EQ(values->Values("dialog_pvptrade_visible"), std::vector<std::wstring>{L"true"});
    EXPECT_EQ(values->Values("static_pvptrade_partner_text"), std::vector<std::wstring>{L"Trading with Vega"});
    EXPECT_EQ(values->Values("static_pvptrade_our_credits_text"), std::vector<std::wstring>{L"1,234,567"});
    EXPECT_EQ(trade->offeredCredits, 1234567);
    ReceiveTrade(false, 20, {}, false);
    EXPECT_EQ(values->Values("static_pvptrade_credits_text"), std::vector<std::wstring>{L"20"});

    // Drops what the two trade messages emitted, so that the log holds just what closing emits.
    values->Clear();
    ReceiveClose("");
    std::vector<std::string> order;
    // Each value becomes "name=payload", so that one comparison covers the names, the contents and
    // the order together.
    for (const EmittedValue& value : values->Log())
        order.push_back(value.name + "=" + std::string(value.payload.begin(), value.payload.end()));
    EXPECT_EQ(order, (std::vector<std::string>{"static_pvptrade_partner_text=", "static_pvptrade_credits_text=0",
                                               "static_pvptrade_our_credits_text=0",
                                               "static_pvptrade_hullspace_text=", "dialog_pvptrade_visible=false",
                                               "edit_pvptrade_our_credits_text=0"}));
    EXPECT_TRUE(trade->Offer(true).empty());
    EXPECT_EQ(trade->offeredCredits, 0);
    // Closing stamps the game clock. The question before a toss measures its time from such a
    // close.
    EXPECT_EQ(trade->closedAt, GameClock);
}

TEST_F(PvpTradeTest, OffersMergeByIdAndACountOfMinusOneKeepsThem)
{
    ReceiveTrade(false, 0, {ItemWire().Id(1).Name("Ore").Quantity(3), ItemWire().Id(2).Name("Gem").Quantity(1)});
    // The second list replaces the set but merges by id: Ore (1) is absent and goes, Gem (2) takes
    // the new quantity 4, and Cog (5) joins after it.
    ReceiveTrade(false, 0, {ItemWire().Id(2).Name("Gem").Quantity(4), ItemWire().Id(5).Name("Cog").Quantity(2)});
    EXPECT_EQ(OfferNames(false), (std::vector<std::wstring>{L"Gem", L"Cog"}));
    EXPECT_EQ(trade->Offer(false).front()->m_quantity, 4);
    ReceiveTrade(false, 10, {}, false);
    EXPECT_EQ(OfferNames(false).size(), 2u);
    // Here the count is 0, not -1, so the offer is emptied instead of kept.
    ReceiveTrade(false, 10, {});
    EXPECT_TRUE(OfferNames(false).empty());

    // An own offer empties the selection; a single unit shows no count.
    ReceiveTrade(true, 0, {ItemWire().Id(7).Name("Cog").Quantity(1), ItemWire().Id(8).Name("Ore").Quantity(6)});
    // The key is a row index counted from 0, not an item id: "1" is the second row, whose item has
    // id 8.
    trade->OnPvpTradeMineSelectChanged(L"1");
    EXPECT_EQ(trade->Selection(), std::set<int32_t>{8});
    // The same two items come again, so it is the message itself that clears the selection, not a
    // change in the offer.
    ReceiveTrade(true, 0, {ItemWire().Id(7).Name("Cog").Quantity(1), ItemWire().Id(8).Name("Ore").Quantity(6)});
    EXPECT_TRUE(trade->Selection().empty());
    const qvgui::QVGUITable::RowList rows = trade->BuildOfferRows(true);
    EXPECT_EQ(rows.front().cells[3].text, L"");
    // The blank cell still copies as "1", so copied rows keep the quantity that the table leaves
    // out.
    EXPECT_EQ(rows.front().cells[3].copyText, L"1");
    EXPECT_EQ(rows.back().cells[3].text, L"6");
}

TEST_F(PvpTradeTest, AcceptIsDisabledForTwoSecondsAfterEachOfferAndTheHighlightFollowsEachSide)
{
    dialogs.findDialog(L"PVPTradeDialog")->setVisible(true);
    irr::gui::IGUIElement* accept = Named(L"PvpTradeAccept");
    ASSERT_NE(accept, nullptr);
    ReceiveTrade(false, 0, {ItemWire().Id(1)});
    EXPECT_FALSE(accept->isEnabled());
    // 199 frames of 10 ms make 1990 ms, when the button must still be disabled; the single frame
    // after that brings the clock to 2000 ms and must enable it.
    EXPECT_FALSE(RunFramesUntil([&] { return accept->isEnabled(); }, 199, 10));
    EXPECT_TRUE(RunFramesUntil([&] { return accept->isEnabled(); }, 1, 10));

    // Twice without an answer sends 1 twice; once accepted, the press withdraws.
    trade->OnPvpTradeAccept();
    // The press sends the opposite of the last own state the server confirmed, not of the last
    // press. That is why a second press before any answer repeats the 1.
    trade->OnPvpTradeAccept();
    ReceiveConfirm(true, true);
    trade->OnPvpTradeAccept();
    EXPECT_EQ(Sent(), (std::vector<SentMessage>{{kConfirm, {1}}, {kConfirm, {1}}, {kConfirm, {0}}}));

    auto* mine = dynamic_cast<qvgui::QVGUITable*>(Named(L"PvpTradeMine"));
    auto* yours = dynamic_cast<qvgui::QVGUITable*>(Named(L"PvpTradeYours"));
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(yours, nullptr);
    // The highlight follows received confirmations: the last press has already sent a 0, yet the
    // own table stays highlighted until the message below withdraws it.
    EXPECT_TRUE(mine->hasOverrideBgColor());
    EXPECT_FALSE(yours->hasOverrideBgColor());
    ReceiveConfirm(false, true);
    ReceiveConfirm(true, false);
    EXPECT_FALSE(mine->hasOverrideBgColor());
    EXPECT_TRUE(yours->hasOverrideBgColor());
}

TEST_F(PvpTradeTest, TakingBackCreditsAndCancel)
{
    dialogs.findDialog(L"PVPTradeDialog")->setVisible(true);
    ReceiveTrade(true, 0, {ItemWire().Id(7).Quantity(2), ItemWire().Id(8).Quantity(6)});
    // Row 1 is item 8, so its whole quantity of 6 is the first one taken back.
    trade->OnPvpTradeMineLDblClk(L"1");
    // Several keys arrive at once: "x" is not a number and 9 is past the last row, so just row 0,
    // item 7, is sent.
    trade->OnPvpTradeMineRClk(L"x|0|9");
    // The typed text is read leniently: the space, the comma and the letters drop out and 1500 is
    // sent.
    trade->OnPvpTradeCreditsChanged(L" 1,500abc");
    trade->OnPvpAddCredits();
    ASSERT_EQ(host.prompts.size(), 1u);
    EXPECT_EQ(host.prompts[0].question, L"Offer how many credits?");
    // The limit is the player's own credits, set to 5000 in SetUp.
    EXPECT_EQ(host.prompts[0].maximum, 5000);
    host.AnswerPrompt(true, 300);
    // The second prompt is cancelled: its 300 must not be sent, and the prompt must count as
    // closed afterwards.
    trade->OnPvpAddCredits();
    host.AnswerPrompt(false, 300);
    EXPECT_FALSE(trade->CreditsPromptOpen());
    trade->OnPvpTradeCancel();
    EXPECT_EQ(Sent(), (std::vector<SentMessage>{{kTradeItem, WireBytes().I32(8).I32(6).U8(1)},
                                                {kTradeItem, WireBytes().I32(7).I32(2).U8(1)},
                                                {kCredits, WireBytes().I64(1500)},
                                                {kCredits, WireBytes().I64(300)},
                                                {kCancel, {}}}));
    // Cancelling hides the window at once; no close message has been received in this test.
    EXPECT_EQ(values->Values("dialog_pvptrade_visible").back(), L"false");
}

TEST_F(PvpTradeTest, ATossJustAfterATradeAsksFirst)
{
    AddItem(1, "Ore", 5, 0);
    Show(L"1");
    ReceiveClose("done");
    capture.Clear();
    // With No queued as the answer, the first toss shows the question and sends nothing.
    boxes.answers = {kMessageBoxAnsweredNo};
    window->TossItems();
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(Sent().empty());
    // Moves the clock by exactly the delay, so the limit itself already counts as over: the next
    // toss adds no box and sends the drop.
    GameClock += PvpTradeManager::kAcceptDelayMs;
    window->TossItems();
    EXPECT_EQ(boxes.shown.size(), 1u);
    ASSERT_FALSE(Sent().empty());
    EXPECT_EQ(Sent().back().type, kDrop);
}

TEST_F(PvpTradeTest, TheRowTooltipShowsACopyOfTheOfferedItemOfEitherSide)
{
    FakeTooltips tooltips;
    host.tooltips = &tooltips;
    ReceiveTrade(true, 0, {ItemWire().Id(7).Name("Cog").Quantity(2)});
    ReceiveTrade(false, 0, {ItemWire().Id(9).Name("Gem").Quantity(1)});
    struct Case
    {
        const wchar_t* key;
        std::string copied; // the name of the copy shown; empty: the tooltip looks the item up by its id
    };
    // These keys are item ids, not row indexes. Id 9 is in the partner's offer and 7 in the own
    // one; 12 is in neither, so no copy is made and the tooltip has just the id.
    const Case cases[] = {{L"9", "Gem"}, {L"7", "Cog"}, {L"12", ""}};
    for (const Case& c : cases)
    {
        trade->PVPTradeManagerTableItemMousePausedData(c.key);
        ASSERT_EQ(tooltips.made.size(), 1u) << c.key;
        FakeTooltip& tooltip = *tooltips.made[0];
        EXPECT_EQ(tooltip.itemId, qvgui::readInteger(c.key)) << c.key;
        EXPECT_EQ(tooltip.copy ? tooltip.copy->m_name : "", c.copied) << c.key;
        // Empties the copy so that the next key cannot pass on the one left from this round; the
        // same tooltip serves all three keys.
        tooltip.copy.reset();
    }
    // The tooltips are local to this test while the manager belongs to the fixture, so the manager
    // has to go first, while they still exist.
    trade.reset();
    host.tooltips = nullptr;
}

TEST_F(PvpTradeTest, TheGameStatusResetEndsTheTrade)
{
    ReceiveTrade(true, 0, {ItemWire().Id(7).Quantity(2)});
    ReceiveTrade(false, 40, {ItemWire().Id(9).Quantity(1)});
    ReceiveConfirm(false, true);
    auto* yours = dynamic_cast<qvgui::QVGUITable*>(Named(L"PvpTradeYours"));
    ASSERT_NE(yours, nullptr);
    // Makes sure that the highlight is on before the reset, as the last check would otherwise
    // prove nothing.
    ASSERT_TRUE(yours->hasOverrideBgColor());
    // The hooks are global, so the entry is set to null again right after the reset and does not
    // carry over into other tests.
    GetGameStatusHooks().resetBeforePlayer.Set("itemWindows", &ResetItemWindows);
    ResetGameStatus();
    GetGameStatusHooks().resetBeforePlayer.Set("itemWindows", nullptr);
    EXPECT_TRUE(trade->Offer(true).empty());
    EXPECT_TRUE(trade->Offer(false).empty());
    EXPECT_EQ(values->Values("dialog_pvptrade_visible").back(), L"false");
    EXPECT_EQ(values->Values("static_pvptrade_credits_text").back(), L"0");
    EXPECT_FALSE(yours->hasOverrideBgColor());
}

} // namespace
