/*
 * Turns a wide path into a texture in three steps: narrow it, check its text, ask the video
 * driver. The check sees the same narrowed string that the driver gets, so both judge one
 * spelling. It works on the text alone and does not ask whether the file exists.
 */
#include "gui/widgets/qvgui_data_texture.h"

#include "gui/text/wide_text.h"
#include "gui/toolkit/qvgui_element_services.h"

#include <IGUIEnvironment.h>
#include <IVideoDriver.h>

#include <glog/logging.h>

#include <string_view>

namespace qvgui
{

bool isDataFolderPath(const irr::core::stringc& path)
{
    const std::string_view text(path.c_str(), path.size());
    if (text.empty() || text.front() == '/' || text.front() == '\\')
        return false;
    // A scheme ("http:") or a drive ("C:").
    if (text.find(':') != std::string_view::npos)
        return false;
    std::size_t start = 0;
    // Walks the steps between slashes of either kind and compares whole steps: "a/../b" is
    // refused, while "a..b" is a single step and passes.
    while (start <= text.size())
    {
        std::size_t end = text.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = text.size();
        if (text.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

irr::video::ITexture* loadDataTexture(IElementEnvironment* environment, const irr::core::stringw& path,
                                      const char* asker)
{
    const irr::core::stringc narrowPath = narrow(path.c_str());
    if (!isDataFolderPath(narrowPath))
    {
        LOG(WARNING) << asker << ": refused the image path \"" << narrowPath.c_str()
                     << "\": only relative paths inside the data folder are loaded";
        return nullptr;
    }
    irr::gui::IGUIEnvironment* engine = environment->getEngineEnvironment();
    irr::video::IVideoDriver* driver = engine ? engine->getVideoDriver() : nullptr;
    return driver ? driver->getTexture(narrowPath.c_str()) : nullptr;
}

} // namespace qvgui
