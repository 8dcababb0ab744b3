// Where the client fills the hooks tables through which lower layers call up into higher ones. Each
// subsystem that provides hooks has one install function; this calls them all, once per start.
#pragma once

// Fills every hook the client's subsystems provide. A hook no subsystem provides yet stays empty (the seam
// list test names each one).
void InstallClientHooks();
// The chat's part alone: its lines and channels for the server messages, the window managers and the engine
// for its commands (tests that run the chat against the server without the whole client).
void InstallChatHooks();
