// The common hue, saturation and lightness model of 32-bit ARGB colours, all three in 0 to 1.
#pragma once

#include <cstdint>

struct Hsl
{
    float hue = 0.0f;
    float saturation = 0.0f;
    float lightness = 0.0f;
};

Hsl ColourToHsl(uint32_t argb);
// The colour of the three values with the alpha given; each channel is the truncation of channel x 255.
uint32_t HslToColour(const Hsl& hsl, uint8_t alpha);
