// The one check for a sound or music name that the server sends: the name is taken relative to the sound
// (or music) folder, so it must name a file below it.
#pragma once

#include <string_view>

// Whether the name may be played; a refused name (empty, or reaching outside the folder) is logged as a
// warning naming its owner (e.g. "sob 12", "galaxy 3").
bool AcceptServerSoundName(std::string_view name, std::string_view owner);
