/*
 * Connects the station's service pages to the running client. The small host classes answer what
 * the construction, colony and bulletin board handlers ask of the interface, such as dialogs,
 * texts, the cursor and an item tooltip. The Create functions build each handler and pass in its
 * host where it needs one. Hosts are function statics, so one instance serves each handler created
 * by that function and keeps its state between them. The dialog factory, tooltip manager and
 * control manager are looked up on each use, and a missing one means nothing is done or found.
 */
#include "logic/station/station_service_windows.h"

#include "gui/placement/tooltip_placement.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/toolkit/qvgui_factory.h"
#include "logic/social/item_tooltip_manager.h"
#include "logic/station/bulletin_board_manager.h"
#include "logic/station/colony_manager.h"
#include "logic/station/construction_manager.h"
#include "logic/station/goods_record_manager.h"
#include "logic/station/new_vendible_manager.h"
#include "logic/station/towing_manager.h"
#include "logic/window_hooks.h"
#include "managers/control_manager.h"

namespace
{

constexpr const char* kStationDialog = "stationDialog";

// The construction page's tooltip is one floating item tooltip, placed beside the station window.
class ClientConstructionHost final : public ConstructionHost
{
public:
    // False both when there is no dialog factory yet and when the factory has not built the
    // station window.
    bool StationWindowBuilt() override
    {
        qvgui::QVGUIFactory* dialogs = WindowDialogFactory();
        return dialogs != nullptr && dialogs->GetTopLevelElementForGuiDialog(kStationDialog) != nullptr;
    }
    // Creates the tooltip on first use and reuses it afterwards. Returns false when there is no
    // tooltip manager or it gives no floating tooltip.
    bool ShowTooltip(int32_t itemId) override
    {
        auto* tooltips = itemtooltip::ItemTooltipManager::Find();
        if (tooltips == nullptr)
            return false;
        if (tooltip_ == nullptr)
            tooltip_ = dynamic_cast<itemtooltip::FloatingItemTooltip*>(tooltips->CreatePlacedTooltip(itemId, 0));
        if (tooltip_ == nullptr)
            return false;
        // Needed for a reused tooltip, which still holds the item shown before.
        tooltip_->SetItem(itemId);
        tooltip_->followContent = true;
        itemtooltip::PlacementList& placement = tooltip_->Placement();
        // The rules stay with the tooltip between calls, so without clearing they would pile up
        // with each item shown.
        placement.Clear();
        placement.Add(itemtooltip::AvoidNotWithin(), 5.0);
        placement.Add(itemtooltip::AddEdgeRectsRight(L"stationDialog", 1, 4), 4.0);
        placement.Add(itemtooltip::AddEdgeRectsLeft(L"stationDialog", 1, 4), 3.0);
        placement.Add(itemtooltip::AvoidOverlapWith(L"shipInventoryDialog"), 0.01);
        // Placing comes after the item and the rules are set, as it works from both, and before
        // showing, so the tooltip does not appear at its old spot.
        tooltip_->PlaceAtCurrentSize();
        tooltip_->Show(itemtooltip::kFadeNone);
        return true;
    }
    // Hides without releasing: the next ShowTooltip takes the same object again.
    void HideTooltip() override
    {
        if (tooltip_ != nullptr)
            tooltip_->Hide();
    }
    void ReleaseTooltip() override
    {
        // Without the tooltip manager its tooltips are gone already.
        auto* tooltips = itemtooltip::ItemTooltipManager::Find();
        if (tooltip_ != nullptr && tooltips != nullptr)
        {
            tooltip_->Hide();
            tooltips->Release(tooltip_);
        }
        // Reset even when the manager is gone, as the pointer would then dangle. The next
        // ShowTooltip creates a new tooltip.
        tooltip_ = nullptr;
    }

private:
    // Not owned: the tooltip manager creates it and takes it back through Release. Null until the
    // first ShowTooltip and after ReleaseTooltip.
    itemtooltip::FloatingItemTooltip* tooltip_ = nullptr;
};

// The colony page's string table, mouse and vendor price dialog.
class ClientColonyHost final : public ColonyHost
{
public:
    std::wstring GetString(const std::string& id) override { return WindowString(id.c_str()); }
    void CursorPosition(int32_t& x, int32_t& y) override { WindowCursorPosition(x, y); }
    void OpenVendorDialog() override { ShowVendorPriceDialog(); }
    // The control tab's record of the good (the lookup keeps a default record, prices -1, for a new id).
    std::optional<Vendible> FindVendible(int16_t itemType) override
    {
        managers::ControlManager* control = managers::ControlManager::Find();
        // An empty result means there is no control manager, not that the good is unknown; an
        // unknown good comes back with prices of -1.
        if (control == nullptr)
            return std::nullopt;
        const managers::VendibleRecord& record = control->Vendible(itemType);
        // The order matters: price3 is passed ahead of price2.
        return Vendible{record.name, record.price3, record.price2};
    }
};

// The new-bulletin dialog is built when asked for and destroyed once the bulletin is sent.
class ClientBulletinBoardHost final : public BulletinBoardHost
{
public:
    void OpenNewBulletinDialog() override
    {
        if (qvgui::QVGUIFactory* dialogs = WindowDialogFactory())
            dialogs->CreateGuiDialog(irr::core::stringw(NewBulletinManager::kDialog));
    }
    void CloseNewBulletinDialog() override
    {
        if (qvgui::QVGUIFactory* dialogs = WindowDialogFactory())
            dialogs->DestroyGuiDialog(irr::core::stringw(NewBulletinManager::kDialog));
    }
};

} // namespace

