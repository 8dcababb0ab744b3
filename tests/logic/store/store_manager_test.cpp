/*
 * Checks the store window's logic at two levels: plain functions that build, price and filter the
 * catalogue, and a manager driven the way its window would drive it. The fixture swaps
 * process-wide hooks and globals for doubles and puts them back afterwards. A test fires a slot
 * through the driver or moves the fake clock and calls Update, then looks at what came out: bound
 * text values, packets, message boxes, launched pages or event lines. Time moves only when a test
 * changes the shared clock variable, so countdowns and rotations give exact numbers.
 */
#include "logic/store/store_manager.h"

#include "net/server_globals.h"
#include "services/account_information.h"
#include "services/calendar_clock.h"
#include "services/event_lines.h"
#include "services/steam_services.h"
#include "support/log_capture.h"
#include "support/packet_capture.h"
#include "support/platform_doubles.h"
#include "support/steam_double.h"
#include "support/window_manager_harness.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using gamestore::StoreItem;
using gamestore::StoreManager;
using testing::ElementsAre;

namespace
{

// 2024-05-01 00:00 UTC: both sales run.
constexpr int64_t kDuringSales = 1714521600;
// 2025-01-01: both have ended.
constexpr int64_t kAfterSales = 1735689600;

// Shared by every test in the file because the clock hook is a plain function that carries no
// state. The scoped clock sets it back to the sale date, so a test may leave it anywhere.
int64_t testNow = kDuringSales;
int64_t TestClock()
{
    return testNow;
}

// Installs itself as the event line sink while it lives and hands the earlier sink back on
// destruction. Only the text is kept; the kind of line is dropped, so tests can't tell kinds apart
// here.
struct RecordedEventLines final : EventLineSink
{
    RecordedEventLines() : previous(SetEventLineSink(this)) {}
    ~RecordedEventLines() override { SetEventLineSink(previous); }
    void AddEventLine(EventLineKind, const std::wstring& line) override { lines.push_back(line); }
    EventLineSink* previous;
    std::vector<std::wstring> lines;
};

// Steam in use: a running ticket source, so the Steam flag answers true.
struct RunningSteamSource final : SteamTicketSource
{
    // The reset follows the swap here and in the destructor, so the flag is next worked out from
    // the source that is then installed. Resetting first would leave a gap in which the old source
    // could still answer.
    RunningSteamSource() : previous(SetSteamTicketSource(this)) { ResetSteamEnabledForTesting(); }
    ~RunningSteamSource() override
    {
        SetSteamTicketSource(previous);
        ResetSteamEnabledForTesting();
    }
    bool IsRunning() const override { return true; }
    bool RequestTicket() override { return false; }
    SteamTicketSource* previous;
};

// The test clock, installed before the manager builds its catalogue.
struct ScopedTestClock
{
    // The comma expression sets the time before the clock is installed, and `previous` receives
    // the result of its right-hand side, the clock being replaced.
    ScopedTestClock() : previous((testNow = kDuringSales, SetCalendarClock(&TestClock))) {}
    ~ScopedTestClock() { SetCalendarClock(previous); }
    CalendarClock previous;
};

// Members are built in declaration order and the constructor body runs last, so the manager
// already exists when the account gets its 250 points and 30 days. The destructor body runs before
// any member is destroyed, so the globals are restored while the manager is still alive.
class StoreManagerTest : public testing::Test
{
protected:
    StoreManagerTest()
    {
        // Both globals outlive the test, so they are copied before being overwritten; otherwise
        // one test's balance or feature bits would leak into the next.
        savedAccount = Account;
        savedFeatures = ServerFeaturesHigh.load();
        Account.spacePoints = 250;
        Account.subscriptionDaysLeft = 30;
    }
    ~StoreManagerTest() override
    {
        Account = savedAccount;
        ServerFeaturesHigh = savedFeatures;
    }

