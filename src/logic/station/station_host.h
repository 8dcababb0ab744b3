// What the station windows need of the application: their dialogs, the other windows they close and the
// floating item tooltip. Tests put doubles here.
#pragma once

#include <cstdint>
#include <string>

class StationHost
{
public:
    enum class TabRow
    {
        kSelected,
        // Without a dialog factory (no interface yet) nothing is selected.
        kNoDialogs,
        kNoWindow,
        kNoTabControl,
    };

    virtual ~StationHost() = default;
    // Whether the dialog factory knows the page (instance 1).
    virtual bool PageExists(const std::string& dialog) = 0;
    virtual void SetPageVisible(const std::string& dialog, bool visible) = 0;
    // Selects tab 0 of the station window's tab control.
    virtual TabRow SelectFirstTab() = 0;
    // The storage locker window exists (its tab can be offered).
    virtual bool StorageWindowExists() = 0;
    // Closes the ship inventory window when it was opened on request.
    virtual void CloseShipInventory() = 0;
};

// The trade page's needs beyond the station window's.
class TradeHost
{
public:
    virtual ~TradeHost() = default;
    // The floating tooltip of one item type beside the station window; shown again for another type.
    // False without the item tooltips (nothing shows then).
    virtual bool ShowItemTooltip(int16_t typeId) = 0;
    virtual void HideItemTooltip() = 0;
    // The string table's text of a caption id (the caption itself when the table has none).
    virtual std::wstring GetString(const std::string& id) = 0;
    // The mouse cursor in screen coordinates.
    virtual void CursorPosition(int32_t& x, int32_t& y) = 0;
    // Appends the link to the chat input line and gives the chat the focus.
    virtual void AppendToChatInput(const std::wstring& text) = 0;
    // Builds and shows the vendor price dialog.
    virtual void OpenVendorDialog() = 0;
    // The name of the skill set the player's skills are named from.
    virtual std::string SkillSetName() = 0;
    // The 128 x 128 texture "renderTargetTradeShip" where render targets exist; false where they do not.
    virtual bool CreateShipRenderTarget() = 0;
};
