/*
 * Drives the store window: it fills the window's bound values from the catalogue and the account,
 * and turns clicks into server messages or web pages. Navigation, paging and search slots change a
 * little state and then call RefreshPage, which redraws from that state. Update repeats the
 * time-dependent parts about once a second, so countdowns, banner and processing boxes move
 * without a click. Buying an item takes two steps: a Buy button copies the item into
 * purchaseItem_, then the confirm button asks and sends its id. Results and offers are stored
 * first and shown by a later Update.
 */
#include "logic/store/store_manager.h"

#include "core/web_store.h"
#include "core/wide_text_rules.h"
#include "net/client_messages/character_messages.h"
#include "net/client_messages/social_messages.h"
#include "net/http/open_url.h"
#include "net/server_globals.h"
#include "platform/steam.h"
#include "services/account_information.h"
#include "services/calendar_clock.h"
#include "services/event_lines.h"
#include "services/message_box.h"
#include "services/steam_services.h"

#include <glog/logging.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <optional>

namespace gamestore
{
namespace
{

// Each row pairs the slot name the window uses with the member that serves it. The list is passed
// as a macro to QVGUI_SLOT_TABLE, so a new slot needs a row here, and each row but the last must
// end in a backslash.
#define STORE_MANAGER_SLOTS(SLOT)                                                                            \
    SLOT(OnInitStore, &StoreManager::OnInitStore)                                                            \
    SLOT(ShowHome, &StoreManager::ShowHome)                                                                  \
    SLOT(ShowPromotions, &StoreManager::ShowPromotions)                                                      \
    SLOT(ShowSkins, &StoreManager::ShowSkins)                                                                \
    SLOT(ShowUnlocks, &StoreManager::ShowUnlocks)                                                            \
    SLOT(ShowBoosts, &StoreManager::ShowBoosts)                                                              \
    SLOT(ShowUtilities, &StoreManager::ShowUtilities)                                                        \
    SLOT(ShowLoyalty, &StoreManager::ShowLoyalty)                                                            \
    SLOT(DoSPEXmarketCheck, &StoreManager::DoSPEXmarketCheck)                                                \
    SLOT(PopItemsNextPage, &StoreManager::PopItemsNextPage)                                                  \
    SLOT(PopItemsPrevPage, &StoreManager::PopItemsPrevPage)                                                  \
    SLOT(ListItemsNextPage, &StoreManager::ListItemsNextPage)                                                \
    SLOT(ListItemsPrevPage, &StoreManager::ListItemsPrevPage)                                                \
    SLOT(FeaturedItemNext, &StoreManager::FeaturedItemNext)                                                  \
    SLOT(FeaturedItemPrev, &StoreManager::FeaturedItemPrev)                                                  \
    SLOT(FeaturedItemPause, &StoreManager::FeaturedItemPause)                                                \
    SLOT(StoreSearchChanged, &StoreManager::StoreSearchChanged)                                              \
    SLOT(BuyButtonClicked, &StoreManager::BuyButtonClicked)                                                  \
    SLOT(BuySPButtonClicked, &StoreManager::BuySPButtonClicked)                                              \
    SLOT(BuySubscriptionButtonClicked, &StoreManager::BuySubscriptionButtonClicked)                          \
    SLOT(BuySPEXButtonClicked, &StoreManager::BuySPEXButtonClicked)                                          \
    SLOT(BuyConfirmButtonClicked, &StoreManager::BuyConfirmButtonClicked)                                    \
    SLOT(ClickedOffer0, &StoreManager::ClickedOffer0)                                                        \
    SLOT(ClickedOffer1, &StoreManager::ClickedOffer1)
QVGUI_SLOT_TABLE(kStoreSlots, STORE_MANAGER_SLOTS)

using enum qvgui::ValueKind;

// The ten values of an item slot, after the slot's prefix.
constexpr qvgui::BoundValueName kSlotSuffixes[] = {
    {"name", Text},     {"icon", Text},           {"desc", Text},   {"cost", Text},     {"visible", Flag},
    {"saletext", Text}, {"undiscount_cost", Text}, {"onsale", Flag}, {"saletime", Text}, {"onsaletimed", Flag},
};

// The store's values in their order; the generated slot names live as long as the program.
class StoreValueTable
{
public:
    // Entries written without a kind take the default kind of BoundValueName. The names must match
    // the strings passed to EmitText and EmitFlag below, because both sides are plain text and the
    // compiler cannot compare them.
    StoreValueTable()
    {
        Add({{"store_button_visible", Flag},
             {"static_current_space_points"},
             {"static_sub_time_remaining"},
             {"static_sub_time_remaining_tooltip"},
             {"static_showhome", Flag},
             {"static_showskins", Flag},
             {"static_showitemlist", Flag},
             {"static_feature_item1_title"},
             {"static_feature_item1_tagline"},
             {"static_feature_item1_image"},
             {"static_feature_item1_saletime_visible", Flag},
             {"static_feature_item1_saletime"},
             {"static_feature_item1_discount_visible", Flag},
             {"static_feature_item1_discount"},
             {"static_feature_item1_cornerflag_visible", Flag},
             {"static_feature_item1_cornerflagimage"},
             {"static_feature_item1_bannerimage"},
             {"static_feature_item1_bannerRotationPercent"},
             {"static_home_button_image"},
             {"static_promotions_button_image"},
             {"static_skins_button_image"},
             {"static_unlocks_button_image"},
             {"static_boosts_button_image"},
             {"static_utilities_button_image"},
             {"static_loyalty_button_image"}});
        // Yields names such as static_popularitems1_name, the same spelling BuildPopularRow
        // composes when it fills the slots.
        AddSlots("static_popularitems", StoreManager::kPopularSlots);
        Add({{"static_popularitemsnext_visible", Flag},
             {"static_popularitemsprev_visible", Flag},
             {"static_popularitems_pagenumber"},
             {"static_advert_image"}});
        AddSlots("static_itemlist_item", StoreManager::kListSlots);
        Add({{"static_itemlist_itemnext_visible", Flag},
             {"static_itemlist_itemprev_visible", Flag},
             {"static_itemlist_item_pagenumber"},
             {"static_purchaseitem_name"},
             {"static_purchaseitem_icon"},
             {"static_purchaseitem_desc"},
             {"static_purchaseitem_cost"},
             {"static_purchaseitem_saletext"},
             {"static_purchaseitem_undiscount_cost"},
             {"static_purchaseitem_onsale", Flag},
             {"static_purchaseitem_saletime"},
             {"static_purchaseitem_onsaletimed", Flag},
             {"static_show_sub_processing", Flag},
             {"static_sub_processing_text"},
             {"static_show_mtx_processing", Flag},
             {"static_mtx_processing_text"},
             {"static_show_spex_block", Flag},
             {"static_spex_block_text"},
             {"static_show_offerwindow", Flag},
             {"static_show_offer0", Flag},
             {"static_show_offer1", Flag}});
    }

