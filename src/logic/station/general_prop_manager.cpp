/*
 * Runs the station's general page: ship repair, full service charges, the station's missions, and
 * the palace state with its influence rankings. Incoming data is stored in members and emitted at
 * once as named values or table rows, and OnInitGeneralProp emits part of that state again when
 * the page is set up. Player actions arrive as named slots and mostly end in a client message. A
 * frame step limited by the game clock keeps the repair, skin and service buttons in line with the
 * ship while it is docked. Table rows carry the index of their entry, which the mission slots use
 * to find it again.
 */
#include "logic/station/general_prop_manager.h"

#include "core/number_text.h"
#include "core/process_values.h"
#include "core/wide_text_rules.h"
#include "game/game_status.h"
#include "managers/missions_manager.h"
#include "managers/ships_manager.h"
#include "model/items/item.h"
#include "model/objects/husk.h"
#include "net/bufio.h"
#include "net/client_messages/character_messages.h"
#include "net/client_messages/connection_messages.h"
#include "net/client_messages/item_messages.h"
#include "net/client_messages/station_messages.h"
#include "net/server_globals.h"
#include "services/event_lines.h"
#include "services/message_box.h"
#include "visage/visage.h"

#include <glog/logging.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{

// The window reaches the methods through these names, and the constructor connects the frame
// signal to the last one by the same string. OnViewMission and OnContactAgent share one method.
#define GENERAL_PROP_MANAGER_SLOTS(SLOT)                                                                     \
    SLOT(OnInitGeneralProp, &GeneralPropManager::OnInitGeneralProp)                                        \
    SLOT(OnViewMission, &GeneralPropManager::OnContactAgent)                                               \
    SLOT(OnItemchangedMissionList, &GeneralPropManager::OnItemchangedMissionList)                          \
    SLOT(OnDblclkMission, &GeneralPropManager::OnDblclkMission)                                            \
    SLOT(OnFullService, &GeneralPropManager::OnFullService)                                                \
    SLOT(OnFullServiceBuy, &GeneralPropManager::OnFullServiceBuy)                                          \
    SLOT(OnRepairAll, &GeneralPropManager::OnRepairAll)                                                    \
    SLOT(OnViewShipSkins, &GeneralPropManager::OnViewShipSkins)                                            \
    SLOT(OnAutoRepair, &GeneralPropManager::OnAutoRepair)                                                  \
    SLOT(OnContactAgent, &GeneralPropManager::OnContactAgent)                                              \
    SLOT(GeneralPropManagerNewFrame, &GeneralPropManager::GeneralPropManagerNewFrame)
QVGUI_SLOT_TABLE(kGeneralSlots, GENERAL_PROP_MANAGER_SLOTS)

using enum qvgui::ValueKind;
// The kind has to match the call that emits the value: EmitText for Text, EmitFlag for Flag. The
// auto repair checkbox is a Text that carries "true" or "false". The two row signals are not
// listed here; the constructor registers them itself.
constexpr qvgui::BoundValueName kGeneralValues[] = {
    {"static_domstatus_text", Text},
    {"static_descrip_text", Text},
    {"image_bmdom_load", Text},
    {"button_full_service_visible", Flag},
    {"button_full_service_enabled", Flag},
    {"button_full_service_text", Text},
    {"button_full_service_tooltip", Text},
    {"button_repair_enabled", Flag},
    {"button_skins_enabled", Flag},
    {"button_repair_tooltip", Text},
    {"checkbox_auto_repair", Text},
    {"button_contact_enabled", Flag},
};

// Mission list row colours (ARGB) by mission type, and the grey of inactive and locked missions.
constexpr uint32_t kMissionTypeColours[] = {0xFF9B9B9B, 0xFFFFFFFF, 0xFF5BFF5B, 0xFFFF9BFF, 0xFFFF3737};
constexpr uint32_t kMissionGrey = 0xFF5A5A5A;
// The mark of a mission request the client makes on its own.
constexpr uint16_t kAutomaticMissionRequest = 0x200;
// Drones and fighters are repaired whole, at their plain value.
constexpr int32_t kDroneSubKind = 12;
constexpr int32_t kFighterSubKind = 33;

