/*
 * Reads skin records and hands each finished skin to a ship or to the ships window. Skins are
 * created and filled through hooks, and OwnedVisageSkin holds them until release() passes them on,
 * so an early return gives them back. The work is done while the message is read, with no later
 * Action step.
 */
#include "messages/visages/visage_skin_messages.h"

#include "game/game_status.h"
#include "managers/ships_manager.h"
#include "messages/message_hooks.h"
#include "model/objects/space_object.h"

#include <memory>
#include <string>
#include <vector>

namespace
{
// The skin named by the record, with its own fields read; null for a kind the skins do not know.
OwnedVisageSkin ReadSkin(BufIn& in, int32_t kind)
{
    const std::string name = in.ReadString();
    const ServerMessageHooks& hooks = GetServerMessageHooks();
    if (hooks.createVisageSkin == nullptr || hooks.readVisageSkinFields == nullptr)
        return nullptr;
    OwnedVisageSkin skin(hooks.createVisageSkin(name, kind));
    if (skin != nullptr)
        hooks.readVisageSkinFields(*skin, in);
    return skin;
}

void GiveSkin(SpaceObject& ship, OwnedVisageSkin skin)
{
    // release() runs only when the hook is set; otherwise the parameter still owns the skin and
    // gives it back on return.
    if (const auto setSkin = GetServerMessageHooks().setVisageSkin)
        setSkin(ship, skin.release());
}
} // namespace

bool ReadShipSkinRecord(BufIn& in, SpaceObject* preferred)
{
    const int32_t shipId = in.ReadInt32();
    const int32_t kind = in.ReadInt32();
    SpaceObject* ship = preferred != nullptr && preferred->m_id == shipId ? preferred : FindShip(shipId);
    // A removal carries no more bytes, so it counts as read whole even without a ship. Another
    // kind still has its name and fields waiting, hence false.
    if (shipId <= 0 || ship == nullptr)
        return kind == 0;
    if (kind == 0)
    {
        // A null skin is how the hook is told to remove the present one.
        GiveSkin(*ship, nullptr);
        return true;
    }
    OwnedVisageSkin skin = ReadSkin(in, kind);
    if (skin == nullptr)
        return false;
    GiveSkin(*ship, std::move(skin));
    return true;
}

SCMVisageSkinIndependent::SCMVisageSkinIndependent(BufIn& in)
{
    // These are assignments in payload order, kind before flag, so the different order of the
    // fields in the class does not matter.
    kind = in.ReadInt32();
    flag = in.ReadUInt8();
    if (kind != 0)
        skin = ReadSkin(in, kind);
}

SCMVisageSkinList::SCMVisageSkinList(BufIn& in)
{
    // Each record takes at least five bytes: a large count ends with the payload.
    const int32_t count = in.ReadInt32();
    std::vector<std::unique_ptr<SCMVisageSkinIndependent>> records;
    for (int32_t i = 0; i < count; ++i)
        records.push_back(std::make_unique<SCMVisageSkinIndependent>(in));
    managers::ShipsManager* manager = managers::ShipsManager::Find();
    if (manager == nullptr)
        return;
    // Records of kind 0 or of an unknown kind hold no skin and are passed over.
    for (const std::unique_ptr<SCMVisageSkinIndependent>& record : records)
        if (record->skin != nullptr)
            manager->AddOwnedSkin(record->skin.release(), record->flag);
    // One rebuild after the loop covers all added skins, and it also runs for an empty list.
    manager->RebuildSkinView();
}
