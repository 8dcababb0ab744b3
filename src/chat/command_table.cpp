/*
 * Fills the chat's command table at set-up with one command object for each slash command the
 * player can type. A row of RegisterChatCommands is a temporary Definition, from which Add builds
 * an object of the given command class, copies the parsing and help settings into it and gives it
 * to the table. What a command does lies in its class; the rows hold just its name, parameters,
 * counts, flags and help text. The table has to exist before the call, and the default command can
 * be chosen only once its row has been registered.
 */
#include "chat/chat_commands.h"
#include "chat/chat_set_up.h"

#include <initializer_list>
#include <memory>

namespace chat
{
namespace
{

// One row of the table, filled by position, so the order of the fields is part of every row below.
// It is meant to live for a single Add call: the initializer_list does not own its elements, so a
// Definition must not be kept.
struct Definition
{
    // Written without the leading slash.
    const wchar_t* name;
    std::initializer_list<const wchar_t*> parameters;
    // Passed on as given and not derived from the number of parameter names: whisper has two names
    // with split 1 and required 2, chatcolor six names with split 6 and required 3.
    int split;
    int required;
    const wchar_t* help;
    // The two flags stand last because they have defaults, which lets most rows end at the help
    // text. A row that changes only listed must still spell out quotes before it, as muzzle does.
    bool quotes = true;
    bool listed = true;
};

// Command needs a constructor taking name and help, and the public fields set here.
template <class Command> void Add(ChatCommands& table, const Definition& definition)
{
    // The unique_ptr frees the command if adding a parameter name throws before the table has it.
    auto command = std::make_unique<Command>(definition.name, definition.help);
    for (const wchar_t* parameter : definition.parameters)
        command->parameterNames.emplace_back(parameter);
    command->splitCount = definition.split;
    command->minCount = definition.required;
    command->allowQuotes = definition.quotes;
    command->listed = definition.listed;
    // Release gives up ownership, so the command must not be touched here afterwards. Unlisted
    // commands are registered the same way as listed ones.
    table.Register(command.release());
}

} // namespace

// Does nothing when there is no table yet, and the caller is not told.
void RegisterChatCommands()
{
    ChatCommands* table = ChatCommands::Get();
    if (table == nullptr)
        return;
    using namespace chatcmd;
    ChatCommands& t = *table;
    Add<DefaultCommand>(t, {L"say", {L"text"}, 0, 0, L"Send a message to the focused channel."});
    // Help, DP and CP have -1 for both counts; all other rows use zero or more.
    Add<HelpCommand>(t, {L"help", {}, -1, -1, L"Display chat command help."});
    Add<WhisperCommand>(t,
                        {L"whisper", {L"player", L"message"}, 1, 2, L"Send a private message to a player."});
    Add<SearchCommand>(t, {L"search", {L"galaxy"}, 1, 1, L"Center the universe map on a galaxy."});
    Add<IgnoreCommand>(t, {L"ignore", {L"player"}, 1, 1, L"Add a player to your ignore list."});
    Add<UnignoreCommand>(t, {L"unignore", {L"player"}, 1, 1, L"Remove a player from your ignore list."});
    Add<ListIgnoredCommand>(t, {L"list", {}, 0, 0, L"List ignored players."});
    Add<LikeCommand>(t, {L"like", {L"playername"}, 1, 1, L"remove all hate to target."});
    // The only row that turns quotes off.
    Add<SetLoginMessageCommand>(t,
                                {L"setloginmsg", {L"message"}, 0, 1, L"Set a login message.", false, false});
    Add<MuzzleCommand>(
        t, {L"muzzle", {L"player", L"reason", L"minutes"}, 3, 2, L"Muzzle a player.", true, false});
    // The name with a space in it is still one parameter. The help pieces are adjacent literals
    // joined into one string, so the space at the end of a piece keeps the words apart.
    Add<AvoidCommand>(t, {L"avoid",
                          {L"Galaxy Name"},
                          1,
                          1,
                          L"Makes the autopilot avoid the specified galaxy (toggled). Can also be done by "
                          L"Shift+Right Click on galaxy map."});
    Add<AvoidTeamCommand>(t, {L"avoidteam",
                              {L"Galaxy Name"},
                              1,
                              1,
                              L"Makes the autopilot avoid any galaxy owned by the same team as the galaxy "
                              L"specified (toggled)."});
    Add<AutopilotCommand>(t, {L"ap", {L"Galaxy Name"}, 1, 1, L"Engage autopilot to specified galaxy."});
    // The alternatives between the bars form a single parameter name, so one word meets the
    // required count of 1.
    Add<DebugCommand>(t, {L"debug",
                          {L"dump|megadump|testskin|net|memory|texreload"},
                          1,
                          1,
                          L"Various debugging commands.",
                          true,
                          false});
    // The names are two r, g, b triples, but three values are enough to meet the minimum.
    Add<ChatColorCommand>(
        t,
        {L"chatcolor", {L"r", L"g", L"b", L"r", L"g", L"b"}, 6, 3, L"Change the color of the chat frame."});
    Add<ExportProfiler>(
        t, {L"DP",
            {},
            -1,
            -1,
            L"Dump the current profiling data to the logs. (will enable the profiler if disabled)"});
    Add<ClearProfiler>(
        t, {L"CP", {}, -1, -1, L"Clear the profiler data. (will enable the profiler if disabled)"});
    // This row and the next five set a lower or upper bound for three scopes: both rates, logic
    // alone (C) and render alone (G). Each pairing has its own class.
    Add<LagLevelLower>(
        t, {L"LKL", {L"value"}, 1, 1, L"Set a minimum value to the lag killer for both logic and render."});
    Add<LagLevelUpper>(
        t, {L"LKU", {L"value"}, 1, 1, L"Set a maximum value to the lag killer for both logic and render."});
    Add<LagLevelLowerCpu>(
        t, {L"CLKL", {L"value"}, 1, 1, L"Set a minimum value to the lag killer for logicfps."});
    Add<LagLevelUpperCpu>(t, {L"CLKU", {L"value"}, 1, 1, L"Set a maximum value to the lag killer logicfps."});
    Add<LagLevelLowerGpu>(t, {L"GLKL", {L"value"}, 1, 1, L"Set a minimum value to the lag killer for fps."});
    Add<LagLevelUpperGpu>(t, {L"GLKU", {L"value"}, 1, 1, L"Set a maximum value to the lag killer fps."});
    // The minimum is 0 so that a bare LKC is accepted, which the help text offers as the way to
    // get more information.
    Add<LagLevelControl>(
        t, {L"LKC", {L"value"}, 2, 0, L"Finetune lagkiller value. use /LKC without params for more info"});
    Add<SavedCommand>(t, {L"SaveCommands",
                          {},
                          0,
                          0,
                          L"Allow player to define a set of /commands to be executed on client start (only "
                          L"commands that do not require a server connection work)."});
    Add<ForceReload>(t,
                     {L"FR",
                      {},
                      0,
                      0,
                      L"Do a quick reconnection, essentially forcing everything to reload from the server."});
    Add<ReloadParticles>(t, {L"RP", {}, 0, 0, L"Reloads the particle definitions file"});
    Add<Record>(t, {L"Record", {}, 1, 0, L"Record a playable stream of everything happening on the client."});
    // No parameter names are given although the split is 2, so the help text alone tells the
    // player about the offset.
    Add<Play>(
        t, {L"Play",
            {},
            2,
            0,
            L"Play a recorded stream of everything happening on the client specify a number as second "
            L"parameter to fast forward to that offset (in millisecond). Middle click to stop, Left click "
            L"to fastforward to 10sec ago, Right click to fast forward 5 seconds (double right click for 2 "
            L"minutes)"});
    Add<EnableSkybox>(t, {L"EnableSkybox",
                          {L"Pregenerated Skybox Number"},
                          0,
                          1,
                          L"Use the new skyboxes (EXPERIEMENTAL)",
                          true,
                          false});
    Add<AdminAddSOB>(t, {L"AdminAddSOB", {L"SOB Index number"}, 0, 1, L"Create a SOB", true, false});
    Add<AdminCheatTranswarp>(t,
                             {L"AdminCheatTranswarp",
                              {L"item_ID", L"gal_ID"},
                              2,
                              2,
                              L"test if we can cheat a transwarp, if this works then transwarps are broken "
                              L"server-side",
                              true,
                              false});
    Add<AdminCheatTeleport>(t,
                            {L"AdminCheatTeleport",
                             {L"x", L"y"},
                             2,
                             2,
                             L"test if we can cheat a teleport, if this works then our teleport protections "
                             L"are broken server-side",
                             true,
                             false});
    Add<CountOwnedGals>(t, {L"CountOwnedGals",
                            {L"Layer"},
                            0,
                            1,
                            L"Count mappable gals in the layer and total gals owned",
                            true,
                            false});
    Add<MissionAutoCompleteToggle>(
        t, {L"toggleautocomplete", {}, 0, 0, L"Toggle automatic mission completion."});
    Add<ItemSetDisplayToggle>(t, {L"toggleitemsetdisplay", {}, 0, 0, L"Toggles item set tooltip display."});
    Add<AlternativeTitle>(
        t, {L"AlternativeTitle", {}, 0, 0, L"Toggles the alternative title bar (concept by the Tarnwick)."});
    Add<ToggleUIHideBehavior>(t, {L"HideHuiMethod",
                                  {},
                                  0,
                                  0,
                                  L"Change the behavior of 'h' from a deadman switch to a toggle for the ui "
                                  L"rendering."});
    Add<SelfMessage>(t, {L"SelfMsg", {}, 0, 0, L"Send a message to yourself."});
    // The lookup must come after the say row and use the same spelling. Without an owner the
    // commands stay registered, but no default is set.
    if (t.owner != nullptr)
        t.owner->SetDefaultCommand(t.Find(L"say"));
}

} // namespace chat
