// The chat commands for testing, tuning and administration.
#include "chat/chat_commands.h"
#include "chat/chat_hooks.h"
#include "core/profiler.h"
#include "core/task_pool.h"
#include "core/wide_text_rules.h"
#include "diagnostics/crash_dump.h"
#include "game/game_status.h"
#include "game/lag_killer.h"
#include "game/universe/universe_info.h"
#include "gui/toolkit/binding_registry.h"
#include "model/objects/space_object.h"
#include "net/client_messages/flight_messages.h"
#include "net/network_statistics.h"
#include "net/protocol.h"
#include "net/recorder.h"
#include "rendering/game_view.h"
#include "services/available_memory.h"
#include "services/client_folders.h"
#include "services/game_state.h"
#include "services/game_values.h"
#include "services/logic_manager.h"
#include "visage/declarations/visage_factory.h"
#include "visage/visage_skin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>

using chat::Chat;
using chat::ChatCommandParams;

namespace chatcmd
{
namespace
{

const irr::video::SColor kGrey(chat::kInfoGrey);
const irr::video::SColor kRed(chat::kCommandRed);
const irr::video::SColor kNone(chat::kNoColour);

// EditSavedCommands reads at most this many bytes, 128 KB, of the saved commands; text beyond them
// does not reach the editor.
constexpr size_t kSavedCommandsBuffer = 131072;
// OpenEntry hands these lines and this width to the text entry hook, so the network report and the
// commands editor open at the same size.
constexpr int32_t kEntryLines = 15;
constexpr int32_t kEntryWidth = 700;
// LagLevelControl caps a typed value here, in line with the 0.0 to 10.0 that its help promises: 25
// is taken as 10.
constexpr float kMaxLagKillerOverride = 10.0f;

// What "/lkc help" tells of each lag-killer type, in the types' order.
constexpr const char* kLagKillerTypeHelp[kLagKillerTypes] = {
    "That type is for reducing the quality without actually affecting the gameplay (lk[1,15])",
    "same as gpureduce except reach 1.0 at lkl5 (lk[1,5])",
    "That type is for removing stuff to improve the framerate, but nothing critical yet (secondary effects "
    "like "
    "causing particles to update less, reducing z updates etc) (lk[5,15])",
    "That type is the extreme stuff for the gpu (stop rendering transparency/projectiles and whatnot) "
    "(lk[10,15])",
    "That type is for reducing the precision without actually affecting the gameplay (lk[1,15])",
    "That type is for reducing the precision without actually affecting the gameplay. will reach 1.0 much "
    "faster "
    "(lk[1,5])",
    "That type is for removing stuff to improve the logic rate  (lk[5,15])",
    "That type is the extreme stuff for the cpu  (lk[10,15])",
    "This control the quantity of background plane rendered  (lk[4,7]). (>1.2 diable all backgrounds)",
    "This control the rate at which the gui is updated (lk[1,5])",
    "This control the background stars intensity. Only update up to once per 5sec (lk[1,7])",
    "This control the number of rendered lights,  when ratio>=1. disable the lights alltogether (lk[1,6])",
    "This control how far from your ship non important effects will be displayed (flags, nametag, thruster "
    "image "
    "etc will be removed from rendering if they are too far), having the camera zoomed out also reduce the "
    "distance on screen, will always ignore your target. (lk[1-5])",
    "This control the clipping for some billboard effects (many weapons projectile, engines etc rely on "
    "those) "
    "(lk[6-10])",
    "This control how many particles are rendered. The higher this value, the less particles will be on "
    "screen. "
    "higher than 1.01 will disable all particles (not recommended)) (lk[1-6])",
    "This control the refraction bubble effects on explosion/warps, the closer the value is to 1, the less "
    "refractions will be visible per second (>=1.0 disable it) (lk[6-9])",
    "This control how many projectiles are rendered. The higher this value, the less projectiles will be on "
    "screen. Between 1.01 and 1.99 will disable all projectiles, higher than 2.0 will prevent any projectile "
    "from "
    "being removed (not recommended)) (lk[1-10])",
    "This control how many buff icons are rendered (the icons circling around your ship when affected by "
    "aura / "
    "tweaks). The higher this value, the less will be on screen. Above 1.01 will disable buff icons "
    "(lk[1-5]). "
    "P.S. this is a temporary measure and will be removed once the buff icons rendering is optimised "
    "properly.",
    "This control the resolution at which the gameview is rendered. (lk[4-12])",
    "This control the resolution at which the game is rendered. (can only be changed manually using /lkc)",
    "This control the resolution at which the backgrounds are rendered. (lk[1-4])",
    "This control weither userbase render their extension / tradebay or not (lk[5+])",
    "This control the distortion effects on explosion/lasers, change nothing from 0 to 0.99 (>=0.99 disable "
    "it) "
    "(can only be changed manually using /lkc)",
    "This control how many seconds the client wait before requesting the next map bulk data in seconds "
    "(default "
    "is 0.1) (can only be changed manually using /lkc)",
    "This enable forced drop on object references (can reduce memory leak but will also probably cause "
    "crash, "
    "anything above 0.1 turn it on) (can only be changed manually using /lkc)",
    "This prevent nametag from being created if set to anything but 0 (can only be changed manually using "
    "/lkc)",
    "This block player nametag and player team flags if set to anything but 0 (can only be changed manually "
    "using /lkc)"};

// Reading and writing both take their path from here, so the editor reopens the file it saved. The
// name is appended as it is, so ConfigFolder() has to end in a separator.
std::string SavedCommandsPath()
{
    return ConfigFolder() + "commands.txt";
}

// The bounds handed to the reader are those of the result type, so the cast loses nothing as long
// as the reader keeps to them.
int32_t ReadInt32(const std::wstring& text)
{
    return static_cast<int32_t>(chat::ReadLeadingInteger(text, INT32_MIN, INT32_MAX));
}

// The 16-bit counterpart of ReadInt32, for the skybox, the created object and the map layer, which
// are all held in an int16_t here.
int16_t ReadInt16(const std::wstring& text)
{
    return static_cast<int16_t>(chat::ReadLeadingInteger(text, INT16_MIN, INT16_MAX));
}

// A bare file name: no folder separator, no "..", not empty.
bool IsBareFileName(const std::string& name)
{
    // "a.png" passes, while "../a.png" and "Sub\a.png" do not. Two dots are refused anywhere in
    // the name, so "a..png" fails as well.
    return !name.empty() && name.find_first_of("/\\") == std::string::npos &&
           name.find("..") == std::string::npos;
}

// The summary of one direction of the network statistics.
std::string TrafficSummary(const char* title, const std::vector<NetworkStatistics::Entry>& entries)
{
    // Adds up the entry sizes by message type, then lists the types from the largest sum down by
    // picking the maximum again and again. No sorted copy is made; the sums themselves are used up
    // on the way.
    std::map<int, uint64_t> sums;
    uint64_t total = 0;
    for (const NetworkStatistics::Entry& entry : entries)
    {
        sums[entry.type] += entry.size;
        total += entry.size;
    }
    // Up to 10240 bytes the total is shown in bytes, above that in whole kilobytes with the
    // remainder dropped: 10240 reads "10240 B" and 11000 reads "10 KB".
    const bool kilobytes = total > 10240;
    std::string text = std::string(title) + std::to_string(kilobytes ? total / 1024 : total) +
                       (kilobytes ? " KB" : " B") + "\n-- Summary -- \n";
    // Each pass prints the largest sum left. With type 3 at 50 bytes, type 7 at 200 and type 9 at
    // 50, the lines come as 7, 3, 9. On a tie the lower type goes first, because the map is
    // ordered by type and only a strictly larger sum replaces the candidate.
    for (;;)
    {
        // In an empty map begin() equals end(), and the test after the inner loop then leaves
        // before anything is dereferenced. That is why the comparison with end() has to stay first
        // in that condition.
        auto largest = sums.begin();
        for (auto at = sums.begin(); at != sums.end(); ++at)
            if (at->second > largest->second)
                largest = at;
        if (largest == sums.end() || largest->second == 0 || largest->first == 0)
            break;
        text += "-- msgId:" + std::to_string(largest->first) + " total:" + std::to_string(largest->second) +
                " bytes\n";
        // Setting the sum to zero marks the type as printed. The loop relies on it to end: once
        // nothing but zeros is left, the largest is zero.
        largest->second = 0;
    }
    return text;
}

// The target and slot name tell the entry window where the edited text goes; a caller that only
// shows text passes a null target. Without the hook nothing opens, and the caller is not told.
void OpenEntry(const std::wstring& caption, const std::wstring& text, ILogicHandler* target,
               const std::string& slot)
{
    if (const auto open = chat::GetChatHooks().openTextEntry)
        open(caption, text, target, slot, kEntryLines, kEntryWidth);
}

int DebugNet()
{
    // Both directions are read from the same statistics object and put into one text, so the
    // player can copy them together.
    const NetworkStatistics& statistics = NetworkStatistics::Instance();
    const std::string text = " Last minute worth of network data\n" +
                             TrafficSummary("UPLOADS -- Total: ", statistics.Sent()) +
                             TrafficSummary("DOWNLOADS -- Total: ", statistics.Received());
    OpenEntry(L"Copy paste me in a notepad or something.", WidenBytes(text), nullptr, "");
    return chat::kChatOk;
}

// Puts a texture from the Skins folder on the player's ship through the local ship object; nothing
// is sent from here. The checks run before the skin is created, so a refused name or a missing
// ship leaves nothing allocated.
int DebugTestSkin(Chat& chat, const ChatCommandParams& parameters)
{
    // Parameter 0 is the word "testskin" itself, so the file name is parameter 1 and a count of 2
    // is needed before it is read.
    const std::string file = parameters.Count() >= 2 ? chat::NarrowForWire(parameters[1]) : "testskin.png";
    // Has to come before the name is joined to "Skins/" below: a separator or ".." in it could
    // make the path point to another folder.
    if (!IsBareFileName(file))
    {
        chat.Printf(nullptr, kRed, L"The skin must be a file name in the Skins folder.");
        return chat::kChatFailed;
    }
    chat.Printf(nullptr, kGrey,
                L"Locally overriding current ship texture to Textures/Ships/Skins/testskin.png.");
    SpaceObject* ship = GetPlayerShip();
    if (ship == nullptr)
        return chat::kChatFailed;
    // The raw pointer is handed to the ship and is not deleted here, so it must not be used or
    // freed after SetVisageSkin.
    auto* skin = new VisageSkinReplaceTexture("DebugSkinTest");
    skin->textureReplacement = "Skins/" + file;
    ship->SetVisageSkin(skin);
    return chat::kChatOk;
}

// The limits: store, tell, and have the lag killer save them while logged in.
void SaveLagKiller()
{
    // Outside the game the changed values stay in memory and are not written. The hook is optional
    // too, so callers can run this after a change without checking anything themselves.
    if (LoginState.load() == kLoginStateInGame)
        if (const auto save = chat::GetChatHooks().saveLagKiller)
            save();
}

// The common body of the six limit commands. Each passes pointers to the LagKiller fields it
// governs, and one typed number goes into all of them. The line is a format string that must hold
// exactly one %i, which the value fills.
int SetLimits(Chat& chat, const ChatCommandParams& parameters, std::initializer_list<int32_t*> limits,
              const wchar_t* line)
{
    const int32_t value = ReadInt32(parameters[0]);
    for (int32_t* limit : limits)
        *limit = value;
    chat.Printf(nullptr, kGrey, line, value);
    SaveLagKiller();
    return chat::kChatOk;
}

// The saved commands' editor answers here; created the first time SaveCommands runs.
class SavedCommandHandler final : public ILogicHandler
{
public:
    void WriteSavedCommandsSlot(irr::core::stringw text)
    {
        // Built from pointer and length, so the copy does not stop at a zero character inside the
        // text. The result can be ignored, since WriteSavedCommands reports a failure in the chat
        // itself.
        WriteSavedCommands(std::wstring(text.c_str(), text.size()));
    }
};
QVGUI_SLOT_CONNECTOR(SavedCommandHandlerOk, SavedCommandHandler, &SavedCommandHandler::WriteSavedCommandsSlot,
                     irr::core::stringw)

SavedCommandHandler* SavedCommandsEditor(Chat& chat)
{
    // The static owner keeps the handler alive until the program ends. The raw pointer returned
    // here is given to a text entry that answers later, so the handler must not be a local or be
    // replaced in between.
    static std::unique_ptr<SavedCommandHandler> handler;
    if (handler == nullptr)
    {
        // Creation and registration happen together on the first call, so opening the editor again
        // does not add the slot a second time. EditSavedCommands passes the same kSlotName
        // constant, which is how the editor's answer finds this connector.
        handler = std::make_unique<SavedCommandHandler>();
        if (qvgui::BindingRegistry* registry = chat.Registry())
            registry->AddSlot(SavedCommandHandlerOkC::kSlotName,
                              &qvgui::sharedConnector<SavedCommandHandlerOkC>);
    }
    return handler.get();
}

} // namespace

// Loads the saved commands and opens them in the text entry, then returns without waiting. The
// text comes back later through SavedCommandHandler, which passes it to WriteSavedCommands. The
// chat is needed for its binding registry, so without one nothing opens.
void EditSavedCommands()
{
    Chat* chat = Chat::Get();
    if (chat == nullptr)
        return;
    std::string text;
    // When the file does not exist the text stays empty and the editor opens blank, as on a first
    // use. Binary mode brings the line ends through unchanged.
    if (std::ifstream file{SavedCommandsPath(), std::ios::binary})
    {
        // The string is first grown to the full buffer, because read() writes into existing
        // characters, and is then cut to what arrived. A file shorter than the buffer sets the
        // stream's fail state, but gcount() still tells the bytes read.
        text.resize(kSavedCommandsBuffer);
        file.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<size_t>(file.gcount()));
        // find() returns npos, the highest size_t, when there is no zero byte, and min() then
        // keeps the whole length. With a zero byte the text ends before it.
        text.resize(std::min(text.size(), text.find('\0')));
    }
    OpenEntry(L"Commands config", WidenBytes(text), SavedCommandsEditor(*chat),
              SavedCommandHandlerOkC::kSlotName);
}

