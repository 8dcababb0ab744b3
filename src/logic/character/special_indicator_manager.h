// The special mission indicator: a bobbing arrow that the server places at a screen position, or at an
// offset inside another dialog, which it then follows every frame (hidden while that dialog is not shown).
// Its layout is a container ("specialIndicatorDialog") placed at the origin (the screen's or the target
// dialog's top-left corner) holding the arrow, which is placed at the offset and bobs there.
#pragma once

#include "gui/toolkit/window_kit.h"
#include "managers/special_indicator_manager.h"

#include <string>

class CharacterHost;

namespace qvgui
{
class QVGUIElement;
}

class SpecialIndicatorManager final : public managers::SpecialIndicatorManager
{
public:
    static constexpr const char* kDialog = "specialIndicatorDialog";
    static constexpr int32_t kArrowId = 1;
    // How far from the game window's lower-right corner a negative position counts.
    static constexpr int32_t kCornerInset = 64;

    static const qvgui::WindowDeclaration& Window();

    SpecialIndicatorManager(qvgui::BindingRegistry& registry, CharacterHost& host);
    ~SpecialIndicatorManager() override;
    SpecialIndicatorManager(const SpecialIndicatorManager&) = delete;
    SpecialIndicatorManager& operator=(const SpecialIndicatorManager&) = delete;

    void ShowIndicator(int32_t x, int32_t y, const std::wstring& image, const std::string& target) override;
    void HideIndicator() override;
    // Every frame: follows the target dialog, shown while it is shown.
    void Update();

    bool Active() const { return active_; }
    const std::string& TargetDialog() const { return targetDialog_; }

private:
    // The container and the arrow; null (logged once) while the dialog is not built.
    qvgui::QVGUIElement* Container();
    qvgui::QVGUIElement* Arrow();
    void PlaceContainer(irr::core::position2di origin);

    CharacterHost& host_;
    bool active_ = false;
    std::string targetDialog_;
    bool missingLogged_ = false;
    qvgui::WindowKit kit_;
};
