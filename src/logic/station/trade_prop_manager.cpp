/*
 * Runs the station's trade page: it stores the goods the server describes, shows them in a tabbed
 * table with a filter and sends buy and sell orders. goods_ owns the rows, while categories_ and
 * rows_ hold plain pointers to them, so all three must change together. A request switches
 * goodsListComplete_ off and GoodsListEnd switches it on again; the table is rebuilt only while it
 * is on, often through a delayed main-thread task that gathers several refreshes into one. A click
 * sets selectedKey_, from which UpdateBuySellLimits derives the limits that enable the buttons and
 * feed the maximum orders.
 */
#include "logic/station/trade_prop_manager.h"

#include "core/number_text.h"
#include "core/task_pool.h"
#include "core/utf8.h"
#include "core/wide_text_rules.h"
#include "core/process_values.h"
#include "game/game_status.h"
#include "gui/widgets/pictures/qvgui_icon_tables.h"
#include "logic/station/new_vendible_manager.h"
#include "logic/station/station_manager.h"
#include "logic/station/station_texts.h"
#include "messages/items/item_messages.h"
#include "model/items/skill_sets.h"
#include "model/objects/spaceship.h"
#include "net/client_messages/social_messages.h"
#include "net/client_messages/station_messages.h"
#include "services/event_lines.h"
#include "services/message_box.h"
#include "gui/toolkit/profiled_step.h"

#include <algorithm>
#include <cwctype>

// A category number, or -1 for all goods. Being static, the choice outlasts the manager object.
int32_t TradePropManager::selectedCategory = -1;

