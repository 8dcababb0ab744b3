// The neurobinding window ("neuroWorkshopDialog"): a combo of the ship's unequipped items, the mods of the
// chosen one, and the request to roll them again. The server answers with the roll choices, which the
// options window ("neuroWorkshopOptionsDialog") shows side by side with two item tooltips (the item as it
// is, and as the hovered roll would make it) until the player picks one.
// Both windows keep ship and item ids and look the item up in the ship's cargo at each use.
#pragma once

#include "gui/toolkit/window_kit.h"
#include "gui/widgets/qvgui_table.h"
#include "logic/inventory/inventory_host.h"
#include "model/items/dummy_items.h"
#include "model/items/mod_container.h"
#include "net/listener_registry.h"
#include "services/logic_manager.h"

#include <irrString.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class Item;

class NeurobindingOptionsManager final : public ILogicHandler
{
public:
    static constexpr const char* kName = "NeurobindingOptionsManager";
    static constexpr const char* kDialog = "neuroWorkshopOptionsDialog";

    static const qvgui::WindowDeclaration& Window();

    NeurobindingOptionsManager(qvgui::BindingRegistry& registry, InventoryHost& host);
    ~NeurobindingOptionsManager() override;
    NeurobindingOptionsManager(const NeurobindingOptionsManager&) = delete;
    NeurobindingOptionsManager& operator=(const NeurobindingOptionsManager&) = delete;

    // The choices of a roll of the ship's item: points the two tooltips at the item and shows them.
    void SetUpChoices(int32_t shipId, int32_t itemId, const ModRollChoices& choices);

    // The name line and change list of roll k against the item's own mods.
    static std::wstring NameLine(const Item* item, const ItemModSet& roll);
    static std::wstring ChangeList(const Item* item, const ItemModSet& roll);

    // Named slots.
    void RefreshOptions();
    void ClearOptions();
    void hoverExistingMod() { HoverRoll(0); }
    void hoverFirstMod() { HoverRoll(1); }
    void hoverSecondMod() { HoverRoll(2); }
    void SelectExistingMod() { PickRoll(0); }
    void SelectFirstMod() { PickRoll(1); }
    void SelectSecondMod() { PickRoll(2); }
    void onHideNBO();

    FloatingTooltip* ItemTooltip() const { return tooltipA_; }
    FloatingTooltip* PreviewTooltip() const { return tooltipB_; }

private:
    // The real item, or null when it left the ship's cargo.
    Item* RealItem() const;
    void HoverRoll(int32_t k);
    void PickRoll(int32_t k);
    void ShowTooltips();

    InventoryHost& host_;
    qvgui::WindowKit kit_;
    int32_t shipId_ = 0;
    int32_t itemId_ = 0;
    ModRollChoices choices_;
    FloatingTooltip* tooltipA_ = nullptr;
    FloatingTooltip* tooltipB_ = nullptr;
    std::array<std::shared_ptr<Item>, display_item_ids::kRollPreviews> previews_;
};

class NeurobindingManager final : public ILogicHandler, public MsgNotifyReq
{
public:
    static constexpr const char* kName = "NeurobindingManager";
    static constexpr const char* kDialog = "neuroWorkshopDialog";
    static constexpr const char* kModRowsValue = "modTableAllItems";

    static const qvgui::WindowDeclaration& Window();

    NeurobindingManager(qvgui::BindingRegistry& registry, InventoryHost& host);
    ~NeurobindingManager() override;
    NeurobindingManager(const NeurobindingManager&) = delete;
    NeurobindingManager& operator=(const NeurobindingManager&) = delete;

    void OnLogicEvent(int32_t code) override;
    bool OnMessage(SCmessage& message, BufIn& in) override;

    // The mod table's rows for the selected item.
    qvgui::QVGUITable::RowList BuildModRows() const;
    int32_t SelectedItemId() const { return selectedItemId_; }
    NeurobindingOptionsManager& Options() { return options_; }

    // Named slots.
    void RefreshNeurobinding();
    void CleanNeurobinding() {}
    void SetSelectedItemData(const irr::core::stringw& text);
    void RollMod();

private:
    void RefreshCombo();
    void RefreshModTable();

    InventoryHost& host_;
    qvgui::BindingRegistry& registry_;
    qvgui::WindowKit kit_;
    sigslot::signal1<qvgui::QVGUITable::RowList&> modRows_;
    int32_t selectedItemId_ = 0;
    int32_t shipId_ = 0;
    NeurobindingOptionsManager options_;
};

// Shows or hides the dialog (instance 1) when it exists.
void SetDialogVisible(InventoryHost& host, const wchar_t* dialog, bool visible);