// Replaces the whole file with the text, narrowed as it is for the wire. Opening with trunc
// empties the old file before anything is written, so the earlier commands are gone from that
// moment.
bool WriteSavedCommands(const std::wstring& text)
{
    std::ofstream file(SavedCommandsPath(), std::ios::binary | std::ios::trunc);
    if (file)
        file << chat::NarrowForWire(text);
    // A failed open puts the stream in its fail state, so this test also covers the case where the
    // write above was skipped.
    if (file.good())
        return true;
    // The chat may not exist when this runs; the return value is then the only sign of the
    // failure.
    if (Chat* chat = Chat::Get())
        chat->Printf(nullptr, kRed, L"The commands could not be saved to config/commands.txt.");
    return false;
}

// The first word picks the action, compared exactly and with case, and any further words belong to
// that action. Branches that need their own result return it; the others fall through to the
// common success at the end. An unknown word fails, like an empty list.
int DebugCommand::Execute(const ChatCommandParams& parameters)
{
    if (parameters.Empty())
        return chat::kChatFailed;
    const std::wstring& word = parameters[0];
    // The hooks are function slots that may be empty, so each branch has to test its own hook
    // before calling it.
    const chat::ChatHooks& hooks = chat::GetChatHooks();
    if (word == L"dump")
    {
        // Only a failed dump is reported here; a successful one adds no line.
        if (!WriteCrashDump(0, 0))
            owner->Printf(nullptr, kGrey, L"Mini dump attempt unsuccessful.");
    }
    else if (word == L"megadump")
        owner->Printf(nullptr, kNone, L"Mega dumps enabled.");
    else if (word == L"reset")
    {
        if (hooks.resetVideoDevice != nullptr)
            hooks.resetVideoDevice();
        owner->Printf(nullptr, kNone, L"Reseting the 3d device.");
    }
    else if (word == L"testskin")
        return DebugTestSkin(*owner, parameters);
    else if (word == L"net")
        return DebugNet();
    else if (word == L"memory")
        owner->Printf(nullptr, kNone, L"Approximately %lld/2000 mb available for the client.",
                      static_cast<long long>(QueryAvailableMemory() / 1048576));
    else if (word == L"texreload")
    {
        // Nothing is said to be reloaded unless the driver can do it.
        if (hooks.reloadAllTextures == nullptr)
        {
            owner->Printf(nullptr, kRed, L"Textures cannot be reloaded.");
            return chat::kChatFailed;
        }
        hooks.reloadAllTextures();
        owner->Printf(nullptr, kNone, L"Reloaded all textures from files");
    }
    else if (word == L"bgdetect")
    {
        // The flag is inverted: true means that detection is off. The message reads it after the
        // flip, so it tells the new state.
        BackgroundDetectionOff = !BackgroundDetectionOff;
        owner->Printf(nullptr, kNone,
                      BackgroundDetectionOff ? L"Disabled background state detection"
                                             : L"Enabled background state detection");
    }
    else if (word == L"attachedtext")
    {
        if (hooks.attachedTextLabels == nullptr)
            return chat::kChatOk;
        // The numbers count the labels of this one listing from 0 and are padded to two digits, so
        // the third label shows as AttachedText[02].
        int index = 0;
        for (const chat::AttachedTextLabel& label : hooks.attachedTextLabels())
            owner->Printf(nullptr, irr::video::SColor(chat::kWarningRed), L"AttachedText[%02d](%d): %s",
                          index++, label.flags, label.text.c_str());
    }
    else
        return chat::kChatFailed;
    return chat::kChatOk;
}

