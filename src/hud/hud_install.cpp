/*
 * Connects the HUD to the toolkit and the game model. InstallHud registers one builder function
 * for each widget name and fills the hooks through which the model and the network layer reach the
 * HUD; widgets are created only when the element factory later calls a builder. Every builder goes
 * through HandToParent, which leaves ownership with the parent element. At run time the player's
 * ship reports its dock state to PublishPlayerDockState, which turns changes into signals for the
 * action bar.
 */
#include "hud/hud_install.h"

#include "gui/bound_values/bound_values.h"
#include "gui/toolkit/qvgui_element_factory.h"
#include "gui/toolkit/qvgui_environment.h"
#include "hud/action_button.h"
#include "hud/action_button_grid.h"
#include "hud/floaty_container.h"
#include "hud/hud_dialogs.h"
#include "hud/item_preview.h"
#include "hud/item_tooltip.h"
#include "hud/radar.h"
#include "hud/space_panel.h"
#include "hud/tutorial_widget.h"
#include "hud/target_options.h"
#include "model/objects/sob_services.h"
#include "net/server_globals.h"

#include <optional>
#include <tuple>

namespace qvgui
{

namespace
{

// The parent keeps the element alive; the factory's caller gets no reference of its own.
template <class Element, class... Args>
irr::gui::IGUIElement* HandToParent(QVGUIEnvironment& environment, irr::gui::IGUIElement* parent, Args... args)
{
    auto* element = new Element(&environment, parent, args...);
    // A new element starts with one reference, and the parent takes another when it adds the
    // child. Dropping the first leaves the parent as owner; without it the element would outlive
    // its removal from the parent.
    element->drop();
    return element;
}

irr::gui::IGUIElement* BuildActionButton(QVGUIEnvironment& environment, irr::gui::IGUIElement* parent)
{
    return HandToParent<QVGUIActionButton>(environment, parent, irr::core::recti(0, 0, 100, 100), false);
}

irr::gui::IGUIElement* BuildActionButtonGrid(QVGUIEnvironment& environment, irr::gui::IGUIElement* parent)
{
    return HandToParent<QVGUIActionButtonGrid>(environment, parent, irr::core::recti(0, 0, 100, 100));
}

irr::gui::IGUIElement* BuildItemPreview(QVGUIEnvironment& environment, irr::gui::IGUIElement* parent)
{
    return HandToParent<QVGUIItemPreview>(environment, parent, irr::core::recti(0, 0, 100, 100));
}

irr::gui::IGUIElement* BuildItemTooltip(QVGUIEnvironment& environment, irr::gui::IGUIElement* parent)
{
    return HandToParent<QVGUIItemTooltip>(environment, parent, irr::core::recti(0, 0, 100, 100));
}

irr::gui::IGUIElement* BuildSpacePanel(QVGUIEnvironment& environment, irr::gui::IGUIElement* parent)
{
    return HandToParent<QVGUISpacePanel>(environment, parent, irr::core::recti(0, 0, 100, 100));
}

irr::gui::IGUIElement* BuildTutorial(QVGUIEnvironment& environment, irr::gui::IGUIElement* parent)
{
    return HandToParent<QVGUITutorial>(environment, parent, irr::core::recti(0, 0, 100, 100));
}

irr::gui::IGUIElement* BuildRadar(QVGUIEnvironment& environment, irr::gui::IGUIElement* parent)
{
    return HandToParent<QVGUIRadar>(environment, parent, irr::core::recti(0, 0, 100, 100));
}

irr::gui::IGUIElement* BuildTargetOptions(QVGUIEnvironment& environment, irr::gui::IGUIElement* parent)
{
    return HandToParent<QVGUITargetOptions>(environment, parent, irr::core::recti(0, 0, 100, 100));
}

} // namespace

void InstallHud(QVGUIFactory* (*dialogFactory)())
{
    SetHudDialogFactory(dialogFactory);
    InstallFloatyHooks();
    SetElementBuilder("itempreview", &BuildItemPreview);
    SetElementBuilder("actionbutton", &BuildActionButton);
    SetElementBuilder("actionbuttongrid", &BuildActionButtonGrid);
    SetElementBuilder("itemtooltip", &BuildItemTooltip);
    SetElementBuilder("targetOptions", &BuildTargetOptions);
    SetElementBuilder("spacepanel", &BuildSpacePanel);
    SetElementBuilder("tutorial", &BuildTutorial);
    SetElementBuilder("radar", &BuildRadar);

    // The widget is asked for at each call, not stored now, since no tutorial need exist at
    // set-up. The lambda also turns the QVGUITutorial pointer into the TutorialWidget pointer the
    // hook returns.
    GetTutorialHooks().widget = []() -> TutorialWidget* { return QVGUITutorial::Registered(); };
    GetSobServices().playerDockState = &PublishPlayerDockState;
    GetServerGlobalsHooks().releaseItemPreviews = &QVGUIItemPreview::ReleaseAllVisages;
}

// Compares the report with the previous one part by part and emits only the parts that differ.
// After (false, true, "A"), a report of (false, true, "B") emits the tooltip alone.
void PublishPlayerDockState(bool wormholeNear, bool dockNear, const std::string& tooltip)
{
    // The ship reports every frame; the buttons hear only of changes.
    static std::optional<std::tuple<bool, bool, std::string>> last;
    const auto state = std::make_tuple(wormholeNear, dockNear, tooltip);
    if (last == state)
        return;
    // While last is still empty, the first report sends all three parts, so the buttons start from
    // a known state.
    if (!last || std::get<0>(*last) != wormholeNear)
        (wormholeNear ? bound::WarpActiveEnable : bound::WarpActiveDisable).emit();
    if (!last || std::get<1>(*last) != dockNear)
        (dockNear ? bound::DockActiveEnable : bound::DockActiveDisable).emit();
    if (!last || std::get<2>(*last) != tooltip)
        bound::DockTooltip.emit(irr::core::stringw(tooltip.c_str()));
    // Stored only after the three comparisons, which need the previous report.
    last = state;
}

} // namespace qvgui
