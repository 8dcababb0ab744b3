// The storage locker tab of the station window ("tslDialog"): the locker's items in one table with a search
// box, where the locker stands, its credits and storage in texts, moving credits in and out, moving the
// locker to the station where the player is docked, buying storage, and the item actions on its selection.
// The window holds the locker's items itself; the server's item messages fill it, its actions send requests.
#pragma once

#include "gui/toolkit/window_kit.h"
#include "gui/widgets/qvgui_table.h"
#include "logic/inventory/inventory_host.h"
#include "logic/inventory/row_tooltip.h"
#include "managers/tsl_manager.h"

#include <irrString.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class Item;

namespace irr::gui
{
class IGUIElement;
}

class TSLManager final : public managers::TSLManager
{
public:
    static constexpr const char* kDialog = "tslDialog";
    static constexpr const char* kRowsValue = "table_tslitems_all";

    // The open quantity transfer: from, to and the items (kind 3, item id -1 for a set of items).
    struct PendingTransfer
    {
        bool pending = false;
        int32_t kind = 0;
        int32_t from = 0;
        int32_t to = 0;
        int32_t itemId = 0;
        managers::ItemIdSet itemIds;
    };

    static const qvgui::WindowDeclaration& Window();

    TSLManager(qvgui::BindingRegistry& registry, InventoryHost& host);
    ~TSLManager() override;
    TSLManager(const TSLManager&) = delete;
    TSLManager& operator=(const TSLManager&) = delete;

    // The contract of the server messages.
    int32_t ContainerId() const override { return containerId_; }
    void SetContainerId(int32_t id) override { containerId_ = id; }
    void RemoveItem(int32_t itemId) override;
    void RefreshRows() override;
    void RefreshTSLItems() override;
    void SetTransferVisible(bool visible) override;
    void SetManageVisible(bool visible) override;
    void SetTransferCostText(const std::wstring& text) override;
    void SetCreditsText(const std::wstring& text) override;
    void SetStorageText(const std::wstring& text) override;
    void SetInfoText(const std::wstring& text) override;

    // The table's rows as the window sends them now.
    qvgui::QVGUITable::RowList BuildRows() const;
    // The selected items that are still locker items, in selection order.
    std::vector<Item*> SelectedItems() const;
    const std::set<int32_t>& Selection() const { return selection_; }
    const PendingTransfer& Pending() const { return pending_; }
    const std::string& SearchText() const { return searchText_; }

    // Item actions (slots of the base).
    void TossItems() override;
    void TossSomeSelected() override;
    // The item menu's partial toss of one locker item: the locker's own, on that item selected alone.
    void TossSomeOfItem(int32_t from, int32_t itemId) override;
    void CheckMarketPrice() override;
    void ShowItemInfo(int32_t itemId) override;
    void DissolveItems() override;
    void TransferSomeItemsTo(int32_t from, int32_t to, managers::ItemIdSet itemIds) override;
    void TransferSomeOfItemTo(int32_t from, int32_t to, int32_t itemId) override;
    void TransferAllTo(int32_t from, int32_t to) override;
    void PinItems() override;
    void UnpinItems() override;

    // Tosses min(count, its quantity) of the item; false for no item or a count below 1.
    bool TossQuantity(const Item* item, int32_t count);
    // Ends an open quantity transfer; false when none was open.
    bool ClearPendingTransfer();

    // Named slots.
    void OnAddMoney();
    void OnWithdrawMoney();
    void TSLSearchChanged(const irr::core::stringw& text);
    void OnDblclkTSLItems(const irr::core::stringw& key);
    void OnRclickTSLItems(const irr::core::stringw& key);
    void OnSelectTSLItems(const irr::core::stringw& keys);
    void TSLManagerTableItemMousePausedData(const irr::core::stringw& key);
    void TSLManagerTableItemHoveredData(const irr::core::stringw& key);
    void TSLManagerHideHoverTooltip() {}
    void OnTSLItemDragged();
    void OnTSLItemDrop(irr::gui::IGUIElement* target);
    void OnExpandStorage();
    void OnTSLTransfer();

    // What a closed quantity prompt hands back (the prompt's named slots).
    void OnAddSomeMoney(bool confirmed, int64_t amount);
    void OnWithdrawSomeMoney(bool confirmed, int64_t amount);
    void TransferSome(bool confirmed, int64_t quantity);
    void DoItemTossSome(bool confirmed, int64_t quantity);

private:
    Item* LockerItem(const irr::core::stringw& key) const;
    bool OpenPrompt(const std::wstring& question, const std::wstring& button, int64_t initial, int64_t minimum,
                    int64_t maximum, void (TSLManager::*answer)(bool, int64_t));
    void SetPinned(bool pinned);

    InventoryHost& host_;
    qvgui::BindingRegistry& registry_;
    qvgui::WindowKit kit_;
    sigslot::signal1<qvgui::QVGUITable::RowList&> rows_;
    int32_t containerId_ = 0;
    PendingTransfer pending_;
    std::string searchText_;
    // Item ids: an item the server removed stays selected until the next change and is skipped.
    std::set<int32_t> selection_;
    RowTooltip rowTooltip_;
};
