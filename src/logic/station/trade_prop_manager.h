// The station's trade page ("tradeDialog"): the goods the docked station buys and sells, one row per item type
// in goods tabs by item kind, with a name filter, the player's credits, a quantity field, the buy, sell, trade
// and undo buttons, a row's context menu and the floating tooltip of the selected good.
#pragma once

#include "gui/toolkit/window_kit.h"
#include "gui/widgets/qvgui_table.h"
#include "logic/station/station_host.h"
#include "managers/trade_prop_manager.h"
#include "model/items/item_container.h"
#include "net/listener_registry.h"

#include <irrString.h>

class Spaceship;

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The cell texts of a goods row, by column.
enum class GoodCell
{
    kOwned,
    kItem,
    kTech,
    kSize,
    kBuy,
    kSell,
};

struct GoodCells
{
    static constexpr size_t kCount = 6;

    std::string& operator[](GoodCell cell) { return texts[static_cast<size_t>(cell)]; }
    const std::string& operator[](GoodCell cell) const { return texts[static_cast<size_t>(cell)]; }
    // The text by the cell's name: "owned", "item", "tech", "size", "buy" or "sell" (std::out_of_range for
    // another name).
    const std::string& at(std::string_view name) const;

    std::array<std::string, kCount> texts;
};

// One row of the goods table: the good as the station offers it and the texts worked out from it.
struct GoodInfo
{
    virtual ~GoodInfo() = default;
    GoodCells cells;
    int16_t key = 0;
    int32_t category = 0;
    bool canUse = false;
    bool affordable = false;
    bool locked = false;
    std::unique_ptr<Item> item;
    int64_t sellPrice = 0;
    int64_t buyPrice = 0;
    int32_t minStock = 0;
    int32_t maxStock = 0;
    int32_t makeMax = 0;
    int32_t owned = 0;
    int32_t stock = 0;
    // The table's line for the row, shared with the table: a rebuild changes in it only what changed since
    // and hands the same line over again. Stale after the texts were worked out anew.
    qvgui::QVGUITable::RowPtr tableRow = std::make_shared<qvgui::QVGUITable::Row>();
    bool tableRowStale = true;
};

// A good offered in units of several items, with the items that go with a sale either way.
struct GoodInfoComplexVendible final : GoodInfo
{
    int32_t unitCount = 1;
    std::vector<GoodComponent> buyItems;
    std::vector<GoodComponent> sellItems;
};

// The row texts and flags, on the player's ship, credits and skills as they are now.
void BuildGoodRowValues(GoodInfo& row);
// The flags alone (canUse, affordable), for a row whose texts stand.
void UpdateGoodRowFlags(GoodInfo& row);
int32_t BuyMaxQuantity(const GoodInfo* row);
int32_t SellMaxQuantity(const GoodInfo* row);
// "1,500 Credits, 2 Gold Ore".
std::string FormatPriceWithItems(int64_t price, const std::vector<GoodComponent>& items);
// How many ships of the item's type name are docked at the station.
int32_t CountStationShipsOfType(const Item& item);

class TradePropManager final : public managers::TradePropManager, public MsgNotifyReq
{
public:
    static constexpr int32_t kGoodsTabsId = 1010;
    static constexpr const char* kRenderTarget = "renderTargetTradeShip";
    static constexpr uint32_t kRed = 0xff990606;
    static constexpr uint32_t kWhite = 0xffffffff;
    static constexpr uint32_t kGrey = 0xff706f73;
    // A deferred rebuild waits this long after it was asked for (game clock).
    static constexpr int64_t kRefreshDelayMs = 100;

    static const qvgui::WindowDeclaration& Window();

    TradePropManager(qvgui::BindingRegistry& registry, TradeHost& host);
    ~TradePropManager() override;
    TradePropManager(const TradePropManager&) = delete;
    TradePropManager& operator=(const TradePropManager&) = delete;

    // managers::TradePropManager
    void ScheduleRefresh() override;
    void AddGood(std::unique_ptr<Item> item, const StationGoodValues& values, const GoodComponentLists* components,
                 int32_t unitCount) override;
    void UpdateCredits() override;
    void RebuildTable() override;
    bool GoodsListComplete() const override { return goodsListComplete_; }
    int32_t TabCategory(int32_t tabIndex) const override;
    void OnSelchangeGoodSelTab(const irr::core::stringw& tabIndex);
    void OnSelchangeGoodSelTab(const std::wstring& tabIndex) override
    {
        OnSelchangeGoodSelTab(irr::core::stringw(tabIndex.c_str()));
    }

