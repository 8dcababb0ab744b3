#include "maps/team_flag_images.h"

#include "game/universe/universe_info.h"

namespace qvgui
{

flagimage::FlagImage* TeamFlagImages::ForOwner(const GalaxyRecord& galaxy)
{
    if (galaxy.owningTeamId <= 0)
        return nullptr;
    std::unique_ptr<flagimage::FlagImage>& image = images_[galaxy.owningTeamId];
    if (image == nullptr)
    {
        image = std::make_unique<flagimage::FlagImage>();
        image->SetFlag(galaxy.flagOverlayNumber, static_cast<uint32_t>(galaxy.flagValues[0]),
                       static_cast<uint32_t>(galaxy.flagValues[1]), galaxy.flagOverlayName, galaxy.flagValues[2]);
    }
    return image.get();
}

irr::video::ITexture* TeamFlagImages::TextureFor(const GalaxyRecord& galaxy)
{
    flagimage::FlagImage* image = ForOwner(galaxy);
    return image != nullptr ? image->GetTexture() : nullptr;
}

} // namespace qvgui
