// The game controller's start-up: the command line, the folders, the task pool, the settings, Steam, the
// engine device, the declarations and the string table, in that order.
#pragma once

#include "app/irrlicht_manager.h"
#include "gui/toolkit/held_reference.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Config;
class DeclarationRegistry;
class DialogManagerSlots;
class GenericTaskManager;
class ILogicHandler;
class LogicManager;
class SteamTicketSource;
class TextureCaches;
class VisageFactory;
namespace materials
{
class CustomMaterials;
}
namespace qvgui
{
class QVGUIFactory;
class StringTable;
} // namespace qvgui
namespace rendering
{
class PostProcessor;
class RenderingManager;
class SingleObjectView;
} // namespace rendering

// "postpatch" after an update.
enum class PostPatchMode
{
    None,
    Quick,
    Regen,
    Patch,
};

struct CommandLineOptions
{
    // "-steam": started by Steam.
    bool steam = false;
    // "data <folder>"; empty: the program's folder.
    std::string dataFolder;
    // "vlog <level>".
    std::optional<int32_t> verboseLevel;
    PostPatchMode postPatch = PostPatchMode::None;
    // Arguments that were not understood, for the log.
    std::vector<std::string> ignored;
};

// Options are written after "-", "--" or "/" and take the next argument as their value.
CommandLineOptions ParseCommandLine(int argc, const char* const* argv);

// What start-up and set-up made; the exit routine tears it down in reverse.
struct ClientParts
{
    ClientParts();
    ~ClientParts();

    std::unique_ptr<GenericTaskManager> pool;
    std::unique_ptr<Config> config;
    std::unique_ptr<SteamTicketSource> steam;
    std::unique_ptr<IrrlichtManager> irrlicht;
    std::unique_ptr<TextureCaches> textureCaches;
    std::unique_ptr<DeclarationRegistry> declarations;
    std::unique_ptr<VisageFactory> visageFactory;
    qvgui::EngineRef<qvgui::StringTable> strings;
    std::unique_ptr<LogicManager> logic;
    std::unique_ptr<DialogManagerSlots> dialogManager;
    std::vector<std::unique_ptr<ILogicHandler>> handlers;
    std::unique_ptr<qvgui::QVGUIFactory> dialogFactory;
    std::unique_ptr<materials::CustomMaterials> customMaterials;
    std::unique_ptr<rendering::PostProcessor> postProcessor;
    std::unique_ptr<rendering::RenderingManager> rendering;
    std::unique_ptr<rendering::SingleObjectView> singleObjectView;
};
ClientParts& GetClientParts();

struct StartOptions
{
    CommandLineOptions commandLine;
    // Where the data folder is when the command line names none.
    std::string programFolder;
    // Empty: the engine's own device creation (tests and benchmarks give the null driver).
    DeviceFactory createDevice;
};

// Empty when the client can go on; otherwise why not, in words for the player.
std::string StartGameController(const StartOptions& options);

// The texts of the box shown when config/ cannot be written.
inline constexpr const wchar_t* kConfigCreateErrorText =
    L"Error creating the configuration file, please make sure the game has permission to write to config/";
inline constexpr const wchar_t* kConfigCreateErrorCaption = L"Error creating the configuration";