    // The span looks into values_, so it stays valid only while this table lives and nothing more
    // is added.
    std::span<const qvgui::BoundValueName> Values() const { return values_; }

private:
    void Add(std::initializer_list<qvgui::BoundValueName> values)
    {
        for (const qvgui::BoundValueName& value : values)
            Add(std::string(value.name), value.kind);
    }
    // Stores the text first, then a view of the stored copy. The order matters: a view of the
    // parameter would dangle as soon as the function returns.
    void Add(std::string name, qvgui::ValueKind kind)
    {
        names_.push_back(std::move(name));
        values_.push_back({names_.back(), kind});
    }
    // prefix + k + "_" + each suffix, k from 1.
    void AddSlots(const std::string& prefix, int32_t count)
    {
        // Ten values per slot: for k = 2 and the prefix static_itemlist_item the first is
        // static_itemlist_item2_name and the last static_itemlist_item2_onsaletimed.
        for (int32_t k = 1; k <= count; ++k)
            for (const qvgui::BoundValueName& suffix : kSlotSuffixes)
                Add(prefix + std::to_string(k) + "_" + std::string(suffix.name), suffix.kind);
    }

    // A deque, because push_back leaves references to its existing elements valid. A vector would
    // move its strings when it grows, and the views in values_ would then point at freed or moved
    // text. For the same reason a copy of the table would still look into the original's names.
    std::deque<std::string> names_;
    std::vector<qvgui::BoundValueName> values_;
};

// Both statics are built on the first call. The table has to come first, since the declaration
// takes a span into it, and reverse destruction order keeps the table alive longer than the
// declaration.
const qvgui::WindowDeclaration& StoreWindow()
{
    static const StoreValueTable table;
    static const qvgui::WindowDeclaration declaration{managers::StoreManager::kName, kStoreSlots, table.Values()};
    return declaration;
}

constexpr const char* kLoading = "loading...";
// Also posted for a bad slot of the item list, although the text speaks of popular items.
constexpr const char* kInvalidIndex = "Invalid popular item index:";
constexpr const char* kStoreImages = "UI/Images/Store/";
// Compared with a strict "greater than": a result stamped 100 is still shown at 102 and cleared at
// 103.
constexpr int64_t kResultShownSeconds = 2;
// This bit and kSpexBit are tested against ServerFeaturesHigh, so the server can turn the store
// button and the SPEX purchase on or off while the window exists.
constexpr uint32_t kStoreButtonBit = 1u << 29;
constexpr uint32_t kSpexBit = 1u << 19;
constexpr uint8_t kMtxKind = 1;
constexpr uint8_t kMtxSpacePoints = 1;
constexpr uint8_t kMtxSpex = 2;
constexpr uint8_t kMarketCheckChannel = 3;

// One offer of subscription time. The button's tag selects the row, spacePoints is what is sent,
// and days appears only in the question put to the player.
struct Conversion
{
    const char* tag;
    int32_t spacePoints;
    int32_t days;
};
constexpr Conversion kSubscriptionConversions[] = {{"20", 20, 30}, {"40", 40, 60}, {"60", 60, 90}, {"80", 80, 120}};
// The bundle buttons carry these amounts as decimal text; a tag that matches none of them is
// ignored.
constexpr int32_t kSpacePointBundles[] = {20, 60, 120, 240};

// Indexed by page number minus one, like kNavigationValues. The two arrays and the page constants
// from kHomePage to kLoyaltyPage must keep the same order, or a button gets another page's
// picture.
const char* const kNavigationImages[] = {"navigate_home",   "navigate_promotions", "navigate_skins",
                                         "navigate_unlocks", "navigate_boosts",     "navigate_utilities",
                                         "navigate_loyalty"};
const char* const kNavigationValues[] = {"static_home_button_image",      "static_promotions_button_image",
                                         "static_skins_button_image",     "static_unlocks_button_image",
                                         "static_boosts_button_image",    "static_utilities_button_image",
                                         "static_loyalty_button_image"};

// The slot number of a Buy tag after its prefix: one to four decimal digits and nothing else.
std::optional<int32_t> SlotNumber(const std::string& tag, size_t prefixLength)
{
    // For "popi12" and a prefix length of 4 this leaves "12". Callers have already matched the
    // prefix, so substr cannot start past the end.
    const std::string digits = tag.substr(prefixLength);
    if (digits.empty() || digits.size() > 4 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // At most four digits reach this point, so stoi can neither throw nor overflow. Zero is
    // accepted here; the range check is the caller's.
    return std::stoi(digits);
}

int32_t PagesFor(size_t items, int32_t perPage)
{
    // Rounds up: 15 items at 4 per page give (15 + 3) / 4 = 4 pages. An empty list still counts as
    // one page, so the label reads "Page 1/1" and not "Page 1/0".
    return std::max<int32_t>(1, static_cast<int32_t>((items + perPage - 1) / perPage));
}

// Any answer other than Yes counts as a refusal, including closing the box some other way. Other
// handlers may run while the box is open, so callers must not rely on member state read before the
// call.
bool ConfirmedWithYes(const std::string& question)
{
    return ShowMessageBox({.text = WidenBytes(question), .caption = L"", .buttons = kMessageBoxYes | kMessageBoxNo}) ==
           kMessageBoxAnsweredYes;
}

bool SteamOverlayEnabled()
{
    // Without the utilities interface the overlay counts as disabled, which sends the buy buttons
    // to the web store.
    platform::SteamUtils* utils = platform::ActiveSteam().Utils();
    return utils != nullptr && utils->IsOverlayEnabled();
}

} // namespace

const qvgui::WindowDeclaration& StoreManager::Window()
{
    return StoreWindow();
}

// The catalogue is built once, here, and is not rebuilt by OnInitStore. Sales that end later are
// handled by passing the current time to the price and sale queries.
StoreManager::StoreManager(qvgui::BindingRegistry& registry) : kit_(registry, StoreWindow(), this)
{
    nextRotationTime_ = CalendarSeconds() + kBannerSeconds;
    BuildStoreCatalogue(catalogue_, featured_, CalendarSeconds());
}

StoreManager::~StoreManager()
{
    // The logic manager may already be gone at shutdown; then there is no registration left to
    // remove.
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

void StoreManager::EmitText(std::string_view name, const std::string& narrow)
{
    kit_.EmitText(name, irr::core::stringw(WidenBytes(narrow).c_str()));
}

// Puts the window back to the first page of the home view. The search text, the banner's position
// and the chosen purchase item are left as they were.
void StoreManager::OnInitStore()
{
    for (const char* name :
         {"static_current_space_points", "static_sub_time_remaining", "static_sub_time_remaining_tooltip"})
        EmitText(name, kLoading);
    pageKind_ = kHomePage;
    popularPage_ = 0;
    listPage_ = 0;
    nextRotationTime_ = CalendarSeconds() + kBannerSeconds;
    for (ProcessingRecord* record : {&subscriptionProcessing_, &spacePointsProcessing_})
    {
        record->startTime = 0;
        record->resultTime = 0;
    }
    // Zero lets the next Update pass its once-a-second test at once, even if one already ran
    // within this second.
    lastRefreshTime_ = 0;
    kit_.EmitFlag("static_show_offer0", false);
    kit_.EmitFlag("static_show_offer1", false);
    RefreshPage();
}

// Every page but home draws the shared item list, whose length depends on the page. Its page
// number therefore restarts at zero, since the old one could lie past the new list's end. Home has
// its own counter, popularPage_, which is kept.
void StoreManager::ShowPage(int32_t kind)
{
    pageKind_ = kind;
    if (kind != kHomePage)
        listPage_ = 0;
    RefreshPage();
}

void StoreManager::PopItemsNextPage()
{
    // Page numbers count from zero: with two pages, page 1 is the last because 1 + 1 < 2 fails. A
    // click at the end only redraws.
    if (popularPage_ + 1 < PopularPageCount())
        ++popularPage_;
    RefreshPage();
}

void StoreManager::PopItemsPrevPage()
{
    if (popularPage_ > 0)
        --popularPage_;
    RefreshPage();
}

void StoreManager::ListItemsNextPage()
{
    if (listPage_ + 1 < ListPageCount())
        ++listPage_;
    RefreshPage();
}

void StoreManager::ListItemsPrevPage()
{
    if (listPage_ > 0)
        --listPage_;
    RefreshPage();
}

void StoreManager::AdvanceFeatured()
{
    // Goes back to the first entry after the last. With no entries the index becomes 0, and
    // BuildFeaturedItem's range check covers that case.
    featuredIndex_ = featuredIndex_ + 1 < static_cast<int32_t>(featured_.size()) ? featuredIndex_ + 1 : 0;
}

void StoreManager::FeaturedItemNext()
{
    AdvanceFeatured();
    RefreshPage();
    nextRotationTime_ = CalendarSeconds() + kBannerSeconds;
}

void StoreManager::FeaturedItemPrev()
{
    // Stepping back from the first entry first sets the index to the size, so the decrement lands
    // on the last: with six entries 0 becomes 6, then 5. With no entries the result is -1, which
    // the readers of the index reject.
    if (featuredIndex_ <= 0)
        featuredIndex_ = static_cast<int32_t>(featured_.size());
    --featuredIndex_;
    RefreshPage();
    nextRotationTime_ = CalendarSeconds() + kBannerSeconds;
}

// Does not stop the rotation; it gives the current entry a fresh full interval. The time is set
// before the redraw so that the progress value is emitted from its start again.
void StoreManager::FeaturedItemPause()
{
    nextRotationTime_ = CalendarSeconds() + kBannerSeconds;
    RefreshPage();
}

void StoreManager::StoreSearchChanged(const irr::core::stringw& text)
{
    std::string search = NarrowToLowBytes(std::wstring(text.c_str(), text.size()));
    // FilterItems compares against upper-cased names, so the text has to be upper-cased here. Only
    // a to z are changed; other bytes pass through.
    for (char& c : search)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    searchText_ = search;
    // A narrower search can have fewer pages than the one before, so the row starts again at its
    // first page. The search applies to the popular row; the item list ignores it.
    popularPage_ = 0;
    RefreshPage();
}

void StoreManager::Update()
{
    const int64_t now = CalendarSeconds();
    // Calendar time has whole seconds, so this limits the redraw to once per second however often
    // Update runs.
    if (now > lastRefreshTime_)
    {
        if (pageKind_ == kHomePage)
        {
            BuildFeaturedItem();
            BuildPopularRow();
        }
        else if (pageKind_ == kPromotionsPage || pageKind_ == kUnlocksPage || pageKind_ == kUtilitiesPage)
        {
            BuildItemList();
        }
        // Runs whatever page is shown, so the chosen item's price and countdown follow the end of
        // its sale while the purchase window is open.
        BuildPurchaseItem();
        lastRefreshTime_ = now;
        kit_.EmitFlag("store_button_visible", (ServerFeaturesHigh.load() & kStoreButtonBit) != 0);
        UpdateProcessingIndicators();
        UpdateSpexBlock();
    }
    // Outside the once-a-second block, so a new offer appears on the next Update; without a change
    // the call returns at once.
    ShowOffers();
}

void StoreManager::RefreshPage()
{
    ShowNavigation();
    FormatTimeRemaining();
    // A page kind outside promotions to loyalty falls back to the home view, so one of the two
    // views is always shown.
    const bool home = pageKind_ < kPromotionsPage || pageKind_ > kLoyaltyPage;
    kit_.EmitFlag("static_showhome", home);
    // The skins page is drawn by the ordinary item list, so this view stays hidden.
    kit_.EmitFlag("static_showskins", false);
    kit_.EmitFlag("static_showitemlist", !home);
    if (home)
        BuildHomePage();
    else
        BuildItemList();
}

void StoreManager::FormatTimeRemaining()
{
    EmitText("static_current_space_points", std::to_string(Account.spacePoints));
    const int32_t days = Account.subscriptionDaysLeft;
    // 0 or fewer days read "Inactive", 1 reads "1 Day Remaining" and 2 reads "2 Days Remaining".
    EmitText("static_sub_time_remaining",
             days <= 0 ? std::string("Inactive")
                       : std::to_string(days) + (days < 2 ? " Day" : " Days") + " Remaining");
}

// Emits all seven buttons each time, so the previously active one loses its "_p" picture. On the
// home page the first value becomes UI/Images/Store/navigate_home_p.png. The loop relies on the
// page constants being consecutive and starting at 1.
void StoreManager::ShowNavigation()
{
    for (int32_t page = kHomePage; page <= kLoyaltyPage; ++page)
        EmitText(kNavigationValues[page - 1], std::string(kStoreImages) + kNavigationImages[page - 1] +
                                                  (page == pageKind_ ? "_p" : "") + ".png");
}

void StoreManager::BuildHomePage()
{
    BuildFeaturedItem();
    BuildPopularRow();
    EmitText("static_advert_image", std::string(kStoreImages) + "advert1.png");
}

void StoreManager::BuildFeaturedItem()
{
    const int64_t now = CalendarSeconds();
    // The banner turns while being drawn, so it stands still on other pages. After a long absence
    // it moves one entry, not several, because the next time is counted from now and not from the
    // missed one.
    if (now >= nextRotationTime_)
    {
        AdvanceFeatured();
        nextRotationTime_ = now + kBannerSeconds;
    }
    // The elapsed share of the interval: 0 right after a change, 0.25 when three quarters of the
    // time remain. The rotation above must come first, or an overdue time would give a value of 1
    // or more.
    const double rotation =
        1.0 - static_cast<double>(nextRotationTime_ - now) / static_cast<double>(kBannerSeconds);
    if (featuredIndex_ < 0 || featuredIndex_ >= static_cast<int32_t>(featured_.size()))
        return;
    const FeaturedStoreItem& entry = featured_[featuredIndex_];
    EmitText("static_feature_item1_title", entry.title);
    EmitText("static_feature_item1_tagline", entry.tagline);
    EmitText("static_feature_item1_image", ItemIconPath(entry));
    kit_.EmitFlag("static_feature_item1_saletime_visible", IsTimedSale(entry, now));
    EmitText("static_feature_item1_saletime", FormatSaleTimeLeft(entry, now, false));
    kit_.EmitFlag("static_feature_item1_discount_visible", IsOnSale(entry, now));
    EmitText("static_feature_item1_discount", DiscountText(entry, now));
    // The "new" flag wins over the discount flag when an entry qualifies for both. An empty name
    // means no flag, and the two lines below then hide it and clear its picture.
    const char* cornerFlag = entry.isNew ? "cornerflag_new.png" : IsOnSale(entry, now) ? "cornerflag_discount.png" : "";
    kit_.EmitFlag("static_feature_item1_cornerflag_visible", *cornerFlag != '\0');
    EmitText("static_feature_item1_cornerflagimage", *cornerFlag != '\0' ? kStoreImages + std::string(cornerFlag) : "");
    EmitText("static_feature_item1_bannerimage", std::string(kStoreImages) + "banner_backgrounds/store_banner_" +
                                                     std::to_string(entry.banner) + ".png");
    char fraction[64];
    // The value is bound as text; "%f" writes six decimals, for example 0.250000.
    std::snprintf(fraction, sizeof fraction, "%f", rotation);
    EmitText("static_feature_item1_bannerRotationPercent", fraction);
}

// Draws one slot of either the popular row or the item list. The prefix already holds the slot
// number and the trailing underscore, and index counts from zero through the whole source, not the
// page.
void StoreManager::FillSlot(const std::string& prefix, const std::vector<StoreItem>& source, size_t index,
                            int64_t now)
{
    // Slots past the end, as on a partly filled last page, are just hidden. Their other values
    // keep the old item's texts, which the next filled item overwrites.
    if (index >= source.size())
    {
        kit_.EmitFlag(prefix + "visible", false);
        return;
    }
    const StoreItem& item = source[index];
    EmitText(prefix + "name", item.name);
    EmitText(prefix + "icon", ItemIconPath(item));
    EmitText(prefix + "desc", item.shortText);
    EmitText(prefix + "cost", DiscountedCostText(item, now));
    EmitText(prefix + "undiscount_cost", CostText(item));
    EmitText(prefix + "saletext", DiscountText(item, now));
    kit_.EmitFlag(prefix + "onsale", IsOnSale(item, now));
    // Slots show the bare time, while the banner and the purchase window pass false and get the
    // "TIME LEFT" line as well.
    EmitText(prefix + "saletime", FormatSaleTimeLeft(item, now, true));
    kit_.EmitFlag(prefix + "onsaletimed", IsTimedSale(item, now));
    // Set last, after the texts, so a slot that was hidden does not appear with the previous
    // item's values.
    kit_.EmitFlag(prefix + "visible", true);
}

void StoreManager::BuildPopularRow()
{
    const int64_t now = CalendarSeconds();
    const std::vector<StoreItem> items = GetPopularItems();
    // Slot k shows item first + k - 1, so slot 1 of page 0 is item 0. BuyButtonClicked uses the
    // same arithmetic to find the clicked item; the two must change together.
    const size_t first = static_cast<size_t>(popularPage_) * kPopularSlots;
    for (int32_t k = 1; k <= kPopularSlots; ++k)
        FillSlot("static_popularitems" + std::to_string(k) + "_", items, first + k - 1, now);
    const int32_t pages = PopularPageCount();
    kit_.EmitFlag("static_popularitemsnext_visible", popularPage_ + 1 < pages);
    kit_.EmitFlag("static_popularitemsprev_visible", popularPage_ > 0);
    EmitText("static_popularitems_pagenumber",
             "Page " + std::to_string(popularPage_ + 1) + "/" + std::to_string(pages));
}

void StoreManager::BuildItemList()
{
    const int64_t now = CalendarSeconds();
    const std::vector<StoreItem> items = GetListedItems();
    const size_t first = static_cast<size_t>(listPage_) * kListSlots;
    for (int32_t k = 1; k <= kListSlots; ++k)
        FillSlot("static_itemlist_item" + std::to_string(k) + "_", items, first + k - 1, now);
    const int32_t pages = ListPageCount();
    kit_.EmitFlag("static_itemlist_itemnext_visible", listPage_ + 1 < pages);
    kit_.EmitFlag("static_itemlist_itemprev_visible", listPage_ > 0);
    EmitText("static_itemlist_item_pagenumber", "Page " + std::to_string(listPage_ + 1) + "/" + std::to_string(pages));
}

// Without a search this is the whole catalogue in its own order; no popularity is measured.
// Drawing, page counting and buying all call it, which keeps their numbering the same.
std::vector<StoreItem> StoreManager::GetPopularItems() const
{
    if (searchText_.empty())
        return catalogue_;
    return FilterItems(catalogue_, kAllCategories, false, searchText_, CalendarSeconds());
}

// Turns the page into a filter. Boosts and utilities share category 4, and the loyalty page takes
// the default case, which lists the whole catalogue.
std::vector<StoreItem> StoreManager::GetListedItems() const
{
    int32_t category = kAllCategories;
    bool onSaleOnly = false;
    switch (pageKind_)
    {
    case kHomePage:
    case kPromotionsPage:
        onSaleOnly = true;
        break;
    case kSkinsPage:
        category = 2;
        break;
    case kUnlocksPage:
        category = 3;
        break;
    case kBoostsPage:
    case kUtilitiesPage:
        category = 4;
        break;
    default:
        break;
    }
    return FilterItems(catalogue_, category, onSaleOnly, "", CalendarSeconds());
}

int32_t StoreManager::PopularPageCount() const
{
    return PagesFor(GetPopularItems().size(), kPopularSlots);
}

int32_t StoreManager::ListPageCount() const
{
    return PagesFor(GetListedItems().size(), kListSlots);
}

// Tags come in three forms: "popi" or "i_item" followed by a slot number counted from 1, and
// "feat" for the banner. The chosen record is only copied and shown here; nothing is sent until
// BuyConfirmButtonClicked.
void StoreManager::BuyButtonClicked(const irr::core::stringw& wideTag)
{
    const std::string tag = NarrowToLowBytes(std::wstring(wideTag.c_str(), wideTag.size()));
    std::vector<StoreItem> source;
    std::optional<int32_t> slot;
    int32_t firstOfPage = 0;
    if (tag.starts_with("popi"))
    {
        slot = SlotNumber(tag, 4);
        source = GetPopularItems();
        firstOfPage = popularPage_ * kPopularSlots;
    }
    else if (tag == "feat")
    {
        if (featuredIndex_ < 0 || featuredIndex_ >= static_cast<int32_t>(featured_.size()))
        {
            LOG(WARNING) << "Store: the banner's Buy button names no featured item (index " << featuredIndex_ << ")";
            return;
        }
        // Keeps just the StoreItem part of the entry. Being a copy, the choice does not change
        // when the banner moves on.
        purchaseItem_ = static_cast<const StoreItem&>(featured_[featuredIndex_]);
        BuildPurchaseItem();
        return;
    }
    else if (tag.starts_with("i_item"))
    {
        slot = SlotNumber(tag, 6);
        source = GetListedItems();
        firstOfPage = listPage_ * kListSlots;
    }
    // Empty both for an unknown prefix and for a known prefix without a proper number.
    if (!slot)
    {
        LOG(WARNING) << "Store: Buy button tag \"" << NarrowForLog(std::wstring(wideTag.c_str())) << "\" names no item";
        return;
    }
    // "popi3" on the first page gives 0 + 3 - 1 = 2, the third item. "popi0" there gives -1, which
    // the check below rejects.
    const int64_t index = static_cast<int64_t>(firstOfPage) + *slot - 1;
    if (index < 0 || index >= static_cast<int64_t>(source.size()))
    {
        PostEventWarning(L"%hs", (kInvalidIndex + std::to_string(index)).c_str());
        return;
    }
    purchaseItem_ = source[static_cast<size_t>(index)];
    BuildPurchaseItem();
}

void StoreManager::BuildPurchaseItem()
{
    // A negative id means nothing has been chosen yet. Update calls this every second, so that is
    // an ordinary state and not an error.
    if (purchaseItem_.id < 0)
        return;
    const int64_t now = CalendarSeconds();
    EmitText("static_purchaseitem_name", purchaseItem_.name);
    EmitText("static_purchaseitem_icon", ItemIconPath(purchaseItem_));
    EmitText("static_purchaseitem_desc", purchaseItem_.longText);
    EmitText("static_purchaseitem_cost", DiscountedCostText(purchaseItem_, now));
    EmitText("static_purchaseitem_undiscount_cost", CostText(purchaseItem_));
    EmitText("static_purchaseitem_saletext", DiscountText(purchaseItem_, now));
    kit_.EmitFlag("static_purchaseitem_onsale", IsOnSale(purchaseItem_, now));
    EmitText("static_purchaseitem_saletime", FormatSaleTimeLeft(purchaseItem_, now, false));
    kit_.EmitFlag("static_purchaseitem_onsaletimed", IsTimedSale(purchaseItem_, now));
}

void StoreManager::BuyConfirmButtonClicked()
{
    // Nothing is chosen yet: no question about an unknown item, nothing to send.
    if (purchaseItem_.id < 0)
    {
        LOG(INFO) << "Store: Buy confirmed before an item was chosen; nothing is bought";
        return;
    }
    // The amount is worked out at this moment for the question only; the message sent afterwards
    // carries the item id and no price.
    const std::string question = "Are you sure you want to spend " +
                                 DiscountedCostText(purchaseItem_, CalendarSeconds()) + " SP on " +
                                 purchaseItem_.name + "? All purchases are final.";
    if (!ConfirmedWithYes(question))
        return;
    // The box ran the main loop: the item is read now that it closed.
    if (purchaseItem_.id >= 0)
        CSMGameStorePurchase(purchaseItem_.id).Send();
}

void StoreManager::BuySubscriptionButtonClicked(const irr::core::stringw& wideTag)
{
    const std::string tag = NarrowToLowBytes(std::wstring(wideTag.c_str(), wideTag.size()));
    const auto conversion = std::find_if(std::begin(kSubscriptionConversions), std::end(kSubscriptionConversions),
                                         [&](const Conversion& row) { return tag == row.tag; });
    if (conversion == std::end(kSubscriptionConversions))
        return;
    if (!ConfirmedWithYes("Are you sure you want to convert " + std::to_string(conversion->spacePoints) +
                          " Space Points to " + std::to_string(conversion->days) + " days of subscription?"))
        return;
    CSMBuySubscription(conversion->spacePoints).Send();
    // Taken after the box has closed, so the dots count from the sending and not from the click.
    // The direct call below shows the box without waiting for the next Update.
    subscriptionProcessing_.startTime = CalendarSeconds();
    UpdateProcessingIndicators();
}

void StoreManager::BuySPButtonClicked(const irr::core::stringw& wideTag)
{
    const std::string tag = NarrowToLowBytes(std::wstring(wideTag.c_str(), wideTag.size()));
    const auto bundle = std::find_if(std::begin(kSpacePointBundles), std::end(kSpacePointBundles),
                                     [&](int32_t points) { return tag == std::to_string(points); });
    if (bundle == std::end(kSpacePointBundles))
        return;
    // With the overlay the purchase is requested through the server and a processing box follows
    // it. Otherwise the browser opens, and no box is started because no request was sent from
    // here.
    if (SteamOverlayEnabled())
    {
        CSMInitiateMTX(kMtxKind, kMtxSpacePoints, *bundle).Send();
        spacePointsProcessing_.startTime = CalendarSeconds();
        UpdateProcessingIndicators();
        return;
    }
    // An empty code still opens the Space Points page, just without a bundle already added.
    const std::string code = SpacePointBundleCode(*bundle);
    OpenUrl(WebStoreAddress() + "/store/space_points" + (code.empty() ? "" : "?add_bundle=" + code));
}

// Unlike the bundles, this starts no processing record, so neither processing box appears for a
// SPEX purchase.
void StoreManager::BuySPEXButtonClicked()
{
    if (IsSteamEnabled() && SteamOverlayEnabled())
    {
        CSMInitiateMTX(kMtxKind, kMtxSpex, 1).Send();
        return;
    }
    OpenUrl(WebStoreAddress() + "/store/spex?add_spex=" + SpexProductCode());
}

// Sends a text command and returns. The state that UpdateSpexBlock shows is set separately through
// SetSpexAvailability.
void StoreManager::DoSPEXmarketCheck()
{
    CSMtextmessage("/mc SPEX", kMarketCheckChannel, "").Send();
}

void StoreManager::RedeemOffer(uint16_t offer)
{
    const char* what = offer == 0 ? "this offer" : "this starter pack";
    if (!ConfirmedWithYes(std::string("Are you sure you want to redeem ") + what +
                          "? Once redeemed on this account, you will not be able to redeem it again."))
        return;
    CSMRedeemSteamOffer(offer).Send();
    // The offer is hidden as soon as the request is sent, without waiting for an answer.
    // ShowOffers brings the window back only when offersChanged_ is set again.
    kit_.EmitFlag(offer == 0 ? "static_show_offer0" : "static_show_offer1", false);
    kit_.EmitFlag("static_show_offerwindow", false);
}

// A record is idle with startTime 0, waiting with a startTime and no resultTime, and finished once
// resultTime is set. A result that arrives while the record is idle is not displayed, because the
// box needs a startTime.
void StoreManager::UpdateProcessingBox(ProcessingRecord& record, std::string_view showValue,
                                       std::string_view textValue, int64_t now)
{
    // Expiry is handled first so that the same call hides the box and then leaves through the idle
    // test below.
    if (record.resultTime > 0 && now - record.resultTime > kResultShownSeconds)
    {
        record.startTime = 0;
        record.resultTime = 0;
        kit_.EmitFlag(showValue, false);
    }
    if (record.startTime <= 0)
        return;
    kit_.EmitFlag(showValue, true);
    // The dots run from none to three: started at 100, the text has three dots at 103 and none at
    // 104.
    EmitText(textValue, record.resultTime > 0
                            ? record.resultText
                            : "Processing" + std::string(static_cast<size_t>((now - record.startTime) % 4), '.'));
}

void StoreManager::UpdateProcessingIndicators()
{
    const int64_t now = CalendarSeconds();
    UpdateProcessingBox(spacePointsProcessing_, "static_show_mtx_processing", "static_mtx_processing_text", now);
    UpdateProcessingBox(subscriptionProcessing_, "static_show_sub_processing", "static_sub_processing_text", now);
}

// Stores the result and emits nothing; the next indicator update replaces the dots with the text.
// The time must be in calendar seconds, as it is compared with CalendarSeconds, and 0 would read
// as "no result yet".
void StoreManager::SetLastSubscriptionResult(std::time_t when, const std::string& text)
{
    subscriptionProcessing_.resultTime = when;
    subscriptionProcessing_.resultText = text;
}

// Belongs to the Space Points bundles and their mtx box, not to catalogue items bought through
// BuyConfirmButtonClicked.
void StoreManager::SetLastPurchaseResult(std::time_t when, const std::string& text)
{
    spacePointsProcessing_.resultTime = when;
    spacePointsProcessing_.resultText = text;
}

// A positive availability lifts the block, zero blocks with the reason, and a negative value means
// the answer is still pending.
void StoreManager::SetSpexAvailability(int32_t availability, const std::string& reason)
{
    spexState_ = availability;
    spexReason_ = reason;
}

void StoreManager::UpdateSpexBlock()
{
    // The server's feature bit comes before the stored state: while it is off, the block reads
    // "Coming Soon" even if SPEX was reported available.
    if ((ServerFeaturesHigh.load() & kSpexBit) == 0)
    {
        kit_.EmitFlag("static_show_spex_block", true);
        EmitText("static_spex_block_text", "Coming Soon");
    }
    else if (spexState_ > 0)
    {
        kit_.EmitFlag("static_show_spex_block", false);
    }
    else if (spexState_ < 0)
    {
        // Changes the text only; whether the block is visible stays as the last other branch left
        // it.
        EmitText("static_spex_block_text", kLoading);
    }
    else
    {
        kit_.EmitFlag("static_show_spex_block", true);
        // A reason is added after a colon, and an empty one leaves the plain sentence without it.
        EmitText("static_spex_block_text",
                 "Unable to purchase SPEX" + (spexReason_.empty() ? std::string() : ": " + spexReason_));
    }
}

void StoreManager::ShowOffers()
{
    if (!offersChanged_)
        return;
    for (uint16_t offer : offers_)
    {
        // Only offers 0 and 1 have a view in the window; other numbers are passed over and do not
        // open it.
        if (offer > 1)
            continue;
        kit_.EmitFlag("static_show_offerwindow", true);
        // Showing one offer hides the other, so with both in the list the later one stays visible:
        // {0, 1} ends with offer 1.
        kit_.EmitFlag(offer == 0 ? "static_show_offer0" : "static_show_offer1", true);
        kit_.EmitFlag(offer == 0 ? "static_show_offer1" : "static_show_offer0", false);
    }
    offersChanged_ = false;
}

// Gives the caller ownership through the ILogicHandler interface, so it can create the store
// without knowing the concrete class. The registry is passed on to the manager's binding kit.
std::unique_ptr<ILogicHandler> CreateStoreManager(qvgui::BindingRegistry& registry)
{
    return std::make_unique<StoreManager>(registry);
}

} // namespace gamestore
