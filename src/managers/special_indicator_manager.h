// The special mission indicator (a screen-fixed marker with an optional text) as the server messages see it.
#pragma once

#include "services/logic_manager.h"

#include <cstdint>
#include <string>

namespace managers
{

class SpecialIndicatorManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "SpecialIndicatorManager";

    // The manager when the logic manager holds one under kName; else null.
    static SpecialIndicatorManager* Find() { return LogicManager::Find<SpecialIndicatorManager>(kName); }

    // Shows the indicator's image at the screen position (a negative x is placed by the window's own rule)
    // with the text.
    virtual void ShowIndicator(int32_t x, int32_t y, const std::wstring& image, const std::string& text) = 0;
    // Hides it: the dialog, when built, goes back to (0, 0) keeping its size; its visible value turns false
    // and the shown state is cleared.
    virtual void HideIndicator() = 0;
};

} // namespace managers