// Gives the logic and the fps lag killer the same lower limit. The Cpu and Gpu variants further
// down each write only one of these fields and leave the other as it was.
int LagLevelLower::Execute(const ChatCommandParams& parameters)
{
    return SetLimits(*owner, parameters, {&LagKiller.logicMin, &LagKiller.fpsMin},
                     L"Lagkillers minimum is now %i");
}

int LagLevelUpper::Execute(const ChatCommandParams& parameters)
{
    return SetLimits(*owner, parameters, {&LagKiller.logicMax, &LagKiller.fpsMax},
                     L"Lagkillers maximum is now %i");
}

int LagLevelLowerCpu::Execute(const ChatCommandParams& parameters)
{
    // Only logicMin changes, so after this the logic and fps limits may differ until a command
    // that sets both is used.
    return SetLimits(*owner, parameters, {&LagKiller.logicMin}, L"Lagkiller for logicfps minimum is now %i");
}

int LagLevelUpperCpu::Execute(const ChatCommandParams& parameters)
{
    return SetLimits(*owner, parameters, {&LagKiller.logicMax}, L"Lagkiller for logicfps maximum is now %i");
}

int LagLevelLowerGpu::Execute(const ChatCommandParams& parameters)
{
    return SetLimits(*owner, parameters, {&LagKiller.fpsMin}, L"Lagkiller for fps minimum is now %i");
}

