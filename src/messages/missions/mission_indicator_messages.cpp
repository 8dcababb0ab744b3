/*
 * Switches the mission indicators of space objects on and off, and shows or hides the special
 * indicator on the screen. The constructors only take the payload apart; the objects and the
 * indicator window are looked up in Action, so they are those present when the message is carried
 * out.
 */
#include "messages/missions/mission_indicator_messages.h"

#include "game/game_status.h"
#include "managers/special_indicator_manager.h"
#include "model/objects/sob_services.h"
#include "net/server_globals.h"

namespace
{
// Tested against ServerFeaturesLow, which must hold the server's value before type 155 is read.
constexpr uint32_t kIndicatorTextFeature = 0x1;
constexpr const wchar_t* kIndicatorImage = L"UI/Images/Misc/missionindicator.png";
constexpr const wchar_t* kIndicatorUpImage = L"UI/Images/Misc/missionindicator_up.png";

// The count's ids; the list grows with what was read, so the count sizes nothing.
std::vector<int32_t> ReadIndicatorIds(BufIn& in)
{
    // A count of 0 or less skips the loop and gives an empty list.
    std::vector<int32_t> ids;
    const int32_t count = in.ReadInt32();
    for (int32_t index = 0; index < count; ++index)
        ids.push_back(in.ReadInt32());
    return ids;
}

void SetIndicators(const std::vector<int32_t>& ids, bool on)
{
    // The flag is set even without this hook; the hook just lets the object's display follow.
    const auto update = GetSobServices().updateMissionIndicator;
    for (int32_t id : ids)
    {
        // The server may name an object that is not held here, and an entry may be null; the
        // remaining ids are still handled.
        const auto found = sobs.find(id);
        if (found == sobs.end() || found->second == nullptr)
            continue;
        found->second->m_missionIndicator = on;
        if (update != nullptr)
            update(*found->second);
    }
}
} // namespace

// Members are initialised in the order of their declaration, not of this list, so on_ must stay
// declared before off_ or the two lists would swap.
SCMupdatemissionindicators::SCMupdatemissionindicators(BufIn& in)
    : on_(ReadIndicatorIds(in)), off_(ReadIndicatorIds(in))
{
}

void SCMupdatemissionindicators::Action()
{
    // The order decides for an id in both lists: off runs last and wins.
    SetIndicators(on_, true);
    SetIndicators(off_, false);
}

SCMspecialmissionindicator::SCMspecialmissionindicator(BufIn& in) : shown_(in.ReadUInt8())
{
    if (shown_ != 0)
    {
        x_ = in.ReadInt32();
        y_ = in.ReadInt32();
    }
    // Whether the text is present depends on the feature bit, not on shown_, so it is read for a
    // hide as well; otherwise its bytes would be left over.
    if ((ServerFeaturesLow & kIndicatorTextFeature) != 0)
        text_ = in.ReadString();
}

void SCMspecialmissionindicator::Action()
{
    managers::SpecialIndicatorManager* indicator = managers::SpecialIndicatorManager::Find();
    if (indicator == nullptr)
        return;
    // The sign of x picks the image: -40 takes the plain one, 0 and above the "_up" one.
    if (shown_ != 0)
        indicator->ShowIndicator(x_, y_, x_ < 0 ? kIndicatorImage : kIndicatorUpImage, text_);
    else
        indicator->HideIndicator();
}
