// The station's items tab ("itemsDialog" on the station window): the docked station's own items in one table
// with a search box and a row per free equipment slot, built at most once per burst of item messages; its
// pointer handlers, hover tooltip and the item actions on its selection, which name the docked station.
// It is a ship inventory window underneath: the main window registers first, so the inherited part binds no
// widget and its selection stays empty; the actions on that selection it does not override do nothing here.
#pragma once

#include "logic/inventory/inventory_manager.h"
#include "logic/inventory/row_tooltip.h"
#include "managers/items_manager.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class SpaceBase;

class ItemsManager final : public InventoryManager, public managers::ItemsManager
{
public:
    static constexpr const char* kName = managers::ItemsManager::kName;
    static constexpr const char* kRowsValue = "table_baseitems_all";
    static constexpr int64_t kBuildDelayMs = 250;

    static const qvgui::WindowDeclaration& Window();

    ItemsManager(qvgui::BindingRegistry& registry, InventoryHost& host);
    ~ItemsManager() override;

    void OnLogicEvent(int32_t code) override;

    // Asks for a table build while docked; a burst of requests makes one build.
    void RefreshItems() override;
    // The main loop's call, each frame: builds the table 250 ms of game clock after the first request.
    void UpdateTable();
    bool BuildPending() const { return buildPending_; }
    // The rows as the table gets them now.
    qvgui::QVGUITable::RowList BuildStationRows() const;
    // The selected station items still held, in id order.
    std::vector<Item*> SelectedStationItems() const;
    const std::set<int32_t>& StationSelection() const { return selection_; }

    // Item actions on the tab's selection.
    void TossItems() override;
    void TossSomeSelected() override;
    void UseItem() override;
    void UseSomeItems() override;
    void CheckMarketPrice() override;
    void AddTradeGood() override;
    void EquipItems() override;
    void UnequipItems() override;
    void DestroyItem() override;
    void DissolveItems() override;
    void TransferToShip() override;
    void PinItems() override;
    void UnpinItems() override;

    // What a closed quantity prompt hands back.
    void TossSome(bool confirmed, int64_t value);
    void ItemUse(bool confirmed, int64_t value);
    void ItemEquip(bool confirmed, int64_t value);
    void ItemUnequip(bool confirmed, int64_t value);

    // Named slots.
    void BaseSearchChanged(const irr::core::stringw& text);
    void OnSelectBaseItems(const irr::core::stringw& keys);
    void OnDblclkBaseItems(const irr::core::stringw& key);
    void OnRclickBaseItems(const irr::core::stringw& key);
    void OnItemDragged();
    void OnItemDrop(irr::gui::IGUIElement* element);
    void ItemManagerTableItemMousePausedData(const irr::core::stringw& key);
    void ItemManagerTableItemHoveredData(const irr::core::stringw& key);
    void ItemManagerHideHoverTooltip() {}

private:
    // The docked station, or null while not docked.
    static SpaceBase* Station();
    // The docked station's id, -1 while not docked.
    static int32_t StationId();
    Item* StationItem(int32_t itemId) const;
    Item* FirstSelected() const;
    bool OpenPrompt(const std::wstring& question, const std::wstring& caption, int64_t maximum,
                    void (ItemsManager::*answer)(bool, int64_t));
    void SetEquipped(bool equip);
    void SetPinned(bool pinned);
    void AddFreeSlotRows(qvgui::QVGUITable::RowList& rows, const SpaceBase& station, int32_t& rowNumber) const;

    InventoryHost& host_;
    qvgui::BindingRegistry& registry_;
    qvgui::WindowKit kit_;
    sigslot::signal1<qvgui::QVGUITable::RowList&> rows_;
    int64_t refreshStamp_ = 0;
    bool buildPending_ = false;
    // Item ids: an item the server removed stays selected until the next change and is skipped.
    std::set<int32_t> selection_;
    std::string searchText_;
    irr::gui::IGUIElement* stationDialog_ = nullptr;
    RowTooltip rowTooltip_;
};
