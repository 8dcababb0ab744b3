#include "messages/transwarp/transwarp_messages.h"

#include "managers/transwarp_manager.h"
#include "messages/message_hooks.h"

#include <algorithm>

namespace
{
constexpr const char* kTranswarpDialog = "TranswarpManager";
} // namespace

std::vector<int32_t> ReadTranswarpDestinations(BufIn& in)
{
    const int32_t count = in.ReadInt32();
    std::vector<int32_t> destinations;
    // The count sizes nothing beyond what the payload can hold; a lying count ends as too short.
    destinations.reserve(std::clamp<size_t>(count > 0 ? count : 0, 0, in.Remaining() / sizeof(int32_t)));
    for (int32_t i = 0; i < count; ++i)
        destinations.push_back(in.ReadInt32());
    return destinations;
}

SCMTranswarp::SCMTranswarp(BufIn& in) : destinations(ReadTranswarpDestinations(in))
{
    jumpNumber = in.ReadInt32();
    reach = in.ReadInt32();
}

void SCMTranswarp::Action()
{
    managers::TranswarpManager* transwarp = managers::TranswarpManager::Find();
    if (transwarp == nullptr)
        return;
    transwarp->SetDestinations(std::move(destinations));
    transwarp->SetJump(jumpNumber, reach);
    transwarp->UpdateDestinationTable();
    // Without its dialog the window stays as it is.
    if (const auto showDialog = GetServerMessageHooks().showDialog)
        showDialog(kTranswarpDialog);
}

void SCMTranswarpUpdate::Action()
{
    if (managers::TranswarpManager* transwarp = managers::TranswarpManager::Find())
        transwarp->SetDestinations(std::move(destinations));
}
