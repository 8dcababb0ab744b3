// The lockouts window: the missions and galaxies the player may not repeat yet, each with the time left, and
// the time until the daily and weekly lockouts reset. The server's list gives the seconds left when it was
// sent; the window counts them down on the calendar clock, rebuilds itself once a second and asks for a
// fresh list once a reset has passed.
#pragma once

#include "gui/toolkit/window_kit.h"
#include "gui/widgets/qvgui_table.h"
#include "managers/lockout_manager.h"

#include <irrString.h>

#include <cstdint>
#include <string>
#include <string_view>

class LockoutManager final : public managers::LockoutManager
{
public:
    static constexpr std::string_view kTableValue = "table_galaxy_lockouts_all";
    static constexpr std::string_view kMissionTableValue = "table_mission_lockouts_all";
    static constexpr uint32_t kRowColour = 0xffb7f9ff;
    // The least time between two requests for a list while a reset lies in the past.
    static constexpr int64_t kRequestIntervalSeconds = 10;

    static const qvgui::WindowDeclaration& Window();

    explicit LockoutManager(qvgui::BindingRegistry& registry);
    ~LockoutManager() override;
    LockoutManager(const LockoutManager&) = delete;
    LockoutManager& operator=(const LockoutManager&) = delete;

    void RefreshAll() override;
    // Refreshes once a calendar second; the main loop calls it every pass.
    void CheckTimers();
    // Seconds left of an entry; negative once its time has run out.
    static int64_t SecondsLeft(const LockoutEntry& entry, int64_t now);

    // Named slots.
    void OnInitLockouts();
    void SetCurrentLockoutTab(const irr::core::stringw& tab);
    void UpdateLockoutTable();
    void LockoutSearchChanged(const irr::core::stringw& text);

private:
    void UpdateResetTimes();
    void UpdateResetTime(const ResetCountdown& reset, const char* value, const wchar_t* resetText, int64_t now);

    qvgui::BindingRegistry& registry_;
    qvgui::WindowKit kit_;
    sigslot::signal1<qvgui::QVGUITable::RowList&> table_;
    sigslot::signal1<qvgui::QVGUITable::RowList&> missionTable_;
    int64_t lastRequest_ = 0;
    int64_t lastRefresh_ = 0;
    std::wstring searchText_;
    std::wstring currentTab_;
};
