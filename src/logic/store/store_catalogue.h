// The store's own catalogue: fifteen items with their prices, sale factors and sale ends, six of them also
// on the home page's banner, and the texts shown for a record. The server decides every purchase by item
// id; nothing here is authoritative beyond what the window shows. Times are calendar seconds (since 1970,
// UTC); every query that depends on the time takes "now".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gamestore
{

// Categories of the records: 2 station skins, 3 unlocks and neural boosts, 4 utilities and boosts; 1 or
// less in a filter takes every category.
inline constexpr int32_t kAllCategories = -1;

struct StoreItem
{
    std::string name;
    int32_t id = -1;
    // File name stem of the item's picture.
    std::string imageKey = "default";
    int32_t price = -1;
    // The price factor when the record was built; below 1 is a sale.
    double discount = 1.0;
    std::string shortText;
    std::string longText;
    int32_t category = 1;
    // End of the sale; 0 for an item never on sale.
    int64_t saleEnd = -1;
};

struct FeaturedStoreItem : StoreItem
{
    std::string title;
    std::string tagline;
    // The banner shows the "new" corner flag.
    bool isNew = false;
    // Number of the banner background picture.
    int32_t banner = 1;
};

// Appends the fifteen records and the six featured entries, in their orders.
void BuildStoreCatalogue(std::vector<StoreItem>& catalogue, std::vector<FeaturedStoreItem>& featured, int64_t now);

// Price in Space Points; ids outside 1 to 15 cost 9999999.
int64_t StoreItemPrice(int32_t id);
int64_t StoreItemSaleEnd(int32_t id);
// The sale factor while the id's sale runs, else 1.0.
double StoreItemDiscount(int32_t id, int64_t now);

// A record's discount is below 1 and its sale has not ended.
bool IsOnSale(const StoreItem& item, int64_t now);
// A record's sale has not ended, whatever its discount.
bool IsTimedSale(const StoreItem& item, int64_t now);

std::string ItemIconPath(const StoreItem& item);
std::string CostText(const StoreItem& item);
// The price after the running sale, rounded, never below 1.
std::string DiscountedCostText(const StoreItem& item, int64_t now);
// "20% Off!"; "0% Off!" without a sale.
std::string DiscountText(const StoreItem& item, int64_t now);
// The time left of the sale as [d:][hh:][mm:]ss, never negative; with the prefix "TIME LEFT\r\n" first.
std::string FormatSaleTimeLeft(const StoreItem& item, int64_t now, bool noPrefix);

// The records of the category (every category for 1 or less), only those on sale when asked, whose
// upper-cased name contains the (already upper-cased) search text when one is given; in catalogue order.
std::vector<StoreItem> FilterItems(const std::vector<StoreItem>& catalogue, int32_t category, bool onSaleOnly,
                                   const std::string& search, int64_t now);

} // namespace gamestore
