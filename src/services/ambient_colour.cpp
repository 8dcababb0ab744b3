/*
 * Multiplies red, green and blue by the ambient level and a factor chosen by kind, leaving alpha
 * alone.
 */
#include "services/ambient_colour.h"

#include "core/config.h"
#include "services/game_values.h"

#include <algorithm>

uint32_t ScaleAmbientColour(uint32_t colour, double level, int32_t kind)
{
    static constexpr double kKindFactors[] = {2.0, 1.0, 0.5, 0.1};
    if (level >= 0.95 && level <= 1.05)
        level = 1.0;
    const double factor = level * (kind >= 0 && kind < 4 ? kKindFactors[kind] : 1.0);
    uint32_t result = colour & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8)
    {
        // Shifts 0, 8 and 16 reach blue, green and red. The cast below drops the fraction: 51 at
        // level 1.0 and kind 2 gives 25.5, stored as 25.
        const double channel = static_cast<double>((colour >> shift) & 0xFF) * factor;
        result |= static_cast<uint32_t>(std::clamp(channel, 0.0, 255.0)) << shift;
    }
    return result;
}

uint32_t GetScaledAmbientColor(int32_t kind)
{
    const Config* config = GetConfig();
    const double level =
        config != nullptr ? config->GetGraphicsSettings().ambientLevel : GraphicsSettings{}.ambientLevel;
    return ScaleAmbientColour(AmbientColor, level, kind);
}
