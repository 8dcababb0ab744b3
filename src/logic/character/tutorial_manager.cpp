/*
 * Shows and hides a hint through three bound values. The constructor connects UpdateTutorials to
 * the game manager's frame signal, so the check of the tutorial setting needs no caller in this
 * class. ShowHint does not look at that setting itself.
 */
#include "logic/character/tutorial_manager.h"

#include "core/config.h"
#include "gui/toolkit/profiled_step.h"
#include "logic/character/character_host.h"
#include "services/game_state.h"

namespace
{

#define TUTORIAL_MANAGER_SLOTS(SLOT) SLOT(UpdateTutorials, &TutorialManager::UpdateTutorials)
QVGUI_SLOT_TABLE(kTutorialSlots, TUTORIAL_MANAGER_SLOTS)

using enum qvgui::ValueKind;
constexpr qvgui::BoundValueName kTutorialValues[] = {
    {"image_tutorial_mood", Text},
    {TutorialManager::kVisibleValue, Flag},
    {"static_tutorial_text", Text},
};

constexpr qvgui::WindowDeclaration kTutorialWindow{TutorialManager::kName, kTutorialSlots, kTutorialValues};

} // namespace

const qvgui::WindowDeclaration& TutorialManager::Window()
{
    return kTutorialWindow;
}

TutorialManager::TutorialManager(qvgui::BindingRegistry& registry, CharacterHost& host)
    : host_(host),
      moodPictures_{{"basic", L"UI/Images/Tutorial/bot0.png"},
                    {"smile", L"UI/Images/Tutorial/bot1.png"},
                    {"surprise", L"UI/Images/Tutorial/bot2.png"},
                    {"sad", L"UI/Images/Tutorial/bot3.png"}},
      kit_(registry, kTutorialWindow, this)
{
    // Both names must match kName and the entry in the slot table, since the connection is made by
    // text.
    registry.ConnectByName({bound::kGameManager, "new_frame"}, {kName, "UpdateTutorials"}, true);
}

TutorialManager::~TutorialManager()
{
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

void TutorialManager::ShowHint(const std::wstring& text, const std::string& mood)
{
    kit_.EmitText("static_tutorial_text", text.c_str());
    const auto picture = moodPictures_.find(mood);
    // An unknown mood emits an empty text, which replaces the picture name of the hint before.
    // Using find also keeps such a mood from being added to the map.
    kit_.EmitText("image_tutorial_mood", picture != moodPictures_.end() ? picture->second.c_str() : L"");
    kit_.EmitFlag(kVisibleValue, true);
}

void TutorialManager::HideHint()
{
    kit_.EmitFlag(kVisibleValue, false);
}

void TutorialManager::UpdateTutorials()
{
    const qvgui::ProfiledStep step("(OnBeginRender)->0.1->A");
    const Config* config = host_.GetConfig();
    // Emitted again on every such frame, so a hint shown while the tutorial is off is closed by
    // the next frame.
    if (LoginState == kLoginStateInGame && config != nullptr && config->Settings().tutorial == 0)
        HideHint();
}
