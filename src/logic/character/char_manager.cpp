/*
 * Publishes the character's held state as named texts and flags for the layout, and swaps the page
 * dialogs under the sheet's tab control. The setters format what is already known, and RefreshAll
 * runs them before it asks the server for newer figures. The training slots turn a node or an
 * index into a skill id and send a request without changing any local state. Page switches share
 * currentTab, which must name the page now built, because that name is used to destroy it before
 * the next one is created. The visible member follows the layout's MarkVisible and MarkHidden
 * calls, not the flag emitted here.
 */
#include "logic/character/char_manager.h"

#include "core/config.h"
#include "core/fatal_check.h"
#include "core/number_text.h"
#include "core/numeric_locale.h"
#include "core/wide_text_rules.h"
#include "game/class_skills.h"
#include "game/game_status.h"
#include "gui/toolkit/qvgui_factory.h"
#include "gui/widgets/choices/qvgui_tab_control.h"
#include "logic/character/character_host.h"
#include "logic/character/class_tree_values.h"
#include "model/items/game_data_names.h"
#include "model/items/skill_sets.h"
#include "net/client_messages/character_messages.h"
#include "services/account_information.h"
#include "services/game_values.h"

#include <glog/logging.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>
#include <cstdlib>
#include <locale>
#include <sstream>

