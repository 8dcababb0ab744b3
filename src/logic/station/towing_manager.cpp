#include "logic/station/towing_manager.h"

#include "core/process_values.h"
#include "logic/station/station_page_text.h"
#include "messages/social/social_lists.h"
#include "net/bufio.h"
#include "net/client_messages/station_messages.h"

#include <iostream>

namespace
{

#define TOWING_MANAGER_SLOTS(SLOT)                                                                           \
    SLOT(ClearShips, &TowingManager::ClearShips)                                                           \
    SLOT(OnSetTowingActive, &TowingManager::OnSetTowingActive)                                             \
    SLOT(OnTowShip, &TowingManager::OnTowShip)
QVGUI_SLOT_TABLE(kTowingSlots, TOWING_MANAGER_SLOTS)

using enum qvgui::ValueKind;
constexpr qvgui::BoundValueName kTowingValues[] = {
    {"static_docstory_text", Text},
    {"static_docstory2_text", Text},
};

constexpr qvgui::WindowDeclaration kTowingWindow{TowingManager::kName, kTowingSlots, kTowingValues};

constexpr uint8_t kFirstFlag = 0x1;
constexpr uint8_t kSecondFlag = 0x2;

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
    if (dynamic_cast<SCMtowableships*>(&message) == nullptr)
        return false;
    const int32_t count = in.ReadInt32();
    // Emptied first, so that a list that fails to read leaves the table empty.
    qvgui::QVGUITable::RowList rows;
    shipRows_.emit(rows);
    bool first = true;
    bool second = false;
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t shipId = in.ReadInt32();
        const std::string firstText = in.ReadString();
        const std::string secondText = in.ReadString();
        // Older servers end the list with 8 bytes where the last entry's flags would be; the entry keeps the
        // flags before it.
        if (i == count - 1 && in.Remaining() == kOldTailBytes)
        {
            in.Skip(kOldTailBytes);
            std::cerr << "old SCMtowableships message sent.";
        }
        else
        {
            const uint8_t flags = in.ReadUInt8();
            first = (flags & kFirstFlag) != 0;
            second = (flags & kSecondFlag) != 0;
        }
        qvgui::QVGUITable::Row row;
        row.userData = std::to_wstring(shipId).c_str();
        for (const std::wstring& cell : {WidenBytes(firstText), WidenBytes(secondText), std::wstring(YesNo(first)),
                                         std::wstring(YesNo(second))})
            row.addCell(station_text::Cell(cell, station_text::kCellColour));
        rows.push_back(row);
    }
    shipRows_.emit(rows);
    return true;
}

void TowingManager::ClearShips()
{
    qvgui::QVGUITable::RowList none;
    shipRows_.emit(none);
}

void TowingManager::OnSetTowingActive()
{
    CSMgettowableships().Send();
    kit_.EmitText("static_docstory_text", ServiceText(CurrentGalaxyName).c_str());
    kit_.EmitText("static_docstory2_text", L"");
}

void TowingManager::OnTowShip(const irr::core::stringw& key)
{
    CSMtowships(station_text::LeadingInt32(key)).Send();
    CSMgettowableships().Send();
}
