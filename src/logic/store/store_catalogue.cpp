/*
 * Holds the store's fixed item and featured tables and turns them into StoreItem records, then
 * answers questions about price, discount, time left and filtering for those records.
 * BuildStoreCatalogue runs each table row through BuildRecord, which adds price, discount and sale
 * end from lookups keyed by item id. The text functions for cost and discount look these values up
 * again by id, while the sale checks and FilterItems read the fields stored in the record. Nothing
 * here reads a clock or keeps changing state: the caller passes the time as now, in Unix seconds.
 */
#include "logic/store/store_catalogue.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace gamestore
{
namespace
{

// Returned for an id without a price case. It must fit in 32 bits, because BuildRecord narrows the
// price to int32_t.
constexpr int64_t kUnknownItemPrice = 9999999;
// 2024-06-01 05:00 UTC and 2024-10-01 05:00 UTC.
constexpr int64_t kSpringSaleEnd = 1717218000;
constexpr int64_t kAutumnSaleEnd = 1727758800;

// A row carries no price or sale data. A new item therefore also needs a case in StoreItemPrice,
// or it is listed at kUnknownItemPrice, and a discounted one needs entries in both
// StoreItemSaleEnd and StoreItemDiscount.
struct CatalogueRow
{
    int32_t id;
    const char* name;
    // Bare file name without folder or extension, which ItemIconPath adds; several rows may share
    // one image.
    const char* imageKey;
    // Use 2 or higher: FilterItems treats a requested category of 1 or less as no filter, so a row
    // with such a value could not be picked out by category.
    int32_t category;
    const char* shortText;
    const char* longText;
};

constexpr const char* kSkinShortText = "A station skin item that binds on equip to a single station.";

// In catalogue order.
constexpr CatalogueRow kCatalogue[] = {
    {1, "Augmenter Retrieval Module", "aug_reset", 4, "Unequips augmenters from your ship.",
     "Grants a 'Store: Augmenter Retrieval Module' that lets you unequips augmenters from your ship. The "
     "augmenters will be saved, and will be able to be traded with other players. Augmenters that were "
     "Neurobound before equipping will remain so."},
    {2, "Neurobound Augmenter Retrieval Module", "aug_reset", 4,
     "Unequips augmenters from your ship but they become neurobound.",
     "Grants a 'Store: Neurobound Augmenter Retrieval Module' that lets you unequips augmenters from your ship "
     "but become neurobound. The augmenters will be saved, and will unable be able to be traded with other "
     "players. Augmenters that were Neurobound before equipping will remain so."},
    {3, "Ship Dry-dock Module", "drydock", 4, "Turns your ship back into an item.",
     "Grants a 'Store: Ship Dry-dock Module' that lets you turn your docked ship back into an item. The ship "
     "will be easily transported and traded to other players. Some ships are Neurobound and will not be "
     "tradeable with other players."},
    {4, "Character Slot Unlock", "character_slot", 3, "Add a character slot to your account!",
     "Add a character slot to your account. Allows the creation of a new character on your account. Accounts "
     "are restricted to 7 charecter slots max."},
    {5, "Core Skills Neural Boost", "exp_boost", 3,
     "Boost a character's level to 1000 and core skills to tech 20, Remote Control to 18 and Warp Navigation "
     "to 3!",
     "Level your character to level 1000 and increase Piloting, Weaponry, Shielding, Engine, Radar, Cloaking, "
     "Electrical Engineering, Tractoring, Drone Deployment and Equipment to 20. Will also increase Remote "
     "Control to 18 and Warp Navigation to 3. You need a character of at least level 1000 on your account to "
     "unlock this."},
    {13, "Vorel Degree Neural Boost", "exp_boost", 3,
     "Add some finesse to your game (increase a variety of hard-to-get skills.)",
     "Increase Infinite Knowledge to 20, Advanced Transwarp Navigation and Transwarp Turbocharging to 5, "
     "Astral Injection to 10, Nanotech Plating to 25, and Piracy to 20. Your character needs to be at least "
     "level 1000 to unlock this."},
    {14, "Galaxy Builder Neural Boost", "exp_boost", 3, "Increase station, bot, and drone skills.",
     "Increase Station Management to 20, Combat Bot Tweaking to 30, Station Tweaking to 18, Programming to 60, "
     "and Drone Research, Bot Research and Station Research to 5. Your character needs to be at least level "
     "1000 to unlock this."},
    {15, "Master Neural Boost", "exp_boost", 3,
     "Supercharge your game (level up to 1000 and increase a wide variety of useful skills.)",
     "Level your character up to level 1000 and gain all the skills from the Core Skills, Galaxy Builder, and "
     "Vorel Degree Neural Boost. You need a character of at least level 1000 on your account to unlock this."},
    {6, "Items Teleporter 3 Days", "item_teleporter", 4, "An Items Teleporter that lasts for 3 days!",
     "Grants Items Teleporter that lasts for 3 days! The timer starts from time of purchase."},
    {7, "Crate of 3 Minor XP Tweaks", "exp_boost", 4, "3 Minor XP Tweaks that grant 25% Experience for 2 hours!",
     "Grants a neurobound 'Crate of 3 Minor XP Tweaks' that grant 25% experience for 2 hours!"},
    {8, "Crate of 3 Major XP Tweaks", "exp_boost", 4,
     "3 Major XP Tweaks in a crate that grant 50% Experience for 2 hours!",
     "Grants a neurobound 'Crate of 3 Major XP Tweaks' that grant 50% Experience for 2 hours!"},
    {9, "Mycelium Station Skin", "mycelium_station", 2, kSkinShortText,
     "Grants a Mycelium Station Skin item that binds on equip to a single station."},
    {10, "Industrial Shell Station Skin", "industrial_station", 2, kSkinShortText,
     "Grants a Industrial Shell Station Skin item that binds on equip to a single station."},
    {11, "Space Blue Station Skin", "spaceblue_station", 2, kSkinShortText,
     "Grants a Space Blue Station Skin item that binds on equip to a single station."},
    {12, "Suta Uparaksana Station Skin", "aveksakan_station", 2, kSkinShortText,
     "Grants a Suta Uparaksana Station Skin item that binds on equip to a single station."},
};

// Only the presentation of a featured item is kept here; the rest is taken from the kCatalogue row
// with the same id.
struct FeaturedRow
{
    int32_t id;
    const char* tagline;
    bool isNew;
    int32_t banner;
};

// In banner order.
constexpr FeaturedRow kFeatured[] = {
    {2, "Used the wrong augmenters? No problem!", false, 6},
    {4, "Add a charecter slot to your account!", false, 5},
    {5, "Boost your charecter's level and skills!", false, 4},
    {13, "Boost your charecter's hard to get skills!", true, 2},
    {14, "Boost your charecter's lstation, bot, and drone skills!", true, 1},
    {15, "Boost your charecter's lstation, bot, and drone skills!", true, 3},
};

// The discount is a snapshot taken at now, whereas the sale end is a fixed time. A record kept
// past the end of its sale still holds the reduced factor, which is why IsOnSale checks both.
StoreItem BuildRecord(const CatalogueRow& row, int64_t now)
{
    StoreItem item;
    item.name = row.name;
    item.id = row.id;
    item.imageKey = row.imageKey;
    item.price = static_cast<int32_t>(StoreItemPrice(row.id));
    item.discount = StoreItemDiscount(row.id, now);
    item.shortText = row.shortText;
    item.longText = row.longText;
    item.category = row.category;
    item.saleEnd = StoreItemSaleEnd(row.id);
    return item;
}

// Works on its own copy, so the caller's string is unchanged. The cast to unsigned char is needed
// because std::toupper is undefined for negative values other than EOF.
std::string UpperAscii(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

// Appends to both vectors without clearing them, so calling it again with the same vectors
// duplicates the entries.
void BuildStoreCatalogue(std::vector<StoreItem>& catalogue, std::vector<FeaturedStoreItem>& featured, int64_t now)
{
    for (const CatalogueRow& row : kCatalogue)
        catalogue.push_back(BuildRecord(row, now));
    for (const FeaturedRow& row : kFeatured)
    {
        // Each id in kFeatured must have a row in kCatalogue, as the result is dereferenced
        // without comparing it to the end.
        const auto record = std::find_if(std::begin(kCatalogue), std::end(kCatalogue),
                                         [&](const CatalogueRow& candidate) { return candidate.id == row.id; });
        FeaturedStoreItem entry;
        // Assigns only the StoreItem base part; the featured fields are filled in afterwards.
        static_cast<StoreItem&>(entry) = BuildRecord(*record, now);
        entry.title = entry.name;
        entry.tagline = row.tagline;
        entry.isNew = row.isNew;
        entry.banner = row.banner;
        featured.push_back(entry);
    }
}

int64_t StoreItemPrice(int32_t id)
{
    switch (id)
    {
    case 1:
    case 3:
        return 20;
    case 2:
        return 10;
    case 4:
    case 14:
        return 100;
    case 5:
    case 13:
        return 50;
    case 6:
    case 7:
    case 9:
    case 10:
    case 12:
        return 3;
    case 8:
        return 7;
    case 11:
        return 2;
    case 15:
        return 180;
    default:
        return kUnknownItemPrice;
    }
}

// Returns 0 for an item with no sale, which counts as already ended for any current time.
int64_t StoreItemSaleEnd(int32_t id)
{
    if (id == 2 || id == 8)
        return kSpringSaleEnd;
    if (id >= 9 && id <= 12)
        return kAutumnSaleEnd;
    return 0;
}

double StoreItemDiscount(int32_t id, int64_t now)
{
    // The end second itself is outside the sale, matching the saleEnd > now tests in IsOnSale and
    // IsTimedSale.
    if (StoreItemSaleEnd(id) <= now)
        return 1.0;
    switch (id)
    {
    case 2:
    case 8:
        return 0.8;
    case 9:
    case 10:
    case 12:
        return 0.34;
    case 11:
        return 0.5;
    default:
        return 1.0;
    }
}

bool IsOnSale(const StoreItem& item, int64_t now)
{
    return item.discount < 1.0 && item.saleEnd > now;
}

// Looks at the end time alone, so it would also accept an item with a running period but no
// reduction.
bool IsTimedSale(const StoreItem& item, int64_t now)
{
    return item.saleEnd > now;
}

std::string ItemIconPath(const StoreItem& item)
{
    return "UI/Images/Store/Items/" + item.imageKey + ".png";
}

std::string CostText(const StoreItem& item)
{
    return std::to_string(StoreItemPrice(item.id));
}

std::string DiscountedCostText(const StoreItem& item, int64_t now)
{
    // Adding 0.5 before the cast rounds to the nearest whole number, and the floor of 1.0 keeps a
    // discounted item from showing as free. Item 8 costs 7: 7 * 0.8 + 0.5 = 6.1, shown as 6. Item
    // 9 costs 3: 3 * 0.34 + 0.5 = 1.52, shown as 1.
    const double cost = StoreItemDiscount(item.id, now) * static_cast<double>(StoreItemPrice(item.id)) + 0.5;
    return std::to_string(static_cast<int64_t>(std::max(1.0, cost)));
}

std::string DiscountText(const StoreItem& item, int64_t now)
{
    // Rounding matters because 1.0 - 0.8 falls slightly below 0.2 in floating point, and
    // truncation would give 19 instead of 20. Without a running sale the text is "0% Off!".
    return std::to_string(std::lround((1.0 - StoreItemDiscount(item.id, now)) * 100.0)) + "% Off!";
}

// Leading units that are zero are dropped, but once a larger unit is shown the smaller ones
// follow, padded to two digits. With 93784 seconds left the time reads "1:02:03:04", with 3605
// "01:00:05" and with 5 just "05". A sale that is over gives "00".
std::string FormatSaleTimeLeft(const StoreItem& item, int64_t now, bool noPrefix)
{
    const int64_t left = std::max<int64_t>(0, item.saleEnd - now);
    const int64_t days = left / 86400;
    const int64_t hours = left / 3600 % 24;
    const int64_t minutes = left / 60 % 60;
    const int64_t seconds = left % 60;
    std::string text = noPrefix ? "" : "TIME LEFT\r\n";
    char part[32];
    if (days > 0)
        text += std::to_string(days) + ":";
    if (hours > 0 || days > 0)
    {
        std::snprintf(part, sizeof part, "%02lld:", static_cast<long long>(hours));
        text += part;
    }
    if (minutes > 0 || hours > 0 || days > 0)
    {
        std::snprintf(part, sizeof part, "%02lld:", static_cast<long long>(minutes));
        text += part;
    }
    std::snprintf(part, sizeof part, "%02lld", static_cast<long long>(seconds));
    return text + part;
}

// Returns copies in catalogue order of the items that pass all three filters.
std::vector<StoreItem> FilterItems(const std::vector<StoreItem>& catalogue, int32_t category, bool onSaleOnly,
                                   const std::string& search, int64_t now)
{
    std::vector<StoreItem> items;
    for (const StoreItem& item : catalogue)
    {
        // Only the name is put in upper case, so search must arrive in upper case already or
        // lower-case letters in it never match. An empty search lets every name through.
        if (!search.empty() && UpperAscii(item.name).find(search) == std::string::npos)
            continue;
        if (category > 1 && item.category != category)
            continue;
        if (onSaleOnly && !IsOnSale(item, now))
            continue;
        items.push_back(item);
    }
    return items;
}

} // namespace gamestore
