/*
 * Holds the vendor settings of one good while its price dialog is open and sends them to the
 * server on OK. The offer builders turn a trade row, a pair of known prices or a single value into
 * a VendibleOffer; Open copies an offer into the members and writes them into the dialog's texts.
 * From then on each edit box overwrites its own member with the parsed number, and OK sends what
 * the members hold at that moment. Open has to come first, since goodId_ is set there alone.
 */
#include "logic/station/new_vendible_manager.h"

#include "core/number_text.h"
#include "core/wide_text_rules.h"
#include "logic/station/trade_prop_manager.h"
#include "managers/control_manager.h"
#include "net/client_messages/station_messages.h"

#include <algorithm>
#include <cerrno>
#include <cwchar>
#include <limits>

namespace
{

#define NEW_VENDIBLE_MANAGER_SLOTS(SLOT)                                                                     \
    SLOT(VendibleOk, &NewVendibleManager::VendibleOk)                                                      \
    SLOT(VendibleBuy, &NewVendibleManager::VendibleBuy)                                                    \
    SLOT(VendibleSell, &NewVendibleManager::VendibleSell)                                                  \
    SLOT(VendibleBuyMax, &NewVendibleManager::VendibleBuyMax)                                              \
    SLOT(VendibleSellMax, &NewVendibleManager::VendibleSellMax)                                            \
    SLOT(VendibleMakeMax, &NewVendibleManager::VendibleMakeMax)
QVGUI_SLOT_TABLE(kVendibleSlots, NEW_VENDIBLE_MANAGER_SLOTS)

using enum qvgui::ValueKind;
constexpr qvgui::BoundValueName kVendibleValues[] = {
    {"static_goodname_text", Text},    {"edit_buy_text", Text},           {"edit_sell_text", Text},
    {"focusFirstEdit", Event},         {"edit_buymax_text", Text},        {"edit_sellmax_text", Text},
    {"edit_makemax_text", Text},       {"static_buy_credits_text", Text}, {"static_sell_credits_text", Text},
};

constexpr qvgui::WindowDeclaration kVendibleWindow{NewVendibleManager::kName, kVendibleSlots, kVendibleValues};

constexpr int32_t kOfferBuyMaximum = 100;
constexpr double kOfferSellMarkup = 1.05;

irr::core::stringw Grouped(int64_t value)
{
    return irr::core::stringw(FormatThousands(value).c_str());
}

} // namespace

VendibleOffer OfferFromTradeRow(const std::string& name, const GoodInfo& row)
{
    // The fields are filled by position: maxStock becomes buyMaximum and minStock becomes
    // sellMaximum. All three limits are int32_t, so a changed field order in VendibleOffer would
    // swap them without a compile error.
    return {name, row.buyPrice, row.sellPrice, row.maxStock, row.minStock, row.makeMax};
}

VendibleOffer OfferAtPrices(const std::string& name, int64_t buyPrice, int64_t sellPrice)
{
    return {name, buyPrice, sellPrice, kOfferBuyMaximum, 0, 0};
}

VendibleOffer OfferFromValue(const std::string& name, int64_t value)
{
    // A value of 250 gives 262.5 and so a sell price of 262. Values from 1 to 19 gain less than
    // one credit, so both prices come out equal.
    return OfferAtPrices(name, value, static_cast<int64_t>(static_cast<double>(value) * kOfferSellMarkup));
}

std::optional<VendibleOffer> TradeGoodOffer(const Item& item, bool rowNamesTheGood)
{
    const auto* trade = LogicManager::Find<TradePropManager>(TradePropManager::kName);
    if (trade == nullptr)
        return std::nullopt;
    // The station's own row wins over the control record. A row without an item cannot name the
    // good, so the display name stands in even when rowNamesTheGood is set.
    if (const GoodInfo* row = trade->FindGoodInfo(item.m_typeId))
        return OfferFromTradeRow(rowNamesTheGood && row->item ? row->item->GetName() : item.GetDisplayName(), *row);
    managers::ControlManager* control = managers::ControlManager::Find();
    if (control == nullptr)
        return std::nullopt;
    const managers::VendibleRecord recorded = control->Vendible(item.m_typeId);
    // price3 becomes the buy price and price2 the sell price; a price3 of zero or less leaves the
    // good without an offer.
    if (recorded.price3 > 0)
        return OfferAtPrices(recorded.name, recorded.price3, recorded.price2);
    return std::nullopt;
}