    void GoodsListEnd() override;

    // MsgNotifyReq: an item description empties the description texts.
    bool OnMessage(SCmessage& message, BufIn& in) override;

    // The good of the item type, in any category; null when the station does not offer it.
    GoodInfo* FindGoodInfo(int16_t key) const;
    void RefreshOwned(GoodInfo& row);
    bool MatchesFilter(const GoodInfo& row) const;
    void ClearGoods();
    void RequestGoods();
    void UpdateBuySellLimits();
    void SelectRow(int32_t key);
    void CloseTradeTooltip();
    // The deferred rebuild: posts itself again until the delay since started has passed.
    void RunRefresh(bool* pending, int64_t started);

    // Named slots.
    void OnBuyMax();
    void OnBuy();
    void OnClickTradeItems(int32_t key);
    void OnDblclkTradeItems(const irr::core::stringw& data);
    void OnRclickTradeItems(const irr::core::stringw& data);
    void OnFocus() {}
    void OnItemchanged(const irr::core::stringw& data);
    void OnMenuTradeOptions(const irr::core::stringw& data);
    void OnSelchangeGalaxyfilter(int32_t) {}
    void OnSell();
    void OnSellMax();
    void OnTradeButton();
    void OnUndo();
    void OnQuantChanged(const irr::core::stringw& text);
    void OnInitTrade();
    void UpdateTradeShipImage();
    void TradeFilterChanged(const irr::core::stringw& text);
    void OnItemDescription();

    int32_t SelectedKey() const { return selectedKey_; }
    const std::vector<GoodInfo*>& Rows() const { return rows_; }
    bool TooltipOpen() const { return tooltipOpen_; }
    bool HasRenderTarget() const { return renderTarget_; }
    int32_t RebuildCount() const { return rebuilds_; }

    // The goods tab picked (-1: all), kept across the page's openings.
    static int32_t selectedCategory;

private:
    // The selected good under the order handlers' rule; null (and the warning of the code) when none.
    GoodInfo* SelectedGood(int32_t warningCode);
    bool RowSelected() const;
    void ModifyVendible();
    void CheckMarketPrice();
    void LinkItemInChat();
    void PostRefresh(bool& pending);
    // The rebuild's refresh of one shown row: its owned count from the counts taken once for the rebuild,
    // its flags, and its table line where they changed.
    void RefreshShownRow(GoodInfo& row, const Spaceship* ship, const ItemTypeCounts& shipCounts);
    int32_t CountShown(const std::vector<GoodInfo*>& rows) const;

    qvgui::BindingRegistry& registry_;
    TradeHost& host_;
    qvgui::WindowKit kit_;
    sigslot::signal1<qvgui::QVGUITable::RowList&> tableRows_;
    sigslot::signal1<qvgui::QVGUITable::RowList&> commodityRows_;
    sigslot::signal1<irr::core::rect<float>> tablePercentRect_;

    // Every good the station offers, by item type; categories list the keys in arrival order.
    std::map<int16_t, std::unique_ptr<GoodInfo>> goods_;
    std::map<int32_t, std::vector<GoodInfo*>> categories_;
    // The view: the goods the table shows.
    std::vector<GoodInfo*> rows_;
    std::set<int32_t> requestedCategories_;
    std::map<int32_t, int32_t> tabCategories_{{0, -1}};
    std::string filterText_;
    std::string upperFilter_;
    bool goodsListComplete_ = false;

    bool initialised_ = false;
    int32_t selectedKey_ = -1;
    int32_t buyMax_ = -1;
    int32_t sellMax_ = -1;
    irr::core::stringw quantityText_;
    int16_t contextKey_ = 0;
    bool tooltipOpen_ = false;
    bool renderTarget_ = false;
    int32_t rebuilds_ = 0;
    // Each set while its deferred rebuild waits in the main-thread queue.
    bool refreshPending_ = false;
    bool eofRefreshPending_ = false;
    // Alive while the manager lives: a queued refresh of a gone manager does nothing.
    std::shared_ptr<TradePropManager*> self_;
};
