// The story box: a story the server tells in pages.
#pragma once

#include "services/logic_manager.h"

#include <cstdint>
#include <string>
#include <vector>

namespace managers
{

class StoryBoxManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "StoryBoxManager";

    // The manager when the logic manager holds one under kName; else null.
    static StoryBoxManager* Find() { return LogicManager::Find<StoryBoxManager>(kName); }

    // Shows the page's text ("static_storybox_text") and the box ("dialog_storybox_visible").
    virtual void ShowText(const std::string& text) = 0;
    // The bound values "dialog_storybox_prevbutton_visible" and "dialog_storybox_nextbutton_visible".
    virtual void SetPrevButtonVisible(bool visible) = 0;
    virtual void SetNextButtonVisible(bool visible) = 0;

    std::vector<std::string> pages;
    int32_t currentPage = 0;
};

} // namespace managers
