// The program's exported entry points that install the engine hooks from outside the program.
// Unmangled and of default visibility; the executable is linked with its symbols exported.

#include <EngineHooks.h>

#define QV_EXPORT extern "C" __attribute__((visibility("default")))

QV_EXPORT void __SetIrrlichtProfileTime(irr::hooks::NarrowMarkerHook narrow, irr::hooks::WideMarkerHook wide)
{
    irr::hooks::setProfileMarkerHooks(narrow, wide);
}

QV_EXPORT void __SetIrrlichtProfileEnabled(irr::hooks::QueryHook enabled)
{
    irr::hooks::setProfileEnabledHook(enabled);
}

QV_EXPORT void __SetIrrlichtDoPerspective(irr::hooks::PerspectiveHook doPerspective)
{
    irr::hooks::setPerspectiveHook(doPerspective);
}

QV_EXPORT void __SetIsSteamDeck(irr::hooks::QueryHook isSteamDeck)
{
    irr::hooks::setSteamDeckHook(isSteamDeck);
}
