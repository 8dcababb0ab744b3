// The bottom bar ("bottomBar"): keeps its buttons, action buttons and galaxy plate packed against its right
// end whenever it moves or changes size, lets a right click on the plate show or hide the plate, and gives
// the chat's tab row the stretch beside the buttons.
#pragma once

#include "gui/toolkit/window_kit.h"
#include "logic/social/social_host.h"
#include "managers/bottom_bar_manager.h"

#include <cstdint>
#include <vector>

class BottomBarManager final : public managers::BottomBarManager
{
public:
    static const qvgui::WindowDeclaration& Window();

    BottomBarManager(qvgui::BindingRegistry& registry, SocialHost& host);
    ~BottomBarManager() override;
    BottomBarManager(const BottomBarManager&) = delete;
    BottomBarManager& operator=(const BottomBarManager&) = delete;

    void OnLogicEvent(int32_t event) override;
    // The player is in the game: the bar is built when it is not yet, then laid out.
    void OnHello() override;

    // Named slots.
    void BottomBarManagerNewFrame();
    void BottomBarManagerGalaxyPlateRightClicked();

    void Layout();

    bool dirty() const { return dirty_; }
    bool plateShown() const { return plateShown_; }

private:
    qvgui::BindingRegistry& registry_;
    SocialHost& host_;
    qvgui::WindowKit kit_;
    bool dirty_ = true;
    bool plateShown_ = true;
    irr::core::recti lastRect_{0, 0, 0, 0};
};

// Where the bar's children go, packed from 4 pixels inside its right end towards the left, 4 pixels apart
// and 12 where the element id changes, 3 pixels below its top: one relative rectangle per child that takes
// part (visible buttons, action buttons and galaxy plates), by index into children; the others stay.
struct BarPlacement
{
    size_t index;
    irr::core::recti rect;
};
std::vector<BarPlacement> PackBottomBar(int32_t barWidth, const std::vector<SocialHost::BarChild>& children);
