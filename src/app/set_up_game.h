// The one-time game set-up before the main loop: the global bound values, the element defaults, the
// logic manager with its window managers, the message boxes, the dialog factory with the dialog list,
// the bindings file and the deadlock detector.
#pragma once

#include <string>

// Empty when the game can go on; otherwise why not.
std::string SetUpGame();
