/*
 * Keeps the stored window layout and the dialogs on screen in step, in both directions.
 * InstallDialogLayout loads the file and gives the logic manager the actions that later place the
 * dialogs and save the layout. In between, DialogManagerSlots writes each valid move into that
 * same layout in memory, which is what the save action puts in the file. Placing also pins the
 * saved chat tabs and passes a galaxy map its rectangle.
 */
#include "chat/chat_window.h"
#include "hud/chat_tab_frame.h"
#include "app/dialog_placement.h"

#include "app/manager_table.h"
#include "core/utf8.h"
#include "gui/toolkit/qvgui_factory.h"
#include "maps/galaxy_map_base.h"
#include "hud/chat_tab_frame.h"

#include <IGUIElement.h>

#include <glog/logging.h>

#include <array>
#include <cstdint>
#include <cwchar>

namespace
{

// The chat tabs pinned when the layout was saved are pinned again, in list order, where they exist.
void PinSavedChatTabs(LogicManager& manager)
{
    qvgui::beta::chatelement::QVGUIChat* chat = qvgui::beta::chatelement::QVGUIChat::Current();
    if (chat == nullptr)
        return;
    // Works on a copy of the list, so the loop does not depend on the layout's own list staying
    // unchanged while tabs are pinned.
    const std::vector<std::wstring> names = manager.GetDialogLayout().pinnedChatTabs;
    for (const std::wstring& name : names)
        chat->frame()->pinTab(chat->frame()->findTab(name));
}

// A galaxy map's window takes the saved rectangle through the map, which gives it its size mode there.
void PlaceGalaxyMap(irr::gui::IGUIElement* dialog, const std::string& savedName, const irr::core::recti& placed)
{
    // Only the part before the first '|' is compared: "galaxyMapDialog|2" counts as
    // "galaxyMapDialog". A name without a bar is taken whole, because find then gives npos.
    const std::string name = savedName.substr(0, savedName.find('|'));
    const bool player = name == "galaxyMapDialog";
    if (!player && name != "slaveJumpGalaxyMapDialog")
        return;
    // The map is looked for as element 1 anywhere below the dialog; a missing element and one of
    // another type both end as null here.
    auto* map = dynamic_cast<qvgui::QVGUIGalaxyMapI*>(dialog->getElementFromId(1, true));
    if (map == nullptr)
        return;
    map->setModeRect(placed);
    if (player)
    {
        map->cancelPendingRelayout();
        map->GalaxyMapNewFrame();
    }
}

void PlaceBuiltDialogs(LogicManager& manager)
{
    // Comes before the factory check, so tabs are pinned even when there is no dialog factory.
    PinSavedChatTabs(manager);
    qvgui::QVGUIFactory* factory = GetDialogFactory();
    if (factory == nullptr)
        return;
    for (const auto& [name, rect] : manager.GetDialogLayout().dialogs)
        if (irr::gui::IGUIElement* dialog = factory->findDialog(irr::core::stringw(name.c_str())))
        {
            const irr::core::recti placed(rect.x1, rect.y1, rect.x2, rect.y2);
            dialog->setRelativePosition(placed);
            PlaceGalaxyMap(dialog, name, placed);
        }
}

QVGUI_SLOT_CONNECTOR(OnDialogMoved, DialogManagerSlots, &DialogManagerSlots::OnDialogMoved,
                     const irr::core::stringw&)
constexpr qvgui::NamedSlot kDialogManagerSlots[] = {qvgui::slotOf<OnDialogMovedC>()};

} // namespace

DialogManagerSlots::DialogManagerSlots(LogicManager& manager, qvgui::BindingRegistry& registry)
    : manager_(manager), registration_(registry, kDialogManagerSlots, kHolderName, this)
{
    if (!registration_.holderStored())
        LOG(ERROR) << "Another holder is registered as " << kHolderName << ": moved dialogs are not recorded";
}

void DialogManagerSlots::OnDialogMoved(const irr::core::stringw& text)
{
    // The name may hold '|' itself: the four numbers are the last four pieces.
    std::wstring rest(text.c_str());
    std::array<int32_t, 4> edges{};
    // Reads from the end: "a|b|10|20|110|220" fills edges[3] to edges[0] with 220, 110, 20 and 10
    // and leaves "a|b" in rest as the name.
    for (int i = 3; i >= 0; --i)
    {
        const std::size_t bar = rest.rfind(L'|');
        if (bar == std::wstring::npos)
            return;
        const std::wstring piece = rest.substr(bar + 1);
        wchar_t* end = nullptr;
        const long value = std::wcstol(piece.c_str(), &end, 10);
        // An empty piece needs its own test, since wcstol reads it as 0 and stops at the
        // terminator. Text after the number, as in "12x", or a value beyond 32 bits drops the
        // whole message.
        if (piece.empty() || *end != L'\0' || value < INT32_MIN || value > INT32_MAX)
            return;
        edges[i] = static_cast<int32_t>(value);
        rest.resize(bar);
    }
    const DialogRect rect{edges[0], edges[1], edges[2], edges[3]};
    // The layout is touched only after every check has passed. A rectangle needs positive width
    // and height: 10, 20, 10, 220 is dropped because left equals right.
    if (rest.empty() || rect.x1 >= rect.x2 || rect.y1 >= rect.y2)
        return;
    // Adds the dialog or overwrites its earlier rectangle, in memory only.
    manager_.GetDialogLayout().dialogs[WideToUtf8(rest)] = rect;
}

void InstallDialogLayout(LogicManager& manager, const std::string& path)
{
    if (!manager.GetDialogLayout().Load(path))
        LOG(INFO) << "No window layout in " << path << " yet";
    // The path is captured by value because the save action runs after this function has returned.
    manager.SetDialogLayoutActions(&PlaceBuiltDialogs,
                                   [path](LogicManager& saving)
                                   {
                                       if (!saving.GetDialogLayout().Save(path))
                                           LOG(WARNING) << "Could not write the window layout to " << path;
                                   });
}

irr::core::recti StoredDialogRectangle(const std::string& dialogName)
{
    LogicManager* manager = LogicManager::GetLogicManager();
    if (manager == nullptr)
        return qvgui::QVGUIFactory::kNoRectangle;
    const DialogRect rect = manager->GetStoredDialogRect(dialogName);
    if (!rect.IsStored())
        return qvgui::QVGUIFactory::kNoRectangle;
    return irr::core::recti(rect.x1, rect.y1, rect.x2, rect.y2);
}