// For callers without a factory at hand. Before the interface exists there is none, and the call
// does nothing.
void ShowVendorPriceDialog()
{
    if (qvgui::QVGUIFactory* dialogs = WindowDialogFactory())
        ShowVendorPriceDialog(*dialogs);
}

// Builds the dialog only if it is not there yet, so a second call shows the existing one again.
void ShowVendorPriceDialog(qvgui::QVGUIFactory& dialogs)
{
    if (dialogs.GetTopLevelElementForGuiDialog(NewVendibleManager::kDialog) == nullptr)
        dialogs.CreateGuiDialog(irr::core::stringw(NewVendibleManager::kDialog));
    // Looked up afresh because the dialog may have just been created; if creation failed this is
    // null and nothing is shown.
    if (irr::gui::IGUIElement* dialog = dialogs.GetTopLevelElementForGuiDialog(NewVendibleManager::kDialog))
        dialog->setVisible(true);
}

std::unique_ptr<ILogicHandler> CreateConstructionManager(qvgui::BindingRegistry& registry)
{
    // Static because the handler is given the host by reference and must not outlive it. It also
    // keeps its tooltip pointer from one handler to the next.
    static ClientConstructionHost host;
    return std::make_unique<ConstructionManager>(registry, host);
}

std::unique_ptr<ILogicHandler> CreateTowingManager(qvgui::BindingRegistry& registry)
{
    return std::make_unique<TowingManager>(registry);
}

std::unique_ptr<ILogicHandler> CreateColonyManager(qvgui::BindingRegistry& registry)
{
    // Holds no data of its own, so successive colony handlers can share it freely.
    static ClientColonyHost host;
    return std::make_unique<ColonyManager>(registry, host);
}

std::unique_ptr<ILogicHandler> CreateBulletinBoardManager(qvgui::BindingRegistry& registry)
{
    // Lives until the program ends, like the other hosts, so it outlasts the handler returned
    // here.
    static ClientBulletinBoardHost host;
    return std::make_unique<BulletinBoardManager>(registry, host);
}

// Creates only the handler. The dialog it serves is opened and closed separately, through
// ClientBulletinBoardHost.
std::unique_ptr<ILogicHandler> CreateNewBulletinManager(qvgui::BindingRegistry& registry)
{
    return std::make_unique<NewBulletinManager>(registry);
}

std::unique_ptr<ILogicHandler> CreateGoodsRecordManager(qvgui::BindingRegistry& registry)
{
    return std::make_unique<GoodsRecordManager>(registry);
}
