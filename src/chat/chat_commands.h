// The chat commands: one class per command, each overriding the execute step (the default command also its
// parameter check). Their names, parameters and help texts are set by RegisterChatCommands.
#pragma once

#include "chat/chat_command.h"

namespace chatcmd
{

#define QV_CHAT_COMMAND(Class)                                                                               \
    class Class : public chat::ChatCommand                                                                   \
    {                                                                                                        \
    public:                                                                                                  \
        using ChatCommand::ChatCommand;                                                                      \
        int Execute(const chat::ChatCommandParams& parameters) override;                                     \
    };

// Takes plain text (and slash words that name no command) for the focused channel.
class DefaultCommand : public chat::ChatCommand
{
public:
    using ChatCommand::ChatCommand;
    int CheckParameters(const chat::ChatCommandParams& parameters) const override;
    int Execute(const chat::ChatCommandParams& parameters) override;
};

// The player's commands.
QV_CHAT_COMMAND(HelpCommand)
QV_CHAT_COMMAND(WhisperCommand)
QV_CHAT_COMMAND(SearchCommand)
QV_CHAT_COMMAND(IgnoreCommand)
QV_CHAT_COMMAND(UnignoreCommand)
QV_CHAT_COMMAND(ListIgnoredCommand)
QV_CHAT_COMMAND(LikeCommand)
QV_CHAT_COMMAND(SetLoginMessageCommand)
QV_CHAT_COMMAND(MuzzleCommand)
QV_CHAT_COMMAND(AvoidCommand)
QV_CHAT_COMMAND(AvoidTeamCommand)
QV_CHAT_COMMAND(AutopilotCommand)
QV_CHAT_COMMAND(ChatColorCommand)
QV_CHAT_COMMAND(MissionAutoCompleteToggle)
QV_CHAT_COMMAND(ItemSetDisplayToggle)
QV_CHAT_COMMAND(AlternativeTitle)
QV_CHAT_COMMAND(ToggleUIHideBehavior)
QV_CHAT_COMMAND(SelfMessage)

// Diagnostic, tuning and administrative commands.
QV_CHAT_COMMAND(DebugCommand)
QV_CHAT_COMMAND(ExportProfiler)
QV_CHAT_COMMAND(ClearProfiler)
QV_CHAT_COMMAND(LagLevelLower)
QV_CHAT_COMMAND(LagLevelUpper)
QV_CHAT_COMMAND(LagLevelLowerCpu)
QV_CHAT_COMMAND(LagLevelUpperCpu)
QV_CHAT_COMMAND(LagLevelLowerGpu)
QV_CHAT_COMMAND(LagLevelUpperGpu)
QV_CHAT_COMMAND(LagLevelControl)
QV_CHAT_COMMAND(SavedCommand)
QV_CHAT_COMMAND(ForceReload)
QV_CHAT_COMMAND(ReloadParticles)
QV_CHAT_COMMAND(Record)
QV_CHAT_COMMAND(Play)
QV_CHAT_COMMAND(EnableSkybox)
QV_CHAT_COMMAND(AdminAddSOB)
QV_CHAT_COMMAND(AdminCheatTranswarp)
QV_CHAT_COMMAND(AdminCheatTeleport)
QV_CHAT_COMMAND(CountOwnedGals)

#undef QV_CHAT_COMMAND

// The saved-commands editor: reads config/commands.txt into the text entry; writes the edited text back
// (false when the file cannot be written).
void EditSavedCommands();
bool WriteSavedCommands(const std::wstring& text);

} // namespace chatcmd
