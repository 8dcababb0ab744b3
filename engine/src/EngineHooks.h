// Hooks through which the engine's changed classes call back into the game: profile markers,
// whether profiling is on, the game's perspective switch and whether the machine is a Steam Deck.
// The engine calls them without testing; each starts as a function that does nothing (the queries
// answer false), so the engine runs without the game.

#ifndef __QV_ENGINE_HOOKS_H_INCLUDED__
#define __QV_ENGINE_HOOKS_H_INCLUDED__

#include "irrTypes.h"

namespace irr
{
namespace hooks
{

//! A profile marker: the label with start true when a step begins, false when it ends.
/** The flag lives at least until the hook returns; neither label nor flag may be kept. */
typedef void (*NarrowMarkerHook)(const c8* label, const bool& start);
typedef void (*WideMarkerHook)(const wchar_t* label, const bool& start);
typedef bool (*QueryHook)();
typedef void (*PerspectiveHook)(bool on);

struct EngineHooks
{
	NarrowMarkerHook NarrowMarker;
	WideMarkerHook WideMarker;
	QueryHook ProfileEnabled;
	PerspectiveHook DoPerspective;
	QueryHook IsSteamDeck;
};

//! The process-wide hooks. The game may write them directly at start-up, before the engine exists.
extern EngineHooks Hooks;

//! Setters behind the program's exported entry points; a null hook stores the do-nothing one.
void setProfileMarkerHooks(NarrowMarkerHook narrow, WideMarkerHook wide);
void setProfileEnabledHook(QueryHook enabled);
void setPerspectiveHook(PerspectiveHook doPerspective);
void setSteamDeckHook(QueryHook isSteamDeck);

} // end namespace hooks
} // end namespace irr

#endif
