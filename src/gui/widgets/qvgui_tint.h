// A tint multiplies a colour channel by channel; (1, 1, 1, 1) is neutral.
#pragma once

#include <SColor.h>

namespace qvgui
{

// Clamps a channel value to 0 to 255; the "Tint" attribute accepts any float, so a product outside that
// range must saturate rather than wrap (a factor of 1.2 brightens, it does not darken).
inline irr::u32 clampedChannel(irr::f32 value)
{
    if (!(value > 0.f))
        return 0;
    if (value >= 255.f)
        return 255;
    return static_cast<irr::u32>(value);
}

// Each channel times the tint's matching float, truncated toward zero.
inline irr::video::SColor applyTint(const irr::video::SColor& color, const irr::video::SColorf& tint)
{
    // The neutral tint, nearly every draw's, gives each channel back as it is.
    if (tint.r == 1.f && tint.g == 1.f && tint.b == 1.f && tint.a == 1.f)
        return color;
    auto tinted = [](irr::u32 channel, irr::f32 factor)
    { return clampedChannel(static_cast<irr::f32>(channel) * factor); };
    return irr::video::SColor(tinted(color.getAlpha(), tint.a), tinted(color.getRed(), tint.r),
                              tinted(color.getGreen(), tint.g), tinted(color.getBlue(), tint.b));
}

// The tint as an 8-bit colour (each factor times 255, rounded): the colour images are drawn in.
inline irr::video::SColor tintColor(const irr::video::SColorf& tint)
{
    auto rounded = [](irr::f32 factor) { return clampedChannel(factor * 255.f + 0.5f); };
    return irr::video::SColor(rounded(tint.a), rounded(tint.r), rounded(tint.g), rounded(tint.b));
}

inline const irr::video::SColorf kNeutralTint(1.f, 1.f, 1.f, 1.f);

} // namespace qvgui
