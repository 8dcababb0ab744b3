// The slave order window: the looping order list of one slave ship (buy, sell, dock, jump, deactivate) as
// rows of a table, with red rows where two jumps in a row are not linked or the last jump does not lead back
// to the first. Buy, sell and dock targets are picked from searchable lists, jumps as whole routes on the
// jump map; the list's length is bounded by the limit the server sends with it, and OK sends it back.
#pragma once

#include "gui/toolkit/window_kit.h"
#include "gui/widgets/qvgui_table.h"
#include "managers/slave_order_manager.h"

#include <irrString.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What the window reads of the universe and reaches of the jump map; tests put doubles here.
class SlaveOrderHost
{
public:
    struct Galaxy
    {
        // 0 for a galaxy the universe information does not hold.
        int32_t id = 0;
        std::string name;
        std::set<int32_t> links;
        // Base id to name.
        std::map<int32_t, std::string> bases;
    };

    virtual ~SlaveOrderHost() = default;
    virtual Galaxy GetGalaxy(int32_t galaxyId) = 0;
    // The base's name; none for a base no galaxy holds.
    virtual std::optional<std::string> BaseName(int32_t baseId) = 0;
    // The player's galaxy (its id and name).
    virtual Galaxy CurrentGalaxy() = 0;

    // The jump map's dialog: whether it is built, and showing or hiding it when it is.
    virtual bool JumpMapDialogBuilt() = 0;
    virtual void SetJumpMapDialogVisible(bool visible) = 0;
    // The map itself; false (nothing done) when the dialog or its map is missing.
    virtual bool HasJumpMap() = 0;
    virtual void SetJumpMapSegments(const std::vector<std::pair<int32_t, int32_t>>& segments) = 0;
    virtual void SetJumpMapOrigin(int32_t galaxyId, const std::string& name) = 0;
    virtual void HideJumpMapTooltip() = 0;
};

class SlaveOrderManager final : public managers::SlaveOrderManager
{
public:
    static constexpr std::string_view kRowsValue = "list_orders_all";
    static constexpr const char* kJumpMapDialog = "slaveJumpGalaxyMapDialog";
    static constexpr uint8_t kBuy = 0;
    static constexpr uint8_t kSell = 1;
    static constexpr uint8_t kDock = 2;
    static constexpr uint8_t kJump = 3;
    static constexpr uint8_t kDeactivate = 4;
    static constexpr uint8_t kNoPick = 255;

    static const qvgui::WindowDeclaration& Window();

    SlaveOrderManager(qvgui::BindingRegistry& registry, SlaveOrderHost& host);
    ~SlaveOrderManager() override;
    SlaveOrderManager(const SlaveOrderManager&) = delete;
    SlaveOrderManager& operator=(const SlaveOrderManager&) = delete;

    // managers::SlaveOrderManager
    void SetOrderWindowVisible(bool visible) override;
    void ShowOrders(const managers::SlaveOrderList& list) override;

    // The jump map's pick: the route from the map's origin to the picked galaxy, both included.
    void AddJumpPath(const std::vector<int32_t>& route);
    // Hides the order window and the jump map (OK, and the game status's reset).
    void CloseOrderWindow();

    const std::vector<managers::SlaveOrder>& Orders() const { return orders_; }
    int32_t SelectedOrder() const { return selectedOrder_; }
    int32_t ShipId() const { return shipId_; }
    uint16_t MaxOrders() const { return maxOrders_; }
    // The text of one order as its row shows it.
    std::string DescribeOrder(const managers::SlaveOrder& order);

    // Named slots.
    void OrderBuy();
    void OrderSell();
    void OrderDock();
    void OrderJump();
    void Deactivate();
    void ListSelectData(const irr::core::stringw& data);
    void ListSelectOkData(const irr::core::stringw& data);
    void ListSelectOk();
    void OrderSelected(const irr::core::stringw& data);
    void OrderSelectedFinal(const irr::core::stringw& data);
    void MoveOrderUp();
    void MoveOrderDown();
    void Delete();
    void DeleteAll();
    void CopyLastOrders();
    void OnOK();
    void BuyOrderListSearchChanged(const irr::core::stringw& text);
    void SellOrderListSearchChanged(const irr::core::stringw& text);
    void DockOrderListSearchChanged(const irr::core::stringw& text);

private:
    // The selected order's index; none for no selection or one past the list. A broken-jump row (-i)
    // stands for the place just before order i.
    std::optional<size_t> ValidSelection() const;
    bool CheckOrderLimit();
    void RebuildOrderList();
    void EmitSelection();
    void ShowGoodsList(uint8_t kind);
    void ShowDockList();
    SlaveOrderHost::Galaxy GalaxyAtInsertionPoint();
    void InsertOrder(const managers::SlaveOrder& order);
    std::vector<std::pair<int32_t, int32_t>> JumpSegments();
    void ShowJumpSegments();
    void UpdateJumpMap();
    // Emits the target list of the entries (id, name) that match the search.
    void EmitTargetList(const std::vector<std::pair<int32_t, std::string>>& entries, const std::wstring& search);

    qvgui::BindingRegistry& registry_;
    SlaveOrderHost& host_;
    qvgui::WindowKit kit_;
    sigslot::signal1<qvgui::QVGUITable::RowList&> rows_;
    std::map<int32_t, int32_t> rowOfOrder_;
    std::vector<managers::SlaveOrder> orders_;
    std::vector<managers::SlaveOrder> lastOrders_;
    std::map<int32_t, std::string> goodsNames_;
    int32_t shipId_ = 0;
    uint16_t maxOrders_ = 0;
    int32_t selectedOrder_ = -1;
    int32_t selectedTarget_ = -1;
    uint8_t pickKind_ = kNoPick;
    std::vector<int32_t> targetIds_;
    std::wstring goodsSearch_;
    std::wstring dockSearch_;
};
