// The game's callbacks into the engine: which loaded meshes get a low-poly version and where their jobs
// run, under which name a texture is looked up and loaded, and at what size.
#pragma once

#include <ISceneManager.h>
#include <IVideoDriver.h>
#include <LowPolyThreadData.h>

#include <string>

namespace irr
{
class IrrlichtDevice;
}

// The engine's profile markers, passed to the profiler while it is on.
void EngineProfileMarker(const char* label, const bool& start);
void EngineProfileMarkerW(const wchar_t* label, const bool& start);
// Steam sets SteamDeck=1 in the environment of games it starts on the Deck.
bool IsSteamDeck();
// The game view's switch to its perspective camera (true) and back (false), set where the game view is made;
// until then (and after a null) the engine's requests change nothing.
void SetGameViewPerspectiveSwitch(void (*doPerspective)(bool on));
// The do-perspective callback the engine calls around a node drawn through the perspective camera: the
// game view's switch.
void DoPerspectiveCallback(bool on);
// Writes the markers, the profile switch, the do-perspective callback and the Steam Deck query into the
// engine's hook storage.
void InstallEngineHooks();

// False for the wormhole mesh and the big sphere (named after the first character); otherwise true for a
// static mesh (fewer than two frames).
bool LowPolyDecider(const irr::io::path& fileName, irr::scene::IAnimatedMesh* mesh);
// Runs the job on a worker of the task pool, holding it until it ran; at once without a pool. 1 when
// queued, 0 when run at once.
int LowPolyScheduler(irr::scene::ILowPolyThreadData* job);

// Phase 0: the name to look up and load: the cached DDS conversion of the texture when there is one,
// otherwise the requested name (downloaded flags always keep theirs). Phase 1 only hears where it was found.
irr::io::path& TexturePathHook(irr::io::path& result, const irr::io::path& requested, irr::s32 phase,
                               const irr::io::path& path);
// 1 for DDS files and the interface's images; game textures load at half size while the graphics settings
// ask for low-quality textures.
irr::f32 TextureScaleCallback(const irr::io::path& name);

// Where the DDS conversion of a texture lives in the cache folder ("t/dds/" + the name, ".dds").
std::string CachedDdsPath(const std::string& textureName);

// The scene manager's low-poly decider and scheduler. (The texture callbacks go in with the device.)
void RegisterGameCallbacks(irr::IrrlichtDevice& device);
