// The game store window.
#pragma once

#include "services/logic_manager.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace managers
{

class StoreManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "StoreManager";
    // The registered manager, or null without a logic manager or when another class holds the name.
    static StoreManager* Find() { return LogicManager::Find<StoreManager>(kName); }

    // Shows the player's Space Points and subscription days again (the game status's values).
    virtual void FormatTimeRemaining() = 0;

    // The last purchase of subscription time, and the last of anything else: when it was answered and the
    // answer's text.
    virtual void SetLastSubscriptionResult(std::time_t when, const std::string& text) = 0;
    virtual void SetLastPurchaseResult(std::time_t when, const std::string& text) = 0;
    // The offers open to the player, in the order they came; after adding, the store is told that they
    // changed so it rebuilds them.
    virtual const std::vector<uint16_t>& Offers() const = 0;
    virtual void AddOffer(uint16_t offerId) = 0;
    virtual void MarkOffersChanged() = 0;
    // Whether SPEX can be bought (-1 until the server says; 0 no, with the reason) and why not.
    virtual void SetSpexAvailability(int32_t availability, const std::string& reason) = 0;
};

} // namespace managers
