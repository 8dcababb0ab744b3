// The self-destruct confirmation: the ship destroys itself only when the player has typed exactly "Yes"
// and confirms; every confirmation empties the edit box, so a second one needs the word typed again.
#pragma once

#include "gui/toolkit/window_kit.h"
#include "services/logic_manager.h"

#include <irrString.h>

#include <string>

class SuicideManager final : public ILogicHandler
{
public:
    static constexpr const char* kName = "SuicideManager";
    static constexpr const char* kConfirmationWord = "Yes";

    static const qvgui::WindowDeclaration& Window();

    explicit SuicideManager(qvgui::BindingRegistry& registry);
    ~SuicideManager() override;
    SuicideManager(const SuicideManager&) = delete;
    SuicideManager& operator=(const SuicideManager&) = delete;

    const std::string& TypedText() const { return typed_; }

    // Named slots.
    void SuicideComfirmationTextChanged(const irr::core::stringw& text);
    void ClearSuicideText();
    void ConfirmSuicide();

private:
    qvgui::WindowKit kit_;
    std::string typed_;
};