namespace
{

// The static_cast on OnSelchangeGoodSelTab names the signature that takes the tab index as text,
// so the table gets that overload.
#define TRADE_PROP_MANAGER_SLOTS(SLOT)                                                                       \
    SLOT(OnBuyMax, &TradePropManager::OnBuyMax)                                                            \
    SLOT(OnBuy, &TradePropManager::OnBuy)                                                                  \
    SLOT(OnClickTradeItems, &TradePropManager::OnClickTradeItems)                                          \
    SLOT(OnDblclkTradeItems, &TradePropManager::OnDblclkTradeItems)                                        \
    SLOT(OnRclickTradeItems, &TradePropManager::OnRclickTradeItems)                                        \
    SLOT(OnFocus, &TradePropManager::OnFocus)                                                              \
    SLOT(OnItemchanged, &TradePropManager::OnItemchanged)                                                  \
    SLOT(OnMenuTradeOptions, &TradePropManager::OnMenuTradeOptions)                                        \
    SLOT(OnSelchangeGalaxyfilter, &TradePropManager::OnSelchangeGalaxyfilter)                              \
    SLOT(OnSelchangeGoodSelTab,                                                                            \
         static_cast<void (TradePropManager::*)(const irr::core::stringw&)>(                                \
             &TradePropManager::OnSelchangeGoodSelTab))                                                    \
    SLOT(OnSell, &TradePropManager::OnSell)                                                                \
    SLOT(OnSellMax, &TradePropManager::OnSellMax)                                                          \
    SLOT(OnTradeButton, &TradePropManager::OnTradeButton)                                                  \
    SLOT(OnUndo, &TradePropManager::OnUndo)                                                                \
    SLOT(OnQuantChanged, &TradePropManager::OnQuantChanged)                                                \
    SLOT(OnInitTrade, &TradePropManager::OnInitTrade)                                                      \
    SLOT(UpdateTradeShipImage, &TradePropManager::UpdateTradeShipImage)                                    \
    SLOT(TradeFilterChanged, &TradePropManager::TradeFilterChanged)
QVGUI_SLOT_TABLE(kTradeSlots, TRADE_PROP_MANAGER_SLOTS)

using enum qvgui::ValueKind;
constexpr qvgui::BoundValueName kTradeValues[] = {
    {"button_checkprofit_pressed", Flag},
    {"button_checkprofit_visible", Flag},
    {"button_undo_enabled", Flag},
    {"button_sell_enabled", Flag},
    {"button_buy_enabled", Flag},
    {"button_sellmax_enabled", Flag},
    {"button_buymax_enabled", Flag},
    {"static_descrip_text", Text},
    {"static_stats_text", Text},
    {"static_creds_text", Text},
    {"static_filter_text", Text},
    {"static_filter_visible", Flag},
    {"static_name_text", Text},
    {"static_weight_text", Text},
    {"static_sellmaxnum_text", Text},
    {"static_buymaxnum_text", Text},
    {"static_quantcntl_text", Text},
    {"table_tradeitems_text", Text},
    {"table_tradeitems_visible", Flag},
    {"table_tradecommodities_text", Text},
    {"table_tradecommodities_visible", Flag},
    {"trade_context_popup", Text},
    {"trade_context_text", Text},
    {"trade_context_data", Text},
    {"tab_good_text", Text},
    {"tab_good_icons", Text},
    {"tab_good_tooltips", Text},
    {"tab_good_selected", Index},
    {"combo_galaxyfilter_text", Text},
    {"combo_galaxyfilter_selected", Index},
    {"combo_galaxyfilter_visible", Flag},
    {"preview_visible", Flag},
    {"trade_itemfilter_text", Text},
};

constexpr qvgui::WindowDeclaration kTradeWindow{TradePropManager::kName, kTradeSlots, kTradeValues};

// These three values have signals of their own instead of going through the kit, so the
// constructor and the destructor must add and remove them by hand.
constexpr const char* kRowsValue = "table_tradeitems_all";
constexpr const char* kCommodityRowsValue = "table_tradecommodities_all";
constexpr const char* kPercentRectValue = "table_tradeitems_percrect";

constexpr int32_t kKindShip = 3;
constexpr int32_t kKindItem = 5;
constexpr int32_t kKindStation = 8;
constexpr int32_t kKindAugmenter = 13;
constexpr int32_t kTypeStationUpgrade = 51;
constexpr int32_t kTypeShipUpgrade = 67;
// Goods categories 0 to 15; the last two never get a tab.
constexpr int32_t kCategories = 16;
// Goods in categories 14 and 15 still show under "All", which runs through all kCategories.
constexpr int32_t kTabbedCategories = 14;
constexpr int32_t kGalaxyFilterIndex = 0;

// Ship upgrades are listed with the ships whatever their kind. Any other kind is forced into 0 to
// 15, so a kind of 20 lands in 15 and -1 in 0, and the result always fits the category range.
int32_t CategoryOf(const Item& item)
{
    if (item.m_type == kTypeShipUpgrade)
        return kKindShip;
    return std::clamp(item.m_kind, 0, kCategories - 1);
}

// Leading blanks, an optional sign, digits; 0 without digits.
int32_t DecimalOf(const irr::core::stringw& text)
{
    return static_cast<int32_t>(std::wcstol(text.c_str(), nullptr, 10));
}

std::string Narrow(const irr::core::stringw& text)
{
    // Each character keeps its low byte only, which is enough for digits and commas but not for
    // general text.
    std::string narrow;
    for (irr::u32 i = 0; i < text.size(); ++i)
        narrow += static_cast<char>(text[i]);
    return narrow;
}

std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

irr::core::stringw Wide(const std::string& text)
{
    return WideText(text);
}

// Asks before a buy the player lacks the skill for; true to go on.
bool ConfirmBuyWithoutSkill(const Item& item, const std::string& skillSet)
{
    // A ship upgrade is checked against skill 0 in place of the item's own required skill.
    const int32_t skill = item.m_type == kTypeShipUpgrade ? 0 : item.RequiredSkill();
    // A level equal to the tech level is enough: level 5 buys a tech 5 item without a question,
    // level 4 brings up the box.
    if (GetSkillLevel(static_cast<int16_t>(skill)) >= item.m_techLevel)
        return true;
    const std::wstring text = L"Really buy this even though you don't have the skill in " +
                              WidenBytes(GetSkillName(skillSet, skill)) + L" to use it?";
    return ShowMessageBox({.text = text, .buttons = kMessageBoxYes | kMessageBoxNo}) == kMessageBoxAnsweredYes;
}

// The code tells which action failed to find its good: 1 sell, 2 buy, 3 buy maximum, 4 sell
// maximum, 6 double-click, 7 trade button.
void Warn(int32_t code)
{
    const std::string code_text = std::to_string(code);
    PostEventWarning(L"Invalid Item data. Goods data potentially corrupted code %hs. Try reconnecting",
                     code_text.c_str());
}

// A typed quantity: a decimal number after removing ","; 0 for a text that reads as none.
int32_t TypedQuantity(const irr::core::stringw& text)
{
    std::string narrow = Narrow(text);
    // "1,500" is read as 1500; without this step the comma would be left in the text to be
    // converted.
    std::erase(narrow, ',');
    return atolchk(narrow.c_str());
}

} // namespace

const qvgui::WindowDeclaration& TradePropManager::Window()
{
    return kTradeWindow;
}

// self_ holds nothing but this pointer. Queued tasks keep a weak pointer to it, so a task that
// runs after the manager has been destroyed finds nothing and quits without touching freed memory.
TradePropManager::TradePropManager(qvgui::BindingRegistry& registry, TradeHost& host)
    : registry_(registry), host_(host), kit_(registry, kTradeWindow, this),
      self_(std::make_shared<TradePropManager*>(this))
{
    registry.AddSignal({kName, kRowsValue}, &tableRows_);
    registry.AddSignal({kName, kCommodityRowsValue}, &commodityRows_);
    registry.AddSignal({kName, kPercentRectValue}, &tablePercentRect_);
    renderTarget_ = host_.CreateShipRenderTarget();
    Register();
}

