// The star-map cache: each character's universe information, kept between runs in
// <cache folder>/starmap/<character>.starmap2.bxml so that the galaxy maps show at once after login. Read
// when the player selects a character, written once the server's galaxy list has been received again.
// The file is the user's: a file that does not read in full is ignored as a whole.
#pragma once

#include "game/universe/universe_info.h"

#include <cstdint>
#include <iosfwd>
#include <string>

inline constexpr int32_t kStarmapVersion = 2;

// The file name of the current character (PlayerCharacterName): the name with ? \ / : * " < > | written as
// hexadecimal digits; empty (no cache) when the result is no single file name of at most 255 bytes.
std::string StarmapFileName();
std::string StarmapFileName(const std::string& characterName);
// The folder (with its '/'), under the client's cache folder.
std::string StarmapFolder();

// Empties the universe information and fills it from the character's cache file (records incomplete).
void LoadStarmapCache();
// Writes the universe information to the character's cache file, once the galaxy list is complete.
void SaveStarmapCache();

// The reader and writer of the file's content: false (and an empty out) for anything but a whole file of
// version 2.
bool ReadStarmap(std::istream& in, GalaxyMap& out);
void WriteStarmap(std::ostream& out, const GalaxyMap& galaxies);
