// The docked station's window ("stationDialog"): a row of tabs chosen for the station, each showing a page of
// its own ("generalDialog", "tradeDialog", ...), shown on docking and hidden by the server's undock. The
// undock button (and the dock key) asks for the undock.
#pragma once

#include "gui/toolkit/window_kit.h"
#include "logic/station/station_host.h"
#include "managers/station_manager.h"

#include <irrString.h>

#include <map>
#include <string>
#include <vector>

class StationManager final : public managers::StationManager
{
public:
    static constexpr const char* kDialog = "stationDialog";
    static constexpr int32_t kTabControlId = 21;
    static constexpr const char* kNoTab = "no_tab";
    static constexpr const char* kDestroyPermission = "show_userbase_perm_destroy";
    // The dock key undocks only this long after docking (game clock).
    static constexpr int64_t kDockKeyDelayMs = 2000;

    static const qvgui::WindowDeclaration& Window();

    StationManager(qvgui::BindingRegistry& registry, StationHost& host);
    ~StationManager() override;
    StationManager(const StationManager&) = delete;
    StationManager& operator=(const StationManager&) = delete;

    // managers::StationManager
    void OnDocked() override { RebuildTabs(); }
    void SetTitle(const std::string& title) override;
    void RequestStationShips() override;
    void SetStationVisible(bool visible) override { ShowStation(visible); }
    void SetTradeTab() override { ShowTab("tradeDialog"); }

    // The tab row of the docked station.
    void RebuildTabs();
    virtual void ShowStation(bool visible);
    void ShowTab(const std::string& dialog);
    void SelectFirstTab();
    // The dock key while docked: undocks once the delay since docking has passed.
    void OnDockKey();

    // Named slots.
    void OnTabChanged(const irr::core::stringw& caption);
    void OnUndock();
    void SetBBoardTab() { ShowTab("bBoardDialog"); }
    void SetColonyTab() { ShowTab("colonyDialog"); }
    void SetConstructionTab() { ShowTab("constructionDialog"); }
    void SetControlTab() { ShowTab("controlDialog"); }
    void SetGeneralTab() { ShowTab("generalDialog"); }
    void SetGoodsRecordTab() { ShowTab("goodsRecordDialog"); }
    void SetItemsTab() { ShowTab("itemsDialog"); }
    void SetTSLTab() { ShowTab("tslDialog"); }
    void SetNeuralReplacementTab() { ShowTab("neuralReplacementDialog"); }
    void SetShipsTab() { ShowTab("shipsDialog"); }
    void SetSkillzTab() { ShowTab("skillzDialog"); }
    void SetTradeTabSlot() { SetTradeTab(); }

    const std::string& CurrentTabDialog() const { return currentTabDialog_; }
    const std::vector<std::string>& TabCaptions() const { return tabCaptions_; }
    bool TradeAllowed() const { return tradeAllowed_; }
    bool ColonyAllowed() const { return colonyAllowed_; }
    bool ShipsRequested() const { return shipsRequested_; }
    // Set by whoever asks for the station's ships first.
    void MarkShipsRequested() { shipsRequested_ = true; }

private:
    qvgui::BindingRegistry& registry_;
    StationHost& host_;
    qvgui::WindowKit kit_;
    bound::FlagValue destroyPermission_;
    const std::map<std::string, std::string> tabDialogs_;
    std::vector<std::string> tabCaptions_;
    std::string currentTabDialog_ = kNoTab;
    bool tradeAllowed_ = false;
    bool colonyAllowed_ = false;
    bool shipsRequested_ = false;
};
