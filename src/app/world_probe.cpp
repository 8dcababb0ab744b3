#include "app/world_probe.h"

#include "game/game_status.h"
#include "model/objects/space_base.h"
#include "model/objects/space_object.h"
#include "net/ping.h"
#include "services/game_values.h"

#include <glog/logging.h>

#include <cmath>
#include <cstdlib>

namespace
{
void LogWorldProbe()
{
    LOG(INFO) << WorldProbeLine();
}
} // namespace

std::string WorldProbeLine()
{
    std::string line = "probe ship=" + std::to_string(playerShipId) + " docked=" + std::to_string(dockedBaseId) +
                       " galaxy=" + std::to_string(CurrentGalaxyId) + " objects=";
    const char* separator = "";
    for (const auto& [id, object] : sobs)
    {
        line += separator + std::to_string(id) + ":" + SpaceObject::SobTypeName(object->SobType()) + ":" +
                std::to_string(std::lround(object->m_x)) + "," + std::to_string(std::lround(object->m_y));
        separator = " ";
    }
    line += " detached=";
    separator = "";
    for (const auto& [id, object] : detachedSobs)
    {
        line += separator + std::to_string(id);
        separator = " ";
    }
    // While docked: the ships the docked base lists, in docking order.
    if (auto found = sobs.find(dockedBaseId); dockedBaseId != 0 && found != sobs.end())
        if (const auto* base = dynamic_cast<const SpaceBase*>(found->second))
        {
            line += " docked-ships=";
            separator = "";
            for (int32_t id : base->m_dockedShips)
            {
                line += separator + std::to_string(id);
                separator = " ";
            }
        }
    return line;
}

void InstallWorldProbeIfAsked()
{
    if (std::getenv(kWorldProbeVariable) != nullptr)
        SetPingProbe(LogWorldProbe);
}
