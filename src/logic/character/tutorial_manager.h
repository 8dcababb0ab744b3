// The tutorial hint window: the guide robot's picture in a mood and a hint text. The tutorial's events show
// their hints through it; once per frame it keeps the window closed while the player, logged in, has
// switched the tutorial off.
#pragma once

#include "gui/toolkit/window_kit.h"
#include "services/logic_manager.h"

#include <map>
#include <string>

class CharacterHost;

class TutorialManager final : public ILogicHandler
{
public:
    static constexpr const char* kName = "TutorialManager";
    static constexpr std::string_view kVisibleValue = "dialog_tutorial_visible";

    static const qvgui::WindowDeclaration& Window();

    TutorialManager(qvgui::BindingRegistry& registry, CharacterHost& host);
    ~TutorialManager() override;
    TutorialManager(const TutorialManager&) = delete;
    TutorialManager& operator=(const TutorialManager&) = delete;

    // Shows the text with the picture of the mood ("basic", "smile", "surprise", "sad"; another mood shows
    // no picture) and opens the window.
    void ShowHint(const std::wstring& text, const std::string& mood);
    void HideHint();
    // Named slot, every frame.
    void UpdateTutorials();

private:
    CharacterHost& host_;
    std::map<std::string, std::wstring> moodPictures_;
    qvgui::WindowKit kit_;
};
