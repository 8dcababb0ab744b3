#include "EngineHooks.h"

namespace irr
{
namespace hooks
{
namespace
{
void noNarrowMarker(const c8*, const bool&) {}
void noWideMarker(const wchar_t*, const bool&) {}
bool answerFalse() { return false; }
void noPerspective(bool) {}
} // end namespace

// Constant-initialised: valid before any static constructor of the game or the engine runs.
EngineHooks Hooks = {noNarrowMarker, noWideMarker, answerFalse, noPerspective, answerFalse};

void setProfileMarkerHooks(NarrowMarkerHook narrow, WideMarkerHook wide)
{
	Hooks.NarrowMarker = narrow ? narrow : noNarrowMarker;
	Hooks.WideMarker = wide ? wide : noWideMarker;
}

void setProfileEnabledHook(QueryHook enabled)
{
	Hooks.ProfileEnabled = enabled ? enabled : answerFalse;
}

void setPerspectiveHook(PerspectiveHook doPerspective)
{
	Hooks.DoPerspective = doPerspective ? doPerspective : noPerspective;
}

void setSteamDeckHook(QueryHook isSteamDeck)
{
	Hooks.IsSteamDeck = isSteamDeck ? isSteamDeck : answerFalse;
}

} // end namespace hooks
} // end namespace irr