constexpr qvgui::WindowDeclaration kGeneralWindow{GeneralPropManager::kName, kGeneralSlots, kGeneralValues};

// Compares the whole text without regard to case: "TRUE" passes, while "1", "true " and an empty
// text do not. The cast is needed because tolower is undefined for negative char values.
bool IsTrueText(std::string_view text)
{
    constexpr std::string_view kTrue = "true";
    return std::equal(text.begin(), text.end(), kTrue.begin(), kTrue.end(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// Null when there is no player ship and also when the ship is not a Husk, so callers need a single
// test.
Husk* PlayerShip()
{
    return dynamic_cast<Husk*>(GetPlayerShip());
}

// The visage a skin put aside, else the current one.
Visage* UnskinnedVisage(const SpaceObject& ship)
{
    return ship.GetReplacedVisage() != nullptr ? ship.GetReplacedVisage() : ship.GetVisage();
}

// An item that counts and has lost hit points.
bool IsDamaged(const Item& item)
{
    // Durability 0 counts as damaged and a negative one does not. The test for a positive maximum
    // comes with it, so callers may divide by the maximum of an item that passes.
    return item.GuardsIntact() && item.m_maxDurability > 0 && item.m_durability >= 0 &&
           item.m_durability < item.m_maxDurability;
}

irr::core::stringw Wide(const std::string& text)
{
    return irr::core::stringw(WidenBytes(text).c_str());
}

// Such items skip the skill factor in RepairCost and get the "can't be partial repaired" note in
// the tooltip.
bool RepairedWhole(const Item& item)
{
    return item.m_type == kDroneSubKind || item.m_type == kFighterSubKind;
}

// The decimal number a row's data text starts with; 0 when it starts with none, -1 (no row) beyond 32 bits.
int32_t RowIndex(const irr::core::stringw& data)
{
    const std::string narrow(irr::core::stringc(data).c_str());
    const long long index = std::strtoll(narrow.c_str(), nullptr, 10);
    // Without the range test the cast could turn a huge number into a real row: 4294967296 would
    // become 0, the first mission. The -1 is refused by OpenStationMission.
    return index < INT32_MIN || index > INT32_MAX ? -1 : static_cast<int32_t>(index);
}

qvgui::QVGUITableCell Cell(const std::wstring& text, irr::video::SColor colour = irr::video::SColor(0xFFFFFFFF))
{
    qvgui::QVGUITableCell cell;
    cell.text = text.c_str();
    cell.color = colour;
    cell.sortValue = -1;
    return cell;
}

// One damaged item of the repair tooltip.
struct RepairEntry
{
    // The lost share of the hit points, above 0 and at most 1 for items that pass IsDamaged.
    double damaged = 0;
    std::wstring name;
    int64_t cost = 0;
    bool partial = true;
};

// Lists the worst damage first; items with equal damage keep their order on the ship. The list is
// taken by value because it is sorted here, and the total comes from the caller, which has already
// summed the costs.
std::wstring RepairTooltip(std::vector<RepairEntry> entries, int64_t total)
{
    if (entries.empty())
        return L"All your equipment is in perfect shape";
    std::stable_sort(entries.begin(), entries.end(),
                     [](const RepairEntry& a, const RepairEntry& b) { return a.damaged > b.damaged; });
    std::wstring text;
    for (const RepairEntry& entry : entries)
    {
        // The cast cuts the fraction, so a barely scratched item shows 99% and not 100%. An item
        // that lost 250 of 1000 hit points has damaged 0.25 and shows 75%.
        const auto intact = static_cast<int64_t>((1.0 - entry.damaged) * 100.0);
        text += std::to_wstring(intact) + L"%";
        // Pads the percentage to three digits: 5% gets two extra spaces, 75% gets one.
        if (intact < 10)
            text += L" ";
        if (intact < 100)
            text += L" ";
        text += L" " + entry.name + L" " + WidenBytes(FormatThousands(entry.cost)) +
                (entry.partial ? L" credits\n" : L" credits (can't be partial repaired)\n");
    }
    return text + L"Total repair cost:" + WidenBytes(FormatThousands(total)) + L" credits\n" +
           L"\nDouble click to repair all.";
}
} // namespace

const qvgui::WindowDeclaration& GeneralPropManager::Window()
{
    return kGeneralWindow;
}

GeneralPropManager::GeneralPropManager(qvgui::BindingRegistry& registry, GeneralPropHost& host)
    : registry_(registry), host_(host), kit_(registry, kGeneralWindow, this)
{
    // The row signals are members registered by address, so the destructor has to remove the same
    // two under the same names before they are destroyed.
    registry_.AddSignal({kName, std::string(kRankingRowsValue)}, &rankingRows_);
    registry_.AddSignal({kName, std::string(kMissionRowsValue)}, &missionRows_);
    registry.ConnectByName({"GameManager", "new_frame"}, {kName, "GeneralPropManagerNewFrame"}, true);
    // Starting from 0 lets the first frame step run as soon as the game clock has passed one
    // interval.
    lastTick_ = 0;
    Register();
}

GeneralPropManager::~GeneralPropManager()
{
    registry_.RemoveSignal({kName, std::string(kRankingRowsValue)}, &rankingRows_);
    registry_.RemoveSignal({kName, std::string(kMissionRowsValue)}, &missionRows_);
    // The handler is taken out only if the LogicManager still exists at this point.
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

bool GeneralPropManager::OnMessage(SCmessage& message, BufIn&)
{
    return OnOptionsReply(message);
}

// Takes the auto repair setting out of the server's options. The result is false whether or not
// the message was an options reply, so the caller cannot tell from it that the setting was read.
bool GeneralPropManager::OnOptionsReply(SCmessage& message)
{
    const auto* options = dynamic_cast<const SCMoptions*>(&message);
    if (options == nullptr)
        return false;
    const auto found = options->Options().find(kAutoRepairOption);
    // A missing option and an empty value both count as "false", so the checkbox always gets a
    // text.
    const std::string value = found == options->Options().end() || found->second.empty() ? "false" : found->second;
    autoRepair_ = IsTrueText(value);
    kit_.EmitText("checkbox_auto_repair", Wide(value));
    return false;
}

void GeneralPropManager::SetDescriptionText(const std::string& text)
{
    description_ = text;
    kit_.EmitText("static_descrip_text", Wide(text));
}

void GeneralPropManager::SetFullServiceVisible(bool visible)
{
    kit_.EmitFlag("button_full_service_visible", visible);
}

// The cost is value x skill factor x lost share x quantity, with the fraction cut off. For a value
// of 1000, skill level 5, 150 of 200 hit points left and a quantity of 2, that is 1000 x 1.2 x
// 0.25 x 2 = 600 credits. An intact item, or one without a positive maximum, costs 0.
int64_t GeneralPropManager::RepairCost(const Item& item)
{
    if (item.m_maxDurability <= 0 || item.m_durability >= item.m_maxDurability)
        return 0;
    // Widened before the subtraction, because a negative durability could push the difference past
    // 32 bits.
    const double damaged = static_cast<double>(int64_t{item.m_maxDurability} - item.m_durability) /
                           static_cast<double>(item.m_maxDurability);
    const double factor = RepairedWhole(item) ? 1.0 : 1.0 + 0.04 * GetSkillLevel(kNanotechPlatingSkill);
    // The repair value arrives with the item's durability; an item that has none yet costs nothing.
    const double value = static_cast<double>(std::max<int64_t>(0, item.m_durabilityInfo));
    return static_cast<int64_t>(value * factor * damaged * static_cast<double>(item.m_quantity));
}

// Collects the damaged items and asks the server to repair them. With confirm the player first
// sees the price and has to agree; without it the request goes out directly and an event line
// reports it.
void GeneralPropManager::RepairPlayerShip(bool confirm)
{
    Husk* ship = PlayerShip();
    if (ship == nullptr)
        return;
    std::vector<int32_t> ids;
    std::string firstName;
    int64_t total = 0;
    for (const std::unique_ptr<Item>& item : ship->Items())
    {
        if (!IsDamaged(*item))
            continue;
        // Only the first name is kept, since the question names an item only when it is the single
        // one; otherwise it gives the count.
        if (ids.empty())
            firstName = item->GetName();
        ids.push_back(item->m_itemId);
        if (confirm)
            total += RepairCost(*item);
    }
    const bool docked = GetDockedBase() != nullptr;
    // The doubled price matches the warning added to the question below. It serves the question
    // only: the request carries the item ids and no price.
    if (!docked)
        total *= 2;
    if (confirm)
    {
        const std::wstring what =
            ids.size() > 1 ? L"those " + std::to_wstring(ids.size()) + L" items" : WidenBytes(firstName);
        std::wstring text = L"Repairing " + what + L" will cost " + WidenBytes(FormatThousands(total)) +
                            L" credits.\nDo you wish to proceed?";
        if (!docked)
            text += L"\nP.S. Undocked repair cost twice as much and will paralyze your ship for 10 seconds";
        // The ids and the total were gathered before the box opened, so a Yes repairs the items
        // the question was about, even if others are damaged while it is open.
        const int32_t answer = ShowMessageBox({.text = text,
                                               .caption = L"Repairing " + what + L" using Credits",
                                               .buttons = kMessageBoxYes | kMessageBoxNo});
        // Credits are spent on an explicit Yes only: a box closed another way repairs nothing.
        if (answer != kMessageBoxAnsweredYes)
            return;
        // The box ran the main loop: the ship may have gone meanwhile.
        if (PlayerShip() != ship)
            return;
    }
    CSMrepairitems(-1, ship->m_id, 0, std::move(ids)).Send();
    if (!confirm)
        PostEventMessage(L"Auto Repair triggered.");
}

void GeneralPropManager::OnRepairAll()
{
    RepairPlayerShip(true);
}

// Turns the full service button into a buy button, enabled only while there are space points to
// spend. OnFullService makes the same choice by testing for zero charges.
void GeneralPropManager::ShowBuyService()
{
    kit_.EmitFlag("button_full_service_enabled", spacePoints_ > 0);
    kit_.EmitText("button_full_service_text", L"Buy Service");
    kit_.EmitText("button_full_service_tooltip",
                  Wide("Buy 10 Full Service charges for 1 SP. (" + std::to_string(spacePoints_) + " SP available)"));
}

// Stores the new state and picks the button's role: zero charges show the offer to buy, any other
// number shows the service with its count. Availability does not change the texts; it decides
// whether the frame step may enable the button and whether a click sends anything.
void GeneralPropManager::SetFullServiceStatus(bool available, uint32_t charges)
{
    fullServiceAvailable_ = available;
    fullServiceCharges_ = charges;
    if (charges == 0)
    {
        ShowBuyService();
        return;
    }
    // The frame step sets the real state within its interval.
    kit_.EmitFlag("button_full_service_enabled", false);
    kit_.EmitText("button_full_service_text", Wide("Full Service (" + std::to_string(charges) + ")"));
    kit_.EmitText("button_full_service_tooltip",
                  L"Use full service to refill shield, energy and to completely repair ship.");
}

void GeneralPropManager::ReadMissionList(int16_t count, BufIn& in)
{
    // The locked byte is present only when the server has this feature. Reading it without the
    // feature, or skipping it with the feature, would shift every entry that follows.
    const bool withLocked = (ServerFeaturesHigh.load(std::memory_order_relaxed) & kMissionLockedFeature) != 0;
    // Read into a temporary: a list cut inside an entry fails as a whole and the held list stays.
    std::vector<StationMission> missions;
    // A count of zero or less reads nothing and leaves the held list empty.
    for (int32_t read = 0; read < count; ++read)
    {
        // Data that ends between two entries is accepted as a shorter list: if 5 are announced and
        // it ends after 3, those 3 are kept and a warning is logged.
        if (in.Remaining() == 0)
        {
            LOG(WARNING) << "SCMmissionlist corrupt.";
            break;
        }
        StationMission mission;
        mission.missionId = in.ReadInt16();
        mission.status = in.ReadUInt8();
        mission.name = in.ReadString();
        mission.secondText = in.ReadString();
        mission.type = in.ReadUInt8();
        // The flags byte may be absent at the end of the data; the mission then counts as having
        // no flags.
        mission.flags = in.Remaining() > 0 ? in.ReadUInt8() : 0;
        mission.locked = withLocked ? in.ReadUInt8() : 0;
        missions.push_back(std::move(mission));
    }
    stationMissions_ = std::move(missions);
    FillStationMissionTable();
}

// Builds the rows from the held missions and may also send a request: while exactly one mission is
// complete, each call asks for it, including the call from OnInitGeneralProp.
void GeneralPropManager::FillStationMissionTable()
{
    qvgui::QVGUITable::RowList rows;
    int completed = 0;
    int16_t completedId = 0;
    for (size_t i = 0; i < stationMissions_.size(); ++i)
    {
        const StationMission& mission = stationMissions_[i];
        const bool inactive = (mission.flags & kMissionFlagInactive) != 0;
        // The table has colours for types 0 to 4. The bound is tested before the lookup, so type 5
        // and above turn grey and do not read past its end.
        uint32_t colour = inactive || mission.type >= std::size(kMissionTypeColours) ? kMissionGrey
                                                                                       : kMissionTypeColours[mission.type];
        std::wstring status;
        // Locked wins over the status text and the type colour, so a locked mission that is
        // available still reads "Locked" in grey.
        if (mission.locked != 0)
        {
            colour = kMissionGrey;
            status = L"Locked";
        }
        else if (mission.status == kMissionAvailable)
            status = L"Available";
        else if (mission.status == kMissionComplete)
            status = L"Complete";
        else if (mission.status == kMissionInProgress)
            status = L"In Progress";
        else
            status = L"(invalid)";
        if (mission.status == kMissionComplete)
        {
            // The id is overwritten by each completed mission, which does no harm because it is
            // used only when the count is exactly 1.
            ++completed;
            completedId = mission.missionId;
        }
        const irr::video::SColor rowColour(colour);
        qvgui::QVGUITable::Row row(3);
        // The index into stationMissions_, which RowIndex reads back on selection and double
        // click. It refers to the held list and not to the row's place on screen.
        row.userData = std::to_wstring(i).c_str();
        row.addCell(Cell(status, rowColour));
        row.addCell(Cell(WidenBytes(mission.secondText), rowColour));
        row.addCell(Cell(WidenBytes(mission.name) + (inactive ? L" (Inactive)" : L""), rowColour));
        rows.push_back(std::move(row));
    }
    // A single completed mission is asked for at once, so that the player can turn it in.
    if (completed == 1)
        CSMopenmission(completedId, static_cast<int16_t>(kMissionGiverParts | kAutomaticMissionRequest)).Send();
    // Emitted even when there are no missions, so that an empty list clears the rows shown before.
    missionRows_.emit(rows);
    if (!stationMissions_.empty())
        kit_.EmitFlag("button_contact_enabled", true);
}

void GeneralPropManager::ClearStationMissions()
{
    qvgui::QVGUITable::RowList rows;
    missionRows_.emit(rows);
    kit_.EmitFlag("button_contact_enabled", false);
    stationMissions_.clear();
}

// Both the double click and the contact button end here, so the range test covers a row text
// without a usable number as well as a selection that lies beyond a newer, shorter list.
void GeneralPropManager::OpenStationMission(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= stationMissions_.size())
        return;
    CSMopenmission(stationMissions_[static_cast<size_t>(index)].missionId, kMissionGiverParts).Send();
}

void GeneralPropManager::OnItemchangedMissionList(const irr::core::stringw& data)
{
    selectedMission_ = RowIndex(data);
}

void GeneralPropManager::OnDblclkMission(const irr::core::stringw& data)
{
    OpenStationMission(RowIndex(data));
}

// Uses the row last reported by OnItemchangedMissionList, since the button itself passes no row.
void GeneralPropManager::OnContactAgent()
{
    OpenStationMission(selectedMission_);
}

// Number 3 gives "UI/Images/Station/dom/dom3.png". The emperor states and the influence rankings
// draw from the same set of pictures.
std::string GeneralPropManager::PalacePicture(int32_t number)
{
    return "UI/Images/Station/dom/dom" + std::to_string(number) + ".png";
}

// Keeps the state and its record so that OnInitGeneralProp can emit them again. The picture and
// status text are shared with the two ranking setters, so whichever was called last is what the
// page shows.
void GeneralPropManager::SetDomState(int32_t state, const DomState& record)
{
    domState_ = state;
    domRecord_ = record;
    kit_.EmitText("image_bmdom_load", Wide(PalacePicture(state)));
    const std::wstring name = WidenBytes(record.name);
    std::wstring text;
    switch (state)
    {
    case 0:
        text = L"The universe has not reached a level of civilzation necessary for an emperor to rule.";
        break;
    case 1:
        text = L"The universe has achieved a sufficient level of civilization to support an emperor.";
        break;
    case 2:
        text = name + L" on team " + WidenBytes(record.team) +
               L" has declared himself emperor of the universe. His palace rests in galaxy " +
               WidenBytes(record.galaxy) + L".";
        break;
    case 3:
        text = L"The Emperor " + name + L" has proved his dominance. He must now attend his coronation on Earth.";
        break;
    case 4:
        text = name + L" has been crowned emperor of the universe. Kneel before him!";
        break;
    // An unknown state clears the status text, although the picture with its number is still
    // requested.
    default:
        break;
    }
    kit_.EmitText("static_domstatus_text", text.c_str());
}

// Chooses picture and text from two facts. No holder gives picture 2 and the Midas text, whatever
// held says; a holder with held set gives 4, the palace won; a holder without it gives 3, the
// palace contested.
void GeneralPropManager::SetInfluenceRankings(const std::string& holder, bool held,
                                              const std::vector<InfluenceRanking>& rankings)
{
    palaceHolder_ = holder;
    palaceHeld_ = held;
    rankings_ = rankings;
    const std::wstring wideHolder = WidenBytes(holder);
    int32_t kind = 2;
    std::wstring text =
        L"Midas controls the Imperial Palace and dares anybody to challenge his influence for the throne.";
    if (!holder.empty() && held)
    {
        kind = 4;
        text = wideHolder + L" have won control of the Imperial Palace.";
    }
    else if (!holder.empty())
    {
        kind = 3;
        text = L"The Anatolians have become weary of the rule of " + wideHolder +
               L". Gain influence to usurp the Palace from them or they may try to continue their reign.";
    }
    kit_.EmitText("image_bmdom_load", Wide(PalacePicture(kind)));
    kit_.EmitText("static_domstatus_text", text.c_str());
    FillRankingsTable();
}

// The variant in which the caller supplies the picture number and the finished text; the holder
// stored by SetInfluenceRankings stays as it was.
void GeneralPropManager::SetInfluenceRankingsText(uint8_t picture, const std::string& text,
                                                  const std::vector<InfluenceRanking>& rankings)
{
    palacePicture_ = picture;
    palaceText_ = text;
    rankings_ = rankings;
    kit_.EmitText("image_bmdom_load", Wide(PalacePicture(picture)));
    kit_.EmitText("static_domstatus_text", Wide(text));
    FillRankingsTable();
}

// Rows appear in the order in which the rankings were handed over; nothing is sorted by rank or
// influence here.
void GeneralPropManager::FillRankingsTable()
{
    qvgui::QVGUITable::RowList rows;
    for (size_t i = 0; i < rankings_.size(); ++i)
    {
        const InfluenceRanking& ranking = rankings_[i];
        qvgui::QVGUITable::Row row(3);
        row.userData = std::to_wstring(i).c_str();
        row.addCell(Cell(WidenBytes(OrdinalSuffix(ranking.rank))));
        row.addCell(Cell(WidenBytes(ranking.name)));
        row.addCell(Cell(WidenBytes(FormatThousands(ranking.influence))));
        rows.push_back(std::move(row));
    }
    rankingRows_.emit(rows);
}

void GeneralPropManager::OnInitGeneralProp()
{
    SetDomState(domState_, domRecord_);
    qvgui::QVGUITable::RowList none;
    rankingRows_.emit(none);
    missionRows_.emit(none);
    // Has to come before the mission table is filled: filling it enables the button again when
    // there are missions, and the reverse order would leave it disabled beside a filled list.
    kit_.EmitFlag("button_contact_enabled", false);
    if (!stationMissions_.empty())
        FillStationMissionTable();
    if (fullServiceCharges_ == 0)
        ShowBuyService();
    SetFullServiceStatus(fullServiceAvailable_, fullServiceCharges_);
}

// One button with two roles. Without charges it asks whether to buy some, and the answer comes
// back through the OnFullServiceBuy slot named in the call; with charges it uses the service, or
// does nothing while the service is unavailable.
void GeneralPropManager::OnFullService()
{
    if (fullServiceCharges_ == 0)
    {
        const std::string intro =
            "Buy 10 full services for 1 SP? (" + std::to_string(spacePoints_) + " SP available)";
        host_.AskList(intro, "fullserviceclass", {"Answer"}, {{"Yes", {"Yes"}}, {"No", {"No"}}}, this,
                      "OnFullServiceBuy");
        return;
    }
    if (fullServiceAvailable_)
        CSMFullServiceUse().Send();
}

// The points are tested again because they may have changed while the question was open. The
// answer has to match the "Yes" offered by OnFullService exactly, including its case.
void GeneralPropManager::OnFullServiceBuy(const irr::core::stringw& answer)
{
    if (spacePoints_ > 0 && answer == L"Yes")
        CSMFullServiceBuy().Send();
}

// Asks for the skins of the visage the ship has beneath its current skin, so the request stays the
// same whichever skin is worn. The ship's id is left in ShipsManager, and without that manager
// nothing is sent.
void GeneralPropManager::OnViewShipSkins()
{
    managers::ShipsManager* ships = managers::ShipsManager::Find();
    if (ships == nullptr)
        return;
    SpaceObject* ship = GetPlayerShip();
    if (ship == nullptr)
        return;
    Visage* visage = UnskinnedVisage(*ship);
    if (visage == nullptr)
        return;
    ships->skinComparisonShipId = ship->m_id;
    CSMRequestSkins(ship->m_id, static_cast<int16_t>(visage->visageId)).Send();
    ships->skinShipId = ship->m_id;
}

// The new setting applies here at once, without waiting for the server; a later options reply
// overwrites it in OnOptionsReply.
void GeneralPropManager::OnAutoRepair(const irr::core::stringw& text)
{
    autoRepair_ = IsTrueText(std::string(irr::core::stringc(text).c_str()));
    CSMoptions(TextMap{{kAutoRepairOption, autoRepair_ ? "true" : "false"}}).Send();
}

void GeneralPropManager::GeneralPropManagerNewFrame()
{
    const int64_t now = GameClock;
    if (now - lastTick_ <= kFrameStepInterval)
        return;
    // Set before the docking test, so undocked frames are held to the interval too. After docking,
    // the buttons may therefore lag by up to one interval.
    lastTick_ = now;
    Husk* ship = PlayerShip();
    if (GetDockedBase() == nullptr || ship == nullptr)
        return;
    const Visage* visage = UnskinnedVisage(*ship);
    kit_.EmitFlag("button_skins_enabled", visage != nullptr && visage->skinsAvailable != 0);
    std::vector<RepairEntry> entries;
    int64_t total = 0;
    for (const std::unique_ptr<Item>& item : ship->Items())
    {
        if (!IsDamaged(*item))
            continue;
        RepairEntry entry;
        // The item has passed IsDamaged, so its durability lies between 0 and the maximum and the
        // subtraction needs no widening.
        entry.damaged = static_cast<double>(item->m_maxDurability - item->m_durability) /
                        static_cast<double>(item->m_maxDurability);
        entry.name = WidenBytes(item->GetName());
        entry.cost = RepairCost(*item);
        entry.partial = !RepairedWhole(*item);
        // This sum is not doubled as in RepairPlayerShip, because this point is reached only while
        // docked.
        total += entry.cost;
        entries.push_back(std::move(entry));
    }
    // Read before the list is moved into the tooltip call, after which its contents can no longer
    // be relied on.
    const bool damaged = !entries.empty();
    kit_.EmitText("button_repair_tooltip", RepairTooltip(std::move(entries), total).c_str());
    kit_.EmitFlag("button_repair_enabled", damaged);
    // Leaves the button as ShowBuyService or SetFullServiceStatus set it; going on would overwrite
    // the buy button's state, which depends on space points.
    if (fullServiceCharges_ == 0 || !fullServiceAvailable_)
        return;
    // The service is offered only if it has something to do: with shield and energy full and no
    // item damaged, the button stays disabled and no charge can be spent through it.
    kit_.EmitFlag("button_full_service_enabled",
                  ship->m_shield < ship->m_maxShield || ship->m_energy < ship->m_maxEnergy || damaged);
}
