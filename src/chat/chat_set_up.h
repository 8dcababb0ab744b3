// The chat's start-up: the model, its command table, the standard channels and the commands; the Event
// channel's line sink; the command files run through the command line.
#pragma once

#include <string>

namespace qvgui
{
class BindingRegistry;
}

namespace chat
{

// Once, before any window exists: creates the chat and its command table (process-wide), the highlighted
// names, the nine standard channels and the commands, and takes the Event lines. The registry (may be null)
// gets the chat's named slots.
void ChatSetUp(qvgui::BindingRegistry* registry);
// Undoes ChatSetUp (tests and the end of the program).
void ChatTearDown();

// Creates and registers the commands in the process-wide table and makes "say" the default command.
void RegisterChatCommands();

// Runs every line of the file through the command line of the process-wide chat; the number of lines
// run (0 for a missing file or without a chat).
int RunCommandFile(const std::string& path);

} // namespace chat