int LagLevelUpperGpu::Execute(const ChatCommandParams& parameters)
{
    return SetLimits(*owner, parameters, {&LagKiller.fpsMax}, L"Lagkiller for fps maximum is now %i");
}

// Overrides one lag-killer type by name, or returns it to its default when the value is missing or
// negative. With no parameters at all, the command shows its help.
int LagLevelControl::Execute(const ChatCommandParams& parameters)
{
    const std::string type = parameters.Empty() ? "help" : chat::NarrowForWire(parameters[0]);
    if (type == "help")
    {
        if (const auto show = chat::GetChatHooks().showBlackBoxText)
        {
            std::string text =
                "This command is to manually override any different lagkiller type.\n"
                "Usage /lkc type value (value must be between 0.0 and 10.0 no value will reset to "
                "default)\n"
                "The higher the value is the more it try to reduce the lag generated by that type, "
                "higher than 1.0 is not garanteed to work, but will have scaled impact on some "
                "things.\n\n\n"
                "Available types are:\n\n";
            // Names and help texts are paired by index only, so both tables must list the types in
            // the same order. A type added without a text at the end of kLagKillerTypeHelp would
            // leave a null pointer here, which cannot be appended to a string.
            for (int32_t i = 0; i < kLagKillerTypes; ++i)
                text +=
                    std::string("  \"") + kLagKillerTypeNames[i] + "\" : " + kLagKillerTypeHelp[i] + "\n\n";
            show(text);
        }
    }
    else if (const int32_t index = LagKillerTypeIndex(type); index < 0)
        owner->Printf(nullptr, irr::video::SColor(chat::kWarningRed), L"Invalid lag killer type '%hs'",
                      type.c_str());
    else
    {
        const std::wstring& valueText = parameters[1];
        // A negative value means "no override", so a missing value ends as a reset. Zero is a real
        // setting and not a reset.
        float value = -1.0f;
        if (!valueText.empty())
            value = std::wcstof(valueText.c_str(), nullptr);
        // "nan" resets the type like a missing value; no value goes above the highest.
        value = std::isnan(value) ? -1.0f : std::min(value, kMaxLagKillerOverride);
        // By now the value is a number of at most 10: "0.5" stays 0.5, "12.5" has become 10 and
        // "nan" has become -1. "-3" passes as it is and is told as a reset below.
        SetLagKillerOverride(index, value);
        if (value >= 0.0f)
            owner->Printf(nullptr, kGrey, L"lag killer type '%hs' set at '%f'", type.c_str(),
                          static_cast<double>(value));
        else
            owner->Printf(nullptr, kGrey, L"lag killer type '%hs' reset to default", type.c_str());
    }
    SaveLagKiller();
    return chat::kChatOk;
}

