/*
 * Shows the transwarp destinations as a coloured table and carries a jump from row click to server
 * request. UpdateDestinationTable writes each galaxy's id into its row; the click slots parse an
 * id from their text into selected_, which Warp later reads. Warp looks the galaxy up afresh,
 * checks it against the reach set by SetJump, asks the player and only then sends the request.
 */
#include "logic/ship/transwarp_manager.h"

#include "core/wide_text_rules.h"
#include "net/client_messages/flight_messages.h"
#include "services/event_lines.h"
#include "services/message_box.h"

#include <cwchar>

namespace
{

#define TRANSWARP_MANAGER_SLOTS(SLOT)                                                                        \
    SLOT(OnClickList, &TranswarpManager::OnClickList)                                                      \
    SLOT(OnDblclkWarp, &TranswarpManager::OnDblclkWarp)                                                    \
    SLOT(OnWarp, &TranswarpManager::OnWarp)                                                                \
    SLOT(OnTranswarpCancel, &TranswarpManager::OnTranswarpCancel)                                          \
    SLOT(OnRightClickWarp, &TranswarpManager::OnRightClickWarp)                                            \
    SLOT(OnMiddleClickWarp, &TranswarpManager::OnMiddleClickWarp)                                          \
    SLOT(UpdateDestinationTable, &TranswarpManager::UpdateDestinationTable)
QVGUI_SLOT_TABLE(kTranswarpSlots, TRANSWARP_MANAGER_SLOTS)

using enum qvgui::ValueKind;
constexpr qvgui::BoundValueName kTranswarpValues[] = {
    // Registered for the layout; the manager never emits them.
    {"table_destination_text", Text},
    {"dialog_transwarp_visible", Flag},
};

constexpr qvgui::WindowDeclaration kTranswarpWindow{TranswarpManager::kName, kTranswarpSlots, kTranswarpValues};

// Leading blanks, an optional sign, digits; 0 without digits.
int32_t RowNumber(const irr::core::stringw& data)
{
    return static_cast<int32_t>(std::wcstol(data.c_str(), nullptr, 10));
}

qvgui::QVGUITableCell Cell(const std::wstring& text, uint32_t colour)
{
    qvgui::QVGUITableCell cell;
    cell.text = text.c_str();
    cell.color = irr::video::SColor(colour);
    return cell;
}

} // namespace

const qvgui::WindowDeclaration& TranswarpManager::Window()
{
    return kTranswarpWindow;
}

TranswarpManager::TranswarpManager(qvgui::BindingRegistry& registry, TranswarpHost& host)
    : registry_(registry), host_(host), kit_(registry, kTranswarpWindow, this)
{
    // The rows travel on a signal of their own, apart from kTranswarpValues, so the destructor has
    // to remove it under the same name and address.
    registry.AddSignal({kName, std::string(kTableValue)}, &table_);
}

TranswarpManager::~TranswarpManager()
{
    registry_.RemoveSignal({kName, std::string(kTableValue)}, &table_);
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

void TranswarpManager::SetJump(int32_t jumpNumber, int32_t reach)
{
    // jumpNumber is only kept to be sent back with the jump request; reach is the largest jump
    // count Warp accepts.
    echoValue_ = jumpNumber;
    maxJumps_ = reach;
}

void TranswarpManager::OnLogicEvent(int32_t event)
{
    if (event == kLogicEventServerGreeting && host_.ServerSendsDestinationUpdates())
        CSMTranswarpUpdate().Send();
}

void TranswarpManager::UpdateDestinationTable()
{
    qvgui::QVGUITable::RowList rows;
    for (int32_t id : destinations_)
    {
        const TranswarpHost::Galaxy galaxy = host_.Describe(id);
        // With a reach of 3, a known galaxy 3 jumps away is reachable, while 4 or -1 jumps turns
        // it grey. The colour does not block the row: Warp makes its own range tests.
        const bool grey = galaxy.jumps < 0 || galaxy.jumps > maxJumps_ || !galaxy.known || galaxy.current;
        const uint32_t colour = grey ? kUnreachableColour : kReachableColour;
        qvgui::QVGUITable::Row row(3);
        // The id is stored as decimal text, the form RowNumber reads.
        row.userData = std::to_wstring(id).c_str();
        row.addCell(Cell(galaxy.known ? WidenBytes(galaxy.name) : L"Unexplored Beacon", colour));
        // A negative count means no known route and shows "unexplored"; 2 shows "(2)".
        row.addCell(Cell(galaxy.jumps < 0 ? L"unexplored" : L"(" + std::to_wstring(galaxy.jumps) + L")", colour));
        row.addCell(Cell(galaxy.known ? galaxy.region : L" ", colour));
        rows.push_back(std::move(row));
    }
    // Emitted even without destinations, so an emptied list also clears the table.
    table_.emit(rows);
}

void TranswarpManager::Warp()
{
    const TranswarpHost::Galaxy galaxy = host_.Describe(selected_);
    // With a reach of 3, 4 jumps stops here, 3 goes on to the question, and -1 passes this test to
    // be refused by the next.
    if (galaxy.jumps > maxJumps_)
    {
        // The format is wide but the name is a narrow string, hence %hs.
        PostEventWarning(L"Your warp device is incapable of traversing the distance needed to jump to %hs",
                         galaxy.name.c_str());
        return;
    }
    if (galaxy.jumps < 0)
    {
        PostEventWarning(L"Your warp device cannot attune to the beacon in %hs", galaxy.name.c_str());
        return;
    }
    // The box runs the main loop: a new list may arrive meanwhile, but the request answers the one confirmed.
    const int32_t destination = selected_;
    const int32_t echo = echoValue_;
    const int32_t answer = ShowMessageBox(
        {.text = L"You are about to transdimensionally jump to " + WidenBytes(galaxy.name) + L". Would you like to proceed?",
         .buttons = kMessageBoxYes | kMessageBoxNo});
    // Only an explicit Yes jumps: a box closed another way is no consent.
    if (answer == kMessageBoxAnsweredYes)
        CSMTranswarp(destination, echo).Send();
}

void TranswarpManager::OnClickList(const irr::core::stringw& data)
{
    selected_ = RowNumber(data);
}

void TranswarpManager::OnDblclkWarp(const irr::core::stringw& data)
{
    // Hidden before Warp, which blocks in its message box; the window stays hidden even if the
    // jump is refused or declined.
    host_.HideWindow();
    selected_ = RowNumber(data);
    Warp();
}

void TranswarpManager::OnWarp()
{
    // Uses the row last stored by any of the click slots.
    host_.HideWindow();
    Warp();
}

void TranswarpManager::OnTranswarpCancel()
{
    host_.HideWindow();
}

void TranswarpManager::OnRightClickWarp(const irr::core::stringw& data)
{
    // A right click moves the selection too, so a following OnWarp would go to this galaxy.
    selected_ = RowNumber(data);
    host_.ShowOnGalaxyMap(host_.Describe(selected_).name);
}

void TranswarpManager::OnMiddleClickWarp(const irr::core::stringw& data)
{
    selected_ = RowNumber(data);
    const TranswarpHost::Galaxy galaxy = host_.Describe(selected_);
    // An unknown galaxy hands over an empty name, which keeps its real one out of the chat.
    host_.InsertChatLink(galaxy.known ? galaxy.name : std::string());
}
