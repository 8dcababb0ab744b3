/*
 * Converts packed 32-bit colours to hue, saturation and lightness and back. ColourToHsl drops the
 * alpha byte, so a caller that needs it passes it to HslToColour.
 */
#include "core/colour_hsl.h"

#include <algorithm>
#include <cmath>

namespace
{

// Wraps t once into 0 to 1, then climbs from p to q over the first sixth, holds q up to a half and
// falls back to p by two thirds.
float HueChannel(float p, float q, float t)
{
    if (t < 0.0f)
        t += 1.0f;
    if (t > 1.0f)
        t -= 1.0f;
    if (t < 1.0f / 6.0f)
        return p + (q - p) * 6.0f * t;
    if (t < 0.5f)
        return q;
    if (t < 2.0f / 3.0f)
        return p + (q - p) * (2.0f / 3.0f - t) * 6.0f;
    return p;
}

// Without the clamp, a rounding error above 1 could spill into the neighbouring byte.
uint32_t Channel(float value)
{
    return static_cast<uint32_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f);
}

} // namespace

Hsl ColourToHsl(uint32_t argb)
{
    const float r = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
    const float g = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
    const float b = static_cast<float>(argb & 0xFF) / 255.0f;
    const float high = std::max({r, g, b});
    const float low = std::min({r, g, b});
    Hsl hsl;
    hsl.lightness = (high + low) * 0.5f;
    const float range = high - low;
    // Greys leave with hue and saturation 0; the divisions below need a range above 0.
    if (range <= 0.0f)
        return hsl;
    hsl.saturation = hsl.lightness > 0.5f ? range / (2.0f - high - low) : range / (high + low);
    // Pure blue gives 0 / 1 + 4 = 4, and 4 / 6 is hue 0.667.
    if (high == r)
        hsl.hue = (g - b) / range + (g < b ? 6.0f : 0.0f);
    else if (high == g)
        hsl.hue = (b - r) / range + 2.0f;
    else
        hsl.hue = (r - g) / range + 4.0f;
    hsl.hue /= 6.0f;
    return hsl;
}

uint32_t HslToColour(const Hsl& hsl, uint8_t alpha)
{
    float r = hsl.lightness;
    float g = hsl.lightness;
    float b = hsl.lightness;
    if (hsl.saturation > 0.0f)
    {
        const float q = hsl.lightness < 0.5f ? hsl.lightness * (1.0f + hsl.saturation)
                                             : hsl.lightness + hsl.saturation - hsl.lightness * hsl.saturation;
        const float p = 2.0f * hsl.lightness - q;
        r = HueChannel(p, q, hsl.hue + 1.0f / 3.0f);
        g = HueChannel(p, q, hsl.hue);
        b = HueChannel(p, q, hsl.hue - 1.0f / 3.0f);
    }
    return (static_cast<uint32_t>(alpha) << 24) | (Channel(r) << 16) | (Channel(g) << 8) | Channel(b);
}
