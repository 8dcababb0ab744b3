#include "messages/locker/tsl_messages.h"

#include "core/number_text.h"
#include "core/wide_text_rules.h"
#include "game/game_status.h"
#include "managers/tsl_manager.h"

namespace
{
std::wstring Money(int64_t amount)
{
    return WidenBytes(FormatThousands(amount));
}

// The info text from every value the locker holds now.
void RebuildInfoText(managers::TSLManager& locker)
{
    const managers::LockerValues& values = locker.locker;
    std::wstring text;
    if (values.galaxyId != 0)
        text += L"Galaxy: " + values.galaxyName + L"\n";
    if (values.baseId != 0)
        text += L"Base: " + values.baseName + L"\n";
    text += L"Credits: " + Money(values.credits) + L"\n";
    text += L"Storage Capacity: " + std::to_wstring(static_cast<int32_t>(values.capacity)) + L"\n";
    locker.SetInfoText(text);
}
} // namespace

SCMTSLstatus::SCMTSLstatus(BufIn& in)
    : lockerId(in.ReadInt32()), galaxyId(in.ReadInt32()), galaxyName(in.ReadString()), baseId(in.ReadInt32()),
      baseName(in.ReadString()), transferCost(in.ReadInt64())
{
}

void SCMTSLstatus::Action()
{
    managers::TSLManager* locker = managers::TSLManager::Find();
    if (locker == nullptr)
        return;
    managers::LockerValues& values = locker->locker;
    values.statusReceived = true;
    locker->SetContainerId(lockerId);
    values.galaxyId = galaxyId;
    values.galaxyName = WidenBytes(galaxyName);
    values.baseId = baseId;
    values.baseName = WidenBytes(baseName);
    const SpaceBase* docked = GetDockedBase();
    const bool atLocker = docked != nullptr && docked->m_id == baseId;
    locker->SetTransferVisible(!atLocker);
    locker->SetManageVisible(atLocker);
    RebuildInfoText(*locker);
    values.transferCost = transferCost;
    locker->SetTransferCostText(L"Transfer Cost: " + Money(transferCost));
}

void SCMTSLcredits::Action()
{
    managers::TSLManager* locker = managers::TSLManager::Find();
    if (locker == nullptr)
        return;
    locker->locker.credits = credits;
    locker->SetCreditsText(L"Credits: " + Money(credits));
    RebuildInfoText(*locker);
}

void SCMTSLstorage::Action()
{
    managers::TSLManager* locker = managers::TSLManager::Find();
    if (locker == nullptr)
        return;
    locker->locker.capacity = capacity;
    locker->locker.upgradeCost = upgradeCost;
    locker->SetStorageText(L"Storage: " + std::to_wstring(locker->Items().size()) + L"/" +
                           std::to_wstring(static_cast<int32_t>(capacity)) + L" Upgrade Cost: " +
                           Money(upgradeCost));
    RebuildInfoText(*locker);
}
