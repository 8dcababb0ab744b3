/*
 * Each getter hands out one process-wide hook table, constructed on the first call and the same
 * object ever after, so a hook filled through the returned reference is seen by later callers.
 */
#include "visage/visage_scene_hooks.h"

VisageEffectHooks& GetVisageEffectHooks()
{
    static VisageEffectHooks hooks;
    return hooks;
}

MissionStateHooks& GetMissionStateHooks()
{
    static MissionStateHooks hooks;
    return hooks;
}

GridRepeatHooks& GetGridRepeatHooks()
{
    static GridRepeatHooks hooks;
    return hooks;
}

PostProcessorHooks& GetPostProcessorHooks()
{
    static PostProcessorHooks hooks;
    return hooks;
}

TextureMapHooks& GetTextureMapHooks()
{
    static TextureMapHooks hooks;
    return hooks;
}

ShipNameTagHooks& GetShipNameTagHooks()
{
    static ShipNameTagHooks hooks;
    return hooks;
}