// Starts a fresh measurement. A running profiler loses its data, and a stopped one is switched on
// first; in both cases the reset below leaves it enabled with nothing collected.
int ClearProfiler::Execute(const ChatCommandParams&)
{
    if (profiler::IsEnabled())
        owner->Printf(nullptr, kGrey, L"Profiler data reinitialized.");
    else
    {
        owner->Printf(nullptr, kGrey, L"Profiler is now enabled. /dp to dump and disable it.");
        profiler::SetEnabled(true);
    }
    profiler::ResetAll();
    return chat::kChatOk;
}

// Works as a switch: the first call starts a measurement, the next one dumps it and stops the
// profiler.
int ExportProfiler::Execute(const ChatCommandParams&)
{
    if (profiler::IsEnabled())
    {
        owner->Printf(nullptr, kGrey, L"Profiler data dumped to .log.* file and to screen.");
        // The dump comes before the profiler is switched off, so it is taken while the measurement
        // is still in place.
        profiler::Dump(true);
        profiler::SetEnabled(false);
    }
    else
    {
        owner->Printf(nullptr, kGrey, L"Profiler is now enabled. /dp again to dump and disable it.");
        // Old data is cleared before measuring starts, so the next dump covers only the time since
        // this call.
        profiler::ResetAll();
        profiler::SetEnabled(true);
    }
    return chat::kChatOk;
}

