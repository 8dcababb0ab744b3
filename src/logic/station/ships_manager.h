// The station window's Ships page ("shipsDialog"): the ships docked at the station with the one the player
// flies highlighted, searchable; switching ship, renaming, selling a ship or its cargo, a ship's inventory,
// moving items onto a ship by dropping them on its row, its control bot, and the hull offers of the trade
// page. Its paint-job window ("selectSkinDialog") shows a ship's skins five at a time with a preview of
// each, and applies, tries or buys one.
#pragma once

#include "gui/toolkit/window_kit.h"
#include "gui/widgets/qvgui_table.h"
#include "managers/ships_manager.h"

#include <irrString.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Spaceship;
class InventoryManager;

namespace irr::gui
{
class IGUIElement;
} // namespace irr::gui

// What the page needs of the application; tests put doubles here.
class ShipsHost
{
public:
    virtual ~ShipsHost() = default;
    // The mouse cursor in window pixels.
    virtual void CursorPosition(int32_t& x, int32_t& y) = 0;
    // Every context menu of "shipsDialog": entry 3 (skins) enabled with its text, entry 4 (inventory) enabled
    // and shown.
    virtual void SetupShipsMenus(bool skinsEnabled, const std::wstring& skinsText, bool inventoryEntry) = 0;
    // Builds "shipInventoryDialogEx*|" + key and an inventory window of the ship on it; null when it cannot.
    virtual std::unique_ptr<InventoryManager> CreateInventoryWindow(const std::string& key, int32_t shipId) = 0;
    // Shows the main inventory window's dialog.
    virtual void ShowMainInventory() = 0;
    // The game window is the foreground window.
    virtual bool Foreground() = 0;
    // Shows the visage with the skin in the preview of the paint-job slot (visage 0 or less clears it).
    virtual void ShowSkinPreview(int32_t slot, int32_t visageId, const VisageSkin* skin) = 0;
};

// Shows the visage with the skin in the preview of the paint-job slot of the built paint-job window (none:
// logged), or clears and hides it for visage 0 or less.
void ShowPaintJobPreview(irr::gui::IGUIElement* skinDialog, int32_t slot, int32_t visageId, const VisageSkin* skin);

class ShipsManager final : public managers::ShipsManager
{
public:
    static constexpr const char* kDialog = "shipsDialog";
    static constexpr const char* kSkinDialog = "selectSkinDialog";
    static constexpr std::string_view kShipRowsValue = "table_shiplist_all";
    // Game-clock milliseconds between two rebuilds of the table, and between two paint-job requests.
    static constexpr int64_t kRebuildInterval = 500;
    static constexpr int64_t kSkinRequestInterval = 1000;
    static constexpr uint32_t kOwnShipColour = 0xFF5AFF5A;
    static constexpr uint32_t kShipColour = 0xFF969696;
    static constexpr int32_t kSkinSlots = 5;
    // The first preview element of the paint-job slots; slot n is this plus n.
    static constexpr int32_t kFirstPreviewId = 2001;

    static const qvgui::WindowDeclaration& Window();

    ShipsManager(qvgui::BindingRegistry& registry, ShipsHost& host);
    ~ShipsManager() override;
    ShipsManager(const ShipsManager&) = delete;
    ShipsManager& operator=(const ShipsManager&) = delete;

    // The table: at most one rebuild per interval, a burst's last one deferred on the main-thread queue.
    void MatchBaseShips() override;
    void DeferredMatchBaseShips();
    int32_t SelectedShipId() const { return selectedShipId_; }

    // Named slots of the page.
    void AliasChanged(const irr::core::stringw& text);
    void CancelAlias();
    void OnClickShipList(const irr::core::stringw& key);
    void OnDoubleClickShipList(const irr::core::stringw& key);
    void OnInitShips();
    void OnRightClickShipList(const irr::core::stringw& key);
    void OnSellShip();
    void OnSellShipContent();
    void OnUpgradeButton();
    void OnShipsMenuOptions(const irr::core::stringw& entry);
    void SetAlias(const irr::core::stringw& text);
    void ShipsSearchChanged(const irr::core::stringw& text);

    // The paint-job window: the contract, the request's start and the page of five.
    void AddOwnedSkin(VisageSkin* skin, uint8_t flag) override;
    void RebuildSkinView() override { ShowSkinPage(); }
    void BeginSkinSelection(int16_t visageId);
    void ShowSkinPage();
    void SelectSkin(int32_t slot);
    void BuySkin(int32_t index);
    // A skin changed on a ship: a pending request for that ship is answered, and the window closes.
    void OnShipSkinChanged(int32_t shipId);
    bool SkinWindowOpen() const { return skinWindowOpen_; }
    int32_t SkinPage() const { return skinPage_; }
    size_t SkinCount() const { return skins_.size(); }

    // Named slots of the paint-job window.
    void NewFrame();
    void OnSkinbutton1s() { SelectSkin(0); }
    void OnSkinbutton2s() { SelectSkin(1); }
    void OnSkinbutton3s() { SelectSkin(2); }
    void OnSkinbutton4s() { SelectSkin(3); }
    void OnSkinbutton5s() { SelectSkin(4); }
    void OnSkinbutton1b() { BuySlot(0); }
    void OnSkinbutton2b() { BuySlot(1); }
    void OnSkinbutton3b() { BuySlot(2); }
    void OnSkinbutton4b() { BuySlot(3); }
    void OnSkinbutton5b() { BuySlot(4); }
    void OnIncButtonClick();
    void OnDecButtonClick();

private:
    void BuySlot(int32_t slot);
    void CloseSkinWindow();
    void ShowSkinPreview(int32_t slot, int32_t visageId, const VisageSkin* skin);
    // The inventory window of the ship: the open one, else a new one kept by the possessions window (created
    // set; null without the possessions window).
    InventoryManager* InventoryWindowFor(int32_t shipId, const irr::core::stringw& key, bool& created);
    Spaceship* DockedShip(int32_t shipId) const;

    qvgui::BindingRegistry& registry_;
    ShipsHost& host_;
    qvgui::WindowKit kit_;
    sigslot::signal1<qvgui::QVGUITable::RowList&> shipRows_;
    // Stands for the manager in the queued rebuild: a rebuild queued by a manager since gone does nothing.
    std::shared_ptr<ShipsManager*> self_;

    int32_t selectedShipId_ = 0;
    // The ship the rename prompt was opened for (the right-clicked one).
    int32_t aliasShipId_ = 0;
    irr::core::stringw contextRowKey_;
    std::wstring searchText_;
    int32_t restoreSelectionId_ = 0;
    bool rebuildQueued_ = false;
    int64_t lastRebuild_ = 0;
    int64_t lastSkinRequest_ = 0;

    bool skinWindowOpen_ = false;
    int32_t skinPage_ = 0;
    bool skinRequestPending_ = false;
    std::vector<std::unique_ptr<VisageSkin>> skins_;
    std::vector<bool> skinOwned_;
    int16_t previewVisageId_ = 0;
    std::wstring slogan_;
};
