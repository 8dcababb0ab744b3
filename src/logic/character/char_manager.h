// The character sheet ("characterDialog"): the character's name, level, kills, points, death debt, skill
// point debt or credit, the seven ownership slot counters and the table of trained skills with a search and a
// description. Its tab control (element 666) shows one tab dialog at a time, built by name: "avatarDialog"
// (0), "missionViewerDialog" (3) and "classSkillsDialog" (4); the layout tells the manager the tab shown and
// whether the sheet is shown.
#pragma once

#include "gui/toolkit/window_kit.h"
#include "gui/widgets/qvgui_table.h"
#include "managers/char_manager.h"

#include <string>

#include <irrString.h>

class CharacterHost;

class CharManager final : public managers::CharManager
{
public:
    static constexpr const char* kDialog = "characterDialog";
    static constexpr irr::s32 kTabControlId = 666;
    static constexpr const wchar_t* kAvatarTab = L"avatarDialog";
    static constexpr const wchar_t* kMissionsTab = L"missionViewerDialog";
    static constexpr const wchar_t* kClassSkillsTab = L"classSkillsDialog";
    // The pages of the tabs in order, "|"-joined: the tab control's data.
    static constexpr const wchar_t* kTabPages = L"avatarDialog|||missionViewerDialog|classSkillsDialog";
    static constexpr std::string_view kSkillsTableValue = "table_skills_all";

    static const qvgui::WindowDeclaration& Window();

    CharManager(qvgui::BindingRegistry& registry, CharacterHost& host);
    ~CharManager() override;
    CharManager(const CharManager&) = delete;
    CharManager& operator=(const CharManager&) = delete;

    // The contract.
    void RefreshAll() override;
    void SetKills() override;
    void SetSkills() override;
    void RefreshClassSkills() override;
    void SetSkillPoints() override;
    void SetOwnershipSlots() override;
    void SetSkillPointDebt(int32_t debt) override;

    // The class skill tree, computed afresh from the skill levels and class skill points; the tab's
    // initialisation also forgets the skills search (without rebuilding the skills table).
    void OnInitClassSkill();

    // The level text for a level the server reports.
    void ShowLevel(double level);

    // Named slots.
    void CharacterTableSkillsSearchChanged(const irr::core::stringw& text);
    void SetSkillDescription(const irr::core::stringw& dataText);
    void SetCurrentTab(const irr::core::stringw& name) { currentTab = name; }
    void MarkVisible();
    // A clicked tab's page (its data): shown in place of the current one.
    void OpenTabPage(const irr::core::stringw& page);
    void MarkHidden() { visible = false; }
    void ToggleMissions();
    void ForceClassSkillTab();
    // A class skill node ("Focus", "Class", "Sub1" to "Sub3", "FocusZen", "ClassZen") or a skill number
    // (digits only): asks the server to train it. Nothing trained there, or any other text: nothing sent.
    void TrainClassSkill(const irr::core::stringw& node);
    // The advanced candidate at the index (digits only): asks the server to train it.
    void TrainAdvSkill(const irr::core::stringw& index);

    void ShowMissionsTab();
    // At login and logout: the hidden sheet back on its avatar tab.
    void ResetToAvatarTab();

    irr::core::stringw currentTab;
    bool visible = false;
    std::wstring searchText;

private:
    // The steps of a class skill tree refresh, in their order.
    void BuildClassSkillTree();
    void UpdateClassSkillFlags();
    void UpdateClassSkillTexts();
    void UpdateClassSkillButtons();
    void UpdateClassSkillTints();
    void UpdateTrainableAdvancedSkills();
    void SwitchTab(const wchar_t* name, irr::s32 index);
    // The skill set the texts are looked up in: the one of the configured host.
    std::string SkillSetName() const;
    void Emit(std::string_view name, const std::string& text);

    CharacterHost& host_;
    qvgui::BindingRegistry& registry_;
    qvgui::WindowKit kit_;
    // The skills table's rows, a value of a kind of its own.
    sigslot::signal1<qvgui::QVGUITable::RowList&> skillsTable_;
};
