// A Steam client for tests: answers from fields, records what the game asked, and delivers ticket
// verdicts only from RunCallbacks, as the real client does.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/steam.h"
#include "support/scoped_active.h"

// Implements the Steam client and its three interfaces in one object: User, Friends and Utils hand
// out this same object, but only between a successful Init and Shutdown, and null otherwise. The
// interfaces are private bases, so code reaches them through those accessors. A ticket request
// only queues its handle; RunCallbacks later turns each queued handle into a verdict for the
// listener. The public fields steer the answers and keep what was asked.
class FakeSteam final : public platform::Steam,
                        private platform::SteamUser,
                        private platform::SteamFriends,
                        private platform::SteamUtils
{
public:
    // What the fake Steam client is like.
    bool clientRunning = true;
    uint64_t steamId = 76561190000000001ull;
    std::string personaName = "Pilot";
    bool overlayEnabled = true;
    std::vector<uint8_t> ticketBytes{0x14, 0x00, 0xAB, 0xFF};
    // The verdict each requested ticket gets at the next RunCallbacks; false leaves tickets unanswered.
    bool answerTickets = true;
    // Read when a verdict is delivered, not when the ticket is requested, so a change in between
    // still affects queued tickets.
    bool ticketsAccepted = true;

    // What the game asked for.
    std::vector<std::pair<std::string, platform::SteamOverlayPageMode>> overlayPages;
    // Holds the current state, not a history: a repeated key overwrites its value and
    // ClearRichPresence empties the map.
    std::map<std::string, std::string> richPresence;
    std::vector<platform::SteamAuthTicketHandle> cancelledTickets;
    int callbackRuns = 0;

    bool Init() override
    {
        initialized_ = clientRunning;
        return initialized_;
    }
    void Shutdown() override { initialized_ = false; }
    void RunCallbacks() override
    {
        ++callbackRuns;
        // Each handle leaves the queue before the listener runs, so a ticket requested from inside
        // the listener is answered in this same loop. Without a listener the verdicts are dropped.
        while (!pendingTickets_.empty())
        {
            const platform::SteamAuthTicketResponse response{pendingTickets_.front(), ticketsAccepted};
            pendingTickets_.pop_front();
            if (listener_)
                listener_(response);
        }
    }
    void SetAuthTicketListener(platform::SteamAuthTicketListener listener) override
    {
        listener_ = std::move(listener);
    }
    platform::SteamUser* User() override { return initialized_ ? this : nullptr; }
    platform::SteamFriends* Friends() override { return initialized_ ? this : nullptr; }
    platform::SteamUtils* Utils() override { return initialized_ ? this : nullptr; }

private:
    uint64_t GetSteamID() override { return steamId; }
    platform::SteamAuthTicketHandle GetAuthSessionTicket(std::vector<uint8_t>& ticket) override
    {
        ticket = ticketBytes;
        // Incremented before use, so the first handle already differs from kNoSteamAuthTicket.
        const platform::SteamAuthTicketHandle handle = ++lastTicket_;
        if (answerTickets)
            pendingTickets_.push_back(handle);
        return handle;
    }
    void CancelAuthTicket(platform::SteamAuthTicketHandle ticket) override
    {
        // Only recorded: a cancelled ticket that is still queued gets its verdict all the same.
        cancelledTickets.push_back(ticket);
    }

    std::string GetPersonaName() override { return personaName; }
    void ActivateGameOverlayToWebPage(const std::string& url, platform::SteamOverlayPageMode mode) override
    {
        overlayPages.emplace_back(url, mode);
    }
    bool SetRichPresence(const std::string& key, const std::string& value) override
    {
        richPresence[key] = value;
        return true;
    }
    void ClearRichPresence() override { richPresence.clear(); }
    bool IsOverlayEnabled() override { return overlayEnabled; }

    bool initialized_ = false;
    platform::SteamAuthTicketHandle lastTicket_ = platform::kNoSteamAuthTicket;
    std::deque<platform::SteamAuthTicketHandle> pendingTickets_;
    platform::SteamAuthTicketListener listener_;
};

using ScopedActiveSteam = ScopedActive<platform::Steam, platform::SetActiveSteam>;
