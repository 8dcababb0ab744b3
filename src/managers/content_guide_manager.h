// The content guide window as the server messages see it.
#pragma once

#include "services/logic_manager.h"

#include <cstdint>
#include <map>
#include <string>

// One recommended activity, as the server describes it.
struct ContentGuide
{
    // The guide's line in the guide table.
    std::string title;
    std::string text;
    // Page name on the wiki; empty: no wiki page.
    std::string wikiPage;
    // The recommended level range; negative: none.
    int16_t minLevel = 0;
    int16_t maxLevel = 0;
    // Picture names under "UI/Images/"; empty image: the default picture; a second image selects the
    // two-picture layout.
    std::string image;
    std::string secondImage;
    // Carried from the message; the client does not use it.
    int16_t extra = 0;
};

namespace managers
{

class ContentGuideManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "ContentGuideManager";

    // The manager when the logic manager holds one under kName; else null.
    static ContentGuideManager* Find() { return LogicManager::Find<ContentGuideManager>(kName); }

    // Takes the guides (by their position in the server's list) in place of its own and refreshes its table.
    virtual void SetGuides(std::map<int32_t, ContentGuide> guides) = 0;
};

} // namespace managers
