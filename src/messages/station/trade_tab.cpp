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

void SCMOpenTradeTab::Action()
{
    if (GetDockedBase() == nullptr)
        return;
    const ServerMessageHooks& hooks = GetServerMessageHooks();
    if (hooks.dialogTabCount == nullptr || hooks.selectDialogTabByCaption == nullptr ||
        hooks.selectDialogTab == nullptr)
        return;
    managers::StationManager* station = managers::StationManager::Find();
    if (station == nullptr || hooks.dialogTabCount(kStationDialog, kStationTabs) < 0)
        return;
    managers::TradePropManager* trade = managers::TradePropManager::Find();
    if (trade == nullptr)
        return;
    const int32_t goodsTabs = hooks.dialogTabCount(kTradeDialog, kGoodsTabs);
    for (int32_t index = 0; index < goodsTabs; ++index)
    {
        if (trade->TabCategory(index) != vendorId)
            continue;
        hooks.selectDialogTabByCaption(kStationDialog, kStationTabs, L"Trade");
        station->SetTradeTab();
        hooks.selectDialogTab(kTradeDialog, kGoodsTabs, index);
        trade->OnSelchangeGoodSelTab(std::to_wstring(index));
    }
}
