// What both galaxy map pictures set up: the maps reading their texts from the picture's dialog list, as the
// client's do from its own, and the galaxies they draw.
#pragma once

#include "game/universe/universe_info.h"
#include "gui/toolkit/qvgui_factory.h"
#include "maps/maps_install.h"

#include <cmath>
#include <cstdint>
#include <string>

// The maps take their strings and dialogs from this list until the next call (null: none).
inline void InstallMapsOver(qvgui::QVGUIFactory* dialogs)
{
    static qvgui::QVGUIFactory* installed = nullptr;
    installed = dialogs;
    qvgui::InstallMaps(dialogs != nullptr ? +[] { return installed; } : nullptr);
}

// Twelve galaxies of one layer on a ring, each linked to its neighbours and every third one across the ring,
// with stations, a point of interest, a contested galaxy, hidden links and two galaxies of one team, written
// into the universe records under their lock.
inline void WriteGalaxyRing()
{
    WriteLockedGalaxies held;
    held.get().clear();
    for (int32_t id = 1; id <= 12; ++id)
    {
        GalaxyRecord& g = held.get()[id];
        g.id = id;
        g.name = "Ring " + std::to_string(id);
        const double angle = (id - 1) * 3.14159265358979 / 6.0;
        g.x = 0.9 * std::cos(angle);
        g.y = 0.9 * std::sin(angle);
        g.danger = 0.3 * (id % 5);
        g.links = {id % 12 + 1, (id + 10) % 12 + 1};
        if (id % 3 == 0)
            g.links.insert((id + 5) % 12 + 1);
        g.aiStations = static_cast<uint8_t>(id % 4);
        g.playerStations = static_cast<uint8_t>(id % 3 == 1 ? 2 : 0);
    }
    held.get()[7].pointOfInterest = 1;
    held.get()[10].pvp = 1;
    held.get()[5].hiddenLinkCount = 2;
    for (const int32_t owned : {8, 9})
        held.get()[owned].owningTeamId = 5;
}
