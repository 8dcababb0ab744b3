// Test tooling for the end-to-end runs: with QUORVANE_TEST_PROBE set, the client logs one line describing the
// world it holds after each answered SC_ping, so that a scripted server's test can compare what the client made
// of its messages. Off by default.
#pragma once

#include <string>

inline constexpr const char* kWorldProbeVariable = "QUORVANE_TEST_PROBE";

// "probe ship=<id> docked=<id> galaxy=<id> objects=<id>:<kind>:<x>,<y> ... detached=<id> ...", positions
// rounded to whole units, objects and detached ids in id order; while docked, then " docked-ships=<id> ...",
// the docked base's ships in docking order. Then " selected=<id>,..." while the player's ship has items the server
// selected, " mods=<count>" once there is a mod table, and " box=<caption>" while a message box is up.
std::string WorldProbeLine();

// Installs the probe when the environment asks for it.
void InstallWorldProbeIfAsked();
