/*
 * Fills the table of skills the station offers, describes a chosen skill, asks the server to teach
 * it and runs the paid skill reset. OnInitSkillz opens the way: it sets windowInitialised_, which
 * several methods test before acting, and requests the station's skills, whose entries in
 * stationSkills UpdateSkillzTable turns into rows. A row carries its skill id as text, and the
 * selection and double-click slots turn it back into a number. The reset is a separate dialogue
 * kept in untrainingStep_, started by InitUntraining and advanced by OnUntraining. CheckTraining
 * animates the backdrop after Start2Writhe.
 */
#include "logic/character/skillz_manager.h"

#include "core/config.h"
#include "core/number_text.h"
#include "core/process_values.h"
#include "core/wide_text_rules.h"
#include "game/game_status.h"
#include "logic/character/character_host.h"
#include "logic/character/doctor_office.h"
#include "model/items/skill_sets.h"
#include "model/items/skill_table.h"
#include "net/client_messages/character_messages.h"
#include "net/client_messages/station_messages.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwctype>

namespace
{

// A slot has to be listed here to get into kSkillzSlots, the table that the window declaration
// carries.
#define SKILLZ_MANAGER_SLOTS(SLOT)                                                                            \
    SLOT(SkillzSearchChanged, &SkillzManager::SkillzSearchChanged)                                           \
    SLOT(OnInitSkillz, &SkillzManager::OnInitSkillz)                                                         \
    SLOT(InitUntraining, &SkillzManager::InitUntraining)                                                     \
    SLOT(OnUntraining, &SkillzManager::OnUntraining)                                                         \
    SLOT(UpdateSkillzTable, &SkillzManager::UpdateSkillzTable)                                               \
    SLOT(SetSkillPointText, &SkillzManager::SetSkillPointText)                                               \
    SLOT(Start2Writhe, &SkillzManager::Start2Writhe)                                                         \
    SLOT(OnAcquire, &SkillzManager::OnAcquire)                                                               \
    SLOT(UpdateSkillDescriptionWindow, &SkillzManager::UpdateSkillDescriptionWindow)                         \
    SLOT(OnDblclkSkillList, &SkillzManager::OnDblclkSkillList)
QVGUI_SLOT_TABLE(kSkillzSlots, SKILLZ_MANAGER_SLOTS)

using enum qvgui::ValueKind;
// The names emitted through kit_ in this file. The table's rows are not among them: they travel
// through table_, which the constructor registers itself.
constexpr qvgui::BoundValueName kSkillzValues[] = {
    {"static_skilldesc_text", Text},    {"static_skillpoints_text", Text},  {"static_cost_text", Text},
    {"static_cost_visible", Flag},      {"button_untrain_visible", Flag},   {"button_resettypes_visible", Flag},
    {"static_untrain_text", Text},      {"skillz_search_text", Text},       {"image_load", Text},
};

constexpr qvgui::WindowDeclaration kSkillzWindow{SkillzManager::kName, kSkillzSlots, kSkillzValues};

constexpr const wchar_t* kOffer =
    L"You enter the doctor office and explain that you're interested in a neuro-replacement operation. He looks "
    L"gravely at you and says: \n\n\"You know, there's a reason neuro-replacement surgery was banned in the core "
    L"worlds. As your physician, I have to warn you that it's a pretty risky and irreversible procedure and then "
    L"there\u2019s the sequels... I mean, you can't expect a brain to work exactly like before after you took it "
    L"apart, cut it up in little pieces and replaced some parts with newly vat grown ones. Oh, sure, in theory "
    L"there'll be no change in your personality if everything goes well. So, are you still up to it now that "
    L"I've explained the risks to you?\"";
constexpr const wchar_t* kOperationTheatre =
    L"The doctor leads you to the operation theatre; it's a large white room with a cryo capsule in the middle. "
    L"You stare at the hundreds of tubes and cables going into it, a large mass is coming from the ground under "
    L"it and some obvious later addition from the ceiling and wall. \n\n\"Alright, just climb into the capsule "
    L"and close you're eyes, it shouldn't hurt one bit he said in his best imitation of a dentist.\"\n\nYou take "
    L"place inside and the doctor asks you one last time if you're really sure about this?";
// Narrow because OnUntraining joins it with the result of doctor::Epilogue before widening the
// whole.
constexpr const char* kAwake =
    "As the cover close, you can already feel yourself drifting toward sleep...\n\nWhen you wake, up it's with "
    "an atrocious headache but at least it looks like your mind is fully functional... or you're too far gone to "
    "see the difference. Thanks to the marvels of modern medicine, you're already good to go back to your ship "
    "and your clothes are piled up next to your bed with a notice that the bed must be vacated in an hour maximum "
    "or a late fee will be charged. Oh well, time to start your new life and your new career.";
constexpr const char* kVertigo =
    "\n\nAs you're heading for the spaceport, the taxi you're riding goes over a bridge and you're suddenly "
    "feelling a pretty strong attack of vertigo.. As you calm down, you reflect that you never had vertigo "
    "before, could it be ..";
constexpr const char* kForms = "\n\nBefore you leave, you still have some forms to fill, but as you begin writing "
                               "you pause and stare... weren't you right handed before?";

// The confirmation by reset type 1 to 4, then any other.
constexpr const wchar_t* kQuestions[] = {
    L"Ok, this is it, are you really, really sure about this?",
    L"Ok, this is it, are you really, really sure about resetting all your class skills?",
    L"Ok, this is it, are you really, really sure about resetting all your control skills?",
    L"Ok, this is it, are you really, really sure about resetting all your advanced class subskills?",
    L"Ok, this is it, are you really, really sure about resetting all your hostility skills?",
};

// Gives the table's cells one colour and one sort value, so rows differ only in their text and
// their user data.
qvgui::QVGUITableCell Cell(const std::wstring& text)
{
    qvgui::QVGUITableCell cell;
    cell.text = text.c_str();
    cell.color = irr::video::SColor(SkillzManager::kRowColour);
    cell.sortValue = -1;
    return cell;
}

// A row's data as a skill id: decimal, held to the 16-bit range; no digits give 0.
int16_t SkillIdOf(const irr::core::stringw& data)
{
    // Clamped instead of cast straight away: "70000" becomes 32767, where a bare cast would wrap
    // it to 4464, the id of some other skill. Reading stops at the first character that is not a
    // digit, so "12abc" gives 12.
    const long id = std::wcstol(data.c_str(), nullptr, 10);
    return static_cast<int16_t>(std::clamp<long>(id, INT16_MIN, INT16_MAX));
}

// The skill required first, from the named set where it holds the skill, else from the default set; -1 none
// (also for a skill beyond the set).
int32_t RequiredSkill(const std::string& setName, int16_t skill)
{
    auto set = SkillSets.find(setName);
    if (set == SkillSets.end())
        set = SkillSets.find(kDefaultSkillSetName);
    // The lower bound is tested here, which makes the casts to size_t below sound. The upper bound
    // is the count of the set found first, even if the default set is consulted afterwards.
    if (set == SkillSets.end() || skill < 0 || skill >= set->second.count)
        return -1;
    // A set may count more skills than it has names for. With a count of 100 and 80 names, skill
    // 70 is read from the named set and skill 90 from the default one.
    if (static_cast<size_t>(skill) >= set->second.names.size())
        set = SkillSets.find(kDefaultSkillSetName);
    // The second lookup can fail too, and requiredSkills has a length of its own, so both are
    // tested before indexing.
    if (set == SkillSets.end() || static_cast<size_t>(skill) >= set->second.requiredSkills.size())
        return -1;
    return set->second.requiredSkills[static_cast<size_t>(skill)];
}

} // namespace

