// A tint multiplies a colour channel by channel; (1, 1, 1, 1) is neutral.
#pragma once

#include <SColor.h>

namespace qvgui
{

// Each channel times the tint's matching float, truncated.
inline irr::video::SColor applyTint(const irr::video::SColor& color, const irr::video::SColorf& tint)
{
    return irr::video::SColor(
        static_cast<irr::u32>(color.getAlpha() * tint.a), static_cast<irr::u32>(color.getRed() * tint.r),
        static_cast<irr::u32>(color.getGreen() * tint.g), static_cast<irr::u32>(color.getBlue() * tint.b));
}

inline const irr::video::SColorf kNeutralTint(1.f, 1.f, 1.f, 1.f);

} // namespace qvgui
