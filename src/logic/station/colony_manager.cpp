/*
 * Shows the docked station's colony and lets the player act on the goods it demands.
 * RequestColonyInfo asks the server, and ReadColonyStatus stores the reply's entries, copies the
 * trading state to the docked base and emits the texts and demand rows. A table selection is kept
 * as an index into those entries, which the context menu uses for a market check or to open the
 * vendor dialog with a suggested offer. The trading toggle works on the state last copied to the
 * base.
 */
#include "logic/station/colony_manager.h"

#include "core/number_text.h"
#include "game/game_status.h"
#include "logic/station/new_vendible_manager.h"
#include "logic/station/station_page_text.h"
#include "logic/station/trade_prop_manager.h"
#include "model/objects/space_base.h"
#include "net/bufio.h"
#include "net/client_messages/social_messages.h"
#include "net/client_messages/station_messages.h"
#include "net/server_globals.h"

namespace
{

#define COLONY_MANAGER_SLOTS(SLOT)                                                                           \
    SLOT(RequestColonyInfo, &ColonyManager::RequestColonyInfo)                                             \
    SLOT(OnColonyTrading, &ColonyManager::OnColonyTrading)                                                 \
    SLOT(OnColonyRightClick, &ColonyManager::OnColonyRightClick)                                           \
    SLOT(OnColonyContextMenu, &ColonyManager::OnColonyContextMenu)                                         \
    SLOT(OnColonyTableChanged, &ColonyManager::OnColonyTableChanged)
QVGUI_SLOT_TABLE(kColonySlots, COLONY_MANAGER_SLOTS)

using enum qvgui::ValueKind;
// The demand rows are not listed here: they travel as a row list through a signal of their own,
// which the constructor registers.
constexpr qvgui::BoundValueName kColonyValues[] = {
    {"static_age_text", Text},
    {"static_suitability_text", Text},
    {"static_rations_text", Text},
    {"static_planetname_text", Text},
    {"static_population_text", Text},
    {"static_togglecolonytrading_text", Text},
    {"storehouse_context_popup", Text},
    {"storehouse_context_text", Text},
    {"storehouse_context_data", Text},
};

constexpr qvgui::WindowDeclaration kColonyWindow{ColonyManager::kName, kColonySlots, kColonyValues};

// These must match the "0|1|" data that OnColonyRightClick emits with the menu.
constexpr int32_t kMarketCheckEntry = 0;
constexpr int32_t kAddTradeGoodEntry = 1;
// Without the trade tab's row or a priced vendible record, the dialog offers to buy up to this many, selling
// 5 % above the colony's price.

std::wstring Grouped(int64_t value)
{
    return WidenBytes(FormatThousands(value));
}

UserBase* DockedPlayerBase()
{
    // Null both when not docked and when the docked base is not a UserBase, so callers have to
    // check.
    return dynamic_cast<UserBase*>(GetDockedBase());
}

} // namespace

const qvgui::WindowDeclaration& ColonyManager::Window()
{
    return kColonyWindow;
}

ColonyManager::ColonyManager(qvgui::BindingRegistry& registry, ColonyHost& host)
    : registry_(registry), host_(host), kit_(registry, kColonyWindow, this)
{
    registry_.AddSignal({kName, kDemandRowsValue}, &demandRows_);
}