const qvgui::WindowDeclaration& SkillzManager::Window()
{
    return kSkillzWindow;
}

SkillzManager::SkillzManager(qvgui::BindingRegistry& registry, CharacterHost& host)
    : registry_(registry), host_(host), kit_(registry, kSkillzWindow, this)
{
    // The registry is given the address of table_, so the destructor has to remove the signal
    // under the same name before the member goes away.
    registry.AddSignal({kName, std::string(kTableValue)}, &table_);
}

SkillzManager::~SkillzManager()
{
    registry_.RemoveSignal({kName, std::string(kTableValue)}, &table_);
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

std::string SkillzManager::SkillSetName() const
{
    // The configured host serves as the name of the skill set. Without a configuration the name is
    // empty; RequiredSkill falls back to the default set for a name it does not find.
    const Config* config = host_.GetConfig();
    return config != nullptr ? config->Settings().host : std::string();
}

int64_t SkillzManager::UntrainingPrice(double level)
{
    // The product is formed before the division, so only the final remainder is lost: level 10.9
    // counts as 10 and gives 3,333,333, where dividing first would give 3,000,000. The clamp keeps
    // the cast defined and the product within 1e15, and a level that is not finite counts as 0.
    const int64_t whole = std::isfinite(level) ? static_cast<int64_t>(std::clamp(level, -1e9, 1e9)) : 0;
    return std::min<int64_t>(whole * 1'000'000 / 3, kUntrainingPriceCap);
}

void SkillzManager::SkillzSearchChanged(const irr::core::stringw& text)
{
    // Both the search text and the names are put in upper case, which makes the search ignore
    // case. A change of case alone therefore leaves the text equal and causes no rebuild.
    std::wstring search = UpperWide(std::wstring(text.c_str(), text.size()));
    if (search == searchText_)
        return;
    searchText_ = std::move(search);
    UpdateSkillzTable();
}

void SkillzManager::OnInitSkillz()
{
    // Set before SetSkillPointText is called, because that method emits nothing while the flag is
    // false.
    windowInitialised_ = true;
    SetSkillPointText();
    // The old station's entries go first and the table is redrawn without them, so the player does
    // not see the last station's offer while the request is under way.
    stationSkills.clear();
    UpdateSkillzTable();
    CSMgetstnskillz(dockedBaseId).Send();
    kit_.EmitText("image_load", kBackdrop);
}

// Builds the complete row list again and emits it once, so any change to the search text, the
// station's offer or the player's levels needs only a call to this method.
void SkillzManager::UpdateSkillzTable()
{
    const std::string setName = SkillSetName();
    qvgui::QVGUITable::RowList rows;
    for (const auto& [id, entry] : stationSkills)
    {
        // Skill names are shown as they are, never as formats.
        const std::wstring name = WidenBytes(GetSkillName(setName, id));
        // The search text may stand anywhere in the name; an empty one lets every skill through.
        if (!searchText_.empty() && UpperWide(name).find(searchText_) == std::wstring::npos)
            continue;
        // Looked up with find, since indexing the map would add a level for a skill the player
        // does not have.
        const auto level = skillLevels.find(id);
        const bool known = level != skillLevels.end();
        qvgui::QVGUITable::Row row(4);
        // The id as decimal text, the form that SkillIdOf reads back when the row is selected or
        // double-clicked.
        row.userData = irr::core::stringw(std::to_wstring(id).c_str());
        row.addCell(Cell(name));
        // The offered level is left blank once the player has reached the station's highest. With
        // a highest level of 5, a player at 5 sees a blank and a player at 3 sees the offered
        // level; so does a player without the skill.
        row.addCell(Cell(known && level->second >= entry.highestLevel ? L"" : std::to_wstring(entry.offeredLevel)));
        row.addCell(Cell(std::to_wstring(entry.highestLevel)));
        // A skill the player lacks shows a space, which keeps it apart from a known skill at level
        // 0.
        row.addCell(Cell(known ? std::to_wstring(level->second) : L" "));
        rows.push_back(std::move(row));
    }
    table_.emit(rows);
}

void SkillzManager::SetSkillPointText()
{
    // Calls made before the window is initialised are dropped; OnInitSkillz calls this itself and
    // so shows the current number.
    if (windowInitialised_)
        kit_.EmitText("static_skillpoints_text", std::to_wstring(PlayerSkillPoints).c_str());
}

// Changes no station entry: it makes skillId the shown skill and composes its description from the
// skill set, the station's entry and the skill table.
void SkillzManager::SetStationSkills(int16_t skillId)
{
    shownSkillId = skillId;
    const std::string setName = SkillSetName();
    std::string text = GetSkillDescription(setName, skillId);
    // Stands in for a skill the station does not offer, so the lines below need no separate case
    // and the lookup adds nothing to stationSkills.
    static const managers::StationSkillEntry kNotOffered;
    const auto offered = stationSkills.find(skillId);
    const managers::StationSkillEntry& entry = offered != stationSkills.end() ? offered->second : kNotOffered;
    if (!entry.neededItemName.empty())
        text += " Needed item: " + entry.neededItemName + " x " + std::to_string(entry.neededItemCount);
    if (entry.cost > 0)
        text += ", Costs: " + FormatThousands(entry.cost) + " credits";
    // RequiredSkill answers -1 for no requirement, so 0 is a real skill id here and must not be
    // read as "none".
    if (const int32_t required = RequiredSkill(setName, skillId); required != -1)
    {
        if (!text.empty())
            text += "\n";
        text += " Requires " + GetSkillName(setName, required);
    }
    // The skill table may be shorter than the range of ids, so an id outside it simply adds no
    // exclusion lines.
    if (skillId >= 0 && static_cast<size_t>(skillId) < SkillTable.size())
        for (const auto& [skill, level] : SkillTable[static_cast<size_t>(skillId)].exclusions)
        {
            if (!text.empty())
                text += "\n";
            text += " Cannot have " + std::to_string(level) + " or higher in " + GetSkillName(setName, skill);
        }
    kit_.EmitText("static_skilldesc_text", WidenBytes(text).c_str());
}

void SkillzManager::UpdateSkillDescriptionWindow(const irr::core::stringw& data)
{
    SetStationSkills(SkillIdOf(data));
}

void SkillzManager::OnDblclkSkillList(const irr::core::stringw& data)
{
    // Stored before OnAcquire runs, which takes the id to send from ChosenSkill(). The description
    // pane is not rewritten on this path.
    shownSkillId = SkillIdOf(data);
    OnAcquire();
}

void SkillzManager::OnAcquire()
{
    if (windowInitialised_)
        CSMacquireskill(ChosenSkill()).Send();
}

void SkillzManager::Start2Writhe()
{
    // A second call at the same clock value is ignored, so the sounds do not play twice over; a
    // later call starts the animation anew.
    if (!windowInitialised_ || trainingStart_ == GameClock)
        return;
    trainingStart_ = GameClock;
    host_.PlaySound("neuro/screams.wav");
    host_.PlaySound("neuro/slurps.wav");
}

void SkillzManager::CheckTraining()
{
    // A start of 0 means that no animation is running.
    if (trainingStart_ == 0)
        return;
    const int64_t elapsed = GameClock - trainingStart_;
    if (elapsed > kFlashMs)
    {
        trainingStart_ = 0;
        return;
    }
    // Two overlapping rhythms make the flicker irregular. At 50 ms the first lights the picture,
    // at 150 ms neither does, and at 750 ms the second does, as 750 % 720 is 30. A clock that
    // stands before the start counts as lit.
    const bool lit = elapsed < 0 || elapsed % 400 < 100 || elapsed % 720 < 80;
    kit_.EmitText("image_load", lit ? kLitBackdrop : kBackdrop);
}

void SkillzManager::ShowUntrainingControls(bool cost, bool untrain, bool resetTypes)
{
    kit_.EmitFlag("static_cost_visible", cost);
    kit_.EmitFlag("button_untrain_visible", untrain);
    kit_.EmitFlag("button_resettypes_visible", resetTypes);
}

void SkillzManager::InitUntraining()
{
    kit_.EmitText("static_untrain_text", kOffer);
    const std::string cost = "Cost: " + FormatThousands(UntrainingPrice(PlayerCharacterLevel)) + " credits";
    // The price is filled in now but stays hidden; OnUntraining reveals it at the next step.
    kit_.EmitText("static_cost_text", WidenBytes(cost).c_str());
    untrainingStep_ = 0;
    ShowUntrainingControls(false, true, false);
}

void SkillzManager::OnUntraining(const irr::core::stringw& resetTypeText)
{
    // The type as a signed byte; a type above 5 is the plain reset.
    int8_t resetType = static_cast<int8_t>(doctor::ResetTypeBits(std::wstring(resetTypeText.c_str())));
    // Types 0 to 5 pass unchanged. The type matters only at the confirming step; the first call
    // ignores it.
    if (resetType > 5)
        resetType = 0;
    if (untrainingStep_ == 0)
    {
        kit_.EmitText("static_untrain_text", kOperationTheatre);
        // The reset type controls take the place of the untrain button, so the player picks a type
        // before the next call.
        kit_.EmitFlag("static_cost_visible", true);
        kit_.EmitFlag("button_resettypes_visible", true);
        kit_.EmitFlag("button_untrain_visible", false);
        untrainingStep_ = 1;
        return;
    }
    if (untrainingStep_ != 1)
        return;
    // The index stays within the five questions. Type 2 asks about the control skills, while 0 and
    // 5 get the general question in entry 0.
    const wchar_t* question = resetType >= 1 && resetType <= 4 ? kQuestions[resetType] : kQuestions[0];
    // A refusal leaves untrainingStep_ at 1, so the player can choose a type again.
    if (!doctor::PlayerConfirms(question))
        return;
    // Computed from the current level, not from the text shown. Too few credits hide all three
    // controls with the step still at 1; InitUntraining brings the untrain button back.
    if (PlayerCredits < UntrainingPrice(PlayerCharacterLevel))
    {
        kit_.EmitText("static_untrain_text", WidenBytes(doctor::kCannotAfford).c_str());
        ShowUntrainingControls(false, false, false);
        return;
    }
    kit_.EmitText("static_untrain_text", WidenBytes(std::string(kAwake) + doctor::Epilogue(kVertigo, kForms)).c_str());
    host_.PlaySound(doctor::kOperationSound);
    // Moves past the step that sends, so repeated calls return early until InitUntraining starts
    // the dialogue over.
    untrainingStep_ = 2;
    ShowUntrainingControls(false, false, false);
    CSMresetsecondaryskills(static_cast<uint8_t>(resetType)).Send();
}