int SavedCommand::Execute(const ChatCommandParams&)
{
    // Returns as soon as the editor is asked for, so the line below is printed while the text is
    // still unsaved. The file changes only when the editor answers.
    EditSavedCommands();
    owner->Printf(nullptr, kGrey,
                  L"Edit the command as you please then press ok. They will be executed every client start.");
    return chat::kChatOk;
}

// Without a name it stops the running recording, with a name it starts one. Stopping when nothing
// records is no error; it just prints nothing.
int Record::Execute(const ChatCommandParams& parameters)
{
    if (parameters.Empty())
    {
        if (GetRecorderState().recorder != nullptr)
        {
            StopRecording();
            owner->Printf(nullptr, kGrey, L"Stopped Recording.");
        }
        return chat::kChatOk;
    }
    const std::string name = chat::NarrowForWire(parameters[0]);
    try
    {
        // A failure arrives as a thrown std::string, which skips the success line below and is
        // shown by the handler.
        StartRecording(name);
        owner->Printf(nullptr, kGrey, L"Recording in %hs.", name.c_str());
    }
    catch (const std::string& error)
    {
        owner->Printf(nullptr, kRed, L"BeginRecord error:%hs.", error.c_str());
        return chat::kChatFailed;
    }
    return chat::kChatOk;
}

// The counterpart of Record for playback: no name stops it, a name starts it, and an optional
// second number sets how far to fast forward.
int Play::Execute(const ChatCommandParams& parameters)
{
    if (parameters.Empty())
    {
        if (GetRecorderState().player != nullptr)
        {
            StopPlayback();
            owner->Printf(nullptr, kGrey, L"Stopped Playing.");
        }
        return chat::kChatOk;
    }
    const std::string name = chat::NarrowForWire(parameters[0]);
    try
    {
        // Playback has to be started first, because the fast-forward target is set on the player
        // that the recorder state holds afterwards. The shared pointer taken below keeps that
        // player alive during the call.
        StartPlayback(name);
        if (parameters.Count() >= 2)
            if (const std::shared_ptr<PacketPlayer> player = GetRecorderState().player)
                player->SetFastForwardTarget(ReadInt32(parameters[1]));
        owner->Printf(nullptr, kGrey, L"Playing %hs. middle click to stop (or both left and right click).",
                      name.c_str());
    }
    catch (const std::string& error)
    {
        owner->Printf(nullptr, kRed, L"Beginplay error:%hs.", error.c_str());
        return chat::kChatFailed;
    }
    return chat::kChatOk;
}

