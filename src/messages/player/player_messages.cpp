/*
 * Applies small server messages to the player's state: a reset, a sound or music request, a hotkey
 * assignment and a local effect. The constructors take the payload apart, and the game changes in
 * Action(), so a payload that fails to read leaves it untouched. Sounds leave through the server
 * message hooks, which may be unset. The effect is owned by its message until Action() passes it
 * to the object registry.
 */
#include "messages/player/player_messages.h"

#include "core/fast_random.h"
#include "game/game_status.h"
#include "messages/message_hooks.h"
#include "model/items/mod_container.h"
#include "model/objects/effect.h"
#include "model/objects/server_sound_name.h"

#include <glog/logging.h>

namespace
{
constexpr int16_t kPlaySound = 0;
constexpr int16_t kPlayMusic = 1;
constexpr int16_t kSelectMusic = 2;

// An id of the client's own for an effect: the negated draw (-1 for 0), never one that the registry or the
// pending objects hold; 0 when every draw was taken.
int32_t DrawFreeLocalId()
{
    for (int draw = 0; draw < SCMsoulfood::kMaxDraws; ++draw)
    {
        const int32_t r = FastRandomNext();
        // A draw of 5 gives -5, 0 gives -1 and a negative draw stays as it is. The candidate is
        // thus below zero, which leaves 0 free to report failure.
        const int32_t candidate = r > 0 ? -r : (r == 0 ? -1 : r);
        if (sobs.count(candidate) == 0 && detachedSobs.count(candidate) == 0)
            return candidate;
    }
    return 0;
}
} // namespace

void SCMdeath::Action()
{
    LOG(INFO) << "SCMdeath received.";
    // Without the flag the message leaves nothing but the log line.
    if (reset_ == 0)
        return;
    ResetGameStatus();
    RemoveAllSob(0);
}

SCMplaysound::SCMplaysound(BufIn& in) : mode_(in.ReadInt16()), name_(in.ReadString())
{
    // The skip keeps the reader aligned: without it the volume would be read from the wrong bytes.
    in.Skip(16);
    volume_ = in.ReadDouble();
    if (volume_ == 0.0)
        volume_ = 1.0;
    placed_ = in.ReadUInt8() != 0;
    if (placed_)
    {
        x_ = in.ReadInt32();
        y_ = in.ReadInt32();
    }
}

void SCMplaysound::Action()
{
    // An unknown mode ends here, before the name is checked or a hook is touched.
    if (mode_ != kPlaySound && mode_ != kPlayMusic && mode_ != kSelectMusic)
        return;
    if (!AcceptServerSoundName(name_, "SCMplaysound"))
        return;
    const ServerMessageHooks& hooks = GetServerMessageHooks();
    if (mode_ == kPlaySound)
    {
        if (hooks.playEffectSound == nullptr)
            return;
        // Stays empty for an unplaced sound, so the hook can tell it from one placed at 0, 0.
        std::optional<std::array<float, 3>> position;
        if (placed_)
            position = std::array<float, 3>{static_cast<float>(x_), static_cast<float>(y_), 0.0f};
        hooks.playEffectSound(name_, static_cast<float>(volume_), position);
    }
    else if (mode_ == kPlayMusic && hooks.playMusicTrack != nullptr)
        hooks.playMusicTrack(name_);
    else if (mode_ == kSelectMusic && hooks.selectMusicTrack != nullptr)
        hooks.selectMusicTrack(name_);
}

SCMquickkey::SCMquickkey(BufIn& in)
    : hotkey_(in.ReadInt16()), itemId_(in.ReadInt32()), itemTypeId_(in.ReadInt32()), kind_(in.ReadInt32()),
      typeCode_(in.ReadInt32()), name_(in.ReadString())
{
    // The mod set is optional. When the payload ends after the name, mods_ keeps its defaults, and
    // Action() stores those with the item.
    if (in.Remaining() == 0)
        return;
    ItemModSet mods;
    mods.Unserialize(in);
    mods_.modMask = mods.mods;
    // The casts fit the values to the narrower or unsigned fields of the hotkey's own mod record.
    mods_.forgedMod = static_cast<uint64_t>(mods.forgedMod);
    mods_.forgedLevel = static_cast<uint16_t>(mods.forgeLevel);
    mods_.xtraForgeId = static_cast<uint16_t>(mods.xtraForge);
}

void SCMquickkey::Action()
{
    // Must stay ahead of the ship check, because this lookup is what makes the record exist even
    // when the player has no ship.
    HotkeySlot& slot = GetHotkeySlot(hotkey_);
    if (FindShip(playerShipId) == nullptr)
        return;
    if (itemId_ != 0)
    {
        slot.name = name_;
        slot.itemId = itemId_;
        // Keeps the low 16 bits: 0x10001 is stored as 1.
        slot.itemTypeId = static_cast<uint16_t>(itemTypeId_ & 0xFFFF);
        slot.kind = kind_;
        slot.typeCode = typeCode_;
        slot.mods = mods_;
    }
    else
    {
        slot.itemTypeId = 0;
        slot.itemId = 0;
        slot.name.clear();
        // An emptied slot has -1 for kind and type code, unlike the ids, which go to 0.
        slot.kind = -1;
        slot.typeCode = -1;
    }
    // Emitted after the slot is complete, so a listener that reads it sees the new content.
    // Clearing a slot is announced too.
    HotkeyChanged().emit(hotkey_);
}

SCMsoulfood::SCMsoulfood(BufIn& in)
{
    // Both results are dropped, but the reads must stay: they move the reader to the start of the
    // effect's record.
    in.ReadUInt8();
    in.ReadInt32();
    effect_ = std::make_unique<Effect>();
    effect_->SetRegistry(&sobs);
    try
    {
        effect_->Unserialize(in);
    }
    catch (...)
    {
        // The destructor does not run for a reader that throws.
        effect_->m_properlyRemoved = true;
        throw;
    }
}

SCMsoulfood::~SCMsoulfood()
{
    // An effect no registry took: its teardown is expected.
    if (effect_ != nullptr)
        effect_->m_properlyRemoved = true;
}

void SCMsoulfood::Action()
{
    const int32_t id = DrawFreeLocalId();
    if (id == 0)
    {
        LOG(WARNING) << "No free id for the effect of SCMsoulfood in " << kMaxDraws << " draws.";
        // The message still owns the effect here, so its destructor marks and frees it.
        return;
    }
    effect_->SetId(id);
    // The id must be set before this call. release() empties effect_, so the destructor no longer
    // touches an effect that now belongs to the registry.
    addSob(effect_.release());
}
