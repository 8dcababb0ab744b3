/*
 * Sets the values the process starts with: start-up, no connection.
 */
#include "services/game_state.h"

int32_t GameState = kGameStateStartup;
std::atomic<int32_t> LoginState{kLoginStateDisconnected};
