#include "rendering/texture_reload.h"

#include <IVideoDriver.h>
#include <ITexture.h>

#include <vector>

namespace rendering
{

int ReloadTexturesFromFiles(irr::video::IVideoDriver& driver)
{
    // Held while they reload, so that nothing the reload does can take one away under the walk.
    std::vector<irr::video::ITexture*> textures;
    for (irr::u32 i = 0; i < driver.getTextureCount(); ++i)
        if (irr::video::ITexture* texture = driver.getTextureByIndex(i); texture != nullptr)
        {
            texture->grab();
            textures.push_back(texture);
        }
    int reloaded = 0;
    for (irr::video::ITexture* texture : textures)
    {
        if (texture->hasLiveGuardWords() && !texture->isRenderTarget() && texture->unload())
        {
            texture->load(nullptr);
            ++reloaded;
        }
        texture->drop();
    }
    return reloaded;
}

} // namespace rendering
