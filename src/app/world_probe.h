// Test tooling for the end-to-end runs: with QUORVANE_TEST_PROBE set, the client logs one line describing the
// world it holds after each answered SC_ping, so that a scripted server's test can compare what the client made
// of its messages. Off by default.
#pragma once

#include <string>

inline constexpr const char* kWorldProbeVariable = "QUORVANE_TEST_PROBE";
// With this set, every line the chat shows is logged as "chat [<channel>]<text>", and after each answered
// SC_ping (after the probe lines) what the chat window shows and where it drew its links
// ("chat link <text> at <x>,<y>", the link's centre in the window).
inline constexpr const char* kChatLinesVariable = "QUORVANE_TEST_CHAT_LINES";

// With this set, after each answered SC_ping, where a click reaches the item lists' rows and the shown menus'
// entries: "item row <list>:<row data> <last cell's text> at <x>,<y>" for each row of a shown item list
// ("shipItemList"...) whose middle no other element covers, in list order, then "menu entry <text> at <x>,<y>"
// for each entry of a shown menu. Points are in the window.
inline constexpr const char* kClickPlacesVariable = "QUORVANE_TEST_CLICK_PLACES";

// "probe ship=<id> docked=<id> galaxy=<id> objects=<id>:<kind>:<x>,<y> ... detached=<id> ...", positions
// rounded to whole units, objects and detached ids in id order; while docked, then " docked-ships=<id> ...",
// the docked base's ships in docking order. Objects whose visage has an id add
// " visages=<id>:<visage id>:<visage kind> ..."; once the server has reported possessions, then
// " properties=<id>:<kind>:<name>{<key>=<value>,...} ... property-list=<complete|open>"; then
// " selected=<id>,..." while the server has selected items on the player's ship, " adv-plasma=<id>,..." while
// advanced plasma particle systems run (the ids of the objects they follow), " mods=<count>" once there
// is a mod table, and " box=<caption>" while a message box is up.
std::string WorldProbeLine();

// "nodes <id>:<name> ...": the objects whose graph's main node has a name, in id order, with that name; logged
// after each probe line.
std::string NodesProbeLine();

// "camera target=<x>,<y> zoom=<target zoom>", whole units: where the game camera looks once it has followed
// its object, logged after each probe line.
std::string CameraProbeLine();

// "screen <id>:<x>,<y> ...": where each object's place lies in the window through the game camera, in id
// order; nothing after "screen" before the camera exists. Logged after each camera line.
std::string ScreenProbeLine();

// Installs the probe (and the chat lines) when the environment asks for them.
void InstallWorldProbeIfAsked();
