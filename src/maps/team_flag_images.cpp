/*
 * Keeps one flag image per owning team, built on the first request for that team's id. The texture
 * lookup and the record overload both end in the field overload, so the cache is filled in one
 * place.
 */
#include "maps/team_flag_images.h"

#include "game/universe/universe_info.h"

namespace qvgui
{

flagimage::FlagImage* TeamFlagImages::ForOwner(const GalaxyRecord& galaxy)
{
    return ForOwner(galaxy.owningTeamId, galaxy.flagOverlayNumber, galaxy.flagOverlayName, galaxy.flagValues);
}

flagimage::FlagImage* TeamFlagImages::ForOwner(int32_t ownerId, int32_t overlayNumber, const std::string& overlayName,
                                               const int32_t (&flagValues)[3])
{
    if (ownerId <= 0)
        return nullptr;
    // The lookup inserts an empty slot for a new id, which is filled just below. The map keeps
    // ownership: callers must not delete the pointer they get.
    std::unique_ptr<flagimage::FlagImage>& image = images_[ownerId];
    if (image == nullptr)
    {
        image = std::make_unique<flagimage::FlagImage>();
        image->SetFlag(overlayNumber, static_cast<uint32_t>(flagValues[0]), static_cast<uint32_t>(flagValues[1]),
                       overlayName, flagValues[2]);
    }
    return image.get();
}

irr::video::ITexture* TeamFlagImages::TextureFor(const GalaxyRecord& galaxy)
{
    flagimage::FlagImage* image = ForOwner(galaxy);
    return image != nullptr ? image->GetTexture() : nullptr;
}

} // namespace qvgui