int ForceReload::Execute(const ChatCommandParams&)
{
    // Tested before the flag is set, so a refused command leaves QuickReconnect as it was.
    GenericTaskManager* pool = GetGenericTaskManager();
    if (pool == nullptr)
        return chat::kChatFailed;
    // Set before the task is queued, so that it already holds when the task calls Reconnect.
    QuickReconnect = true;
    // The line comes once the reconnection was tried, not before.
    pool->AddMainThreadTask(
        []
        {
            QuorvaneProtocol::Instance().Reconnect();
            // The task runs after this command has returned, so it captures nothing and looks the
            // chat up again instead of using owner, which might be gone by then.
            if (Chat* chat = Chat::Get())
                chat->Printf(nullptr, kGrey, L"Reloaded everything from server.");
        });
    return chat::kChatOk;
}

int ReloadParticles::Execute(const ChatCommandParams&)
{
    if (VisageFactory* factory = GetVisageFactory())
        factory->LoadParticles();
    owner->Printf(nullptr, kGrey, L"Reloaded particle definitions.");
    return chat::kChatOk;
}

int EnableSkybox::Execute(const ChatCommandParams& parameters)
{
    // Without a player ship the command fails before anything is loaded, and it needs the number
    // as its first parameter.
    if (parameters.Empty() || GetPlayerShip() == nullptr)
        return chat::kChatFailed;
    LoadSkybox(ReadInt16(parameters[0]));
    return chat::kChatOk;
}

int AdminAddSOB::Execute(const ChatCommandParams& parameters)
{
    const SpaceObject* ship = GetPlayerShip();
    if (parameters.Empty() || ship == nullptr)
        return chat::kChatFailed;
    // Asks the server for an object at the ship's present position, cast to whole numbers for the
    // message. Nothing is added to the local world here.
    CSMcreatesob("New SOB", ReadInt16(parameters[0]), static_cast<int32_t>(ship->m_x),
                 static_cast<int32_t>(ship->m_y))
        .Send();
    return chat::kChatOk;
}

int AdminCheatTranswarp::Execute(const ChatCommandParams& parameters)
{
    if (parameters.Count() != 2 || GetPlayerShip() == nullptr)
        return chat::kChatFailed;
    // The message takes the two numbers in the opposite order to the typed one: typing 10 20 sends
    // 20 first, then 10.
    CSMTranswarp(ReadInt32(parameters[1]), ReadInt32(parameters[0])).Send();
    return chat::kChatOk;
}

int AdminCheatTeleport::Execute(const ChatCommandParams& parameters)
{
    SpaceObject* ship = GetPlayerShip();
    if (parameters.Count() != 2 || ship == nullptr)
        return chat::kChatFailed;
    // Both coordinates are set before the position is reported, so that the report does not go out
    // with only half of the move.
    ship->m_x = ReadInt32(parameters[0]);
    ship->m_y = ReadInt32(parameters[1]);
    ship->SendPositionReport();
    return chat::kChatOk;
}

// Counts the galaxies on one map layer and how many of them belong to a team, going by the
// client's own galaxy data.
int CountOwnedGals::Execute(const ChatCommandParams& parameters)
{
    if (parameters.Empty() || GetPlayerShip() == nullptr)
        return chat::kChatFailed;
    const int16_t layer = ReadInt16(parameters[0]);
    int64_t total = 0;
    int64_t owned = 0;
    {
        // The guard holds the read lock for the whole loop, as the entries are used by reference.
        // The extra block releases it before the line is printed.
        const ReadLockedGalaxies held;
        for (const auto& [id, galaxy] : held.get())
        {
            const Region* region = FindRegion(galaxy.regionId);
            // Skipped before either counter moves, so galaxies off the map, with an unknown region
            // or on another layer do not lower the percentage.
            if (galaxy.onMap == 0 || region == nullptr || region->mapLayer != layer)
                continue;
            ++total;
            // Only a team id above zero counts as an owner; zero and negative ids leave the galaxy
            // in the total alone.
            if (galaxy.owningTeamId > 0)
                ++owned;
        }
    }
    // No mappable galaxy on the layer: none of them owned.
    const int64_t percent = total > 0 ? owned * 100 / total : 0;
    // The share was multiplied by 100 before the division, which drops the fraction: 2 of 3 shows
    // 66%. Dividing first would give 0 for anything short of all.
    owner->Printf(nullptr, kGrey, L"Galaxies Owned: %lld Total Gals: %lld (%lld%%)",
                  static_cast<long long>(owned), static_cast<long long>(total),
                  static_cast<long long>(percent));
    return chat::kChatOk;
}

} // namespace chatcmd
