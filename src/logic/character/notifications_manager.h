// The notifications grid: six cells ("notificationsGrid", ids 0 to 5) that the server fills, each with an
// icon, a title, a text and an optional count-down, and the message box ("notificationMessageBox") that a
// clicked cell opens with its title, text and remaining time. A notification lives in its cell: a visible
// cell is in use, a hidden one free; a title already shown updates its cell in place.
#pragma once

#include "gui/toolkit/held_reference.h"
#include "gui/toolkit/window_kit.h"
#include "managers/notifications_manager.h"

#include <array>
#include <cstdint>

#include <irrString.h>

class CharacterHost;

namespace irr::gui
{
class IGUIElement;
}
namespace qvgui
{
class QVGUINotification;
}

class NotificationsManager final : public managers::NotificationsManager
{
public:
    static constexpr int32_t kCells = 6;
    static constexpr int32_t kTitleId = 30;
    static constexpr int32_t kContentId = 31;
    static constexpr int32_t kTimerId = 32;

    static const qvgui::WindowDeclaration& Window();

    NotificationsManager(qvgui::BindingRegistry& registry, CharacterHost& host);
    ~NotificationsManager() override;
    NotificationsManager(const NotificationsManager&) = delete;
    NotificationsManager& operator=(const NotificationsManager&) = delete;

    void OnLogicEvent(int32_t code) override;
    void AddNotification(const std::wstring& title, const std::wstring& text, uint8_t kind,
                         int64_t durationMs) override;

    // Named slots.
    void ShowMessageBox(const irr::core::stringw& title, const irr::core::stringw& content, bool hasTimer,
                        int32_t cellId);
    void HideMessageBox();
    void HideNotification();
    void NotificationsManagerNewFrame();

    // Empties every cell (title, text, icon) and hides it: at login and logout.
    void ClearCells();

    qvgui::QVGUINotification* Cell(int32_t id) const { return cells_[static_cast<size_t>(id)].get(); }
    int32_t SelectedCell() const { return selectedCell_; }

private:
    CharacterHost& host_;
    std::array<qvgui::EngineRef<qvgui::QVGUINotification>, kCells> cells_;
    qvgui::EngineRef<irr::gui::IGUIElement> messageBox_;
    qvgui::EngineRef<irr::gui::IGUIElement> timerText_;
    // The cell the box shows; -1 before any box was opened.
    int32_t selectedCell_ = -1;
    qvgui::WindowKit kit_;
};