namespace
{

#define CHAR_MANAGER_SLOTS(SLOT)                                                                             \
    SLOT(CharacterTableSkillsSearchChanged, &CharManager::CharacterTableSkillsSearchChanged)               \
    SLOT(SetSkillDescription, &CharManager::SetSkillDescription)                                           \
    SLOT(RefreshAll, &CharManager::RefreshAll)                                                             \
    SLOT(MarkVisible, &CharManager::MarkVisible)                                                           \
    SLOT(MarkHidden, &CharManager::MarkHidden)                                                             \
    SLOT(SetCurrentTab, &CharManager::SetCurrentTab)                                                       \
    SLOT(OpenTabPage, &CharManager::OpenTabPage)                                                           \
    SLOT(ToggleMissions, &CharManager::ToggleMissions)                                                     \
    SLOT(ForceClassSkillTab, &CharManager::ForceClassSkillTab)                                             \
    SLOT(TrainClassSkill, &CharManager::TrainClassSkill)                                                   \
    SLOT(TrainAdvSkill, &CharManager::TrainAdvSkill)                                                       \
    SLOT(OnInitClassSkill, &CharManager::OnInitClassSkill)                                                 \
    SLOT(RefreshClassSkills, &CharManager::RefreshClassSkills)
QVGUI_SLOT_TABLE(kCharSlots, CHAR_MANAGER_SLOTS)

using enum qvgui::ValueKind;
// The skills table's rows are not listed here: they are neither a text nor a flag, so the
// constructor registers a signal for them separately.
constexpr qvgui::BoundValueName kSheetValues[] = {
    {"static_credits_text", Text},
    {"static_kills_text", Text},
    {"static_spacepoints_text", Text},
    {"static_skillpoints_text", Text},
    {"static_skilldesc_text", Text},
    {"static_name_text", Text},
    {"static_level_text", Text},
    {"static_deathdebt_text", Text},
    {"table_skills_search_text", Text},
    {"static_skillpointdebt_text", Text},
    {"static_skillpointdebt_tooltip", Text},
    {"static_base_slot_fraction", Text},
    {"static_base_slot_text", Text},
    {"static_account_base_slot_fraction", Text},
    {"static_account_base_slot_text", Text},
    {"static_combat_slave_slot_fraction", Text},
    {"static_combat_slave_slot_text", Text},
    {"static_wild_slave_slot_fraction", Text},
    {"static_wild_slave_slot_text", Text},
    {"static_showwildslave", Flag},
    {"static_trade_slave_slot_fraction", Text},
    {"static_trade_slave_slot_text", Text},
    {"static_perma_drone_slot_fraction", Text},
    {"static_perma_drone_slot_text", Text},
    {"static_ship_slot_fraction", Text},
    {"static_ship_slot_text", Text},
    {"static_skillpointdebt_visible", Flag},
    {"dialog_character_visible", Flag},
    {"tab_character_data", Text},
};

// The sheet's values, then the class skill tree's.
constexpr auto kCharValues = []
{
    // The size is the sum of both tables, worked out at compile time, so an entry added to either
    // one needs no change here. The index runs on from the first loop into the second.
    std::array<qvgui::BoundValueName, std::size(kSheetValues) + std::size(class_tree::kValues)> all{};
    size_t i = 0;
    for (const qvgui::BoundValueName& value : kSheetValues)
        all[i++] = value;
    for (const qvgui::BoundValueName& value : class_tree::kValues)
        all[i++] = value;
    return all;
}();

constexpr qvgui::WindowDeclaration kCharWindow{CharManager::kName, kCharSlots, kCharValues};

constexpr irr::u32 kSkillColour = 0xFFB7F9FF;
constexpr const char* kDescriptionPrompt = "Select a skill to view it's description";

// A number in the user's digit grouping.
std::string Grouped(int64_t value)
{
    // The locale is set on this stream alone, so other number formatting keeps its own.
    std::ostringstream out;
    out.imbue(UserNumericLocale());
    out << value;
    return out.str();
}

// used / max with six decimals; a pair without slots reads 0.000000.
std::string Fraction(int32_t used, int32_t maximum)
{
    // 3 used of 4 reads 0.750000. The check for a zero maximum keeps the division from producing a
    // value that is not a number.
    char text[64];
    std::snprintf(text, sizeof text, "%0.6f",
                  maximum == 0 ? 0.0 : static_cast<double>(used) / static_cast<double>(maximum));
    return text;
}

std::wstring UpperCase(const std::wstring& text)
{
    // Works character by character on a copy, so the length stays the same. The search text and
    // the skill names both pass through here, which makes their comparison ignore case.
    std::wstring upper = text;
    const auto& facet = std::use_facet<std::ctype<wchar_t>>(std::locale());
    facet.toupper(upper.data(), upper.data() + upper.size());
    return upper;
}

// A skill or index number written in digits alone that fits a skill id; none for anything else.
std::optional<int16_t> SkillNumber(const irr::core::stringw& text)
{
    // Nine digits give at most 999999999, which fits 32 bits, so the sum below cannot overflow. A
    // sign or a space fails the digit test.
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    int32_t value = 0;
    for (irr::u32 i = 0; i < text.size(); ++i)
    {
        if (text[i] < L'0' || text[i] > L'9')
            return std::nullopt;
        value = value * 10 + (text[i] - L'0');
    }
    // 32767 is the largest number accepted; 32768 would change its value in the cast to 16 bits.
    if (value > INT16_MAX)
        return std::nullopt;
    return static_cast<int16_t>(value);
}

// The skill a class skill node names; none when nothing is trained there or the text names no node.
std::optional<int16_t> NodeSkill(const irr::core::stringw& node)
{
    using namespace class_skills;
    // -1 stands for no skill throughout. "Sub2" passes its fourth character as the number 2. The
    // two Zen nodes yield a skill only once the focus or class they belong to is chosen, and text
    // matching no node name is tried as a plain number.
    int16_t skill = -1;
    if (node == L"Focus")
        skill = GetFocusSkill();
    else if (node == L"Class")
        skill = GetClassSkill();
    else if (node == L"Sub1" || node == L"Sub2" || node == L"Sub3")
        skill = GetSubSkill(node[3] - L'0');
    else if (node == L"FocusZen")
        skill = GetFocusSkill() == -1 ? -1 : GetFocusZenSkill();
    else if (node == L"ClassZen")
        skill = GetClassSkill() == -1 ? -1 : GetClassZenSkill();
    else
        return SkillNumber(node);
    return skill >= 0 ? std::optional<int16_t>(skill) : std::nullopt;
}


// One ownership pair: its slot kind, its two values and whether its text is the long sentence (naming
// the slots) or used "/" max.
struct SlotLine
{
    // Selects the entry of ownershipSlots, so the order of the table's rows does not matter for
    // the lookup. A null sentenceName selects the short form of the text.
    managers::OwnershipSlotKind kind;
    const char* fraction;
    const char* text;
    const char* sentenceName;
};

constexpr SlotLine kSlotLines[] = {
    {managers::kBaseSlots, "static_base_slot_fraction", "static_base_slot_text", nullptr},
    {managers::kAccountBaseSlots, "static_account_base_slot_fraction", "static_account_base_slot_text",
     "account base slots"},
    {managers::kCombatSlaveSlots, "static_combat_slave_slot_fraction", "static_combat_slave_slot_text", nullptr},
    {managers::kWildSlaveSlots, "static_wild_slave_slot_fraction", "static_wild_slave_slot_text",
     "wild bot slots"},
    {managers::kTradeSlaveSlots, "static_trade_slave_slot_fraction", "static_trade_slave_slot_text", nullptr},
    {managers::kPermaDroneSlots, "static_perma_drone_slot_fraction", "static_perma_drone_slot_text", nullptr},
    {managers::kShipSlots, "static_ship_slot_fraction", "static_ship_slot_text", nullptr},
};

} // namespace

