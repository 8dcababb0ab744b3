/*
 * Server messages fill two maps, one of blueprints and one of construction projects, and those
 * maps are turned into table rows, a bonus line and one tooltip item. An arriving record only arms
 * a rebuild; a check on the main-thread queue re-posts itself until the delay has passed and then
 * sends the whole table. Clicks choose either a blueprint or a project, each choice clearing the
 * other, and UpdateTooltip derives the shown item from that choice. Orders go out as messages and
 * leave the maps alone, so the tables change when the server's messages are read.
 */
#include "logic/station/construction_manager.h"

#include "core/numeric_locale.h"
#include "core/process_values.h"
#include "core/task_pool.h"
#include "game/game_status.h"
#include "logic/station/station_page_text.h"
#include "managers/generic_entry_manager.h"
#include "model/items/dummy_items.h"
#include "model/items/item.h"
#include "net/bufio.h"
#include "net/client_messages/item_messages.h"
#include "net/client_messages/station_messages.h"

#include <glog/logging.h>

#include <cwctype>
#include <sstream>

namespace
{

// The count prompt is given "ConstructBlueprint" as a string by OnDblclkConstructBlueprints, so
// that entry and the string must be renamed together.
#define CONSTRUCTION_MANAGER_SLOTS(SLOT)                                                                     \
    SLOT(RequestConstructionInfo, &ConstructionManager::RequestConstructionInfo)                           \
    SLOT(OnPause, &ConstructionManager::OnPause)                                                           \
    SLOT(OnCancel, &ConstructionManager::OnCancel)                                                         \
    SLOT(UpdateBlueprintsList, &ConstructionManager::UpdateBlueprintsList)                                 \
    SLOT(BlueprintsSearchChanged, &ConstructionManager::BlueprintsSearchChanged)                           \
    SLOT(OnDblclkConstructBlueprints, &ConstructionManager::OnDblclkConstructBlueprints)                   \
    SLOT(OnClickConstructBlueprints, &ConstructionManager::OnClickConstructBlueprints)                     \
    SLOT(OnHoverConstructBlueprints, &ConstructionManager::OnHoverConstructBlueprints)                     \
    SLOT(OnClickConstruction, &ConstructionManager::OnClickConstruction)                                   \
    SLOT(OnHoverConstructItems, &ConstructionManager::OnHoverConstructItems)                               \
    SLOT(ConstructBlueprint, &ConstructionManager::ConstructBlueprint)
QVGUI_SLOT_TABLE(kConstructionSlots, CONSTRUCTION_MANAGER_SLOTS)

using enum qvgui::ValueKind;
// The two row lists are missing here because they carry rows rather than a text or a flag; the
// constructor adds them as signals of their own.
constexpr qvgui::BoundValueName kConstructionValues[] = {
    {"button_pause_text", Text},
    {"table_constructprojects_select", Text},
    {"table_constructprojects_text", Text},
    // Registered for the layout; never emitted.
    {"blueprints_search_text", Text},
    {"table_blueprints_select", Text},
    {"table_blueprints_text", Text},
    {"static_bonus_text", Text},
    {"static_bonus_visible", Flag},
};

constexpr qvgui::WindowDeclaration kConstructionWindow{ConstructionManager::kName, kConstructionSlots,
                                                       kConstructionValues};

// Sent as a table's text straight after its new rows, by both list updates.
constexpr const wchar_t* kReorder = L"rowOrdersReorder";
// Sent as a table's selection to clear it; -1 also stands for "none chosen" in the id members.
constexpr const wchar_t* kNoRow = L"-1";

// Works character by character, so the length stays the same. The search text and the blueprint
// names both pass through here, which makes the search ignore case.
std::wstring Upper(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return text;
}

// Digits are grouped by the user's numeric locale: 1500 becomes "1,500" where the comma separates
// thousands.
std::string Grouped(int64_t value)
{
    std::ostringstream text;
    text.imbue(UserNumericLocale());
    text << value;
    return text.str();
}

// Makes a client-side item and registers it in DummyItems, because the tooltip is given only an
// item id. Each insertion needs a matching Remove by m_itemId when the item is dropped; the
// destructor, ClearConstructions and RemoveProjectItem do that.
std::shared_ptr<Item> DisplayItem(int32_t itemId)
{
    auto item = std::make_shared<Item>();
    item->m_itemId = itemId;
    item->m_kind = ConstructionManager::kItemKind;
    item->m_typeId = ConstructionManager::kBlueprintItemType;
    item->m_ownDescription = 1;
    DummyItems::Instance().Insert(item);
    return item;
}

} // namespace

