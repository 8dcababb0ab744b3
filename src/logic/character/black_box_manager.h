// The black box window ("blackBoxDialog"): a longer text from the server in a window sized to it, with a
// button that copies the text to the system clipboard and one that closes the window.
#pragma once

#include "gui/toolkit/window_kit.h"
#include "managers/black_box_manager.h"

#include <string>

class CharacterHost;

class BlackBoxManager final : public managers::BlackBoxManager
{
public:
    static constexpr int32_t kMargin = 50;

    static const qvgui::WindowDeclaration& Window();

    BlackBoxManager(qvgui::BindingRegistry& registry, CharacterHost& host);
    ~BlackBoxManager() override;
    BlackBoxManager(const BlackBoxManager&) = delete;
    BlackBoxManager& operator=(const BlackBoxManager&) = delete;

    // Shows the text (each byte one character) and fits the window to it.
    void ShowText(const std::string& text) override;
    // Named slots.
    void CloseBlackBox();
    void CopyBlackBox();

    // The window, from its top-left corner, 50 pixels wider and higher than its texts, within its minimum
    // size and half its maximum size.
    void FitDialog();

    const std::string& KeptText() const { return text_; }

private:
    CharacterHost& host_;
    std::string text_;
    qvgui::WindowKit kit_;
};
