// The player-to-player trade window ("PVPTradeDialog"): both sides' offers and confirmations.
#pragma once

#include "model/items/item.h"
#include "services/logic_manager.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace managers
{

class PvpTradeManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "PvpTradeManager";
    // The registered manager, or null without a logic manager or when another class holds the name.
    static PvpTradeManager* Find() { return LogicManager::Find<PvpTradeManager>(kName); }

    // "dialog_pvptrade_visible".
    virtual void SetTradeVisible(bool visible) = 0;
    // "static_pvptrade_partner_text".
    virtual void SetPartnerText(const std::wstring& text) = 0;
    // "static_pvptrade_our_credits_text" (own side) and "static_pvptrade_credits_text" (the partner's).
    virtual void SetOwnCreditsText(const std::wstring& text) = 0;
    virtual void SetPartnerCreditsText(const std::wstring& text) = 0;
    // Merges one side's offer into its list: a held id takes the new quantity, a new id is added (as a
    // copy), an id the offer no longer holds is removed.
    virtual void SetOfferItems(const std::map<int32_t, std::unique_ptr<Item>>& items, bool ownSide) = 0;
    // Refreshes the tables now and once more 2000 ms of game clock later.
    virtual void ScheduleRefresh() = 0;
    // Empties the title, both offers and their tables, sets the credits and hull-space texts to "0", clears
    // both confirmations and the offered credits, and hides the window.
    virtual void ResetTrade() = 0;
    // Highlights each side's table while its confirmation flag is set.
    virtual void ShowConfirmState() = 0;

    // The player's own offered credits.
    int64_t offeredCredits = 0;
    bool ownConfirmed = false;
    bool partnerConfirmed = false;
    // Game clock when the last trade closed.
    int64_t closedAt = 0;
};

} // namespace managers
