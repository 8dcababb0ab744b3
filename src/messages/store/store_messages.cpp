/*
 * Hands store messages to the account record, the store manager and message boxes. The balance is
 * kept and purchase results are shown even without a store manager, while offers and availability
 * are dropped then. The kind of a purchase result decides both where the store records it and
 * which success text appears.
 */
#include "messages/store/store_messages.h"

#include "core/wide_text_rules.h"
#include "managers/store_manager.h"
#include "messages/message_hooks.h"
#include "services/account_information.h"
#include "services/calendar_clock.h"
#include "services/message_box.h"

#include <algorithm>

namespace
{
constexpr uint8_t kKindSubscription = 0;
constexpr uint8_t kKindSpacePoints = 1;
constexpr uint8_t kKindSpex = 2;
constexpr int32_t kErrorBoxStyle = 2;
constexpr const char* kSuccessIcon = "ui/dialogs/icon_info.png";
constexpr const char* kErrorIcon = "ui/dialogs/icon_stop.png";

// Null for an unknown kind, in which case a successful result opens no box.
const wchar_t* SuccessText(uint8_t kind)
{
    switch (kind)
    {
    case kKindSubscription:
        return L"Subscription time added successfully, you are now receiving full subscription benefits!";
    case kKindSpacePoints:
        return L"Space Point purchase processed successfully, your space points are available to use "
               L"immediately!";
    case kKindSpex:
        return L"SPEX purchase processed successfully, your SPEX item can be found inside your storage. Sell "
               L"it to other players to recieve credits!";
    default:
        return nullptr;
    }
}

} // namespace

void SetAccountBalance(int32_t spacePoints, int32_t subscriptionDaysLeft)
{
    // The account is written before the store formats its remaining time, and also when there is
    // no store.
    Account.spacePoints = spacePoints;
    Account.subscriptionDaysLeft = subscriptionDaysLeft;
    if (managers::StoreManager* store = managers::StoreManager::Find())
        store->FormatTimeRemaining();
}

SCMmtxResult::SCMmtxResult(BufIn& in)
{
    success = in.ReadUInt8() != 0;
    kind = in.ReadUInt8();
    text = in.ReadString();
}

void SCMmtxResult::Action()
{
    // Replaces the server's text before the store records it, so that text survives only for a
    // failure.
    if (success)
        text = "Success!";
    if (managers::StoreManager* store = managers::StoreManager::Find())
    {
        // Subscriptions are recorded apart from the other two kinds. An unknown kind is recorded
        // nowhere, yet its failure still opens the error box below.
        if (kind == kKindSubscription)
            store->SetLastSubscriptionResult(static_cast<std::time_t>(CalendarSeconds()), text);
        else if (kind == kKindSpacePoints || kind == kKindSpex)
            store->SetLastPurchaseResult(static_cast<std::time_t>(CalendarSeconds()), text);
    }
    if (!success)
    {
        ShowMessageBox({.text = WidenBytes(text),
                        .caption = L"Purchase Error",
                        .buttons = kMessageBoxOk,
                        .imageFile = kErrorIcon,
                        .style = kErrorBoxStyle});
        return;
    }
    if (const wchar_t* message = SuccessText(kind))
        ShowMessageBox({.text = message,
                        .caption = L"Purchase Success",
                        .buttons = kMessageBoxOk,
                        .imageFile = kSuccessIcon});
}

SCMavailableOffers::SCMavailableOffers(BufIn& in)
{
    // Without the store the payload stays unread: the message is too long.
    managers::StoreManager* store = managers::StoreManager::Find();
    if (store == nullptr)
        return;
    // A count of zero or less reads no offers, but the store is still told that they changed.
    const int16_t count = in.ReadInt16();
    std::vector<uint16_t> offers;
    for (int16_t i = 0; i < count; ++i)
        offers.push_back(in.ReadUInt16());
    // All read before the list changes; an offer the store lists already is not listed twice.
    for (uint16_t offer : offers)
    {
        // Fetched anew for each offer, so the check also covers those added earlier from the same
        // message: 5, 5 lists 5 once.
        const std::vector<uint16_t>& known = store->Offers();
        if (std::find(known.begin(), known.end(), offer) == known.end())
            store->AddOffer(offer);
    }
    store->MarkOffersChanged();
}

SCMIngameStoreInfo::SCMIngameStoreInfo(BufIn& in)
{
    // Both fields are read before the store is looked up, so the payload is consumed even without
    // one, unlike that of the offers.
    const int32_t availability = in.ReadInt32();
    const std::string reason = in.ReadString();
    if (managers::StoreManager* store = managers::StoreManager::Find())
        store->SetSpexAvailability(availability, reason);
}
