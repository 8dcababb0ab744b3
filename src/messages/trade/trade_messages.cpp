/*
 * Carries trade messages to the trade window in two steps: reading collects the data, and Action
 * later hands it over. Each Action looks the window up again and leaves the trade alone when there
 * is none, though a closing text still goes to chat. ownSide selects which player's half an offer
 * or a confirmation changes.
 */
#include "messages/trade/trade_messages.h"

#include "core/number_text.h"
#include "core/process_values.h"
#include "core/wide_text_rules.h"
#include "managers/pvp_trade_manager.h"
#include "messages/message_hooks.h"

SCMtrade::SCMtrade(BufIn& in)
    : partner(in.ReadString()), ownSide(in.ReadUInt8() != 0), credits(in.ReadInt64()), count(in.ReadInt32())
{
    // A negative count runs no pass and leaves items empty.
    for (int32_t i = 0; i < count; ++i)
    {
        auto item = std::make_unique<Item>();
        if (item->Unserialize(in))
        {
            // The id is copied before the pointer moves into the map; a later record with the same
            // id replaces the earlier one.
            const int32_t id = item->m_itemId;
            items[id] = std::move(item);
        }
    }
}

void SCMtrade::Action()
{
    managers::PvpTradeManager* trade = managers::PvpTradeManager::Find();
    if (trade == nullptr)
        return;
    trade->SetTradeVisible(true);
    trade->SetPartnerText(L"Trading with " + WidenBytes(partner));
    const std::wstring amount = WidenBytes(FormatThousands(credits));
    if (ownSide)
    {
        trade->SetOwnCreditsText(amount);
        trade->offeredCredits = credits;
    }
    else
        trade->SetPartnerCreditsText(amount);
    // Zero still passes an empty map for this side, while a negative count makes no call.
    if (count >= 0)
        trade->SetOfferItems(items, ownSide);
    trade->ScheduleRefresh();
}

void SCMconfirmtrade::Action()
{
    managers::PvpTradeManager* trade = managers::PvpTradeManager::Find();
    if (trade == nullptr)
        return;
    (ownSide ? trade->ownConfirmed : trade->partnerConfirmed) = confirmed;
    trade->ShowConfirmState();
}

void SCMclosetrade::Action()
{
    if (managers::PvpTradeManager* trade = managers::PvpTradeManager::Find())
    {
        // The closing time is stored after the reset, so the reset cannot overwrite it.
        trade->ResetTrade();
        trade->closedAt = GameClock;
    }
    // The server's text is shown as it is, never used as a format.
    const auto addChatLine = GetServerMessageHooks().addChatLine;
    if (!text.empty() && addChatLine != nullptr)
        addChatLine(L"Event", kChatColour, L"Trade message: " + WidenBytes(text));
}