TradePropManager::~TradePropManager()
{
    // The registry points at members of this object, so each signal is withdrawn under the name it
    // was added with before the members are destroyed.
    registry_.RemoveSignal({kName, kRowsValue}, &tableRows_);
    registry_.RemoveSignal({kName, kCommodityRowsValue}, &commodityRows_);
    registry_.RemoveSignal({kName, kPercentRectValue}, &tablePercentRect_);
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

bool TradePropManager::OnMessage(SCmessage& message, BufIn&)
{
    if (dynamic_cast<SCMitemdesc*>(&message) != nullptr)
        OnItemDescription();
    // False is returned even for the item description handled above, so this page never claims a
    // message as its own.
    return false;
}

// The goods store.

GoodInfo* TradePropManager::FindGoodInfo(int16_t key) const
{
    // The pointer stays owned by goods_. It is valid until ClearGoods runs or AddGood replaces the
    // row, so it must not be kept across anything that can process messages.
    const auto found = goods_.find(key);
    return found != goods_.end() ? found->second.get() : nullptr;
}

// Stores a new good or updates the known one with the same type id, so a repeated description
// changes the row and does not add a second. Component lists mark a complex good; a null item is
// ignored.
void TradePropManager::AddGood(std::unique_ptr<Item> item, const StationGoodValues& values,
                               const GoodComponentLists* components, int32_t unitCount)
{
    if (item == nullptr)
        return;
    // The key and the category are read now because the item is moved into the row further down.
    const int16_t key = item->m_typeId;
    const int32_t category = CategoryOf(*item);
    std::unique_ptr<GoodInfo>& stored = goods_[key];
    const bool complex = components != nullptr;
    // A new object is needed for an unknown good or when a plain row turns complex. A row that is
    // already complex stays so when plain values arrive, and then keeps its earlier component
    // lists.
    if (stored == nullptr || (complex && dynamic_cast<GoodInfoComplexVendible*>(stored.get()) == nullptr))
    {
        std::unique_ptr<GoodInfo> fresh;
        if (complex)
            fresh = std::make_unique<GoodInfoComplexVendible>();
        else
            fresh = std::make_unique<GoodInfo>();
        if (stored != nullptr)
        {
            // A plain row becomes a complex one in its place.
            std::replace(rows_.begin(), rows_.end(), stored.get(), fresh.get());
            // Both pointer lists are switched over while the old row still exists; the assignment
            // to stored below destroys it.
            std::vector<GoodInfo*>& listed = categories_[stored->category];
            std::replace(listed.begin(), listed.end(), stored.get(), fresh.get());
            // The fresh row has taken the old one's place in that category's list, so it must
            // carry the same number. The check further down then moves it if the item's category
            // has changed.
            fresh->category = stored->category;
        }
        else
        {
            fresh->category = category;
            categories_[category].push_back(fresh.get());
            rows_.push_back(fresh.get());
        }
        stored = std::move(fresh);
    }
    GoodInfo& row = *stored;
    // The pointer has to leave the old list as well as join the new one, otherwise the good would
    // be listed twice under "All".
    if (row.category != category)
    {
        std::erase(categories_[row.category], &row);
        categories_[category].push_back(&row);
        row.category = category;
    }
    row.key = key;
    row.item = std::move(item);
    row.sellPrice = values.sellPrice;
    row.buyPrice = values.buyPrice;
    row.minStock = values.minStock;
    row.maxStock = values.maxStock;
    row.makeMax = values.makeMax;
    row.stock = values.stock;
    if (auto* vendible = dynamic_cast<GoodInfoComplexVendible*>(&row); vendible != nullptr && complex)
    {
        vendible->unitCount = unitCount;
        vendible->buyItems = components->first;
        vendible->sellItems = components->second;
    }
    RefreshOwned(row);
    // The good just updated may be the selected one, so the limits and buttons are worked out
    // again.
    UpdateBuySellLimits();
    // While a list is still arriving no rebuild is made for each good; GoodsListEnd asks for one
    // when the list is finished.
    if (goodsListComplete_)
        RebuildTable();
}

namespace
{

// The player's holding of the row's good: of a ship, the ships of its type docked at the station; of anything
// else, the count of its type on the player's ship (kept as it was without a ship, or for type id 0).
template <typename CountOnShip> int32_t OwnedOf(const GoodInfo& row, const Spaceship* ship, CountOnShip countOnShip)
{
    if (row.item->m_typeId == 0)
        return row.owned;
    if (row.item->m_kind == kKindShip)
        return CountStationShipsOfType(*row.item);
    return ship != nullptr ? countOnShip(*ship, row.item->m_typeId) : row.owned;
}

} // namespace

void TradePropManager::RefreshOwned(GoodInfo& row)
{
    if (row.item == nullptr)
        return;
    // The cast gives null without a player ship or when it is not a Spaceship, and OwnedOf then
    // leaves the count of goods other than ships unchanged.
    row.owned = OwnedOf(row, dynamic_cast<Spaceship*>(GetPlayerShip()),
                        [](const Spaceship& ship, int16_t typeId) { return ship.CountByType(typeId); });
    BuildGoodRowValues(row);
}

bool TradePropManager::MatchesFilter(const GoodInfo& row) const
{
    // Without a filter even a row that has no item passes; with one, such a row is left out.
    if (filterText_.empty())
        return true;
    // Both sides are in capitals and the filter may stand anywhere in the name, so "las" finds
    // "Heavy Laser".
    return row.item != nullptr && Upper(row.item->m_name).find(upperFilter_) != std::string::npos;
}

int32_t TradePropManager::CountShown(const std::vector<GoodInfo*>& rows) const
{
    if (filterText_.empty())
        return static_cast<int32_t>(rows.size());
    return static_cast<int32_t>(std::count_if(rows.begin(), rows.end(),
                                              [this](const GoodInfo* row) { return MatchesFilter(*row); }));
}

int32_t TradePropManager::TabCategory(int32_t tabIndex) const
{
    // Tab positions differ from category numbers because empty categories have no tab. An index
    // the last rebuild did not assign gives category 0, not "All".
    const auto found = tabCategories_.find(tabIndex);
    return found != tabCategories_.end() ? found->second : 0;
}

namespace
{

constexpr size_t kTableCells = 7;
// The text cells of a table line and the goods cells they show; cell 1 is the item's icon.
constexpr std::pair<size_t, GoodCell> kTextCells[] = {
    {0, GoodCell::kOwned}, {2, GoodCell::kItem}, {3, GoodCell::kTech},
    {4, GoodCell::kSize},  {5, GoodCell::kSell}, {6, GoodCell::kBuy},
};

// The colours and the item's icon: worked out at every rebuild (the icon numbers come with the skin).
void ColourTableRow(GoodInfo& row)
{
    std::vector<qvgui::QVGUITableCell>& cells = row.tableRow->cells;
    if (row.item != nullptr)
    {
        qvgui::QVGUITableCell& icon = cells[1];
        icon.color = irr::video::SColor(QualityTierColor(row.item->m_qualityTier));
        const int32_t type = row.item->m_type;
        // Types outside the table get -1, which keeps the index within the item icons.
        icon.icon = type >= 0 && type < qvgui::kItemIconRowSize ? qvgui::IconIndexTable[type] : -1;
        // The icon column's sort value is the quality tier, not the number of the picture.
        icon.sortValue = row.item->m_qualityTier;
    }
    const uint32_t rowColour = row.canUse ? TradePropManager::kWhite : TradePropManager::kGrey;
    cells[0].color = rowColour;
    cells[2].color = rowColour;
    // The tech cell turns red for a good the player cannot use, while the rest of that line's text
    // is grey.
    cells[3].color = row.canUse ? rowColour : TradePropManager::kRed;
    cells[4].color = rowColour;
    // Red for the price is kept for goods the player could use but not afford; an unusable good
    // stays grey here.
    cells[5].color = row.canUse && !row.affordable ? TradePropManager::kRed : rowColour;
    cells[6].color = rowColour;
}

// The whole line anew: its data text, every cell's text (widened once here), the icon and the colours.
void FillTableRow(GoodInfo& row)
{
    qvgui::QVGUITable::Row& line = *row.tableRow;
    line.userData = std::to_wstring(row.key).c_str();
    line.cells.assign(kTableCells, qvgui::QVGUITableCell{});
    for (const auto& [index, cell] : kTextCells)
        line.cells[index].text = Wide(row.cells[cell]);
    ColourTableRow(row);
    row.tableRowStale = false;
}

} // namespace

// Brings one line up to date at the least cost. A stale line is filled completely; otherwise the
// owned text is widened only if the count changed, and the colours are set every time. The counts
// come from the caller, so the ship is not searched again for each row.
void TradePropManager::RefreshShownRow(GoodInfo& row, const Spaceship* ship, const ItemTypeCounts& shipCounts)
{
    if (row.item == nullptr)
        return;
    const int32_t owned = OwnedOf(row, ship,
                                  [&shipCounts](const Spaceship&, int16_t typeId) { return shipCounts.Of(typeId); });
    const bool ownedChanged = owned != row.owned;
    if (ownedChanged)
    {
        row.owned = owned;
        row.cells[GoodCell::kOwned] = std::to_string(owned);
    }
    // This runs before either way of colouring the line, since the colours depend on canUse and
    // affordable.
    UpdateGoodRowFlags(row);
    if (row.tableRowStale)
    {
        FillTableRow(row);
        return;
    }
    if (ownedChanged)
        row.tableRow->cells[0].text = Wide(row.cells[GoodCell::kOwned]);
    ColourTableRow(row);
}

// Works in three steps: it makes the tabs, collects the rows of the chosen category, then
// refreshes and sends those that pass the filter. The tabs come first because that step can change
// the chosen category.
void TradePropManager::RebuildTable()
{
    ++rebuilds_;
    tabCategories_.clear();
    tabCategories_[0] = -1;
    std::string tabText = "All";
    std::string iconText = "0";
    int32_t nextTab = 1;
    for (int32_t category = 0; category < kTabbedCategories; ++category)
    {
        // Only categories with a row to show get a tab: if just 3 and 5 have any, tab 1 means 3
        // and tab 2 means 5. A chosen category below kTabbedCategories with nothing to show falls
        // back to "All", so the page does not stay on a tab that no longer exists.
        if (CountShown(categories_[category]) > 0)
        {
            tabCategories_[nextTab++] = category;
            tabText += std::string("|") + ItemKindName(category);
            // The icons of the categories follow those of the items in the same table, hence the
            // offset.
            iconText += "|" + std::to_string(qvgui::IconIndexTable[qvgui::kItemIconRowSize + category]);
        }
        else if (category == selectedCategory)
            selectedCategory = -1;
    }
    kit_.EmitText("tab_good_text", Wide(tabText));
    kit_.EmitText("tab_good_icons", Wide(iconText));
    kit_.EmitText("tab_good_tooltips", Wide(tabText));

    rows_.clear();
    auto list = [this](int32_t category)
    {
        const std::vector<GoodInfo*>& listed = categories_[category];
        rows_.insert(rows_.end(), listed.begin(), listed.end());
    };
    // This loop goes to kCategories, not kTabbedCategories, so goods without a tab are reachable
    // here.
    if (selectedCategory == -1)
        for (int32_t category = 0; category < kCategories; ++category)
            list(category);
    else
    {
        list(selectedCategory);
        // The ship tab also offers the station upgrades.
        if (selectedCategory == kKindShip)
            for (GoodInfo* row : categories_[kKindItem])
            {
                const Item* item = row->item.get();
                if (item != nullptr && item->m_type == kTypeStationUpgrade && item->m_kind != kKindStation)
                    rows_.push_back(row);
            }
    }

    // The ship's counts are taken once for all rows.
    const auto* ship = dynamic_cast<Spaceship*>(GetPlayerShip());
    // Without a ship the counts stay empty, but they are not used then: OwnedOf keeps the earlier
    // number.
    const ItemTypeCounts shipCounts = ship != nullptr ? ship->CountsByType() : ItemTypeCounts{};
    qvgui::QVGUITable::RowList table;
    table.reserve(rows_.size());
    for (GoodInfo* row : rows_)
    {
        if (!MatchesFilter(*row))
            continue;
        RefreshShownRow(*row, ship, shipCounts);
        // RefreshShownRow returns early for a row without an item, so its stale line still has to
        // be filled before it is sent.
        if (row->tableRowStale)
            FillTableRow(*row);
        table.push_back(row->tableRow);
    }
    tableRows_.emit(table);
    kit_.EmitText("table_tradeitems_text", L"rowOrdersReorder");
}

// Empties the store and both pointer lists together, so no pointer to a deleted row remains.
// Forgetting the requested categories makes the next tab change ask the server again.
void TradePropManager::ClearGoods()
{
    requestedCategories_.clear();
    rows_.clear();
    goods_.clear();
    categories_.clear();
    qvgui::QVGUITable::RowList none;
    tableRows_.emit(none);
}

void TradePropManager::RequestGoods()
{
    CSMgetstngoods(dockedBaseId, static_cast<int16_t>(selectedCategory)).Send();
    // From here until GoodsListEnd the goods that arrive are stored but not shown.
    goodsListComplete_ = false;
    // A request for -1 covers every category, so all 16 are marked and a later change of tab can
    // be served from the store.
    if (selectedCategory == -1)
        for (int32_t category = 0; category < kCategories; ++category)
            requestedCategories_.insert(category);
    else
        requestedCategories_.insert(selectedCategory);
}

// The page.

void TradePropManager::OnInitTrade()
{
    initialised_ = true;
    kit_.EmitFlag("preview_visible", false);
    // The chosen tab is set aside so that the request below goes out for -1, all goods. It is put
    // back at the end, and the rebuild after the list has arrived then shows the player's earlier
    // tab.
    const int32_t kept = selectedCategory;
    selectedCategory = -1;
    selectedKey_ = -1;
    ClearGoods();
    kit_.EmitFlag("table_tradecommodities_visible", false);
    kit_.EmitFlag("table_tradeitems_visible", true);
    kit_.EmitFlag("button_checkprofit_pressed", false);
    kit_.EmitFlag("button_checkprofit_visible", false);
    kit_.EmitText("static_filter_text", L"Filter: ");
    kit_.EmitText("combo_galaxyfilter_text", L"Current Station|Current Galaxy|Neighborhood|All Galaxies|");
    kit_.EmitIndex("combo_galaxyfilter_selected", kGalaxyFilterIndex);
    RequestGoods();
    UpdateCredits();
    kit_.EmitText("static_quantcntl_text", L"1");
    // Orders read this stored text and not the field on the page, so both start at 1 together.
    quantityText_ = L"1";
    // The mark is kept by the station manager, so the ship list is asked for once even if this
    // page is opened again.
    if (auto* station = LogicManager::Find<StationManager>(StationManager::kName);
        station != nullptr && !station->ShipsRequested())
    {
        station->MarkShipsRequested();
        CSMgetstnships(dockedBaseId).Send();
    }
    selectedCategory = kept;
}

// Shows a category from the store if it has been requested before and asks the server for it
// otherwise. "All" needs all 16 categories: with just category 3 requested, the partial store is
// dropped and everything is fetched anew.
void TradePropManager::OnSelchangeGoodSelTab(const irr::core::stringw& tabIndex)
{
    goodsListComplete_ = false;
    selectedCategory = TabCategory(DecimalOf(tabIndex));
    bool requested = false;
    if (selectedCategory == -1)
    {
        const bool all = requestedCategories_.size() == static_cast<size_t>(kCategories);
        if (all)
        {
            goodsListComplete_ = true;
            RebuildTable();
        }
        else
        {
            ClearGoods();
            RequestGoods();
            requested = true;
        }
    }
    else if (requestedCategories_.count(selectedCategory) != 0)
    {
        goodsListComplete_ = true;
        RebuildTable();
    }
    else
    {
        RequestGoods();
        requested = true;
    }
    kit_.EmitFlag("table_tradecommodities_visible", false);
    kit_.EmitFlag("table_tradeitems_visible", true);
    // After a request the flag must stay off until the server's list has ended.
    if (!requested)
        goodsListComplete_ = true;
}

// Queues a rebuild on the main thread and marks it in the given flag, so that the caller does not
// queue another of the same kind. Without a task pool it rebuilds at once and leaves the flag
// alone.
void TradePropManager::PostRefresh(bool& pending)
{
    GenericTaskManager* pool = GetGenericTaskManager();
    if (pool == nullptr)
    {
        if (goodsListComplete_)
            RebuildTable();
        return;
    }
    pending = true;
    const std::weak_ptr<TradePropManager*> self = self_;
    // The flag is a member of this manager, so the task may use this address only after self has
    // been locked.
    bool* flag = &pending;
    const int64_t started = GameClock;
    pool->AddMainThreadTask([self, flag, started] {
        if (const auto alive = self.lock())
            (*alive)->RunRefresh(flag, started);
    });
}

void TradePropManager::GoodsListEnd()
{
    goodsListComplete_ = true;
    // Several list ends that come before the task has finished share one rebuild.
    if (!eofRefreshPending_)
        PostRefresh(eofRefreshPending_);
}

void TradePropManager::ScheduleRefresh()
{
    // This flag is separate from the one for list ends, so one refresh of each kind can be waiting
    // at the same time.
    if (!refreshPending_)
        PostRefresh(refreshPending_);
    // The limits do not wait for the delayed rebuild, so the buttons follow a change at once while
    // docked.
    if (dockedBaseId != 0)
        UpdateBuySellLimits();
}

void TradePropManager::RunRefresh(bool* pending, int64_t started)
{
    GenericTaskManager* pool = GetGenericTaskManager();
    // Until kRefreshDelayMs have passed since the first request, the task puts itself back in the
    // queue with the same start time. Later requests therefore do not lengthen the wait.
    if (pool != nullptr && GameClock - started < kRefreshDelayMs)
    {
        const std::weak_ptr<TradePropManager*> self = self_;
        pool->AddMainThreadTask([self, pending, started] {
            if (const auto alive = self.lock())
                (*alive)->RunRefresh(pending, started);
        });
        return;
    }
    // A new request may have switched the list off during the wait, in which case nothing is
    // rebuilt. The pending flag is cleared in either case, or no further refresh of this kind
    // could be queued.
    if (goodsListComplete_)
        RebuildTable();
    *pending = false;
}

void TradePropManager::UpdateCredits()
{
    // Before OnInitTrade has run there is no page state to update.
    if (!initialised_)
        return;
    kit_.EmitText("static_creds_text", Wide(FormatInteger(PlayerCredits, true)));
    UpdateBuySellLimits();
}

bool TradePropManager::RowSelected() const
{
    // Negative keys mean no selection. Key 0 also counts as none while category 0 is chosen, but
    // is a valid selection under any other tab.
    return selectedKey_ >= 0 && !(selectedKey_ == 0 && selectedCategory == 0);
}

void TradePropManager::UpdateBuySellLimits()
{
    // Both limits start at -1, so without a selection the buttons are disabled and the numbers
    // blank. A limit of 0 looks the same, since only values above 0 count.
    buyMax_ = -1;
    sellMax_ = -1;
    if (RowSelected())
    {
        const GoodInfo* row = FindGoodInfo(static_cast<int16_t>(selectedKey_));
        buyMax_ = BuyMaxQuantity(row);
        sellMax_ = SellMaxQuantity(row);
    }
    const bool canBuy = buyMax_ > 0;
    kit_.EmitFlag("button_buymax_enabled", canBuy);
    kit_.EmitFlag("button_buy_enabled", canBuy);
    kit_.EmitText("static_buymaxnum_text", canBuy ? std::to_wstring(buyMax_).c_str() : L"");
    const bool canSell = sellMax_ > 0;
    kit_.EmitFlag("button_sellmax_enabled", canSell);
    kit_.EmitFlag("button_sell_enabled", canSell);
    kit_.EmitText("static_sellmaxnum_text", canSell ? std::to_wstring(sellMax_).c_str() : L"");
}

void TradePropManager::SelectRow(int32_t key)
{
    // The host is asked first, so it is called even when a tooltip is already open; a false answer
    // then does not erase the mark that one is open.
    tooltipOpen_ = host_.ShowItemTooltip(static_cast<int16_t>(key)) || tooltipOpen_;
    kit_.EmitText("static_weight_text", L"-");
    kit_.EmitText("static_name_text", L"");
    UpdateBuySellLimits();
}

void TradePropManager::CloseTradeTooltip()
{
    if (!tooltipOpen_)
        return;
    host_.HideItemTooltip();
    tooltipOpen_ = false;
}

void TradePropManager::OnClickTradeItems(int32_t key)
{
    selectedKey_ = key;
    SelectRow(key);
}

void TradePropManager::OnItemchanged(const irr::core::stringw& data)
{
    // Empty data would otherwise be read as 0 and select the good with that key.
    if (data.empty())
        return;
    selectedKey_ = DecimalOf(data);
    SelectRow(selectedKey_);
}

// Orders.

GoodInfo* TradePropManager::SelectedGood(int32_t warningCode)
{
    // No selection ends quietly, whereas a selected key that the store does not know brings a
    // warning with the caller's code.
    if (!RowSelected())
        return nullptr;
    GoodInfo* row = FindGoodInfo(static_cast<int16_t>(selectedKey_));
    if (row == nullptr)
        Warn(warningCode);
    return row;
}

void TradePropManager::OnBuy()
{
    GoodInfo* row = SelectedGood(2);
    if (row == nullptr)
        return;
    // Holds back table rebuilds until the list is marked complete again.
    goodsListComplete_ = false;
    const int32_t quantity = TypedQuantity(quantityText_);
    // Text that is no number reads as 0, so it sends no order.
    if (quantity >= 1 && row->item != nullptr)
        CSMbuy(row->key, quantity).Send();
}

void TradePropManager::OnSell()
{
    GoodInfo* row = SelectedGood(1);
    if (row == nullptr)
        return;
    goodsListComplete_ = false;
    const int32_t quantity = TypedQuantity(quantityText_);
    if (quantity >= 1)
        CSMsellreg(row->key, quantity).Send();
}

void TradePropManager::OnBuyMax()
{
    GoodInfo* row = SelectedGood(3);
    if (row == nullptr)
        return;
    goodsListComplete_ = false;
    // Uses the limit from the last UpdateBuySellLimits, not the quantity typed by the player.
    if (buyMax_ > 0 && row->item != nullptr)
        CSMbuy(row->key, buyMax_).Send();
}

void TradePropManager::OnSellMax()
{
    GoodInfo* row = SelectedGood(4);
    if (row == nullptr)
        return;
    goodsListComplete_ = false;
    if (sellMax_ > 0 && row->item != nullptr)
        CSMsellreg(row->key, sellMax_).Send();
}

// Buys the typed quantity like OnBuy, but first checks the cargo space and asks about a missing
// skill.
void TradePropManager::OnTradeButton()
{
    GoodInfo* row = SelectedGood(7);
    if (row == nullptr)
        return;
    const int32_t quantity = TypedQuantity(quantityText_);
    if (quantity < 1 || row->item == nullptr)
        return;
    // The order as it stands now: the boxes below run the main loop, which may replace the row.
    const int16_t key = row->key;
    const Item item = *row->item;
    // Ships take up no cargo space, so they skip this check; without a player ship it is skipped
    // for every good.
    if (item.m_kind != kKindShip)
        if (auto* ship = dynamic_cast<Spaceship*>(GetPlayerShip()))
        {
            // The sum is done in 64 bits so that a large quantity times the size cannot overflow.
            // With a capacity of 100, 40 used and 15 units of size 5, it gives 100 - 75 - 40 =
            // -15, and the box reports an overflow by 15.
            const int64_t free = static_cast<int64_t>(ship->m_cargoCapacity) -
                                 static_cast<int64_t>(item.GetModdedSize()) * quantity - ship->UsedSpace(0);
            if (free < 0)
            {
                ShowMessageBox({.text = L"Not enough space in your ship to buy this. You would overflow by " +
                                        std::to_wstring(-free),
                                .caption = L"Quorvane Error",
                                .buttons = kMessageBoxOk});
                return;
            }
        }
    if (item.m_kind != kKindAugmenter && !ConfirmBuyWithoutSkill(item, host_.SkillSetName()))
        return;
    CSMbuy(key, quantity).Send();
}

void TradePropManager::OnDblclkTradeItems(const irr::core::stringw& data)
{
    // The clicked row also becomes the selected one, whether or not the purchase goes through.
    selectedKey_ = DecimalOf(data);
    GoodInfo* row = FindGoodInfo(static_cast<int16_t>(selectedKey_));
    if (row == nullptr)
    {
        Warn(6);
        return;
    }
    if (selectedKey_ < 0 || row->item == nullptr)
        return;
    // Copied before the skill question for the same reason as in OnTradeButton: the row may be
    // gone when the box closes.
    const int16_t key = row->key;
    const Item item = *row->item;
    if (item.m_kind == kKindAugmenter || ConfirmBuyWithoutSkill(item, host_.SkillSetName()))
        CSMbuy(key, 1).Send();
}

void TradePropManager::OnUndo()
{
    CSMundotransaction().Send();
}

void TradePropManager::OnQuantChanged(const irr::core::stringw& text)
{
    // Only the text is kept; it is turned into a number when an order is made.
    quantityText_ = text;
}

void TradePropManager::TradeFilterChanged(const irr::core::stringw& text)
{
    filterText_ = WideToUtf8(std::wstring_view(text.c_str(), text.size()));
    // The capitals are made once here and not again for each row that is compared.
    upperFilter_ = Upper(filterText_);
    // While a list is arriving the new filter is just stored, and the next rebuild applies it.
    if (goodsListComplete_)
        RebuildTable();
}

void TradePropManager::OnItemDescription()
{
    if (selectedKey_ < 0)
        return;
    kit_.EmitText("static_descrip_text", L"");
    kit_.EmitText("static_stats_text", L"");
}

// The context menu.

void TradePropManager::OnRclickTradeItems(const irr::core::stringw& data)
{
    const int32_t key = DecimalOf(data);
    if (key < 0)
        return;
    // Kept apart from selectedKey_, so a right-click does not change the selection, and the menu's
    // commands act on the row that was clicked.
    contextKey_ = static_cast<int16_t>(key);
    // Each entry pairs a caption with the number OnMenuTradeOptions switches on. Without control
    // of the station the data text is "2|3"; with control it is "2||0||1||3", where the separators
    // have empty data.
    std::vector<std::pair<std::string, std::string>> entries{{"Check Market Price", "2"}};
    if (auto* station = LogicManager::Find<StationManager>(StationManager::kName);
        station != nullptr && station->controlLevel != 0)
        for (const char* caption : {"__isseparator__", "Remove", "__isseparator__", "Modify", "__isseparator__"})
        {
            const std::string text = caption;
            entries.emplace_back(text, text == "Remove" ? "0" : text == "Modify" ? "1" : "");
        }
    entries.emplace_back("Link Item in Chat", "3");
    std::wstring captions;
    std::wstring datas;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        captions += (i == 0 ? L"" : L"|") + host_.GetString(entries[i].first);
        datas += (i == 0 ? L"" : L"|") + WidenBytes(entries[i].second);
    }
    int32_t x = 0;
    int32_t y = 0;
    host_.CursorPosition(x, y);
    kit_.EmitText("trade_context_text", captions.c_str());
    kit_.EmitText("trade_context_data", datas.c_str());
    // Sent last, so the menu has its new captions and data before it opens. A cursor at 300, 200
    // is sent as "300|200".
    kit_.EmitText("trade_context_popup", (std::to_wstring(x) + L"|" + std::to_wstring(y)).c_str());
}

