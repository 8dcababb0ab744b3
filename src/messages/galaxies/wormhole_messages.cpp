#include "messages/galaxies/wormhole_messages.h"

#include "game/game_status.h"
#include "model/objects/solar_body.h"
#include "model/objects/sob_services.h"

#include <utility>

namespace
{
void SetFlag(uint8_t& flags, uint8_t bit, uint8_t wireByte)
{
    flags = static_cast<uint8_t>((wireByte & 1) != 0 ? (flags | bit) : (flags & ~bit));
}
} // namespace

SCMwormholeUpdate::SCMwormholeUpdate(BufIn& in)
    : wormholeId(in.ReadInt32()),
      halve(in.ReadUInt8()),
      enlarge(in.ReadUInt8()),
      lockSound(in.ReadUInt8()),
      unlockSound(in.ReadUInt8()),
      preWarpSound(in.ReadUInt8()),
      postWarpSound(in.ReadUInt8())
{
}

void SCMwormholeUpdate::Action()
{
    auto found = sobs.find(wormholeId);
    auto* wormhole = found != sobs.end() ? dynamic_cast<Wormhole*>(found->second) : nullptr;
    if (wormhole == nullptr)
        return;
    SetFlag(wormhole->m_wormholeFlags, Wormhole::kHalve, halve);
    SetFlag(wormhole->m_wormholeFlags, Wormhole::kEnlarge, enlarge);
    // In the world sounds at full volume, at the wormhole's whole-number map position, height 0.
    const SobServices& services = GetSobServices();
    if (services.playSoundAt == nullptr)
        return;
    const int32_t x = static_cast<int32_t>(wormhole->m_x);
    const int32_t y = static_cast<int32_t>(wormhole->m_y);
    const std::pair<uint8_t, const char*> sounds[] = {{lockSound, "WormholeLock.wav"},
                                                      {unlockSound, "WormholeUnlock.wav"},
                                                      {preWarpSound, "prewarp.wav"},
                                                      {postWarpSound, "postwarp.wav"}};
    for (const auto& [wanted, name] : sounds)
        if (wanted != 0)
            services.playSoundAt(name, x, y);
}
