// The docked station's skill training window and its untraining offer. The training window lists the skills
// the station trains (with a search), describes the chosen one, acquires it and flashes its backdrop for
// five seconds of game clock after a skill was trained. The untraining offer tells the doctor's story, shows
// the price and asks twice before it asks the server to reset a kind of skills, only when the player can pay.
#pragma once

#include "gui/toolkit/window_kit.h"
#include "gui/widgets/qvgui_table.h"
#include "managers/skillz_manager.h"

#include <irrString.h>

#include <cstdint>
#include <string>
#include <string_view>

class CharacterHost;

class SkillzManager final : public managers::SkillzManager
{
public:
    static constexpr std::string_view kTableValue = "table_skill_all";
    static constexpr uint32_t kRowColour = 0xffb7f9ff;
    static constexpr const wchar_t* kBackdrop = L"UI/Images/Backgrounds/Neuro Training 0.png";
    static constexpr const wchar_t* kLitBackdrop = L"UI/Images/Backgrounds/Neuro Training 1.png";
    // How long the backdrop flashes after a skill was trained, in game-clock milliseconds.
    static constexpr int64_t kFlashMs = 5000;
    static constexpr int64_t kUntrainingPriceCap = 500'000'000;

    static const qvgui::WindowDeclaration& Window();

    SkillzManager(qvgui::BindingRegistry& registry, CharacterHost& host);
    ~SkillzManager() override;
    SkillzManager(const SkillzManager&) = delete;
    SkillzManager& operator=(const SkillzManager&) = delete;

    void Start2Writhe() override;
    void UpdateSkillzTable() override;
    void SetSkillPointText() override;
    // Describes the skill and makes it the chosen one.
    void SetStationSkills(int16_t skillId) override;
    // One step of the training flash; the main loop calls it every pass.
    void CheckTraining();

    // The untraining price of a player of that level.
    static int64_t UntrainingPrice(double level);

    // Named slots.
    void SkillzSearchChanged(const irr::core::stringw& text);
    void OnInitSkillz();
    void InitUntraining();
    void OnUntraining(const irr::core::stringw& resetType);
    void OnAcquire();
    void UpdateSkillDescriptionWindow(const irr::core::stringw& data);
    void OnDblclkSkillList(const irr::core::stringw& data);

    int32_t UntrainingStep() const { return untrainingStep_; }

private:
    std::string SkillSetName() const;
    int16_t ChosenSkill() const { return shownSkillId < 0 ? int16_t{0} : shownSkillId; }
    void ShowUntrainingControls(bool cost, bool untrain, bool resetTypes);

    qvgui::BindingRegistry& registry_;
    CharacterHost& host_;
    qvgui::WindowKit kit_;
    sigslot::signal1<qvgui::QVGUITable::RowList&> table_;
    std::wstring searchText_;
    int32_t untrainingStep_ = 0;
    bool windowInitialised_ = false;
    int64_t trainingStart_ = 0;
};
