/*
 * Stores what the server says about the locker in the manager's LockerValues and rebuilds the
 * window's texts from there. Each Action writes its fields first and formats afterwards, because
 * the text builders read the stored values and not the message. The info text mixes fields from
 * different messages, so each Action rebuilds it. Without the manager a message has no effect.
 */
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

void RebuildInfoText(managers::TSLManager& locker)
{
    locker.SetInfoText(LockerInfoText(locker.locker));
}
} // namespace

std::wstring LockerCreditsText(const managers::LockerValues& values)
{
    return L"Credits: " + Money(values.credits);
}

std::wstring LockerTransferCostText(const managers::LockerValues& values)
{
    return L"Transfer Cost: " + Money(values.transferCost);
}

// An id of 0 leaves its line out, while credits and capacity are always written. With galaxy id 0
// and base id 7 the text starts at the base line.
std::wstring LockerInfoText(const managers::LockerValues& values)
{
    std::wstring text;
    if (values.galaxyId != 0)
        text += L"Galaxy: " + values.galaxyName + L"\n";
    if (values.baseId != 0)
        text += L"Base: " + values.baseName + L"\n";
    text += L"Credits: " + Money(values.credits) + L"\n";
    text += L"Storage Capacity: " + std::to_wstring(static_cast<int32_t>(values.capacity)) + L"\n";
    return text;
}

// Takes the manager rather than its values because the used space has to be asked from it.
std::wstring LockerStorageText(managers::TSLManager& locker)
{
    return L"Storage: " + std::to_wstring(locker.UsedSpace(0)) + L"/" +
           std::to_wstring(static_cast<int32_t>(locker.locker.capacity)) + L" Upgrade Cost: " +
           Money(locker.locker.upgradeCost);
}

bool DockedAtLocker(const managers::LockerValues& values)
{
    const SpaceBase* docked = GetDockedBase();
    return docked != nullptr && docked->m_id == values.baseId;
}

// Both flags are set on each call, so exactly one of the two control groups is asked to show and a
// switch in either direction needs no other step.
void ShowLockerControls(managers::TSLManager& locker)
{
    const bool atLocker = DockedAtLocker(locker.locker);
    locker.SetTransferVisible(!atLocker);
    locker.SetManageVisible(atLocker);
}

// Members are initialised in the order the class declares them, whatever this list says. The
// declarations must therefore stay in payload order, or the fields would be read from the wrong
// bytes.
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
    // Has to follow the base id above, which decides whether the player counts as docked at the
    // locker.
    ShowLockerControls(*locker);
    RebuildInfoText(*locker);
    values.transferCost = transferCost;
    locker->SetTransferCostText(LockerTransferCostText(values));
}

void SCMTSLcredits::Action()
{
    managers::TSLManager* locker = managers::TSLManager::Find();
    if (locker == nullptr)
        return;
    // Both texts below show the credits, so the value is stored before either is built.
    locker->locker.credits = credits;
    locker->SetCreditsText(LockerCreditsText(locker->locker));
    RebuildInfoText(*locker);
}

void SCMTSLstorage::Action()
{
    managers::TSLManager* locker = managers::TSLManager::Find();
    if (locker == nullptr)
        return;
    // The capacity appears in the storage text and in the info text, the upgrade cost in the
    // storage text alone.
    locker->locker.capacity = capacity;
    locker->locker.upgradeCost = upgradeCost;
    locker->SetStorageText(LockerStorageText(*locker));
    RebuildInfoText(*locker);
}
