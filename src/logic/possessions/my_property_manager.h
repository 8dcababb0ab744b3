// The possessions window ("MyPropertyManager", dialog "possessionsDialog"): the player's other ships,
// stations, bots and drones from the server's property reports, filtered by a search text, with the
// attributes of the selected one; the actions on a possession (open its inventory, repair, release, leave
// stasis, follow, abandon a drone); and the keeper of the inventory windows of the player's other ships.
// While the window is visible it asks the server for a new report every 3 s.
#pragma once

#include "gui/toolkit/event_timer.h"
#include "gui/toolkit/window_kit.h"
#include "gui/widgets/qvgui_table.h"
#include "managers/my_property_manager.h"

#include <irrString.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class InventoryManager;

// What the window needs of the client application; tests put a double here.
class MyPropertyHost
{
public:
    virtual ~MyPropertyHost() = default;
    // Builds the dialog "shipInventoryDialogEx*|n" and a remote inventory window on it for the ship; null
    // when none can be made.
    virtual std::unique_ptr<InventoryManager> CreateRemoteWindow(int32_t number, int32_t shipId) = 0;
    // Removes the dialog of a kept window from the GUI.
    virtual void RemoveRemoteDialog(int32_t number) = 0;
    // The main loop's timer of window events; none before the engine device exists.
    virtual EventTimer* Timer() = 0;
};

class MyPropertyManager final : public managers::MyPropertyManager, public ITimerEventReceiver
{
public:
    static constexpr int32_t kTimerId = 47;
    static constexpr int32_t kPollMs = 3000;
    static constexpr uint32_t kCellColour = 0xFFB7F9FF;

    static const qvgui::WindowDeclaration& Window();

    MyPropertyManager(qvgui::BindingRegistry& registry, MyPropertyHost& host);
    ~MyPropertyManager() override;
    MyPropertyManager(const MyPropertyManager&) = delete;
    MyPropertyManager& operator=(const MyPropertyManager&) = delete;

    void OnLogicEvent(int32_t) override {}
    void OnTimerEvent(int32_t timerId) override;

    // The contract of the server messages and the other windows.
    void MatchAllInventories() override;
    std::vector<managers::InventoryManager*> OpenInventoryWindows() override;
    void RefreshAllInventories() override;
    void RefreshWindow() override { RequestPropertyList(); }
    managers::InventoryManager* FindInventoryForShip(int32_t shipId) override;
    void RebuildPossessions() override { BuildPropertyTable(); }
    void AddInventoryWindow(std::unique_ptr<managers::InventoryManager> window) override;

    void RequestPropertyList();
    void BuildPropertyTable();
    // The reset of the game status: no rows and no attribute text (the selection and search stay).
    void ShowEmpty();
    // Opens (or shows again) the inventory window of the ship and asks the server for its items.
    void OpenInventory(int32_t shipId);

    // The actions on the selected possession.
    void OpenSelectedInventory() { OpenInventory(selectedId_); }
    void RepairSelected();
    void AbandonSelectedDrone();
    void ReleaseSlave();
    void LeaveStasisSlave();
    void FollowMeSlave();

    // Named slots.
    void MypropDoubleClicked(const irr::core::stringw& key);
    void MypropRightClicked(const irr::core::stringw& key);
    void SelChangedMyProp(const irr::core::stringw& key);
    void PossessionsSearchChanged(const irr::core::stringw& text);
    void WindowVisible();
    void WindowInvisible();

    int32_t SelectedId() const { return selectedId_; }
    size_t KeptWindows() const { return kept_.size(); }

private:
    qvgui::QVGUITable::RowList BuildRows() const;

    MyPropertyHost& host_;
    qvgui::BindingRegistry& registry_;
    qvgui::WindowKit kit_;
    sigslot::signal1<qvgui::QVGUITable::RowList&> table_;
    std::vector<std::unique_ptr<InventoryManager>> kept_;
    int32_t selectedId_ = 0;
    std::wstring search_;
    irr::core::stringw selectedKey_ = L"0";
    std::map<int32_t, std::wstring> kindNames_;
};

// The menu of commands for a remote possession ("RemoteCommandContextManager"): its entries by the
// possession's kind; a chosen entry calls the possessions window's action on its selected possession.
class RemoteCommandContextManager final : public ILogicHandler
{
public:
    static constexpr const char* kName = "RemoteCommandContextManager";
    static const qvgui::WindowDeclaration& Window();

    // strings: the string table's text of an id; cursor: the mouse position.
    RemoteCommandContextManager(qvgui::BindingRegistry& registry, std::function<std::wstring(const char*)> strings,
                                std::function<void(int32_t&, int32_t&)> cursor);
    ~RemoteCommandContextManager() override;

    void OnLogicEvent(int32_t) override {}
    void ShowRemoteCommandMenu(int32_t kind);
    void OnRemoteCommandMenuOptions(const irr::core::stringw& data);

private:
    std::function<std::wstring(const char*)> strings_;
    std::function<void(int32_t&, int32_t&)> cursor_;
    qvgui::WindowKit kit_;
};
