// The client's program: start-up, set-up, the main loop and the orderly exit.
#pragma once

#include "app/start_game_controller.h"
#include "core/startup.h"

#include <string>

// Runs the client; returns only when start-up failed (non-zero), otherwise the exit routine ends the
// process. For testing, the environment variable QUORVANE_TEST_SERVER ("host:port") makes the client
// connect to that server once set up, and connect again when the connection is lost.
int ClientMain(int argc, char** argv);

// What the client's main passes to RunStartupActions: the background-loading section, the crash filter and
// the abort handler. Prepares the client's crash dumps.
StartupHooks ClientStartupHooks();

// Start-up and set-up in their order: the game controller, the built-in skill and team-skill tables,
// the game's windows. Empty when the client can go on; otherwise why not, in words for the player.
std::string StartClient(const StartOptions& options);

// When logged in: the exit event (which saves the window layout) and a last position report of the ship.
void SendExitReports();

// The exit routine: SendExitReports; the logout, the default crash handling, the window closed, everything
// torn down in order, the game state quit; then the process ends with code 0.
[[noreturn]] void ShutdownAndExit();

// Everything start-up and set-up made, torn down in reverse order (the exit routine; tests and benchmarks
// that started the client in their own process).
void ShutDownClient();

// After a logout or a lost connection: saves the window layout when the player was in the game, logs out,
// returns the game status to its start (ResetGameStatus), hides the windows that hide on logout and, with
// showLogin, rebuilds the login scene and shows "connectionDialog", building it again when it was destroyed.
void ResetToLoginScreen(bool showLogin);

// The environment variable of the test hook.
inline constexpr const char* kTestServerVariable = "QUORVANE_TEST_SERVER";
// Tests: the game clock starts at these milliseconds instead of 0, so that a run sees what the game's
// timers do that long after the start without waiting it out.
inline constexpr const char* kTestGameClockVariable = "QUORVANE_TEST_GAME_CLOCK";
