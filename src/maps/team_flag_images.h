// The flags of the teams that own galaxies, as a galaxy map keeps them: one flag image per owning team, made
// from the owner's flag fields of the first record that names the team and kept for the map's life.
#pragma once

#include "effects/flag_image.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

struct GalaxyRecord;

namespace qvgui
{

class TeamFlagImages
{
public:
    // The flag image of the galaxy's owner; null for a galaxy nobody owns.
    flagimage::FlagImage* ForOwner(const GalaxyRecord& galaxy);
    // The same from the owner's fields (owner id 0 or less: none).
    flagimage::FlagImage* ForOwner(int32_t ownerId, int32_t overlayNumber, const std::string& overlayName,
                                   const int32_t (&flagValues)[3]);
    // The owner's flag texture once loaded; null before, and for a galaxy nobody owns.
    irr::video::ITexture* TextureFor(const GalaxyRecord& galaxy);
    std::size_t Size() const { return images_.size(); }

private:
    std::unordered_map<int32_t, std::unique_ptr<flagimage::FlagImage>> images_;
};

} // namespace qvgui
