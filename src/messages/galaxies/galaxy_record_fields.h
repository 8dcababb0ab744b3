// Reading the parts of a galaxy record that the galaxy messages share.
#pragma once

#include "game/universe/universe_info.h"

class BufIn;

// Feature bits that add fields at the end of a galaxy record.
inline constexpr uint32_t kGalaxyPopulationFeature = 0x40000; // high word
inline constexpr uint32_t kGalaxyQualityFeature = 0x4000;     // low word

// The link list: a signed 16-bit count (none when 0 or less), then the galaxy ids; -1 counts as a hidden
// link instead. The record's links and hidden links start empty. Entries are bounded by the payload.
void ReadGalaxyLinks(BufIn& in, GalaxyRecord& record);

// The optional end of a record: the point-of-interest byte when a byte is left (false, and 0, when not),
// then the population and the quality word as the feature words announce them.
bool ReadGalaxyRecordEnd(BufIn& in, GalaxyRecord& record);
