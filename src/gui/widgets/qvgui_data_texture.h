// Textures named by layouts and named slots. Their paths may come from the server, so only paths inside
// the data folder are loaded: relative, without a ".." step and without a scheme or drive.
#pragma once

#include <irrString.h>

namespace irr::video
{
class ITexture;
}

namespace qvgui
{

class IElementEnvironment;

// Whether the path names a file inside the data folder.
bool isDataFolderPath(const irr::core::stringc& path);

// The texture of a data-folder path through the video driver's texture cache; null when the path is
// refused (logged with the asker's name), the driver is missing or the file does not load.
irr::video::ITexture* loadDataTexture(IElementEnvironment* environment, const irr::core::stringw& path,
                                      const char* asker);

} // namespace qvgui