ColonyManager::~ColonyManager()
{
    // The registry was given the address of demandRows_, so the entry is removed before that
    // member is destroyed.
    registry_.RemoveSignal({kName, kDemandRowsValue}, &demandRows_);
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

void ColonyManager::ReadColonyStatus(BufIn& in)
{
    ColonyStatus status =
        ReadColonyStatusPayload(in, (ServerFeaturesLow.load(std::memory_order_relaxed) & kItemTypeFeature) != 0);
    entries_ = std::move(status.entries);

    // The entries are already replaced at this point; without a docked base they are kept but
    // nothing is shown.
    if (GetDockedBase() == nullptr)
        return;
    UserBase* playerBase = DockedPlayerBase();
    if (playerBase != nullptr)
        playerBase->m_colonyStatus = status.trading ? 1 : 0;
    // The planet may not be among the known objects. Then the texts above the table are left as
    // they are, but the demand rows are still sent.
    const auto planet = sobs.find(static_cast<int32_t>(status.planetId));
    if (planet != sobs.end() && planet->second != nullptr)
    {
        kit_.EmitText("static_planetname_text", station_text::Wide(planet->second->GetName()));
        // A gain gets a plus sign, while a loss brings its own minus after a space: "1,200 (+30)"
        // or "1,200 ( -30)".
        const std::wstring population = Grouped(static_cast<int64_t>(status.peasants)) + L" (" +
                                        (status.populationChange >= 0 ? L"+" : L" ") +
                                        Grouped(status.populationChange) + L")";
        kit_.EmitText("static_population_text", population.c_str());
        // Suitability is a fraction. Adding 0.5 before the cast rounds to the nearest percent:
        // 0.736 becomes 74.1 and shows as 74%.
        kit_.EmitText("static_suitability_text",
                      (std::to_wstring(static_cast<int64_t>(status.suitability * 100.0 + 0.5)) + L"%").c_str());
        // The 7,500 is fixed text, and the cast drops the food factor's decimals: 3000 rations
        // with a factor of 12.9 read "3,000 / 7,500 -> +12 food factor".
        const std::wstring rationsText = Grouped(status.rations) + L" / 7,500 -> " + (status.foodFactor >= 0.0 ? L"+" : L" ") +
                                         Grouped(static_cast<int64_t>(status.foodFactor)) + L" food factor";
        kit_.EmitText("static_rations_text", rationsText.c_str());
        kit_.EmitText("static_age_text", (std::to_wstring(status.age) + L" years").c_str());
        EmitTradingText(playerBase != nullptr && playerBase->m_colonyStatus != 0);
    }

    qvgui::QVGUITable::RowList rows;
    for (const ColonyDemandInfo& entry : entries_)
    {
        qvgui::QVGUITable::Row row;
        // The row carries the entry's index, while SelectedEntry treats the selection as a
        // position in entries_, so the two have to agree.
        row.userData = std::to_wstring(entry.index).c_str();
        row.addCell(station_text::Cell(WidenBytes(entry.name)));
        row.addCell(station_text::Cell(Grouped(entry.price)));
        row.addCell(station_text::Cell(Grouped(entry.count)));
        rows.push_back(row);
    }
    demandRows_.emit(rows);
}

void ColonyManager::EmitTradingText(bool enabled)
{
    kit_.EmitText("static_togglecolonytrading_text",
                  enabled ? L"Station Colony Trading: Enabled" : L"Station Colony Trading: Disabled");
}

void ColonyManager::RequestColonyInfo()
{
    if (GetDockedBase() == nullptr)
        return;
    // Name and population stay blank until a reply arrives whose planet is known.
    kit_.EmitText("static_planetname_text", L"");
    kit_.EmitText("static_population_text", L"");
    CSMsendcolonyinfo().Send();
}

void ColonyManager::OnColonyTableChanged(const irr::core::stringw& data)
{
    selectedEntry_ = station_text::LeadingInt32(data);
}

// The clicked row's data is ignored; the menu acts on the selection stored by
// OnColonyTableChanged.
void ColonyManager::OnColonyRightClick(const irr::core::stringw&)
{
    int32_t x = 0;
    int32_t y = 0;
    host_.CursorPosition(x, y);
    kit_.EmitText("storehouse_context_popup", (std::to_wstring(x) + L"|" + std::to_wstring(y)).c_str());
    // Labels and data are matched by position, so a new menu entry needs its label here, its
    // number in the data text and a branch in OnColonyContextMenu.
    kit_.EmitText("storehouse_context_text", (host_.GetString("id_colony_market_check") + L"|" +
                                              host_.GetString("id_colony_add_trade_good") + L"|")
                                                 .c_str());
    kit_.EmitText("storehouse_context_data", L"0|1|");
}

const ColonyDemandInfo* ColonyManager::SelectedEntry() const
{
    // A selection can outlive the list it was made in: index 7 gives null once a reply brings only
    // five entries. The pointer is valid only until the next status replaces entries_.
    return selectedEntry_ >= 0 && static_cast<size_t>(selectedEntry_) < entries_.size() ? &entries_[selectedEntry_]
                                                                                          : nullptr;
}

void ColonyManager::OnColonyContextMenu(const irr::core::stringw& data)
{
    const ColonyDemandInfo* entry = SelectedEntry();
    if (entry == nullptr)
        return;
    const int32_t chosen = station_text::LeadingInt32(data);
    // The market check is a chat command sent as a private-channel text, "/mc " followed by the
    // good's name. A choice other than the two known entries does nothing.
    if (chosen == kMarketCheckEntry)
        CSMtextmessage("/mc " + entry->name, CSMtextmessage::kPrivateChannel).Send();
    else if (chosen == kAddTradeGoodEntry)
        AddTradeGood();
}

void ColonyManager::OnColonyTrading()
{
    UserBase* base = DockedPlayerBase();
    if (base == nullptr)
        return;
    // Flips the stored state: 0 sends "1" and shows Enabled, anything else sends "0". The base and
    // the text change without waiting for the server, and the next colony status overwrites the
    // flag.
    const bool enable = base->m_colonyStatus == 0;
    CSMchangebase(base->m_id, kColonyTradingField, enable ? "1" : "0").Send();
    base->m_colonyStatus = enable ? 1 : 0;
    EmitTradingText(enable);
}

void ColonyManager::AddTradeGood()
{
    const ColonyDemandInfo* entry = SelectedEntry();
    auto* trade = LogicManager::Find<TradePropManager>(TradePropManager::kName);
    if (entry == nullptr || trade == nullptr)
        return;
    const GoodInfo* row = trade->FindGoodInfo(entry->itemType);
    const std::optional<ColonyHost::Vendible> vendible = host_.FindVendible(entry->itemType);
    host_.OpenVendorDialog();
    // Looked up after the dialog is opened, so a manager that only appears with the dialog is
    // found too.
    auto* vendor = LogicManager::Find<NewVendibleManager>(NewVendibleManager::kName);
    if (vendor == nullptr)
        return;
    // Price sources in order of preference: the trade tab's row, then a vendible record with a
    // positive price3, then the colony's own price. With no row, a price3 of 0 and an entry price
    // of 200, the offer is worked out from 200. The item type is the colony entry's in each case.
    if (row != nullptr)
        vendor->Open(OfferFromTradeRow(entry->name, *row), entry->itemType);
    else if (vendible && vendible->price3 > 0)
        vendor->Open(OfferAtPrices(vendible->name, vendible->price3, vendible->price2), entry->itemType);
    else
        vendor->Open(OfferFromValue(entry->name, entry->price), entry->itemType);
}
