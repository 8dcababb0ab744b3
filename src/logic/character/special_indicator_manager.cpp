/*
 * Turns a show request into element positions and two bound values. ShowIndicator places the arrow
 * inside its container and starts the animation. Update then moves only the container, so the
 * arrow keeps its offset from the target dialog. The two methods share active_ and targetDialog_:
 * ShowIndicator sets both, HideIndicator clears only active_, and with an empty target Update
 * leaves the container at (0, 0).
 */
#include "logic/character/special_indicator_manager.h"

#include "core/config.h"
#include "gui/toolkit/qvgui_factory.h"
#include "gui/widgets/qvgui_animators.h"
#include "logic/character/character_host.h"

#include <glog/logging.h>

namespace
{

using enum qvgui::ValueKind;
constexpr qvgui::BoundValueName kIndicatorValues[] = {
    {"image_mission_indicator", Text},
    {"dialog_specialIndicator_visible", Flag},
};

constexpr qvgui::WindowDeclaration kIndicatorWindow{SpecialIndicatorManager::kName, {}, kIndicatorValues};

// Whether the element and every ancestor are shown.
bool ShownOnScreen(const irr::gui::IGUIElement* element)
{
    // One hidden ancestor hides the element, so its own flag is not enough. A null element would
    // count as shown, which is why Update tests for null first.
    for (; element != nullptr; element = element->getParent())
        if (!element->isVisible())
            return false;
    return true;
}

void MoveKeepingSize(irr::gui::IGUIElement* element, irr::core::position2di corner)
{
    const irr::core::recti now = element->getRelativePosition();
    element->setRelativePosition(irr::core::recti(corner, now.getSize()));
}

} // namespace

const qvgui::WindowDeclaration& SpecialIndicatorManager::Window()
{
    return kIndicatorWindow;
}

SpecialIndicatorManager::SpecialIndicatorManager(qvgui::BindingRegistry& registry, CharacterHost& host)
    : host_(host), kit_(registry, kIndicatorWindow, this)
{
}

SpecialIndicatorManager::~SpecialIndicatorManager()
{
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

qvgui::QVGUIElement* SpecialIndicatorManager::Container()
{
    qvgui::QVGUIFactory* dialogs = host_.Dialogs();
    auto* container =
        dialogs != nullptr ? dynamic_cast<qvgui::QVGUIElement*>(dialogs->GetTopLevelElementForGuiDialog(kDialog))
                           : nullptr;
    // Update comes through here every frame while it follows a dialog, so the flag keeps the log
    // to one line. It is not reset when the dialog is found later.
    if (container == nullptr && !missingLogged_)
    {
        missingLogged_ = true;
        LOG(ERROR) << "The dialog \"" << kDialog << "\" is not built; the mission indicator is not shown.";
    }
    return container;
}

qvgui::QVGUIElement* SpecialIndicatorManager::Arrow()
{
    qvgui::QVGUIElement* container = Container();
    return container != nullptr ? dynamic_cast<qvgui::QVGUIElement*>(container->getElementFromId(kArrowId))
                                : nullptr;
}

void SpecialIndicatorManager::PlaceContainer(irr::core::position2di origin)
{
    if (qvgui::QVGUIElement* container = Container())
        MoveKeepingSize(container, origin);
}

void SpecialIndicatorManager::ShowIndicator(int32_t x, int32_t y, const std::wstring& image,
                                            const std::string& target)
{
    if (target.empty())
        PlaceContainer(irr::core::position2di(0, 0));
    // Stored before the arrow is looked up, so Update has its target even when the arrow is
    // missing and the rest is skipped.
    targetDialog_ = target;
    active_ = true;
    qvgui::QVGUIElement* arrow = Arrow();
    if (arrow == nullptr)
        return;
    irr::core::position2di place(x, y);
    irr::s8 direction = -1;
    if (x < 0)
    {
        const Config* config = host_.GetConfig();
        const int32_t right = config != nullptr ? config->Settings().windowX1 : 0;
        const int32_t bottom = config != nullptr ? config->Settings().windowY1 : 0;
        place = irr::core::position2di(right - x - kCornerInset, bottom - y - kCornerInset);
        direction = 1;
    }
    // Opaque white: the arrow in its own colours.
    arrow->setTint(irr::video::SColorf(1.f, 1.f, 1.f, 1.f));
    MoveKeepingSize(arrow, place);
    // One bobbing animator at a time, from the new place.
    arrow->removeAnimators();
    auto* bobbing = new qvgui::QVGUIBobbingAnimator(*arrow, direction);
    arrow->addAnimator(bobbing);
    // Gives up the creator's reference of Irrlicht's reference counting; from here the arrow alone
    // keeps the animator alive.
    bobbing->drop();
    arrow->startAnimating();
    kit_.EmitText("image_mission_indicator", image.c_str());
    kit_.EmitFlag("dialog_specialIndicator_visible", true);
}

void SpecialIndicatorManager::HideIndicator()
{
    PlaceContainer(irr::core::position2di(0, 0));
    kit_.EmitFlag("dialog_specialIndicator_visible", false);
    // Without this the next Update would raise the visible flag again as soon as it found the
    // target dialog on screen.
    active_ = false;
}

void SpecialIndicatorManager::Update()
{
    if (!active_ || targetDialog_.empty())
        return;
    qvgui::QVGUIFactory* dialogs = host_.Dialogs();
    // Looked up by name on each call, so no pointer to a dialog that has since been removed is
    // kept.
    irr::gui::IGUIElement* target =
        dialogs != nullptr ? dialogs->findDialog(irr::core::stringw(targetDialog_.c_str())) : nullptr;
    if (target == nullptr || !ShownOnScreen(target))
    {
        // active_ stays true, so the arrow comes back when the target dialog is shown again.
        kit_.EmitFlag("dialog_specialIndicator_visible", false);
        return;
    }
    kit_.EmitFlag("dialog_specialIndicator_visible", true);
    // An absolute position is used as a relative one here, which fits only while the container's
    // parent starts at the screen's origin.
    PlaceContainer(target->getAbsolutePosition().UpperLeftCorner);
}
