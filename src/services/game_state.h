// Where the client is in its life, as process-wide values. The login screen's connection attempt runs
// on a worker, so the login state is atomic; the game state is the main thread's.
#pragma once

#include <atomic>
#include <cstdint>

// 0 start-up, 1 start-up options screen, 2 running, 6 in game, 7 quit.
enum : int32_t
{
    kGameStateStartup = 0,
    kGameStateStartupOptions = 1,
    kGameStateRunning = 2,
    kGameStateInGame = 6,
    kGameStateQuit = 7,
};
extern int32_t GameState;

// 0 no connection, 1 connection open, 2 character list handled, 3 in the game.
enum : int32_t
{
    kLoginStateDisconnected = 0,
    kLoginStateConnected = 1,
    kLoginStateCharacterList = 2,
    kLoginStateInGame = 3,
};
extern std::atomic<int32_t> LoginState;
