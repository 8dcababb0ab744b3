/*
 * Stores numbers from the server and then refreshes the windows that depend on them. Shields and
 * credits do so in Action, where station values only mark the control manager for a refresh; kills
 * are stored while they are read. Credits take two separate paths, one for an object's id and one
 * for id 0, the player.
 */
#include "messages/objects/shields_and_credits.h"

#include "game/game_status.h"
#include "managers/char_manager.h"
#include "managers/control_manager.h"
#include "managers/trade_prop_manager.h"
#include "messages/objects/message_subjects.h"
#include "messages/profiled_steps.h"
#include "messages/store/store_messages.h"
#include "model/objects/husk.h"
#include "model/objects/space_base.h"

#include <glog/logging.h>

void SCMshields::Action()
{
    Husk* husk = FindHullSubject(id, "SCMshields", "not a ship.");
    if (husk == nullptr)
        return;
    husk->m_shield = shields;
    husk->m_secondShield = secondShields;
    // A refresh is needed only for the base the player is docked in; the zero test keeps an
    // undocked state from matching id 0.
    if (id == dockedBaseId && dockedBaseId != 0)
        if (managers::ControlManager* control = managers::ControlManager::Find())
            control->SetRefreshPending();
}

void SCMcredits::Action()
{
    ProfiledSteps whole(
        "MainLoop->CheckNetStuff->ReadIncomingData->ReadIncomingPacket->SC_credits->Action->");
    whole.Step("1");
    ProfiledSteps steps(
        "MainLoop->CheckNetStuff->ReadIncomingData->ReadIncomingPacket->SC_credits->Action->");
    steps.Step("1.1");
    managers::ControlManager* control = managers::ControlManager::Find();
    if (id != 0)
    {
        steps.Step("1.2");
        ProfiledSteps object(
            "MainLoop->CheckNetStuff->ReadIncomingData->ReadIncomingPacket->SC_credits->Action->");
        object.Step("1.2.1");
        // Only objects in space are searched here, and one that is no base is passed over without
        // a warning.
        const auto found = sobs.find(id);
        if (found == sobs.end() || found->second == nullptr)
        {
            LOG(WARNING) << "Subject of SCMcredits " << id << " not found.";
            return;
        }
        object.Step("1.2.2");
        if (auto* base = dynamic_cast<SpaceBase*>(found->second))
        {
            base->m_credits = credits;
            object.Step("1.2.3");
            if (control != nullptr)
                control->SetRefreshPending();
        }
        // An object's credits must not reach the player's total below.
        return;
    }
    steps.Step("1.3");
    PlayerCredits = credits;
    steps.Step("1.4");
    // The total is stored before this test, so it is kept while undocked; only the trade window
    // needs a docked base.
    if (GetDockedBase() == nullptr)
        return;
    if (managers::TradePropManager* trade = managers::TradePropManager::Find())
    {
        ProfiledSteps tab(
            "MainLoop->CheckNetStuff->ReadIncomingData->ReadIncomingPacket->SC_credits->Action->");
        tab.Step("1.4.1");
        trade->UpdateCredits();
        tab.Step("1.4.2");
        // The table is rebuilt only from a complete goods list; until then just the credits are
        // updated.
        if (trade->GoodsListComplete())
            trade->RebuildTable();
    }
}

SCMkills::SCMkills(BufIn& in)
{
    // All five are read before any is stored: a short payload changes nothing.
    const int32_t kills = in.ReadInt32();
    const double level = in.ReadDouble();
    const double deathDebt = in.ReadDouble();
    const int32_t spacePoints = in.ReadInt32();
    const int32_t subscriptionDays = in.ReadInt32();
    PlayerKillCount = kills;
    PlayerCharacterLevel = level;
    PlayerDeathDebt = deathDebt;
    SetAccountBalance(spacePoints, subscriptionDays);
    if (managers::CharManager* character = managers::CharManager::Find())
        character->SetKills();
}
