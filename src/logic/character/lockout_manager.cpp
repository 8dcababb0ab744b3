/*
 * Turns the lockout entries and the two reset countdowns into the window's table rows and texts. A
 * stored time is a number of seconds paired with the moment it was received, so the time left is
 * worked out from the calendar clock and nothing is decremented. The init slot, the once-a-second
 * check and a changed search all end in UpdateLockoutTable, which builds its rows anew.
 */
#include "logic/character/lockout_manager.h"

#include "core/number_text.h"
#include "core/wide_text_rules.h"
#include "net/client_messages/character_messages.h"
#include "services/calendar_clock.h"

#include <algorithm>
#include <cwctype>

namespace
{

#define LOCKOUT_MANAGER_SLOTS(SLOT)                                                                          \
    SLOT(OnInitLockouts, &LockoutManager::OnInitLockouts)                                                  \
    SLOT(SetCurrentLockoutTab, &LockoutManager::SetCurrentLockoutTab)                                      \
    SLOT(UpdateLockoutTable, &LockoutManager::UpdateLockoutTable)                                          \
    SLOT(LockoutSearchChanged, &LockoutManager::LockoutSearchChanged)
QVGUI_SLOT_TABLE(kLockoutSlots, LOCKOUT_MANAGER_SLOTS)

using enum qvgui::ValueKind;
constexpr qvgui::BoundValueName kLockoutValues[] = {
    {"static_daily_reset_time", Text},
    {"static_weekly_reset_time", Text},
    {"lockout_search_text", Text},
};

constexpr qvgui::WindowDeclaration kLockoutWindow{LockoutManager::kName, kLockoutSlots, kLockoutValues};

qvgui::QVGUITableCell Cell(const std::wstring& text)
{
    qvgui::QVGUITableCell cell;
    cell.text = text.c_str();
    cell.color = irr::video::SColor(LockoutManager::kRowColour);
    return cell;
}

} // namespace

const qvgui::WindowDeclaration& LockoutManager::Window()
{
    return kLockoutWindow;
}

LockoutManager::LockoutManager(qvgui::BindingRegistry& registry)
    : registry_(registry), kit_(registry, kLockoutWindow, this)
{
    registry.AddSignal({kName, std::string(kTableValue)}, &table_);
    registry.AddSignal({kName, std::string(kMissionTableValue)}, &missionTable_);
}

LockoutManager::~LockoutManager()
{
    // The registry was given the addresses of these two members, so they are withdrawn here,
    // before the members are destroyed.
    registry_.RemoveSignal({kName, std::string(kTableValue)}, &table_);
    registry_.RemoveSignal({kName, std::string(kMissionTableValue)}, &missionTable_);
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

int64_t LockoutManager::SecondsLeft(const LockoutEntry& entry, int64_t now)
{
    // With 90 seconds remaining, received at 1000, the result is 30 at 1060 and -10 at 1100.
    return entry.remaining + entry.receivedAt - now;
}

void LockoutManager::OnInitLockouts()
{
    // These placeholders last only until a countdown is known: RefreshAll replaces them at once if
    // one has been received, and otherwise UpdateResetTime leaves them standing.
    kit_.EmitText("static_daily_reset_time", L"loading...");
    kit_.EmitText("static_weekly_reset_time", L"loading...");
    RefreshAll();
    CSMgetLockoutList().Send();
}

void LockoutManager::CheckTimers()
{
    const int64_t now = CalendarSeconds();
    // The clock counts whole seconds, so further passes within the same second end here. If the
    // clock is set back, refreshing pauses until it has passed the last refresh again.
    if (now <= lastRefresh_)
        return;
    RefreshAll();
    lastRefresh_ = now;
}

void LockoutManager::RefreshAll()
{
    UpdateResetTimes();
    UpdateLockoutTable();
}

void LockoutManager::UpdateResetTimes()
{
    const int64_t now = CalendarSeconds();
    UpdateResetTime(dailyReset, "static_daily_reset_time", L"Daily lockouts have reset!", now);
    UpdateResetTime(weeklyReset, "static_weekly_reset_time", L"Weekly lockouts have reset!", now);
}

void LockoutManager::UpdateResetTime(const ResetCountdown& reset, const char* value, const wchar_t* resetText,
                                     int64_t now)
{
    // No countdown has been received yet, so the text stays as it is and no reset is announced.
    if (reset.receivedAt <= 0)
        return;
    const int64_t left = reset.receivedAt + reset.seconds - now;
    if (left > 0)
    {
        kit_.EmitText(value, WidenBytes(FormatDuration(left) + " remaining.").c_str());
        return;
    }
    kit_.EmitText(value, resetText);
    // The daily and the weekly reset share the limit.
    if (now > lastRequest_ + kRequestIntervalSeconds)
    {
        // The comparison is strict: after a request at 1000 the next one goes out at 1011 at the
        // earliest. lastRequest_ starts at 0, so the first passed reset asks at once.
        CSMgetLockoutList().Send();
        lastRequest_ = now;
    }
}

void LockoutManager::UpdateLockoutTable()
{
    const int64_t now = CalendarSeconds();
    qvgui::QVGUITable::RowList rows;
    for (const LockoutEntry& entry : lockouts)
    {
        // Server text shown as it is, never as a format.
        const std::wstring name = WidenBytes(entry.name);
        // Both sides are in upper case, which makes the match ignore case; LockoutSearchChanged
        // stores the search text that way.
        if (!searchText_.empty() && UpperWide(name).find(searchText_) == std::wstring::npos)
            continue;
        const int64_t left = SecondsLeft(entry, now);
        qvgui::QVGUITable::Row row(3);
        // The row's data carries the raw seconds, which may be negative, while the visible cell is
        // held at 0 or above.
        row.userData = irr::core::stringw(std::to_string(left).c_str());
        row.addCell(Cell(entry.galaxy ? L"Galaxy" : L"Mission"));
        row.addCell(Cell(name));
        // A lockout whose time has run out stays listed until the next list; its time shows as none left.
        row.addCell(Cell(WidenBytes(FormatDuration(std::max<int64_t>(left, 0)))));
        rows.push_back(std::move(row));
    }
    // The rows are passed by reference and die with this function, so a receiver has to copy or
    // move what it wants to keep.
    table_.emit(rows);
}

void LockoutManager::LockoutSearchChanged(const irr::core::stringw& text)
{
    std::wstring search = UpperWide(std::wstring(text.c_str(), text.size()));
    // Compared after the change to upper case, so going from "abc" to "ABC" rebuilds nothing.
    if (search == searchText_)
        return;
    searchText_ = std::move(search);
    UpdateLockoutTable();
}

void LockoutManager::SetCurrentLockoutTab(const irr::core::stringw& tab)
{
    currentTab_.assign(tab.c_str(), tab.size());
}
