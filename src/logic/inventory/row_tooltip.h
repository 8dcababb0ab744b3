// The floating item tooltip an item table shows for the row under the mouse. It is made on the first hover
// and kept; once the player has focused it or moved it away, the next hover lets it go (the tooltip manager
// keeps it as an ordinary tooltip) and makes a new one.
#pragma once

#include "logic/inventory/inventory_host.h"

#include <irrString.h>

#include <cstdint>
#include <functional>

namespace irr::gui
{
class IGUIElement;
}

// A row key as an item id: an empty key is -1, a key that is no number 0 (which names no item).
int32_t RowKeyId(const irr::core::stringw& key);

// The placement list of a new row tooltip of a window in the dialog: beside the element's edge nearest the
// mouse (none: no such places) or the station's items page, close to the dialog, clear of the other item
// tooltips, the action bar and the chat.
void PlaceNewRowTooltip(FloatingTooltip& tooltip, irr::gui::IGUIElement* nearElement, const wchar_t* dialog);

class RowTooltip
{
public:
    struct Options
    {
        // Gives a new tooltip its placement list.
        std::function<void(FloatingTooltip&)> placeNew;
        // The dialog each shown row puts the tooltip beside; none keeps the list it was made with.
        const wchar_t* besideDialog = nullptr;
        // A held tooltip is placed again also while its window shows.
        bool placeWhileShown = false;
        // The item of a row key when the window holds the item itself (a trade offer): the tooltip shows a
        // copy of it. Without one, or when it answers none, the tooltip finds the item by its id.
        std::function<const Item*(int32_t itemId)> heldItem;
    };

    RowTooltip(InventoryHost& host, Options options);
    ~RowTooltip();
    RowTooltip(const RowTooltip&) = delete;
    RowTooltip& operator=(const RowTooltip&) = delete;

    // The table's row handlers, for the item in the container: the pointer rested on a row (fades in) or
    // moved over rows (only while the tooltip shows). A key below 0 hides it; nothing while a context menu
    // has the focus.
    void OnRowPaused(const irr::core::stringw& key, int32_t containerId);
    void OnRowHovered(const irr::core::stringw& key, int32_t containerId);

    // The held tooltip pointed at the item (ids below 0 change nothing), or a new one; none without the
    // tooltip manager.
    FloatingTooltip* Take(int32_t itemId, int32_t containerId);
    FloatingTooltip* Current() const { return tooltip_; }
    // Hands the held tooltip to the caller, who releases it.
    FloatingTooltip* Detach();
    void Release();

private:
    bool ShowRow(const irr::core::stringw& key, int32_t containerId);

    InventoryHost& host_;
    Options options_;
    FloatingTooltip* tooltip_ = nullptr;
};