int64_t ParseTypedInt64(const irr::core::stringw& text)
{
    std::wstring digits;
    // The commas go first because wcstoll stops at the first character it cannot use: "1,250"
    // would read as 1 instead of 1250.
    for (irr::u32 i = 0; i < text.size(); ++i)
        if (text[i] != L',')
            digits += text[i];
    // wcstoll holds an overflowing number at the limits.
    return std::wcstoll(digits.c_str(), nullptr, 10);
}

int32_t ParseTypedInt32(const irr::core::stringw& text)
{
    // Clamping happens in 64 bits, before the cast: 3,000,000,000 becomes 2147483647, where a bare
    // cast would wrap to -1294967296.
    return static_cast<int32_t>(std::clamp<int64_t>(ParseTypedInt64(text), std::numeric_limits<int32_t>::min(),
                                                     std::numeric_limits<int32_t>::max()));
}

const qvgui::WindowDeclaration& NewVendibleManager::Window()
{
    return kVendibleWindow;
}

NewVendibleManager::NewVendibleManager(qvgui::BindingRegistry& registry) : kit_(registry, kVendibleWindow, this)
{
}

NewVendibleManager::~NewVendibleManager()
{
    // The logic manager may already be gone at this point, and then there is nothing to unregister
    // from.
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

void NewVendibleManager::Open(const std::string& goodName, int64_t buyPrice, int64_t sellPrice, int32_t buyMaximum,
                              int32_t sellMaximum, int32_t makeMaximum, int32_t goodId)
{
    buyPrice_ = buyPrice;
    sellPrice_ = sellPrice;
    buyMaximum_ = buyMaximum;
    sellMaximum_ = sellMaximum;
    makeMaximum_ = makeMaximum;
    goodId_ = goodId;
    kit_.EmitText("static_goodname_text", (L"Good: " + WidenBytes(goodName)).c_str());
    kit_.EmitEvent("focusFirstEdit");
    kit_.EmitText("edit_buy_text", Grouped(buyPrice_));
    kit_.EmitText("edit_sell_text", Grouped(sellPrice_));
    kit_.EmitText("edit_sellmax_text", Grouped(sellMaximum_));
    kit_.EmitText("edit_buymax_text", Grouped(buyMaximum_));
    kit_.EmitText("edit_makemax_text", Grouped(makeMaximum_));
}

void NewVendibleManager::Open(const VendibleOffer& offer, int32_t goodId)
{
    Open(offer.name, offer.buyPrice, offer.sellPrice, offer.buyMaximum, offer.sellMaximum, offer.makeMaximum, goodId);
}

void NewVendibleManager::VendibleOk()
{
    // The id travels as its low 16 bits: 40000 is sent as -25536, which has the same bit pattern.
    CSMsetvend(static_cast<int16_t>(goodId_ & 0xFFFF), buyPrice_, sellPrice_, buyMaximum_, sellMaximum_,
               makeMaximum_)
        .Send();
}

void NewVendibleManager::VendibleBuy(const irr::core::stringw& text)
{
    // Replaces the price Open stored; an emptied box parses as 0, and OK would then send 0.
    buyPrice_ = ParseTypedInt64(text);
}

void NewVendibleManager::VendibleSell(const irr::core::stringw& text)
{
    sellPrice_ = ParseTypedInt64(text);
}

void NewVendibleManager::VendibleBuyMax(const irr::core::stringw& text)
{
    buyMaximum_ = ParseTypedInt32(text);
}

void NewVendibleManager::VendibleSellMax(const irr::core::stringw& text)
{
    sellMaximum_ = ParseTypedInt32(text);
}

void NewVendibleManager::VendibleMakeMax(const irr::core::stringw& text)
{
    makeMaximum_ = ParseTypedInt32(text);
}
