/*
 * Runs the towing page: it asks the server which ships can be towed, turns the reply into table
 * rows and orders the tow of the row the player picks. OnSetTowingActive sends the request, and
 * the reply comes in later through OnTowableShipsReply, which publishes the rows on a signal. Each
 * row carries its ship id as text, and OnTowShip reads the id back from such a key.
 */
#include "logic/station/towing_manager.h"

#include "core/process_values.h"
#include "logic/station/station_page_text.h"
#include "messages/social/social_lists.h"
#include "messages/station/station_page_payloads.h"
#include "net/bufio.h"
#include "net/client_messages/station_messages.h"


namespace
{

#define TOWING_MANAGER_SLOTS(SLOT)                                                                           \
    SLOT(ClearShips, &TowingManager::ClearShips)                                                           \
    SLOT(OnSetTowingActive, &TowingManager::OnSetTowingActive)                                             \
    SLOT(OnTowShip, &TowingManager::OnTowShip)
QVGUI_SLOT_TABLE(kTowingSlots, TOWING_MANAGER_SLOTS)

using enum qvgui::ValueKind;
// The table rows are not listed here because they travel on a signal of their own, not through the
// kit.
constexpr qvgui::BoundValueName kTowingValues[] = {
    {"static_docstory_text", Text},
    {"static_docstory2_text", Text},
};

constexpr qvgui::WindowDeclaration kTowingWindow{TowingManager::kName, kTowingSlots, kTowingValues};

const wchar_t* YesNo(bool flag)
{
    return flag ? L"yes" : L"no";
}

} // namespace

const qvgui::WindowDeclaration& TowingManager::Window()
{
    return kTowingWindow;
}

TowingManager::TowingManager(qvgui::BindingRegistry& registry) : registry_(registry), kit_(registry, kTowingWindow, this)
{
    // The registry holds a pointer to a member, so the destructor has to remove it under the same
    // name before the member is gone.
    registry_.AddSignal({kName, kShipRowsValue}, &shipRows_);
    Register();
}

TowingManager::~TowingManager()
{
    registry_.RemoveSignal({kName, kShipRowsValue}, &shipRows_);
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

std::wstring TowingManager::ServiceText(const std::string& galaxy)
{
    const std::wstring name = WidenBytes(galaxy);
    return L"Trans-Galactic Towing Services Ltd.\n\nWelcome to " + name +
           L" local branch of Trans-Galactic Towing Services Ltd. We pride ourselves in offering the same great "
           L"quality of service anywhere in the universe and this station is no different! To have a ship or drone "
           L"towed here, simply double click it. No fee will be charged for this service.\n\n"
           L"Any damage to the contents of a ship caused by distance from " +
           name +
           L" is not the fault of Trans-Galactic Towing Services. The universal ship insurance \"ship-care\" "
           L"offered to any registered pilot covers any cost of repair to your ship's equipment for recovery from "
           L"arenas.";
}

bool TowingManager::OnTowableShipsReply(SCmessage& message, BufIn& in)
{
    // The type is tested before anything is read, so the buffer of any other message stays
    // untouched.
    if (dynamic_cast<SCMtowableships*>(&message) == nullptr)
        return false;
    // Emptied once the count is read, so that a list that fails to read leaves the table empty.
    qvgui::QVGUITable::RowList rows;
    for (const TowableShip& ship : ReadTowableShips(in, [this] { ClearShips(); }))
    {
        qvgui::QVGUITable::Row row;
        // Ship 1234 gets the text "1234", the form OnTowShip turns back into a number.
        row.userData = std::to_wstring(ship.shipId).c_str();
        for (const std::wstring& cell : {WidenBytes(ship.firstText), WidenBytes(ship.secondText),
                                         std::wstring(YesNo(ship.firstFlag)), std::wstring(YesNo(ship.secondFlag))})
            row.addCell(station_text::Cell(cell, station_text::kCellColour));
        rows.push_back(row);
    }
    shipRows_.emit(rows);
    return true;
}

void TowingManager::ClearShips()
{
    // The signal takes a non-const reference, so the empty list needs a name and cannot be a
    // temporary.
    qvgui::QVGUITable::RowList none;
    shipRows_.emit(none);
}

void TowingManager::OnSetTowingActive()
{
    // The reply comes later, so the page shows its text at once while the table waits.
    CSMgettowableships().Send();
    kit_.EmitText("static_docstory_text", ServiceText(CurrentGalaxyName).c_str());
    kit_.EmitText("static_docstory2_text", L"");
}

void TowingManager::OnTowShip(const irr::core::stringw& key)
{
    // The tow goes out before the new list request, so that the list can already take the order
    // into account.
    CSMtowships(station_text::LeadingInt32(key)).Send();
    CSMgettowableships().Send();
}
