// What the ship inventory windows need of the client application: the dialog factory and GUI (none without
// them), the width of a header text, the Shift key, the quantity prompt and the floating item tooltips. The
// client's host reaches them through WindowHooks and the HUD (inventory_window.cpp); tests put a double here.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class Item;
namespace irr::gui
{
class IGUIElement;
}
namespace itemtooltip
{
class PlacementList;
}
namespace qvgui
{
class QVGUIEnvironment;
class QVGUIFactory;
} // namespace qvgui

// A quantity prompt on the upper overlay layer: the entered value from minimum to maximum, with its unit,
// question and the confirm button's caption (the cancel button reads "Cancel").
struct QuantityPromptRequest
{
    std::wstring question;
    std::wstring confirmCaption;
    int64_t initial = 1;
    int64_t minimum = 0;
    int64_t maximum = 1;
    int32_t style = 7;
    std::wstring unit = L"items";
};

// One floating item tooltip that a window shows for the row under the mouse or as item info.
class FloatingTooltip
{
public:
    virtual ~FloatingTooltip() = default;
    virtual void SetItem(int32_t itemId) = 0;
    // Shows a copy of the item, for an item the tooltip could not find by its id (one a trade partner
    // offers); pointing it at another id forgets the copy.
    virtual void SetItemCopy(const Item& item) = 0;
    virtual void SetContainer(int32_t containerId) = 0;
    // Shown with a fade mode (0 none, 1 fade-in over 100 ms); hidden fades out over 150 ms.
    virtual void Show(int32_t fadeMode) = 0;
    virtual void Hide() = 0;
    virtual bool WindowVisible() const = 0;
    // The player moved it more than 25 px from where it was placed, or focused it since.
    virtual bool MovedAway() const = 0;
    virtual bool FocusedSincePlacement() const = 0;
    // Kept open through the fade-out of all tooltips.
    virtual void SetKeptOpen(bool kept) = 0;
    // Its placement list, which the caller empties and refills; then it is placed at its current size.
    virtual itemtooltip::PlacementList& Placement() = 0;
    virtual void PlaceAtCurrentSize() = 0;
    // The window's element, for directives that prefer to stay close to it.
    virtual irr::gui::IGUIElement* Element() = 0;
};

// The item tooltip manager's part the inventory windows use; its tooltips live until it closes them.
class ItemTooltips
{
public:
    virtual ~ItemTooltips() = default;
    // A new tooltip for the item in the container (no default placement); the manager keeps it.
    virtual FloatingTooltip* CreateTooltip(int32_t itemId, int32_t containerId) = 0;
    // A new tooltip placed by the tooltips' default placement and shown; the manager keeps it.
    virtual FloatingTooltip* CreatePlacedTooltip(int32_t itemId, int32_t containerId) = 0;
    // The window no longer holds it: the manager keeps it alive until it closes.
    virtual void Release(FloatingTooltip* tooltip) = 0;
};

class InventoryHost
{
public:
    virtual ~InventoryHost() = default;
    virtual qvgui::QVGUIFactory* Dialogs() = 0;
    virtual qvgui::QVGUIEnvironment* Gui() = 0;
    // The width in pixels of a header text in the skin's header font.
    virtual int32_t HeaderTextWidth(const std::wstring& text) = 0;
    virtual bool ShiftHeld() = 0;
    // Opens the quantity prompt; done is called once when it closes (confirmed, and the value). False when
    // no prompt could open (done is never called then).
    virtual bool OpenQuantityPrompt(const QuantityPromptRequest& request,
                                    std::function<void(bool confirmed, int64_t value)> done) = 0;
    // The item tooltip manager; none while it does not exist.
    virtual ItemTooltips* Tooltips() = 0;
    // Whether the focused GUI element is a context menu.
    virtual bool ContextMenuFocused() = 0;
    // Gives the GUI's focus to the element (the ships table after a drop on it).
    virtual void Focus(irr::gui::IGUIElement* element) = 0;
    // Appends the text to the chat's input line and opens it unless the chat has the focus already.
    virtual void ShareToChat(const std::wstring& text) = 0;
};
