// The story box: a story the server tells in pages, shown one page at a time with buttons for the previous
// page, the next page and closing. It drives its dialog only through bound values; the story message's
// action puts the story in and opens it on its first page.
#pragma once

#include "gui/toolkit/window_kit.h"
#include "managers/story_box_manager.h"

#include <string>
#include <vector>

class CharacterHost;

class StoryBoxManager final : public managers::StoryBoxManager
{
public:
    static constexpr const char* kPageSound = "CameraChange2.wav";

    static const qvgui::WindowDeclaration& Window();

    StoryBoxManager(qvgui::BindingRegistry& registry, CharacterHost& host);
    ~StoryBoxManager() override;
    StoryBoxManager(const StoryBoxManager&) = delete;
    StoryBoxManager& operator=(const StoryBoxManager&) = delete;

    void ShowText(const std::string& text) override;
    void SetPrevButtonVisible(bool visible) override;
    void SetNextButtonVisible(bool visible) override;

    // Named slots.
    void CloseStoryBox();
    void PrevStoryBox();
    void NextStoryBox();

private:
    int32_t LastPage() const { return static_cast<int32_t>(pages.size()) - 1; }

    CharacterHost& host_;
    qvgui::WindowKit kit_;
};
