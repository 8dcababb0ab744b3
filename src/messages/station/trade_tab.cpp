/*
 * Shows each goods tab whose category matches, moving the dialogs through the message hooks and
 * telling the station and trade managers of each change. The hooks, managers and tab rows are
 * checked before the first tab is selected, so -1 means no tab was touched, while 0 means that no
 * tab had the category. The message handler ignores the result.
 */
#include "messages/station/trade_tab.h"

#include "game/game_status.h"
#include "managers/station_manager.h"
#include "managers/trade_prop_manager.h"
#include "messages/message_hooks.h"

#include <string>

namespace
{
constexpr const char* kStationDialog = "stationDialog";
constexpr int32_t kStationTabs = 21;
constexpr const char* kTradeDialog = "tradeDialog";
constexpr int32_t kGoodsTabs = 1010;
} // namespace

int32_t OpenTradeGoodsTab(int32_t category)
{
    const ServerMessageHooks& hooks = GetServerMessageHooks();
    if (hooks.dialogTabCount == nullptr || hooks.selectDialogTabByCaption == nullptr ||
        hooks.selectDialogTab == nullptr)
        return -1;
    managers::StationManager* station = managers::StationManager::Find();
    if (station == nullptr || hooks.dialogTabCount(kStationDialog, kStationTabs) < 0)
        return -1;
    managers::TradePropManager* trade = managers::TradePropManager::Find();
    if (trade == nullptr)
        return -1;
    const int32_t goodsTabs = hooks.dialogTabCount(kTradeDialog, kGoodsTabs);
    if (goodsTabs < 0)
        return -1;
    int32_t opened = 0;
    for (int32_t index = 0; index < goodsTabs; ++index)
    {
        if (trade->TabCategory(index) != category)
            continue;
        // The trade page comes up before its goods row changes, and the manager then gets the
        // index as text: tab 2 arrives as L"2".
        hooks.selectDialogTabByCaption(kStationDialog, kStationTabs, L"Trade");
        station->SetTradeTab();
        hooks.selectDialogTab(kTradeDialog, kGoodsTabs, index);
        trade->OnSelchangeGoodSelTab(std::to_wstring(index));
        ++opened;
    }
    return opened;
}

void SCMOpenTradeTab::Action()
{
    if (GetDockedBase() != nullptr)
        OpenTradeGoodsTab(vendorId);
}
