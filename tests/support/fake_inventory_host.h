// An InventoryHost for the inventory windows' tests: the dialogs and GUI a test gives, a fixed-width header
// font (7 px a character), the Shift key a test sets, quantity prompts kept open until the test answers
// them, and no item tooltips unless a test gives some.
#pragma once

#include "logic/inventory/inventory_host.h"

#include <functional>
#include <string>
#include <vector>

class FakeInventoryHost final : public InventoryHost
{
public:
    static constexpr int32_t kCharacterWidth = 7;

    qvgui::QVGUIFactory* Dialogs() override { return dialogs; }
    qvgui::QVGUIEnvironment* Gui() override { return gui; }
    int32_t HeaderTextWidth(const std::wstring& text) override
    {
        return static_cast<int32_t>(text.size()) * kCharacterWidth;
    }
    bool ShiftHeld() override { return shift; }
    bool OpenQuantityPrompt(const QuantityPromptRequest& request,
                            std::function<void(bool confirmed, int64_t value)> done) override
    {
        if (!promptsOpen)
            return false;
        prompts.push_back(request);
        answer = std::move(done);
        return true;
    }
    ItemTooltips* Tooltips() override { return tooltips; }
    bool ContextMenuFocused() override { return contextMenuFocused; }
    void Focus(irr::gui::IGUIElement* element) override { focused = element; }
    void ShareToChat(const std::wstring& text) override { chatInput += text; }

    // Answers the prompt opened last.
    void AnswerPrompt(bool confirmed, int64_t value)
    {
        auto done = std::move(answer);
        answer = nullptr;
        if (done)
            done(confirmed, value);
    }

    qvgui::QVGUIFactory* dialogs = nullptr;
    qvgui::QVGUIEnvironment* gui = nullptr;
    ItemTooltips* tooltips = nullptr;
    bool shift = false;
    bool promptsOpen = true;
    bool contextMenuFocused = false;
    irr::gui::IGUIElement* focused = nullptr;
    // What the chat's input line holds after ShareToChat.
    std::wstring chatInput;
    std::vector<QuantityPromptRequest> prompts;
    std::function<void(bool, int64_t)> answer;
};
