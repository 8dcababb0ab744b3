// The ship statistics window: the player's ship's figures, read from the ship, and four tables the server
// fills on request: the stat multipliers, the resistances, the weapons and the buffs. Opening the window
// asks for the tables; the answers never ask again.
#pragma once

#include "gui/toolkit/window_kit.h"
#include "gui/widgets/qvgui_table.h"
#include "managers/ship_info_manager.h"

#include <irrString.h>

#include <cstdint>
#include <string>
#include <string_view>

class ShipInfoHost;

class ShipInfoManager final : public managers::ShipInfoManager
{
public:
    static constexpr const char* kDialog = "shipInfoDialog";
    static constexpr std::string_view kStatsTable = "table_augmenter_all";
    static constexpr std::string_view kResistTable = "table_resist_all";
    static constexpr std::string_view kWeaponsTable = "table_weapons_all";
    static constexpr std::string_view kBuffsTable = "table_buffs_all";
    static constexpr int32_t kStatCount = 74;
    // Ids below are multipliers (1 is neutral); from here on additive (0 is neutral).
    static constexpr int32_t kFirstAdditiveStat = 58;
    static constexpr int32_t kElectricTemperingStat = 4;
    static constexpr int16_t kClassSkill = 36;

    static const qvgui::WindowDeclaration& Window();

    ShipInfoManager(qvgui::BindingRegistry& registry, ShipInfoHost& host);
    ~ShipInfoManager() override;
    ShipInfoManager(const ShipInfoManager&) = delete;
    ShipInfoManager& operator=(const ShipInfoManager&) = delete;

    // managers::ShipInfoManager
    void RefreshShipData() override { Refresh(true); }
    void SetShipStats(managers::ShipStatMap stats, double augmenterTweaking, double neuroTweaking) override;
    // The ship's buffs; the window's figures are shown again without asking the server once more.
    void SetBuffs(managers::BuffMap buffs) override;
    // The buffed stats are the resistances by damage type, the lists the weapons' values.
    void SetBuffedStats(managers::ShipStatMap resistances) override;
    void SetBuffedStatLists(managers::BuffedStatLists weapons) override;
    // A return to the login screen forgets that the server was told of an open window.
    void OnLogicEvent(int32_t event) override;

    double ElectricTempering() const { return electricTempering_; }

    // Named slots.
    void ShowCrits(const irr::core::stringw& text);
    void ShowClass(const irr::core::stringw& text);
    void HideCustom2();

    // The name of a stat id; empty outside the table.
    static const char* StatName(int32_t id);

private:
    void Refresh(bool askForTables);
    void ReportOpen(bool open);
    void EmitRows(std::string_view value, qvgui::QVGUITable::RowList& rows);

    qvgui::BindingRegistry& registry_;
    ShipInfoHost& host_;
    qvgui::WindowKit kit_;
    sigslot::signal1<qvgui::QVGUITable::RowList&> stats_;
    sigslot::signal1<qvgui::QVGUITable::RowList&> resistances_;
    sigslot::signal1<qvgui::QVGUITable::RowList&> weapons_;
    sigslot::signal1<qvgui::QVGUITable::RowList&> buffs_;
    bool showCrits_ = false;
    bool showClass_ = false;
    double electricTempering_ = 1.0;
    bool reportedOpen_ = false;
};
