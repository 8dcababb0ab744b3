// The in-game store's manager: the catalogue and the server's store data, the seven pages (home with its
// rotating banner, popular row and search; six item lists of nine), the purchases and their "Processing"
// boxes. It drives the store dialog only through its named slots and bound values under "StoreManager".
// Every time is calendar seconds (services/calendar_clock.h), so tests set the clock.
#pragma once

#include "gui/toolkit/window_kit.h"
#include "logic/store/store_catalogue.h"
#include "managers/store_manager.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace gamestore
{

// A purchase that waits for the server's result: when it went out, when the result came and its text.
struct ProcessingRecord
{
    int64_t startTime = 0;
    int64_t resultTime = 0;
    std::string resultText;
};

enum PageKind : int32_t
{
    kHomePage = 1,
    kPromotionsPage = 2,
    kSkinsPage = 3,
    kUnlocksPage = 4,
    kBoostsPage = 5,
    kUtilitiesPage = 6,
    kLoyaltyPage = 7,
};

class StoreManager final : public managers::StoreManager
{
public:
    static constexpr int64_t kBannerSeconds = 15;
    static constexpr int32_t kPopularSlots = 3;
    static constexpr int32_t kListSlots = 9;

    // Its 24 named slots and 170 bound values.
    static const qvgui::WindowDeclaration& Window();

    explicit StoreManager(qvgui::BindingRegistry& registry);
    ~StoreManager() override;
    StoreManager(const StoreManager&) = delete;
    StoreManager& operator=(const StoreManager&) = delete;

    // Named slots: pages and paging.
    void OnInitStore();
    void ShowHome() { ShowPage(kHomePage); }
    void ShowPromotions() { ShowPage(kPromotionsPage); }
    void ShowSkins() { ShowPage(kSkinsPage); }
    void ShowUnlocks() { ShowPage(kUnlocksPage); }
    void ShowBoosts() { ShowPage(kBoostsPage); }
    void ShowUtilities() { ShowPage(kUtilitiesPage); }
    void ShowLoyalty() { ShowPage(kLoyaltyPage); }
    void PopItemsNextPage();
    void PopItemsPrevPage();
    void ListItemsNextPage();
    void ListItemsPrevPage();
    void FeaturedItemNext();
    void FeaturedItemPrev();
    void FeaturedItemPause();
    void StoreSearchChanged(const irr::core::stringw& text);
    // Named slots: purchases.
    void BuyButtonClicked(const irr::core::stringw& tag);
    void BuyConfirmButtonClicked();
    void BuySubscriptionButtonClicked(const irr::core::stringw& tag);
    void BuySPButtonClicked(const irr::core::stringw& tag);
    void BuySPEXButtonClicked();
    void DoSPEXmarketCheck();
    void ClickedOffer0() { RedeemOffer(0); }
    void ClickedOffer1() { RedeemOffer(1); }

    // Every frame from the main loop: once a second the visible page, the purchase panel, the store button,
    // the processing boxes and the SPEX block; every frame the offers when they changed.
    void Update();
    void RefreshPage();

    // The page builders: they only emit.
    void ShowNavigation();
    void BuildHomePage();
    void BuildFeaturedItem();
    void BuildPopularRow();
    void BuildItemList();
    void BuildPurchaseItem();
    void UpdateProcessingIndicators();
    void UpdateSpexBlock();
    void ShowOffers();

    std::vector<StoreItem> GetPopularItems() const;
    std::vector<StoreItem> GetListedItems() const;
    int32_t PopularPageCount() const;
    int32_t ListPageCount() const;

    // The contract the server messages call.
    void FormatTimeRemaining() override;
    void SetLastSubscriptionResult(std::time_t when, const std::string& text) override;
    void SetLastPurchaseResult(std::time_t when, const std::string& text) override;
    const std::vector<uint16_t>& Offers() const override { return offers_; }
    void AddOffer(uint16_t offerId) override { offers_.push_back(offerId); }
    void MarkOffersChanged() override { offersChanged_ = true; }
    void SetSpexAvailability(int32_t availability, const std::string& reason) override;

    const std::vector<StoreItem>& Catalogue() const { return catalogue_; }
    const std::vector<FeaturedStoreItem>& Featured() const { return featured_; }
    const StoreItem& PurchaseItem() const { return purchaseItem_; }
    int32_t PageKind() const { return pageKind_; }
    int32_t FeaturedIndex() const { return featuredIndex_; }
    int32_t PopularPage() const { return popularPage_; }
    int32_t ListPage() const { return listPage_; }
    const ProcessingRecord& SubscriptionProcessing() const { return subscriptionProcessing_; }
    const ProcessingRecord& SpacePointsProcessing() const { return spacePointsProcessing_; }

private:
    void ShowPage(int32_t kind);
    void AdvanceFeatured();
    void FillSlot(const std::string& prefix, const std::vector<StoreItem>& source, size_t index, int64_t now);
    void UpdateProcessingBox(ProcessingRecord& record, std::string_view showValue, std::string_view textValue,
                             int64_t now);
    void RedeemOffer(uint16_t offer);
    void EmitText(std::string_view name, const std::string& narrow);

    std::vector<StoreItem> catalogue_;
    std::vector<FeaturedStoreItem> featured_;
    int32_t pageKind_ = kHomePage;
    int32_t featuredIndex_ = 0;
    int64_t nextRotationTime_ = 0;
    int32_t popularPage_ = 0;
    int32_t listPage_ = 0;
    // Upper-cased.
    std::string searchText_;
    StoreItem purchaseItem_;
    ProcessingRecord subscriptionProcessing_;
    ProcessingRecord spacePointsProcessing_;
    int32_t spexState_ = -1;
    std::string spexReason_;
    bool offersChanged_ = false;
    std::vector<uint16_t> offers_;
    int64_t lastRefreshTime_ = 0;
    qvgui::WindowKit kit_;
};

// The StoreManager of the registration table.
std::unique_ptr<ILogicHandler> CreateStoreManager(qvgui::BindingRegistry& registry);

} // namespace gamestore
