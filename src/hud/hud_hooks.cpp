/*
 * Holds the single shared hook table, built on first use.
 */
#include "hud/hud_hooks.h"

namespace qvgui
{

HudHooks& GetHudHooks()
{
    static HudHooks hooks;
    return hooks;
}

} // namespace qvgui
