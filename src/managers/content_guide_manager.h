// The content guide window as the server messages see it.
#pragma once

#include "services/logic_manager.h"

#include <cstdint>
#include <map>
#include <string>

// One recommended activity.
struct ContentGuide
{
    std::string firstText;
    std::string secondText;
    std::string thirdText;
    // The recommended level range.
    int16_t lowestLevel = 0;
    int16_t highestLevel = 0;
    std::string fourthText;
    std::string fifthText;
    int16_t lastValue = 0;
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