const qvgui::WindowDeclaration& CharManager::Window()
{
    return kCharWindow;
}

CharManager::CharManager(qvgui::BindingRegistry& registry, CharacterHost& host)
    : host_(host), registry_(registry), kit_(registry, kCharWindow, this)
{
    // The registry is given the address of the member signal, and this happens before SetSkills
    // emits the first rows through it.
    registry.AddSignal({kName, std::string(kSkillsTableValue)}, &skillsTable_);
    SetSkills();
    SetKills();
    SetSkillPoints();
}

CharManager::~CharManager()
{
    // Removed under the same name and address it was added with, while the signal still exists;
    // otherwise the registry would keep a pointer into a destroyed manager.
    registry_.RemoveSignal({kName, std::string(kSkillsTableValue)}, &skillsTable_);
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

std::string CharManager::SkillSetName() const
{
    // Without a configuration the name is empty, and the skill lookups are then made with that
    // empty name.
    const Config* config = host_.GetConfig();
    return config != nullptr ? config->Settings().host : std::string();
}

void CharManager::Emit(std::string_view name, const std::string& text)
{
    kit_.EmitText(name, WidenBytes(text).c_str());
}

void CharManager::ShowLevel(double level)
{
    // The number in brackets is cut, not rounded: a level of 57.8 ends in "(57)".
    Emit("static_level_text", FormatLevelNumber(level) + " (" + std::to_string(static_cast<int32_t>(level)) + ")");
}

void CharManager::SetKills()
{
    ShowLevel(PlayerCharacterLevel);
    Emit("static_kills_text", Grouped(PlayerKillCount));
    Emit("static_spacepoints_text", Grouped(Account.spacePoints));
    // The debt is shown in thousandths, cut to a whole number: 0.25 reads 250. Zero or less gives
    // an empty text instead of a 0.
    Emit("static_deathdebt_text",
         PlayerDeathDebt > 0.0 ? Grouped(static_cast<int32_t>(PlayerDeathDebt * 1000.0)) : std::string());
}

void CharManager::SetSkillPoints()
{
    Emit("static_skillpoints_text", std::to_string(PlayerSkillPoints));
}

void CharManager::SetOwnershipSlots()
{
    // With 2 of 5 in use the fraction is 0.400000 and the short text "2/5", while the account base
    // line reads "You are using 2 of 5 account base slots". The wild slot line also drives a flag
    // that is on from the first slot in use.
    for (const SlotLine& line : kSlotLines)
    {
        const managers::OwnershipSlot& slot = ownershipSlots[line.kind];
        const std::string used = std::to_string(slot.inUse);
        const std::string maximum = std::to_string(slot.maximum);
        Emit(line.fraction, Fraction(slot.inUse, slot.maximum));
        Emit(line.text, line.sentenceName != nullptr
                            ? "You are using " + used + " of " + maximum + " " + line.sentenceName
                            : used + "/" + maximum);
        if (line.kind == managers::kWildSlaveSlots)
            kit_.EmitFlag("static_showwildslave", slot.inUse >= 1);
    }
}

void CharManager::SetSkillPointDebt(int32_t debt)
{
    // Zero means neither debt nor credit, so both texts are emptied as well as hidden, leaving no
    // old amount behind.
    if (debt == 0)
    {
        Emit("static_skillpointdebt_text", "");
        Emit("static_skillpointdebt_tooltip", "");
        kit_.EmitFlag("static_skillpointdebt_visible", false);
        return;
    }
    // The sign picks the wording and the amount is shown without it: -1500 is a debt of 1500, and
    // 1500 is a credit. The value is widened to 64 bits before it is negated, because the lowest
    // 32-bit number has no positive counterpart in 32 bits.
    const bool owed = debt < 0;
    kit_.EmitFlag("static_skillpointdebt_visible", true);
    Emit("static_skillpointdebt_text", std::string("Skill Point ") + (owed ? "Debt: " : "Credit: ") +
                                           FormatThousands(owed ? -static_cast<int64_t>(debt) : debt));
    Emit("static_skillpointdebt_tooltip",
         std::string("You will receive ") + (owed ? "4 skill points per level until your debt is paid."
                                                  : "6 skill points per level until your credit is reimbursed."));
}

void CharManager::SetSkills()
{
    Emit("static_name_text", PlayerCharacterName);
    const std::string skillSet = SkillSetName();
    qvgui::QVGUITable::RowList rows;
    for (const auto& [id, level] : skillLevels)
    {
        // Entries with a negative id or a level below 1 are not trained skills and get no row.
        if (id < 0 || level < 1)
            continue;
        const std::string name = GetSkillName(skillSet, id);
        const std::wstring wideName = WidenBytes(name);
        // searchText is kept in upper case, so only the name has to be converted here. A match
        // anywhere in the name counts, and an empty search lets the row through.
        if (!searchText.empty() && UpperCase(wideName).find(searchText) == std::wstring::npos)
            continue;
        qvgui::QVGUITable::Row row(2);
        // The cells show only the name and the level, so the id travels with the row as its data
        // text.
        row.userData = irr::core::stringw(std::to_string(id).c_str());
        qvgui::QVGUITableCell nameCell;
        nameCell.text = wideName.c_str();
        nameCell.color = irr::video::SColor(kSkillColour);
        row.addCell(nameCell);
        qvgui::QVGUITableCell levelCell;
        levelCell.text = irr::core::stringw(std::to_string(level).c_str());
        levelCell.color = irr::video::SColor(kSkillColour);
        row.addCell(levelCell);
        rows.push_back(std::move(row));
    }
    // Emitted even when no row matched, so a search without hits empties the table instead of
    // leaving the former rows.
    skillsTable_.emit(rows);
}

void CharManager::CharacterTableSkillsSearchChanged(const irr::core::stringw& text)
{
    // The comparison is made after the conversion, so a change of case alone does not rebuild the
    // table.
    const std::wstring upper = UpperCase(std::wstring(text.c_str(), text.size()));
    if (upper == searchText)
        return;
    searchText = upper;
    SetSkills();
}

void CharManager::SetSkillDescription(const irr::core::stringw& dataText)
{
    const irr::core::stringc narrow(dataText);
    Emit("static_skilldesc_text", GetSkillDescription(SkillSetName(), std::atoi(narrow.c_str())));
}

void CharManager::RefreshAll()
{
    // The held values are shown at once and the two requests go out last, so the sheet does not
    // wait for the server. The class skill tree is not part of this refresh.
    SetSkills();
    SetKills();
    SetOwnershipSlots();
    SetSkillPoints();
    Emit("static_skilldesc_text", kDescriptionPrompt);
    CSMSkillPointDebt().Send();
    CSMgetownershipslots().Send();
}

void CharManager::TrainClassSkill(const irr::core::stringw& node)
{
    if (const std::optional<int16_t> skill = NodeSkill(node))
        CSMacquireskill(*skill).Send();
    else
        LOG(WARNING) << "The class skill node \"" << irr::core::stringc(node).c_str() << "\" names no skill to train.";
}

void CharManager::TrainAdvSkill(const irr::core::stringw& index)
{
    // The index counts from 0 in a freshly built candidate list, the same list
    // UpdateTrainableAdvancedSkills fills its slots from. SkillNumber gives no negative values, so
    // the cast to size_t keeps the number, and an index past the end sends nothing.
    const std::optional<int16_t> position = SkillNumber(index);
    const std::vector<int16_t> candidates = class_skills::BuildAdvancedSkillCandidates();
    if (position && static_cast<size_t>(*position) < candidates.size())
        CSMacquireskill(candidates[static_cast<size_t>(*position)]).Send();
}

void CharManager::ToggleMissions()
{
    // Hides the sheet only when it already shows the missions; a sheet open on another tab stays
    // open and switches.
    if (visible && currentTab == kMissionsTab)
    {
        kit_.EmitFlag("dialog_character_visible", false);
        return;
    }
    // The flag goes out before the switch because SwitchTab looks the sheet's dialog up and treats
    // a missing one as fatal.
    if (!visible)
        kit_.EmitFlag("dialog_character_visible", true);
    ShowMissionsTab();
}

void CharManager::ShowMissionsTab()
{
    // 3 is the position of this page in kTabPages, counted from 0 with the two empty entries
    // included. The name and the index must be changed together.
    SwitchTab(kMissionsTab, 3);
}

void CharManager::MarkVisible()
{
    visible = true;
    // Each tab's data names its page; the tabs without a page of their own carry none.
    kit_.EmitText("tab_character_data", kTabPages);
}

void CharManager::OpenTabPage(const irr::core::stringw& page)
{
    qvgui::QVGUIFactory* dialogs = host_.Dialogs();
    // An empty page belongs to a tab without a dialog of its own. Clicking the current tab again
    // keeps the built page and its state.
    if (page.empty() || page == currentTab || dialogs == nullptr)
        return;
    // currentTab must still hold the old name here, so it is overwritten only after the old page
    // is gone.
    dialogs->DestroyGuiDialog(currentTab);
    dialogs->CreateGuiDialog(page);
    currentTab = page;
}

void CharManager::ForceClassSkillTab()
{
    SwitchTab(kClassSkillsTab, 4);
}

void CharManager::SwitchTab(const wchar_t* name, irr::s32 index)
{
    qvgui::QVGUIFactory* dialogs = host_.Dialogs();
    irr::gui::IGUIElement* dialog = dialogs != nullptr ? dialogs->GetTopLevelElementForGuiDialog(kDialog) : nullptr;
    // A missing factory also leaves the dialog null, so this one check covers both. The lines
    // below use the pointer and depend on the failed check not returning.
    if (dialog == nullptr)
        FatalCheckFailed("'GameController::getGuiFactory()-> GetTopLevelElementForGuiDialog(\"characterDialog\")' "
                         "Must be non NULL");
    dialog->setVisible(true);
    auto* tabs = dynamic_cast<qvgui::IQVGUITabControl*>(dialog->getElementFromId(kTabControlId));
    if (tabs == nullptr)
        FatalCheckFailed("'element->getElementFromId(666)' Must be non NULL");
    // Unlike OpenTabPage, this rebuilds the page even when it is already the current one.
    dialogs->DestroyGuiDialog(currentTab);
    dialogs->CreateGuiDialog(name);
    currentTab = name;
    // Comes after currentTab is set, so an OpenTabPage call for the same page finds nothing to do.
    tabs->setActiveTab(index);
}

void CharManager::ResetToAvatarTab()
{
    // On the avatar tab already, nothing is touched, the visibility flag included.
    if (currentTab == kAvatarTab)
        return;
    qvgui::QVGUIFactory* dialogs = host_.Dialogs();
    irr::gui::IGUIElement* dialog = dialogs != nullptr ? dialogs->GetTopLevelElementForGuiDialog(kDialog) : nullptr;
    // Here a missing dialog or tab control is logged and the reset given up, where SwitchTab
    // treats the same case as fatal. currentTab then keeps its old name, in step with the page
    // that was not replaced.
    if (dialog == nullptr)
    {
        LOG(ERROR) << "Failed to get characterDialog";
        return;
    }
    auto* tabs = dynamic_cast<qvgui::IQVGUITabControl*>(dialog->getElementFromId(kTabControlId));
    if (tabs == nullptr)
    {
        LOG(ERROR) << "Failed to get character Tab Control";
        return;
    }
    dialogs->DestroyGuiDialog(currentTab);
    dialogs->CreateGuiDialog(kAvatarTab);
    currentTab = kAvatarTab;
    tabs->setActiveTab(0);
    kit_.EmitFlag("dialog_character_visible", false);
}
