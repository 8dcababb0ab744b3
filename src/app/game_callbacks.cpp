/*
 * Plain functions the engine calls through pointers, and the two routines that hand most of those
 * pointers over. InstallEngineHooks fills the engine's global hook record, while
 * RegisterGameCallbacks gives a device's scene manager the low-poly pair; the two texture
 * functions go into the video driver instead. Apart from the game view's switch pointer nothing is
 * kept between calls: the settings, the cache folder and the task pool are asked for anew each
 * time.
 */
#include "app/game_callbacks.h"

#include "app/cursor_setup.h"
#include "visage/image_files.h"
#include "visage/texture_caches.h"

#include "services/client_folders.h"
#include "core/config.h"
#include "core/profiler.h"
#include "core/utf8.h"
#include "core/task_pool.h"
#include "gui/toolkit/held_reference.h"

#include <EngineHooks.h>
#include <IAnimatedMesh.h>
#include <IrrlichtDevice.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>

namespace
{

constexpr float kLowQualityTextureScale = 0.5f;

bool ContainsAfterFirstCharacter(std::string_view name, std::string_view part)
{
    // Only the first occurrence counts: "models/sphere1000.x" gives position 7 and true, while
    // "sphere1000.x" gives position 0 and false.
    const std::size_t at = name.find(part);
    return at != std::string_view::npos && at > 0;
}

// Written on the main thread only, like every drawing call that reads it.
void (*gameViewPerspectiveSwitch)(bool on) = nullptr;

} // namespace

void EngineProfileMarker(const char* label, const bool& start)
{
    if (profiler::IsEnabled())
        profiler::Mark(label, start);
}

void EngineProfileMarkerW(const wchar_t* label, const bool& start)
{
    // The test comes before the conversion, so no UTF-8 string is built while profiling is off.
    if (profiler::IsEnabled())
        profiler::Mark(WideToUtf8(label), start);
}

bool IsSteamDeck()
{
    const char* value = std::getenv("SteamDeck");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

void SetGameViewPerspectiveSwitch(void (*doPerspective)(bool on))
{
    gameViewPerspectiveSwitch = doPerspective;
}

void DoPerspectiveCallback(bool on)
{
    if (gameViewPerspectiveSwitch != nullptr)
        gameViewPerspectiveSwitch(on);
}

void InstallEngineHooks()
{
    // The engine gets this forwarding function and not the view's own switch, so the hooks can be
    // installed before a game view exists and the switch can change later.
    irr::hooks::Hooks.DoPerspective = &DoPerspectiveCallback;
    irr::hooks::Hooks.NarrowMarker = &EngineProfileMarker;
    irr::hooks::Hooks.WideMarker = &EngineProfileMarkerW;
    irr::hooks::Hooks.ProfileEnabled = &profiler::IsEnabled;
    irr::hooks::Hooks.IsSteamDeck = &IsSteamDeck;
}

bool LowPolyDecider(const irr::io::path& fileName, irr::scene::IAnimatedMesh* mesh)
{
    const std::string_view name(fileName.c_str(), fileName.size());
    if (ContainsAfterFirstCharacter(name, "wormhole.irrmesh") ||
        ContainsAfterFirstCharacter(name, "sphere1000"))
        return false;
    // A null mesh is refused here, before its frame count is read.
    return mesh != nullptr && mesh->getFrameCount() < 2;
}

int LowPolyScheduler(irr::scene::ILowPolyThreadData* job)
{
    if (job == nullptr)
        return 0;
    GenericTaskManager* pool = GetGenericTaskManager();
    if (pool == nullptr)
    {
        job->run();
        return 0;
    }
    // The captured reference keeps the job alive until the task is destroyed; a bare pointer would
    // dangle if the engine dropped the job before a worker reached it.
    pool->AddTask([held = qvgui::EngineRef<irr::scene::ILowPolyThreadData>::grabbing(job)] { held->run(); });
    return 1;
}

std::string CachedDdsPath(const std::string& textureName)
{
    return DdsCachePath(GetClientFolders().cache, textureName);
}

irr::io::path& TexturePathHook(irr::io::path& result, const irr::io::path& requested, irr::s32 phase,
                               const irr::io::path& /*path*/)
{
    // Set before any test, so that every early return below answers the requested name.
    result = requested;
    if (phase != 0 || requested.size() == 0)
        return result;
    const std::string name(requested.c_str());
    if (name.rfind("downloaded_flag_", 0) == 0 || EndsWithIgnoringCase(name, ".dds"))
        return result;
    // A name that climbs out of the data folder has no place in the cache.
    if (name.find("..") != std::string::npos)
        return result;
    const std::string cached = CachedDdsPath(name);
    // With an error code the file test answers false for an unreadable path and does not throw
    // into the engine.
    std::error_code error;
    if (std::filesystem::is_regular_file(cached, error))
        result = cached.c_str();
    return result;
}

irr::f32 TextureScaleCallback(const irr::io::path& name)
{
    const std::string_view text(name.c_str(), name.size());
    if (EndsWithIgnoringCase(text, "dds"))
        return 1.0f;
    const Config* config = GetConfig();
    if (config == nullptr || !config->GetGraphicsSettings().lowQualityTextures)
        return 1.0f;
    // The interface stays sharp; only the world's textures shrink.
    std::string lower(text);
    // The character goes in as unsigned because std::tolower is undefined for negative values,
    // which bytes of non-ASCII names can be.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // "UI/a.png" and "data/ui/a.png" keep full size; "gui/a.png" matches neither test and is
    // scaled by 0.5.
    if (lower.rfind("ui/", 0) == 0 || lower.find("/ui/") != std::string::npos)
        return 1.0f;
    return kLowQualityTextureScale;
}

void RegisterGameCallbacks(irr::IrrlichtDevice& device)
{
    if (irr::scene::ISceneManager* scene = device.getSceneManager())
    {
        scene->setLowPolyDecider(&LowPolyDecider);
        scene->setLowPolyScheduler(&LowPolyScheduler);
    }
    LoadGameCursors(device);
}