    // The payloads of the client messages of one type.
    std::vector<std::vector<uint8_t>> Sent(uint16_t type) const
    {
        std::vector<std::vector<uint8_t>> sent;
        // The size test must come first, since reading the header of a shorter packet would run
        // past its end. A packet of exactly header size counts and yields an empty payload.
        for (const std::vector<uint8_t>& packet : packets.Packets())
            if (packet.size() >= kPacketHeaderSize && ReadPacketHeader(packet.data()).type == type)
                sent.emplace_back(packet.begin() + kPacketHeaderSize, packet.end());
        return sent;
    }
    std::wstring Last(const std::string& name) const { return values.Last(name); }
    // Makes one Update after the whole jump, not one per second: Tick(14) shows the manager a
    // single step of 14 seconds. Tests that count per-second changes call it repeatedly.
    void Tick(int64_t seconds = 1)
    {
        testNow += seconds;
        manager.Update();
    }

    // Must stay ahead of the manager, which reads the time while being built. Destruction runs in
    // reverse, so the driver, the values and the manager go before the hooks and doubles they were
    // built on.
    ScopedTestClock clock;
    AccountInformation savedAccount;
    uint32_t savedFeatures = 0;
    PacketCapture packets;
    ScriptedMessageBoxes boxes;
    RecordingLauncher launcher;
    ScopedActiveLauncher activeLauncher{launcher};
    RecordedEventLines eventLines;
    qvgui::BindingRegistry registry;
    StoreManager manager{registry};
    RecordingHolder values{registry, StoreManager::kName, StoreManager::Window().ValueNames()};
    SlotDriver driver{registry, manager};
};

std::vector<uint8_t> Bytes(std::initializer_list<int> bytes)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

TEST(StoreCatalogue, PricesDiscountsAndSaleCountdowns)
{
    std::vector<StoreItem> catalogue;
    std::vector<gamestore::FeaturedStoreItem> featured;
    gamestore::BuildStoreCatalogue(catalogue, featured, kDuringSales);
    ASSERT_EQ(catalogue.size(), 15u);
    ASSERT_EQ(featured.size(), 6u);
    std::vector<int32_t> order;
    for (const StoreItem& item : catalogue)
        order.push_back(item.id);
    // Position and id differ: 13, 14 and 15 sit between 5 and 6, so index 11 holds id 9. The
    // paging and buying tests below rely on this order.
    EXPECT_THAT(order, ElementsAre(1, 2, 3, 4, 5, 13, 14, 15, 6, 7, 8, 9, 10, 11, 12));
    EXPECT_EQ(featured[3].title, "Vorel Degree Neural Boost");
    EXPECT_TRUE(featured[3].isNew);

    struct Case
    {
        int32_t id;
        const char* cost;
        const char* discounted;
        const char* discount;
    };
    // 0.8 x 10, 0.8 x 7, 0.34 x 3, 0.5 x 2, no sale, an unknown id.
    for (const Case& c : {Case{2, "10", "8", "20% Off!"}, Case{8, "7", "6", "20% Off!"},
                          Case{9, "3", "1", "66% Off!"}, Case{11, "2", "1", "50% Off!"},
                          Case{15, "180", "180", "0% Off!"}, Case{99, "9999999", "9999999", "0% Off!"}})
    {
        StoreItem item;
        // Only the id is filled in, so cost and discount have to be found from it. Id 99 matches
        // nothing and gets the fallback price with no discount.
        item.id = c.id;
        EXPECT_EQ(gamestore::CostText(item), c.cost) << c.id;
        EXPECT_EQ(gamestore::DiscountedCostText(item, kDuringSales), c.discounted) << c.id;
        EXPECT_EQ(gamestore::DiscountText(item, kDuringSales), c.discount) << c.id;
    }
    // At and after the end a sale is over.
    const StoreItem& skin = catalogue[11];
    ASSERT_EQ(skin.id, 9);
    EXPECT_TRUE(gamestore::IsOnSale(skin, kDuringSales));
    // The end is exclusive: with the time equal to saleEnd the sale no longer counts.
    EXPECT_FALSE(gamestore::IsOnSale(skin, skin.saleEnd));
    EXPECT_FALSE(gamestore::IsTimedSale(skin, skin.saleEnd));
    EXPECT_EQ(gamestore::DiscountText(skin, skin.saleEnd), "0% Off!");
    EXPECT_EQ(gamestore::DiscountedCostText(skin, kAfterSales), "3");
    EXPECT_EQ(gamestore::ItemIconPath(skin), "UI/Images/Store/Items/mycelium_station.png");

    // Larger units appear only when needed: 90061 seconds is 86400 + 3600 + 60 + 1, hence
    // 1:01:01:01 with the day count unpadded. A sale that ended 5 seconds ago stops at 00 instead
    // of going negative.
    for (auto [left, text] : {std::pair<int64_t, const char*>{7, "07"}, {65, "01:05"}, {3600, "01:00:00"},
                              {90061, "1:01:01:01"}, {-5, "00"}})
    {
        StoreItem item;
        item.saleEnd = 1000 + left;
        EXPECT_EQ(gamestore::FormatSaleTimeLeft(item, 1000, true), text) << left;
        EXPECT_EQ(gamestore::FormatSaleTimeLeft(item, 1000, false), std::string("TIME LEFT\r\n") + text) << left;
    }

    std::vector<int32_t> neural;
    // An upper-case search finds titles written "Neural", so matching ignores case. With the sale
    // flag false, items without a sale such as id 15 are kept.
    for (const StoreItem& item : gamestore::FilterItems(catalogue, gamestore::kAllCategories, false, "NEURAL", 0))
        neural.push_back(item.id);
    EXPECT_THAT(neural, ElementsAre(5, 13, 14, 15));
    EXPECT_TRUE(gamestore::FilterItems(catalogue, -1, false, "NO SUCH", 0).empty());
    // With the sale flag true the time decides: six items during the sales, none after, though the
    // catalogue itself is unchanged.
    EXPECT_EQ(gamestore::FilterItems(catalogue, -1, true, "", kDuringSales).size(), 6u);
    EXPECT_TRUE(gamestore::FilterItems(catalogue, -1, true, "", kAfterSales).empty());
}

TEST_F(StoreManagerTest, DeclaresItsSlotsAndValuesAndOpensOnTheHomePage)
{
    EXPECT_EQ(StoreManager::Window().slots.size(), 24u);
    const std::vector<std::string> names = StoreManager::Window().ValueNames();
    ASSERT_EQ(names.size(), 170u);
    // These spot checks pin positions in the generated name list, so adding, removing or
    // reordering a value ahead of them fails here even if the total is put right.
    EXPECT_EQ(names[25], "static_popularitems1_name");
    EXPECT_EQ(names[54], "static_popularitems3_onsaletimed");
    EXPECT_EQ(names.back(), "static_show_offer1");
    EXPECT_TRUE(values.Unbound().empty());

    ASSERT_TRUE(driver.Fire("OnInitStore"));
    // Values gives the whole history in order, so this also proves the placeholder was written
    // before the real balance.
    EXPECT_EQ(values.Values("static_current_space_points"), (std::vector<std::wstring>{L"loading...", L"250"}));
    EXPECT_EQ(Last("static_sub_time_remaining"), L"30 Days Remaining");
    EXPECT_EQ(Last("static_sub_time_remaining_tooltip"), L"loading...");
    EXPECT_EQ(Last("static_home_button_image"), L"UI/Images/Store/navigate_home_p.png");
    EXPECT_EQ(Last("static_skins_button_image"), L"UI/Images/Store/navigate_skins.png");
    EXPECT_EQ(Last("static_showhome"), L"true");
    EXPECT_EQ(Last("static_showskins"), L"false");
    EXPECT_EQ(Last("static_feature_item1_title"), L"Neurobound Augmenter Retrieval Module");
    EXPECT_EQ(Last("static_feature_item1_cornerflagimage"), L"UI/Images/Store/cornerflag_discount.png");
    EXPECT_EQ(Last("static_feature_item1_bannerimage"), L"UI/Images/Store/banner_backgrounds/store_banner_6.png");
    EXPECT_EQ(Last("static_feature_item1_bannerRotationPercent"), L"0.000000");
    EXPECT_EQ(Last("static_popularitems_pagenumber"), L"Page 1/5");
    EXPECT_EQ(Last("static_popularitemsprev_visible"), L"false");
    // The popular row starts at the front of the catalogue, three to a page, which makes five
    // pages of fifteen items. Slot 2 is therefore id 2, and its cost is the discounted 8, not 10.
    EXPECT_EQ(Last("static_popularitems2_name"), L"Neurobound Augmenter Retrieval Module");
    EXPECT_EQ(Last("static_popularitems2_cost"), L"8");
    EXPECT_EQ(Last("static_advert_image"), L"UI/Images/Store/advert1.png");

    // One day takes the singular, and zero and negative counts both read as inactive. The text is
    // rebuilt from the global account at each call, with no Update in between.
    for (auto [days, text] : {std::pair<int32_t, const wchar_t*>{1, L"1 Day Remaining"},
                              {2, L"2 Days Remaining"}, {0, L"Inactive"}, {-1, L"Inactive"}})
    {
        Account.subscriptionDaysLeft = days;
        manager.FormatTimeRemaining();
        EXPECT_EQ(Last("static_sub_time_remaining"), text);
    }
}

TEST_F(StoreManagerTest, PagesListNineItemsAndPageWithinTheirCounts)
{
    ASSERT_TRUE(driver.Fire("ShowSkins"));
    EXPECT_EQ(Last("static_showitemlist"), L"true");
    EXPECT_EQ(Last("static_itemlist_item_pagenumber"), L"Page 1/1");
    EXPECT_EQ(Last("static_itemlist_item4_name"), L"Suta Uparaksana Station Skin");
    // Four skins fill slots 1 to 4. The remaining slots are hidden with a single write, and the
    // name checked below gets no write at all.
    for (int k = 5; k <= 9; ++k)
        EXPECT_EQ(values.Values("static_itemlist_item" + std::to_string(k) + "_visible"),
                  std::vector<std::wstring>{L"false"});
    EXPECT_EQ(values.Values("static_itemlist_item5_name"), std::vector<std::wstring>{});

    // A page kind outside 2 to 7 shows the home page; paging stops at both ends.
    ASSERT_TRUE(driver.Fire("ShowHome"));
    EXPECT_EQ(Last("static_showhome"), L"true");
    // Four steps reach the last of the five pages; the other two presses must change nothing.
    for (int i = 0; i < 6; ++i)
        driver.Fire("PopItemsNextPage");
    EXPECT_EQ(manager.PopularPage(), 4);
    EXPECT_EQ(Last("static_popularitems_pagenumber"), L"Page 5/5");
    EXPECT_EQ(Last("static_popularitemsnext_visible"), L"false");
    driver.Fire("PopItemsPrevPage");
    EXPECT_EQ(manager.PopularPage(), 3);

    // The search filters the popular row only, in either case.
    ASSERT_TRUE(driver.Text("StoreSearchChanged", L"neural"));
    // The search goes back to the first page. Four matches make only two pages, so staying at page
    // index 3 would point past the end.
    EXPECT_EQ(manager.PopularPage(), 0);
    EXPECT_EQ(Last("static_popularitems_pagenumber"), L"Page 1/2");
    EXPECT_EQ(Last("static_popularitems1_name"), L"Core Skills Neural Boost");

    // After the sales the promotions page lists nothing.
    testNow = kAfterSales;
    driver.Fire("ShowPromotions");
    EXPECT_EQ(Last("static_itemlist_item1_visible"), L"false");
    EXPECT_EQ(Last("static_itemlist_item_pagenumber"), L"Page 1/1");
}

TEST_F(StoreManagerTest, TheBannerRotatesEveryFifteenSecondsAndTheHandlersRestartItsWait)
{
    driver.Fire("OnInitStore");
    // Stepping back from the first of six featured items wraps to index 5, and stepping forward
    // from there wraps to 0.
    driver.Fire("FeaturedItemPrev");
    EXPECT_EQ(manager.FeaturedIndex(), 5);
    driver.Fire("FeaturedItemNext");
    EXPECT_EQ(manager.FeaturedIndex(), 0);
    // The rotation value is the elapsed share of the wait: 14 / 15 = 0.933333. The next second
    // completes it and moves the banner on.
    Tick(14);
    EXPECT_EQ(manager.FeaturedIndex(), 0);
    EXPECT_EQ(Last("static_feature_item1_bannerRotationPercent"), L"0.933333");
    Tick(1);
    EXPECT_EQ(manager.FeaturedIndex(), 1);
    EXPECT_EQ(Last("static_feature_item1_title"), L"Character Slot Unlock");
    Tick(10);
    // Pausing restarts the wait. By the last check 24 seconds have passed since the banner turned,
    // but only 14 since the pause, so it stays on index 1.
    driver.Fire("FeaturedItemPause");
    Tick(14);
    EXPECT_EQ(manager.FeaturedIndex(), 1);
    // Within the same second nothing is refreshed again.
    values.Clear();
    manager.Update();
    EXPECT_TRUE(values.Log().empty());
}

TEST_F(StoreManagerTest, BuyTagsChooseFromTheShownPageAndAnythingElseChangesNothing)
{
    // Four popular items: the second page's second slot is index 4, outside.
    driver.Text("StoreSearchChanged", L"NEURAL");
    driver.Fire("PopItemsNextPage");
    ASSERT_EQ(manager.PopularPage(), 1);
    ASSERT_TRUE(driver.Text("BuyButtonClicked", L"popi2"));
    // The reported number is the zero-based index in the filtered list, page x 3 + slot - 1: here
    // 1 x 3 + 1 = 4. The first slot gives 3, the last match, which is id 15.
    EXPECT_THAT(eventLines.lines, ElementsAre(L"Invalid popular item index:4"));
    // An id of -1 means that nothing has been chosen yet.
    EXPECT_EQ(manager.PurchaseItem().id, -1);
    driver.Text("BuyButtonClicked", L"popi1");
    EXPECT_EQ(manager.PurchaseItem().id, 15);
    EXPECT_EQ(Last("static_purchaseitem_name"), L"Master Neural Boost");
    EXPECT_EQ(Last("static_purchaseitem_cost"), L"180");

    // Loyalty lists all fifteen; the second page's third slot is element 11.
    driver.Fire("ShowLoyalty");
    driver.Fire("ListItemsNextPage");
    ASSERT_EQ(manager.ListPage(), 1);
    driver.Text("BuyButtonClicked", L"i_item3");
    EXPECT_EQ(manager.PurchaseItem().id, 9);
    // The sale ends 153 days and 5 hours after the test's starting time; the clock has not moved
    // since.
    EXPECT_EQ(Last("static_purchaseitem_saletime"), L"TIME LEFT\r\n153:05:00:00");

    LogCapture log;
    // Each of these six fails to parse as a slot tag and is logged. The tag i_item7 parses, but 1
    // x 9 + 6 = 15 is one past the last element, so it gives an event line instead. In both cases
    // the earlier choice, id 9, stays.
    for (const wchar_t* tag : {L"popi", L"popi1x", L"popi12345", L"i_item-1", L"store", L""})
        driver.Text("BuyButtonClicked", tag);
    driver.Text("BuyButtonClicked", L"i_item7");
    EXPECT_EQ(manager.PurchaseItem().id, 9);
    EXPECT_EQ(log.Containing("names no item").size(), 6u);
    EXPECT_EQ(eventLines.lines.back(), L"Invalid popular item index:15");

    // This tag takes the item the banner is showing, index 0 here, which is id 2.
    driver.Text("BuyButtonClicked", L"feat");
    EXPECT_EQ(manager.PurchaseItem().id, 2);
}

TEST_F(StoreManagerTest, OnlyAnExplicitYesBuysConvertsOrRedeems)
{
    driver.Fire("BuyConfirmButtonClicked");
    EXPECT_TRUE(boxes.shown.empty()) << "nothing chosen: no question";

    driver.Text("BuyButtonClicked", L"popi2");
    struct Answer
    {
        int32_t answer;
        bool sends;
    };
    // Only Yes may send. OK, Cancel and a closed box are listed so that a check for "anything but
    // No" would fail.
    const Answer answers[] = {{kMessageBoxAnsweredYes, true},   {kMessageBoxAnsweredNo, false},
                              {kMessageBoxAnsweredOk, false},    {kMessageBoxAnsweredCancel, false},
                              {kMessageBoxClosedWithoutAnswer, false}};
    for (const Answer& a : answers)
    {
        SCOPED_TRACE(a.answer);
        const size_t before = packets.Packets().size();
        // One scripted answer for each of the three questions asked in a round: buy, convert and
        // redeem.
        boxes.answers = {a.answer, a.answer, a.answer};
        driver.Fire("BuyConfirmButtonClicked");
        driver.Text("BuySubscriptionButtonClicked", L"40");
        driver.Fire("ClickedOffer1");
        EXPECT_EQ(packets.Packets().size(), before + (a.sends ? 3 : 0));
    }
    EXPECT_EQ(boxes.shown[0], (std::pair<std::wstring, std::wstring>{
                                  L"", L"Are you sure you want to spend 8 SP on Neurobound Augmenter Retrieval "
                                       L"Module? All purchases are final."}));
    EXPECT_EQ(boxes.shown[1].second, L"Are you sure you want to convert 40 Space Points to 60 days of subscription?");
    EXPECT_EQ(boxes.shown[2].second, L"Are you sure you want to redeem this starter pack? Once redeemed on this "
                                     L"account, you will not be able to redeem it again.");
    // Five rounds of three questions. The first round's Yes leaves the item chosen, or the later
    // rounds would ask fewer.
    EXPECT_EQ(boxes.shown.size(), 15u);
    // One packet of each type, from the Yes round. The payloads are little-endian: item id 2 and
    // 40 points take four bytes each, offer 1 takes two.
    EXPECT_THAT(Sent(171), ElementsAre(Bytes({2, 0, 0, 0})));
    EXPECT_THAT(Sent(161), ElementsAre(Bytes({40, 0, 0, 0})));
    EXPECT_THAT(Sent(165), ElementsAre(Bytes({1, 0})));
    // The full history holds a single write, so refusing in the later rounds does not touch the
    // offer again.
    EXPECT_THAT(values.Values("static_show_offer1"), ElementsAre(L"false"));
    EXPECT_EQ(Last("static_show_offerwindow"), L"false");
    EXPECT_EQ(Last("static_sub_processing_text"), L"Processing");

    driver.Fire("ClickedOffer0");
    EXPECT_EQ(boxes.shown.back().second, L"Are you sure you want to redeem this offer? Once redeemed on this "
                                         L"account, you will not be able to redeem it again.");
    // Tags outside the tables ask nothing.
    const size_t shown = boxes.shown.size();
    driver.Text("BuySubscriptionButtonClicked", L"30");
    driver.Text("BuySPButtonClicked", L"100");
    EXPECT_EQ(boxes.shown.size(), shown);
    EXPECT_TRUE(launcher.opened.empty());
}

TEST_F(StoreManagerTest, SpacePointsThroughSteamShowProcessingUntilTheResultThenHide)
{
    FakeSteam steam;
    ScopedActiveSteam activeSteam{steam};
    ASSERT_TRUE(steam.Init());
    ASSERT_TRUE(driver.Text("BuySPButtonClicked", L"120"));
    // The last four bytes are the amount, low byte first. The second byte is 1 for Space Points
    // and 2 for the SPEX purchase further down.
    EXPECT_THAT(Sent(159), ElementsAre(Bytes({1, 1, 120, 0, 0, 0})));
    EXPECT_EQ(Last("static_mtx_processing_text"), L"Processing");
    // The dots follow the seconds waited and start over at the fourth: none, one, two, three,
    // none.
    Tick();
    EXPECT_EQ(Last("static_mtx_processing_text"), L"Processing.");
    Tick();
    Tick();
    EXPECT_EQ(Last("static_mtx_processing_text"), L"Processing...");
    Tick();
    EXPECT_EQ(Last("static_mtx_processing_text"), L"Processing");
    // The result shows from the next tick, is still up two seconds after its time and is hidden at
    // three, when the start time also returns to 0.
    manager.SetLastPurchaseResult(testNow, "Success!");
    Tick();
    EXPECT_EQ(Last("static_mtx_processing_text"), L"Success!");
    Tick();
    EXPECT_EQ(Last("static_show_mtx_processing"), L"true");
    Tick();
    EXPECT_EQ(Last("static_show_mtx_processing"), L"false");
    EXPECT_EQ(manager.SpacePointsProcessing().startTime, 0);

    // SPEX through Steam (Steam in use) sends and shows no box.
    RunningSteamSource source;
    // Clearing drops the writes of the first purchase, so the empty history below speaks for SPEX
    // alone: it never opens the processing panel.
    values.Clear();
    driver.Fire("BuySPEXButtonClicked");
    EXPECT_THAT(Sent(159).back(), Bytes({1, 2, 1, 0, 0, 0}));
    EXPECT_EQ(values.Values("static_show_mtx_processing"), std::vector<std::wstring>{});
    EXPECT_TRUE(launcher.opened.empty());
    EXPECT_TRUE(steam.overlayPages.empty());
}

TEST_F(StoreManagerTest, WithoutTheSteamOverlayTheWebStoreOpensAndNothingIsSent)
{
    driver.Text("BuySPButtonClicked", L"60");
    driver.Fire("BuySPEXButtonClicked");
    // The chosen amount ends the bundle code, padded with zeros: 60 becomes 0000060.
    EXPECT_THAT(launcher.opened,
                ElementsAre("https://store.quorvane.invalid/store/space_points?add_bundle=QVSPACEPOINTS0000060",
                            "https://store.quorvane.invalid/store/spex?add_spex=QVSPEX00000000000001"));
    EXPECT_TRUE(packets.Packets().empty());
    EXPECT_EQ(values.Values("static_show_mtx_processing"), std::vector<std::wstring>{});

    driver.Fire("DoSPEXmarketCheck");
    // "/mc SPEX", channel 3, an empty recipient.
    const std::vector<std::vector<uint8_t>> chat = Sent(15);
    ASSERT_EQ(chat.size(), 1u);
    const std::string payload(chat[0].begin(), chat[0].end());
    // Looks for the command anywhere in the payload, so the bytes around it are not checked here.
    EXPECT_NE(payload.find("/mc SPEX"), std::string::npos);
}

TEST_F(StoreManagerTest, TheSpexBlockStoreButtonAndOffersFollowTheServer)
{
    ServerFeaturesHigh = 0;
    Tick();
    EXPECT_EQ(Last("static_spex_block_text"), L"Coming Soon");
    EXPECT_EQ(Last("store_button_visible"), L"false");

    ServerFeaturesHigh = (1u << 29) | (1u << 19);
    values.Clear();
    Tick();
    EXPECT_EQ(Last("store_button_visible"), L"true");
    EXPECT_EQ(Last("static_spex_block_text"), L"loading...");
    EXPECT_EQ(Last("static_show_spex_block"), L"<none>");
    // Zero means unavailable, and the colon appears only when a reason is given. A value of 1
    // hides the block.
    manager.SetSpexAvailability(0, "");
    Tick();
    EXPECT_EQ(Last("static_spex_block_text"), L"Unable to purchase SPEX");
    manager.SetSpexAvailability(0, "Region locked");
    Tick();
    EXPECT_EQ(Last("static_spex_block_text"), L"Unable to purchase SPEX: Region locked");
    manager.SetSpexAvailability(1, "");
    Tick();
    EXPECT_EQ(Last("static_show_spex_block"), L"false");

    // 0 then 1: offer 1 shown, offer 0 hidden; an unknown id shows nothing but clears the flag.
    values.Clear();
    manager.AddOffer(0);
    manager.AddOffer(1);
    manager.MarkOffersChanged();
    // The time has not moved since the last Tick, so changed offers are shown without waiting for
    // the next second. The second Update writes nothing, because the first one used up the change
    // mark.
    manager.Update();
    EXPECT_EQ(Last("static_show_offer1"), L"true");
    EXPECT_EQ(Last("static_show_offer0"), L"false");
    EXPECT_EQ(Last("static_show_offerwindow"), L"true");
    values.Clear();
    manager.Update();
    EXPECT_TRUE(values.Log().empty());
}

} // namespace
