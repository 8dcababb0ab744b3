// The station window's Towing page ("towingDialog"): the towing service's text and the player's ships and
// drones elsewhere that can be towed here. The list is the server's reply, which the page reads itself; a
// double-click on a row orders the tow and asks for the list again.
#pragma once

#include "gui/toolkit/window_kit.h"
#include "gui/widgets/qvgui_table.h"
#include "net/listener_registry.h"
#include "services/logic_manager.h"

#include <irrString.h>

#include <string>

class TowingManager final : public MsgNotifyReq, public ILogicHandler
{
public:
    static constexpr const char* kName = "TowingManager";
    static constexpr const char* kDialog = "towingDialog";
    static constexpr const char* kShipRowsValue = "table_shipstowing_all";

    static const qvgui::WindowDeclaration& Window();
    // The service's presentation for the galaxy the player is in.
    static std::wstring ServiceText(const std::string& galaxy);

    explicit TowingManager(qvgui::BindingRegistry& registry);
    ~TowingManager() override;
    TowingManager(const TowingManager&) = delete;
    TowingManager& operator=(const TowingManager&) = delete;

    bool OnMessage(SCmessage& message, BufIn& in) override { return OnTowableShipsReply(message, in); }
    // Reads the towable ships' reply into the table; false for any other message.
    bool OnTowableShipsReply(SCmessage& message, BufIn& in);

    // Named slots.
    void ClearShips();
    void OnSetTowingActive();
    void OnTowShip(const irr::core::stringw& key);

private:
    qvgui::BindingRegistry& registry_;
    qvgui::WindowKit kit_;
    sigslot::signal1<qvgui::QVGUITable::RowList&> shipRows_;
};