void TradePropManager::OnMenuTradeOptions(const irr::core::stringw& data)
{
    // The numbers are those attached to the entries in OnRclickTradeItems, and the two places must
    // be changed together.
    switch (DecimalOf(data))
    {
    case 0:
        CSMsetvend(contextKey_, 0, 0, 0, 0, 0).Send();
        break;
    case 1:
        ModifyVendible();
        break;
    case 2:
        CheckMarketPrice();
        break;
    case 3:
        LinkItemInChat();
        break;
    default:
        break;
    }
}

void TradePropManager::ModifyVendible()
{
    // The good is looked up again because it may have left the store while the menu was open.
    const GoodInfo* row = FindGoodInfo(contextKey_);
    if (row == nullptr || row->item == nullptr)
    {
        ShowMessageBox({.text = L"no such item: " + std::to_wstring(contextKey_),
                        .caption = L"Quorvane Error",
                        .buttons = kMessageBoxOk});
        return;
    }
    // The dialog is opened before its manager is given the values, so there is a window to receive
    // them.
    host_.OpenVendorDialog();
    if (auto* vendor = LogicManager::Find<NewVendibleManager>(NewVendibleManager::kName))
        vendor->Open(row->item->m_name, row->buyPrice, row->sellPrice, row->maxStock, row->minStock, row->makeMax,
                     contextKey_);
}

void TradePropManager::CheckMarketPrice()
{
    const GoodInfo* row = FindGoodInfo(contextKey_);
    if (row != nullptr && row->item != nullptr)
        CSMtextmessage("/mc " + row->item->m_name, 0).Send();
}

void TradePropManager::LinkItemInChat()
{
    const GoodInfo* row = FindGoodInfo(contextKey_);
    // The name goes into the chat input in double brackets, as in "[[Laser]]"; nothing is sent
    // from here.
    if (row != nullptr && row->item != nullptr)
        host_.AppendToChatInput(L"[[" + WidenBytes(row->item->m_name) + L"]]");
}

void TradePropManager::UpdateTradeShipImage()
{
    // Nothing is drawn into the ship picture: the step only marks its place in the frame.
    const qvgui::ProfiledStep step("(OnBeginRender)->0.1->9");
}
