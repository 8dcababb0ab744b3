// The vendor price dialog ("newVendibleDialog"): a station owner's buy and sell prices and the three limits
// of one good, sent with the good's id when OK is pressed. The server checks the values.
#pragma once

#include "gui/toolkit/window_kit.h"
#include "services/logic_manager.h"

#include <irrString.h>

#include <cstdint>
#include <optional>
#include <string>

struct GoodInfo;
class Item;

// The values of a good the vendor price dialog opens with.
struct VendibleOffer
{
    std::string name;
    int64_t buyPrice = 0;
    int64_t sellPrice = 0;
    int32_t buyMaximum = 0;
    int32_t sellMaximum = 0;
    int32_t makeMaximum = 0;
};

// A good the docked station trades: its trade row's prices, bought up to the row's highest stock and sold
// down to its lowest.
VendibleOffer OfferFromTradeRow(const std::string& name, const GoodInfo& row);
// A good at known prices, bought up to 100, neither sold nor made.
VendibleOffer OfferAtPrices(const std::string& name, int64_t buyPrice, int64_t sellPrice);
// A good priced by a value: bought at it, sold 5 % above it (truncated toward zero).
VendibleOffer OfferFromValue(const std::string& name, int64_t value);
// An item of the player's offered as a trade good of the docked station: the station's trade row for its
// type (named by the item, or by the row's own item), else the control tab's record of the good when it has a
// buy price. None without either: an item carries no value of its own to price it by.
std::optional<VendibleOffer> TradeGoodOffer(const Item& item, bool rowNamesTheGood);

class NewVendibleManager final : public ILogicHandler
{
public:
    static constexpr const char* kName = "NewVendibleManager";
    static constexpr const char* kDialog = "newVendibleDialog";

    static const qvgui::WindowDeclaration& Window();

    explicit NewVendibleManager(qvgui::BindingRegistry& registry);
    ~NewVendibleManager() override;
    NewVendibleManager(const NewVendibleManager&) = delete;
    NewVendibleManager& operator=(const NewVendibleManager&) = delete;

    // Shows the good's values in the dialog, which its opener has just shown.
    void Open(const std::string& goodName, int64_t buyPrice, int64_t sellPrice, int32_t buyMaximum,
              int32_t sellMaximum, int32_t makeMaximum, int32_t goodId);
    void Open(const VendibleOffer& offer, int32_t goodId);

    // Named slots: OK sends; each edit box stores its number.
    void VendibleOk();
    void VendibleBuy(const irr::core::stringw& text);
    void VendibleSell(const irr::core::stringw& text);
    void VendibleBuyMax(const irr::core::stringw& text);
    void VendibleSellMax(const irr::core::stringw& text);
    void VendibleMakeMax(const irr::core::stringw& text);

private:
    qvgui::WindowKit kit_;
    int64_t buyPrice_ = 0;
    int64_t sellPrice_ = 0;
    int32_t buyMaximum_ = 0;
    int32_t sellMaximum_ = 0;
    int32_t makeMaximum_ = 0;
    int32_t goodId_ = 0;
};

// A typed number: "," removed, leading blanks and one sign allowed, read up to the first other character
// (0 without digits), held at the type's limits instead of overflowing.
int64_t ParseTypedInt64(const irr::core::stringw& text);
int32_t ParseTypedInt32(const irr::core::stringw& text);