const qvgui::WindowDeclaration& ConstructionManager::Window()
{
    return kConstructionWindow;
}

// self_ holds a pointer to this manager and is never handed out as an owner: queued tasks take
// weak references to it, so they can tell whether the manager still lives.
ConstructionManager::ConstructionManager(qvgui::BindingRegistry& registry, ConstructionHost& host)
    : registry_(registry), host_(host), kit_(registry, kConstructionWindow, this),
      self_(std::make_shared<ConstructionManager*>(this))
{
    registry_.AddSignal({kName, kProjectRowsValue}, &projectRows_);
    registry_.AddSignal({kName, kBlueprintRowsValue}, &blueprintRows_);
}

ConstructionManager::~ConstructionManager()
{
    // Goes first, so that a rebuild check still in the queue finds nothing to lock and does
    // nothing.
    self_.reset();
    // The tooltip is let go before the items it may be showing are taken out of DummyItems.
    host_.ReleaseTooltip();
    shownItem_ = nullptr;
    for (const auto& [id, item] : constructionItems_)
        DummyItems::Instance().Remove(item->m_itemId);
    if (blueprintItem_ != nullptr)
        DummyItems::Instance().Remove(display_item_ids::kBlueprint);
    // The signals are members, so the registry has to forget their addresses before they are
    // destroyed.
    registry_.RemoveSignal({kName, kBlueprintRowsValue}, &blueprintRows_);
    registry_.RemoveSignal({kName, kProjectRowsValue}, &projectRows_);
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

// ---- Server messages ----

void ConstructionManager::ReadBlueprint(BufIn& in)
{
    const BlueprintInfo read = ReadBlueprintPayload(in);
    // A new record: its description is asked for again on the next click.
    blueprints_[read.id] = read;
    ScheduleRebuild(blueprintRebuild_);
    // The product's own item description is requested for each blueprint received, whether or not
    // its row is ever clicked.
    CSMgetitemdesc(read.productType).Send();
}

void ConstructionManager::ReadConstruction(BufIn& in)
{
    const ConstructionInfo read = ReadConstructionPayload(in);
    constructions_[read.id] = read;
    // A nameless project is stored all the same, but UpdateProjectsList leaves it out of the
    // table.
    if (read.name.empty())
        LOG(INFO) << "SOMETHING not right with new construction ::280";
    ScheduleRebuild(projectRebuild_);
}

void ConstructionManager::ReadConstructionStatus(BufIn& in)
{
    // The reader works on the project map itself, and its outcome decides what follows. An unknown
    // or nameless project ends here without a rebuild; a removed one also loses its display item;
    // removed and updated ones both schedule the table.
    const ConstructionStatusResult status = ReadConstructionStatusPayload(in, constructions_);
    switch (status.outcome)
    {
    case ConstructionStatusResult::kNotFound:
        LOG(WARNING) << "Construction not found: " << status.id << ".";
        return;
    case ConstructionStatusResult::kNameless:
        return;
    case ConstructionStatusResult::kRemoved:
        RemoveProjectItem(status.id);
        break;
    case ConstructionStatusResult::kUpdated:
        break;
    }
    ScheduleRebuild(projectRebuild_);
}

// The factor scales building time, so the bonus is its inverse less one, in percent and cut
// towards zero. 0.8 gives 1.25 - 1, or "+25%"; 2.0 gives 0.5 - 1, or "-50%"; 1.0 gives "+0%".
std::wstring ConstructionManager::SpeedBonusText(double factor)
{
    // Written as a negated test so that NaN, which fails every comparison, also yields the empty
    // text.
    if (!(factor > 0.0))
        return {};
    const auto n = static_cast<int32_t>((1.0 / factor - 1.0) * 100.0);
    const std::wstring sign = n < 0 ? L"-" : L"+";
    return L"Construction Speed Bonus: " + sign + std::to_wstring(n < 0 ? -static_cast<int64_t>(n) : n) + L"%";
}

void ConstructionManager::ReadBonusConstructionSpeed(double factor)
{
    const std::wstring text = SpeedBonusText(factor);
    kit_.EmitText("static_bonus_text", text.c_str());
    // An empty text hides the line, so a factor of 0 or less removes a bonus shown earlier.
    kit_.EmitFlag("static_bonus_visible", !text.empty());
}

std::string ConstructionManager::BlueprintDescription(const BlueprintInfo& blueprint, const std::string& materials,
                                                      std::string leading)
{
    // A leading text of one or two bytes is kept but gets no blank line after it.
    if (leading.size() > 2)
        leading += "\n\n";
    // The materials text must end with its own line break, as the next label is appended directly
    // to it. Metal and manhours are written even when 0, while workforce, cost and uses are left
    // out at 0. With metal 1500, no materials and 20 manhours, the text is "Initial Materials:",
    // "Metal: 1,500" and "Manhours: 20" on three lines.
    std::string text = leading + "Initial Materials:\r\nMetal: " + Grouped(blueprint.metal) + "\r\n" + materials;
    if (blueprint.maxWorkforce != 0)
        text += "Maximum workforce: " + Grouped(blueprint.maxWorkforce) + "\r\n";
    if (blueprint.initialCost != 0)
        text += "Initial Cost: " + Grouped(blueprint.initialCost) + "\r\n";
    text += "Manhours: " + Grouped(blueprint.manhours);
    if (blueprint.usesLeft != 0)
        text += "\r\nUses Left: " + Grouped(blueprint.usesLeft) + "\r\n";
    return text;
}

void ConstructionManager::ShowBlueprintDescription(const std::string& costText, int16_t blueprintId,
                                                   const std::string& leadingText)
{
    // An id not yet in the map gets a fresh record here, which is why the id is written as well.
    BlueprintInfo& blueprint = blueprints_[blueprintId];
    blueprint.id = blueprintId;
    blueprint.description = BlueprintDescription(blueprint, costText, leadingText);
    // The answer may come after the player has moved to another row; then the text is only stored
    // for the next click.
    if (blueprintId == shownBlueprint_)
        UpdateTooltip();
}

Item* ConstructionManager::FindConstructionItem(int32_t itemId)
{
    // The key is the construction's id, despite the parameter's name. The display item's own
    // m_itemId comes from NextProjectId and would not be found here.
    const auto found = constructionItems_.find(itemId);
    return found != constructionItems_.end() ? found->second.get() : nullptr;
}

void ConstructionManager::SetConstructionItemDescription(int32_t itemId, const std::string& description)
{
    // Display items exist only for projects that have been shown, so a description for any other
    // project is dropped. Nothing is redrawn here; ShowConstructionDescription does that.
    if (Item* item = FindConstructionItem(itemId))
        item->m_statsText = description;
}

// ---- Tables ----

void ConstructionManager::UpdateBlueprintsList()
{
    qvgui::QVGUITable::RowList rows;
    // The map yields rows in ascending id order, and the emitted list is always the full set that
    // passes the search.
    for (const auto& [id, blueprint] : blueprints_)
    {
        if (!searchText_.empty() && Upper(WidenBytes(blueprint.name)).find(searchText_) == std::wstring::npos)
            continue;
        qvgui::QVGUITable::Row row;
        // The id travels with the row as text and comes back to the click handlers, which parse it
        // with LeadingInt32.
        row.userData = std::to_wstring(id).c_str();
        row.addCell(station_text::Cell(std::to_wstring(blueprint.tech), station_text::kCellColour));
        row.addCell(station_text::Cell(WidenBytes(blueprint.name), station_text::kCellColour));
        // A count of 0 is no limit to display, so the cell gets a dash, and the description leaves
        // the line out too.
        row.addCell(station_text::Cell(blueprint.usesLeft == 0 ? L"-" : std::to_wstring(blueprint.usesLeft),
                                       station_text::kCellColour));
        rows.push_back(row);
    }
    blueprintRows_.emit(rows);
    kit_.EmitText("table_blueprints_text", kReorder);
}

void ConstructionManager::UpdateProjectsList()
{
    qvgui::QVGUITable::RowList rows;
    for (const auto& [id, project] : constructions_)
    {
        if (project.name.empty())
            continue;
        qvgui::QVGUITable::Row row;
        row.userData = std::to_wstring(id).c_str();
        // The selection is stored in the new rows themselves, so a rebuild does not lose the
        // chosen project.
        row.selected = selectedConstruction_ != -1 && selectedConstruction_ == id;
        row.addCell(station_text::Cell(std::to_wstring(project.number), station_text::kCellColour));
        row.addCell(station_text::Cell(WidenBytes(project.name), station_text::kCellColour));
        row.addCell(station_text::Cell(project.paused == 1 ? L"paused" : L"in progress", station_text::kCellColour));
        // Progress is a fraction shown as a whole percentage, cut rather than rounded: 0.756
        // appears as 75.
        row.addCell(station_text::Cell(std::to_wstring(static_cast<int64_t>(project.progress * 100.0)),
                                       station_text::kCellColour));
        rows.push_back(row);
    }
    // A status message can pause or resume the chosen project, so the button's caption is renewed
    // with the table.
    if (selectedConstruction_ != -1)
    {
        const auto selected = constructions_.find(selectedConstruction_);
        const bool paused = selected != constructions_.end() && selected->second.paused != 0;
        kit_.EmitText("button_pause_text", paused ? L"Resume" : L"Pause");
    }
    projectRows_.emit(rows);
    kit_.EmitText("table_constructprojects_text", kReorder);
}

void ConstructionManager::ScheduleRebuild(PendingRebuild& pending)
{
    // An armed rebuild keeps its first time, so a steady stream of messages cannot push it back.
    // With messages at 1000, 1040 and 1090, the table is due at 1100.
    if (pending.armed)
        return;
    pending.armed = true;
    pending.since = GameClock;
    if (GetGenericTaskManager() == nullptr)
    {
        // Without the task pool nothing would run it later.
        pending.since -= kRebuildDelayMs;
        RunDueRebuilds();
        return;
    }
    PostRebuildCheck();
}

void ConstructionManager::PostRebuildCheck()
{
    GenericTaskManager* pool = GetGenericTaskManager();
    // One queued check serves both tables; a second one would only repeat its work.
    if (rebuildCheckQueued_ || pool == nullptr)
        return;
    rebuildCheckQueued_ = true;
    const std::weak_ptr<ConstructionManager*> self = self_;
    pool->AddMainThreadTask(
        [self]
        {
            // The flag is cleared before the rebuilds run, since RunDueRebuilds may need to post
            // the next check.
            if (const auto alive = self.lock())
            {
                (*alive)->rebuildCheckQueued_ = false;
                (*alive)->RunDueRebuilds();
            }
        });
}

void ConstructionManager::RunDueRebuilds()
{
    // A clock that went back counts as due: the rebuild never waits forever.
    const auto due = [](const PendingRebuild& pending)
    { return pending.armed && (GameClock - pending.since >= kRebuildDelayMs || GameClock < pending.since); };
    if (due(blueprintRebuild_))
    {
        blueprintRebuild_.armed = false;
        UpdateBlueprintsList();
    }
    if (due(projectRebuild_))
    {
        projectRebuild_.armed = false;
        UpdateProjectsList();
    }
    // A table whose delay has not passed stays armed, and another check is posted for it. Without
    // this it would wait for the next message.
    if (blueprintRebuild_.armed || projectRebuild_.armed)
        PostRebuildCheck();
}

// ---- Clearing ----

void ConstructionManager::ClearBlueprints()
{
    // The empty table is sent at once rather than after the delay, so old rows do not linger.
    blueprints_.clear();
    UpdateBlueprintsList();
}

void ConstructionManager::ClearConstructions()
{
    constructions_.clear();
    for (const auto& [id, item] : constructionItems_)
    {
        // shownItem_ does not own its item, so it must be cleared before the map gives up what may
        // be the last reference.
        if (shownItem_ == item.get())
            shownItem_ = nullptr;
        DummyItems::Instance().Remove(item->m_itemId);
    }
    constructionItems_.clear();
    UpdateProjectsList();
}

void ConstructionManager::RemoveProjectItem(int32_t constructionId)
{
    const auto found = constructionItems_.find(constructionId);
    if (found == constructionItems_.end())
        return;
    // If the removed project is the one shown, its selection goes too; otherwise the next
    // UpdateTooltip would make a new display item for it and ask for its description again.
    if (shownItem_ == found->second.get())
    {
        shownItem_ = nullptr;
        selectedConstruction_ = -1;
    }
    DummyItems::Instance().Remove(found->second->m_itemId);
    constructionItems_.erase(found);
}

void ConstructionManager::ResetConstruction()
{
    host_.ReleaseTooltip();
    ClearBlueprints();
    ClearConstructions();
    kit_.EmitText("static_bonus_text", L"");
    kit_.EmitFlag("static_bonus_visible", false);
}

// ---- Tooltip ----

void ConstructionManager::UpdateTooltip()
{
    // Before the station window exists no item is made and no description requested; the choice
    // itself stays in the id members.
    if (!host_.StationWindowBuilt())
        return;
    if (shownBlueprint_ == -1 && selectedConstruction_ == -1)
        shownItem_ = nullptr;
    else if (shownBlueprint_ == -1)
    {
        // The lookup adds an empty slot for a new project. The item is made and its description
        // requested only then; later visits reuse both.
        std::shared_ptr<Item>& item = constructionItems_[selectedConstruction_];
        if (item == nullptr)
        {
            item = DisplayItem(display_item_ids::NextProjectId());
            item->m_name = constructions_[selectedConstruction_].name;
            CSMgetconstructiondesc(static_cast<uint32_t>(selectedConstruction_)).Send();
        }
        shownItem_ = item.get();
    }
    else
    {
        if (blueprintItem_ == nullptr)
            blueprintItem_ = DisplayItem(display_item_ids::kBlueprint);
        // One item serves all blueprints and is overwritten on each call, so its id stays the same
        // while its content changes. Until the server's description arrives, the text is just the
        // tech line.
        const BlueprintInfo& blueprint = blueprints_[shownBlueprint_];
        blueprintItem_->m_name = blueprint.name;
        blueprintItem_->m_techLevel = blueprint.tech;
        blueprintItem_->m_qualityTier = blueprint.qualityTier;
        blueprintItem_->m_statsText = "Tech:" + std::to_string(blueprint.tech) + "\n" + blueprint.description;
        shownItem_ = blueprintItem_.get();
    }
    if (shownItem_ != nullptr)
        host_.ShowTooltip(shownItem_->m_itemId);
    else
        host_.HideTooltip();
}

// ---- Named slots ----

void ConstructionManager::SendOrder(OrderCode code, int32_t id, int32_t count)
{
    // Pause and cancel pass a count of 0; only a build order uses it.
    CSMconstructionorder(static_cast<uint32_t>(dockedBaseId), code, id, count).Send();
}

void ConstructionManager::RequestConstructionInfo()
{
    CSMgetconstruction(static_cast<uint32_t>(dockedBaseId)).Send();
    selectedConstruction_ = -1;
}

void ConstructionManager::OnPause()
{
    // The button captioned "Resume" sends this same order, as there is no separate code for
    // resuming.
    SendOrder(kPause, selectedConstruction_, 0);
}

void ConstructionManager::OnCancel()
{
    SendOrder(kCancel, selectedConstruction_, 0);
}

void ConstructionManager::BlueprintsSearchChanged(const irr::core::stringw& text)
{
    std::wstring search = Upper(std::wstring(text.c_str(), text.size()));
    // Compared after upper-casing, so changing "iron" to "Iron" rebuilds nothing.
    if (search == searchText_)
        return;
    searchText_ = std::move(search);
    UpdateBlueprintsList();
}

void ConstructionManager::DropProjectSelection()
{
    if (selectedConstruction_ == -1)
        return;
    // Clearing the table's selection can call the click handler back. The flag makes the handlers
    // return at once, so the "-1" is not taken for a row.
    selecting_ = true;
    selectedConstruction_ = -1;
    UpdateTooltip();
    kit_.EmitText("table_constructprojects_select", kNoRow);
    selecting_ = false;
}

void ConstructionManager::OnClickConstructBlueprints(const irr::core::stringw& data)
{
    if (selecting_)
        return;
    DropProjectSelection();
    const auto id = static_cast<int16_t>(station_text::LeadingInt32(data));
    // The description is requested only while none is stored, so clicking a described blueprint
    // again sends nothing.
    if (blueprints_[id].description.empty())
        CSMgetblueprintdesc(static_cast<uint16_t>(id)).Send();
    blueprints_[id].id = id;
    shownBlueprint_ = id;
    UpdateTooltip();
}

void ConstructionManager::OnClickConstruction(const irr::core::stringw& data)
{
    if (selecting_)
        return;
    // Mirrors DropProjectSelection for the other table: the blueprint choice is cleared first,
    // under the same flag, because UpdateTooltip prefers a blueprint when one is set.
    if (shownBlueprint_ != -1)
    {
        selecting_ = true;
        shownBlueprint_ = -1;
        UpdateTooltip();
        kit_.EmitText("table_blueprints_select", kNoRow);
        selecting_ = false;
    }
    const int32_t id = station_text::LeadingInt32(data);
    kit_.EmitText("button_pause_text", constructions_[id].paused != 0 ? L"Resume" : L"Pause");
    selectedConstruction_ = id;
    UpdateTooltip();
}

void ConstructionManager::OnDblclkConstructBlueprints(const irr::core::stringw& data)
{
    if (selecting_)
        return;
    // A clock that went back counts as too early.
    if (doubleClicked_ && (GameClock < lastDoubleClick_ || GameClock - lastDoubleClick_ < kDoubleClickGapMs))
        return;
    doubleClicked_ = true;
    lastDoubleClick_ = GameClock;
    DropProjectSelection();
    const auto id = static_cast<int16_t>(station_text::LeadingInt32(data));
    shownBlueprint_ = id;
    // Kept apart from shownBlueprint_, so that clicking another row while the prompt is open does
    // not change what gets built.
    blueprintToBuild_ = id;
    UpdateTooltip();
    if (managers::GenericEntryManager* prompts = managers::GenericEntryManager::Find())
        prompts->OpenEntry(L"How many to build?", L"1", this, "ConstructBlueprint", 1, 270);
}

void ConstructionManager::ConstructBlueprint(const irr::core::stringw& count)
{
    SendOrder(kBuild, blueprintToBuild_, station_text::LeadingInt32(count));
}
