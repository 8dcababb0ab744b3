/*
 * Writes the client's state to the log as text lines, so that a test can read what the player
 * would see and where to click. Environment variables switch it on: InstallWorldProbeIfAsked hands
 * LogWorldProbe to the ping code and connects a listener to the chat model, which logs chat lines
 * as they are added. The line builders read the global object tables, the camera and the widget
 * tree at the moment of the call and keep nothing between calls. LogWorldProbe has to bring the
 * camera up to date before it builds the camera and screen lines.
 */
#include "app/world_probe.h"

#include "app/manager_table.h"
#include "chat/chat.h"
#include "chat/chat_window.h"
#include "core/wide_text_rules.h"
#include "effects/particles/kinds/adv_plasma.h"
#include "effects/particles/particle_registry.h"
#include "game/game_status.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/toolkit/qvgui_factory.h"
#include "gui/widgets/menus/qvgui_context_menu.h"
#include "gui/widgets/qvgui_beta_list_box.h"
#include "gui/widgets/qvgui_message_box.h"
#include "gui/widgets/qvgui_table.h"
#include "hud/chat_tab_frame.h"
#include "logic/inventory/inventory_manager.h"
#include "managers/my_property_manager.h"
#include "model/items/item.h"
#include "model/objects/husk.h"
#include "model/objects/space_base.h"
#include "model/objects/space_object.h"
#include "model/objects/spaceship.h"
#include "net/ping.h"
#include "rendering/game_view.h"
#include "rendering/object_scene_graph.h"
#include "services/game_values.h"
#include "visage/visage.h"

#include <ISceneNode.h>
#include <glog/logging.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

namespace
{
// "<container id>:<item id>x<quantity>,..." in the container's order; "<id>:" when it holds none.
std::string ItemsOf(int32_t id)
{
    std::string text = std::to_string(id) + ":";
    const auto found = sobs.find(id);
    // An unknown id, a null entry and an object that is not a Husk all end as a null holder, so id
    // 12 then gives "12:", the same as an empty container. With two items it gives, say,
    // "12:5x2,7x1".
    const auto* holder = found != sobs.end() ? dynamic_cast<const Husk*>(found->second) : nullptr;
    if (holder == nullptr)
        return text;
    const char* separator = "";
    for (const std::unique_ptr<Item>& item : holder->Items())
    {
        text += separator + std::to_string(item->m_itemId) + "x" + std::to_string(item->m_quantity);
        separator = ",";
    }
    return text;
}

// The message box up on the screen (the innermost: the last one in the tree; a modal box sits inside its
// modal screen), or none.
const irr::gui::IGUIElement* FindMessageBox(const irr::gui::IGUIElement& parent)
{
    const irr::gui::IGUIElement* found = nullptr;
    const auto& children = parent.getChildren();
    for (irr::u32 i = 0; i < children.size(); ++i)
    {
        // A hidden element hides its whole subtree, so a visible box inside a hidden parent is not
        // reported.
        if (!children[i]->isVisible())
            continue;
        // The search goes on after a hit, so a later sibling, or a box found inside one, replaces
        // an earlier find. A message box's own children are not searched.
        if (dynamic_cast<const qvgui::QVGUIMessageBox*>(children[i]) != nullptr)
            found = children[i];
        else if (const irr::gui::IGUIElement* inner = FindMessageBox(*children[i]))
            found = inner;
    }
    return found;
}

const irr::gui::IGUIElement* OpenMessageBox()
{
    qvgui::QVGUIEnvironment* environment = GetGUIEnvironment();
    return environment != nullptr ? FindMessageBox(*environment->getRootGUIElement()) : nullptr;
}

// What the chat window's line list shows now, one log line per shown line.
void LogChatWindow()
{
    using qvgui::beta::chatelement::QVGUIChat;
    const QVGUIChat* window = QVGUIChat::Current();
    if (window == nullptr || std::getenv(kChatLinesVariable) == nullptr)
        return;
    // The current tab may be null; the line is then written with empty brackets instead of a name.
    const qvgui::chatframe::ChatTab* current = window->frame()->currentTab();
    std::string shown;
    for (irr::u32 i = 0; i < window->lineList()->getItemCount(); ++i)
        shown += std::string(i == 0 ? "" : " | ") + NarrowForLog(std::wstring(window->lineList()->getListItem(i)));
    LOG(INFO) << "shown in the chat window (" << (current != nullptr ? NarrowForLog(current->name) : "") << "): "
              << shown;
    // Where its links were drawn in the last frame, so that a test clicks them once they are there.
    for (irr::u32 i = 0; i < window->lineList()->getItemCount(); ++i)
        for (const qvgui::TokenLine& line : window->lineList()->getItem(i)->lines)
            for (const qvgui::QVGUITextToken& token : line)
                if (token.visible && token.kind != 0)
                {
                    // The centre of the token's rectangle is logged as the place to click. Tokens
                    // of kind 0 and tokens not marked visible were filtered out above.
                    const irr::core::position2di centre = token.rect.getCenter();
                    LOG(INFO) << "chat link " << NarrowForLog(std::wstring(token.text.c_str())) << " at "
                              << centre.X << "," << centre.Y;
                }
}

// The point in the middle of each row of the item list that a click there reaches, in list order.
void LogItemListRows(irr::gui::IGUIElement& root, qvgui::QVGUITable& list)
{
    // The absolute rectangle is used because getRowAt and getElementFromPoint are both given
    // screen positions here.
    const irr::core::recti area = list.getAbsolutePosition();
    const int32_t x = area.getCenter().X;
    // The rows' extents as the list's own hit test finds them.
    std::map<int32_t, std::pair<int32_t, int32_t>> extents;
    // Tries each pixel row down the middle column. The first y that hits a row creates its entry
    // and later ones only move the end, so a row hit from y 100 to 119 is kept as (100, 119) and
    // its middle is 109. A row cut off by the list's edge gets the middle of the part that can be
    // hit.
    for (int32_t y = area.UpperLeftCorner.Y; y < area.LowerRightCorner.Y; ++y)
        if (const int32_t row = list.getRowAt({x, y}); row >= 0)
        {
            auto [found, added] = extents.try_emplace(row, y, y);
            found->second.second = y;
        }
    for (const auto& [row, extent] : extents)
    {
        const irr::core::position2di middle(x, (extent.first + extent.second) / 2);
        const qvgui::QVGUITable::Row* shown = list.getRow(row);
        // The topmost element at the point must be the list itself. A row whose middle lies under
        // another window or a menu is left out, because a click there would not reach it.
        if (shown == nullptr || root.getElementFromPoint(middle) != &list)
            continue;
        // The last cell supplies the readable name; a row without cells is still logged, with an
        // empty name.
        const std::wstring name = shown->cells.empty() ? L"" : shown->cells.back().text.c_str();
        LOG(INFO) << "item row " << list.getIdName().c_str() << ":" << NarrowForLog(shown->userData.c_str()) << " "
                  << NarrowForLog(name) << " at " << middle.X << "," << middle.Y;
    }
}

void LogMenuEntries(const qvgui::QVGUIContextMenu& menu)
{
    for (irr::u32 i = 0; i < menu.getItemCount(); ++i)
    {
        const qvgui::QVGUIContextMenu::SItem& entry = menu.getItem(i);
        if (!entry.Visible || entry.IsSeparator)
            continue;
        // An entry's rectangle is relative to its menu, so the menu's absolute position is passed
        // in to get a place on the screen.
        const irr::core::position2di middle = menu.getHRect(entry, menu.getAbsolutePosition()).getCenter();
        LOG(INFO) << "menu entry " << NarrowForLog(entry.Text.c_str()) << " at " << middle.X << "," << middle.Y;
    }
}

// Walks the visible tree depth first. The root is handed down unchanged because the hit test for a
// row has to start from the top of the tree to notice elements that cover the list.
void LogClickPlacesUnder(irr::gui::IGUIElement& root, irr::gui::IGUIElement& parent)
{
    const auto& children = parent.getChildren();
    for (irr::u32 i = 0; i < children.size(); ++i)
    {
        irr::gui::IGUIElement* child = children[i];
        if (!child->isVisible())
            continue;
        // Matching on the start of the name takes in lists whose names carry a suffix after
        // "shipItemList".
        if (auto* list = dynamic_cast<qvgui::QVGUITable*>(child);
            list != nullptr && std::string(list->getIdName().c_str()).starts_with("shipItemList"))
            LogItemListRows(root, *list);
        else if (const auto* menu = dynamic_cast<const qvgui::QVGUIContextMenu*>(child))
            LogMenuEntries(*menu);
        // Lists and menus are descended into as well, so a submenu held as a visible child is
        // logged after its parent.
        LogClickPlacesUnder(root, *child);
    }
}

void LogClickPlaces()
{
    qvgui::QVGUIEnvironment* environment = GetGUIEnvironment();
    if (environment == nullptr || std::getenv(kClickPlacesVariable) == nullptr)
        return;
    irr::gui::IGUIElement& root = *environment->getRootGUIElement();
    LogClickPlacesUnder(root, root);
}

// Every line the chat shows, with its channel.
class ChatLineLog : public sigslot::has_slots<>
{
public:
    // The tokens are joined with nothing between them, so the spacing is whatever the tokens
    // themselves contain. A line without a channel is logged with empty brackets.
    void OnLine(chat::ChatChannel* channel, const chat::TextTokens& tokens, int&)
    {
        std::wstring text;
        for (const qvgui::QVGUITextToken& token : tokens)
            text.append(token.text.c_str(), token.text.size());
        LOG(INFO) << "chat [" << (channel != nullptr ? NarrowForLog(channel->name) : "") << "]"
                  << NarrowForLog(text);
    }
};

// The probe handed to SetPingProbe. The two calls at the end test their own variables, so chat
// output can be had without the world lines.
void LogWorldProbe()
{
    if (std::getenv(kWorldProbeVariable) != nullptr)
    {
        LOG(INFO) << WorldProbeLine();
        LOG(INFO) << NodesProbeLine();
        // The camera follows its object when a frame is drawn, and one frame can answer two pings (a fast
        // server's next step arrives within the same read): the probe runs the follow step itself.
        UpdateCameraAspect();
        LOG(INFO) << CameraProbeLine();
        LOG(INFO) << ScreenProbeLine();
    }
    LogChatWindow();
    LogClickPlaces();
}
} // namespace

std::string NodesProbeLine()
{
    std::string line = "nodes";
    for (const auto& [id, object] : sobs)
    {
        const int32_t handle = object->GetSceneObjectId();
        // A handle of -1 stands for no scene object and must not reach the lookup, where the cast
        // would turn it into a huge unsigned number.
        const irr::scene::ISceneNode* main =
            handle != -1 ? GetGraphMainNode(static_cast<uint32_t>(handle)) : nullptr;
        // Objects without a main node or with an unnamed one are left out, so an id missing here
        // can still be present in the world line.
        if (main != nullptr && main->getName()[0] != '\0')
            line += " " + std::to_string(id) + ":" + main->getName();
    }
    return line;
}

// Builds one line of "name=value" fields. Some fields are written even when empty, others only
// when they have something to report, so a reader should look fields up by name and not by
// position.
std::string WorldProbeLine()
{
    std::string line = "probe ship=" + std::to_string(playerShipId) + " docked=" + std::to_string(dockedBaseId) +
                       " galaxy=" + std::to_string(CurrentGalaxyId) + " objects=";
    // The separator starts empty and is set after the first entry, which keeps a stray space from
    // following "objects=".
    const char* separator = "";
    for (const auto& [id, object] : sobs)
    {
        // Coordinates are rounded to the nearest whole number, halves away from zero: 12.5 becomes
        // 13 and -12.5 becomes -13.
        line += separator + std::to_string(id) + ":" + SpaceObject::SobTypeName(object->SobType()) + ":" +
                std::to_string(std::lround(object->m_x)) + "," + std::to_string(std::lround(object->m_y));
        separator = " ";
    }
    line += " detached=";
    separator = "";
    for (const auto& [id, object] : detachedSobs)
    {
        line += separator + std::to_string(id);
        separator = " ";
    }
    // The hotkeys that hold an item, as "<hotkey>:<item id>".
    separator = " hotkeys=";
    // The field's name serves as the first separator, so it appears only if an entry does: items
    // 40 and 41 on hotkeys 1 and 2 give " hotkeys=1:40,2:41", and no items add nothing. The
    // visage, selection and plasma fields below use the same trick.
    for (const auto& [hotkey, slot] : QuickKeyTable)
        if (slot.itemId != 0)
        {
            line += separator + std::to_string(hotkey) + ":" + std::to_string(slot.itemId);
            separator = ",";
        }
    // The objects that show a visage with an id, as "<object id>:<visage id>:<visage kind>".
    separator = " visages=";
    for (const auto& [id, object] : sobs)
        if (const Visage* visage = object->GetVisage(); visage != nullptr && visage->visageId != 0)
        {
            line += separator + std::to_string(id) + ":" + std::to_string(visage->visageId) + ":" +
                    std::to_string(visage->VisageType());
            separator = " ";
        }
    // While docked: the ships the docked base lists, in docking order.
    if (auto found = sobs.find(dockedBaseId); dockedBaseId != 0 && found != sobs.end())
        if (const auto* base = dynamic_cast<const SpaceBase*>(found->second))
        {
            // Written before the loop, so a base with no docked ships still shows an empty field,
            // which differs from not being docked.
            line += " docked-ships=";
            separator = "";
            for (int32_t id : base->m_dockedShips)
            {
                line += separator + std::to_string(id);
                separator = " ";
            }
            // The player's credits, and what the player's ship and the station hold.
            line += " credits=" + std::to_string(PlayerCredits) + " items=" + ItemsOf(playerShipId) + " " +
                    ItemsOf(dockedBaseId);
        }
    // The possessions the server reported, once it has reported any: "<id>:<kind>:<name>{key=value,...}"
    // in arrival order, and whether the list is complete.
    if (!propertyList.empty() || PropertyListComplete)
    {
        // A complete but empty list still writes this field, which tells "the player owns nothing"
        // apart from "nothing has been reported yet".
        line += " properties=";
        separator = "";
        for (const PropertyRecord& record : propertyList)
        {
            line += separator + std::to_string(record.id) + ":" + std::to_string(record.kind) + ":" +
                    record.name + "{";
            const char* comma = "";
            for (const auto& [key, entry] : record.entries)
            {
                line += comma + key + "=" + entry.value;
                comma = ",";
            }
            line += "}";
            separator = " ";
        }
        line += PropertyListComplete ? " property-list=complete" : " property-list=open";
    }
    // The items the server selected on the player's ship, in id order.
    if (const auto* ship = dynamic_cast<const Spaceship*>(GetPlayerShip());
        ship != nullptr && !ship->m_selectedItemIds.empty())
    {
        separator = " selected=";
        for (int32_t id : ship->m_selectedItemIds)
        {
            line += separator + std::to_string(id);
            separator = ",";
        }
    }
    // The inventory windows of the player's other ships: "<ship>:<item id>x<quantity>,..." in window order.
    if (managers::MyPropertyManager* possessions = managers::MyPropertyManager::Find())
        for (managers::InventoryManager* kept : possessions->OpenInventoryWindows())
            if (const auto* window = dynamic_cast<const InventoryManager*>(kept))
            {
                // Each window gets a field of its own, so an empty inventory shows up as
                // "remote=9:" and two open windows give two fields.
                line += " remote=" + std::to_string(window->Snapshot().shipId) + ":";
                separator = "";
                for (const std::unique_ptr<Item>& item : window->Snapshot().Items())
                {
                    line += separator + std::to_string(item->m_itemId) + "x" + std::to_string(item->m_quantity);
                    separator = ",";
                }
            }
    // The advanced plasma particle systems, by the id of the object each follows (0 for none), in id order.
    std::vector<int32_t> plasmaTargets;
    particles::ParticleSystemRegistry& registry = particles::GetParticleSystemRegistry();
    // Positions run over the used part of the registry and SlotAt turns each into a cell; the cast
    // then drops the other kinds of particle system.
    for (uint16_t position = 0; position < registry.Used(); ++position)
        if (const auto* system = dynamic_cast<const particles::adv_plasma::AdvancedPlasmaParticles*>(
                registry.CellAt(registry.SlotAt(position)).get()))
            plasmaTargets.push_back(system->binding.Target() != nullptr ? system->binding.Target()->m_id : 0);
    // Sorting makes the output independent of the registry's order. Duplicates stay, so two
    // systems following object 7 and one following nothing give "0,7,7".
    std::sort(plasmaTargets.begin(), plasmaTargets.end());
    separator = " adv-plasma=";
    for (const int32_t id : plasmaTargets)
    {
        line += separator + std::to_string(id);
        separator = ",";
    }
    if (const size_t mods = ModContainer::Instance().Mods().size(); mods != 0)
        line += " mods=" + std::to_string(mods);
    if (const irr::gui::IGUIElement* box = OpenMessageBox())
        line += " box=" + NarrowForLog(box->getText());
    // The store's and the ship inventory's open windows, by dialog name.
    if (qvgui::QVGUIFactory* dialogs = GetDialogFactory())
        for (const char* name : {"storeDialog", "storePurchaseDialog", "storeSubProcessingDialog",
                                 "storeMtxProcessingDialog", "storeOfferDialog", "shipInventoryDialog"})
            if (const irr::gui::IGUIElement* window = dialogs->GetTopLevelElementForGuiDialog(name);
                window != nullptr && window->isVisible())
                line += std::string(" shown=") + name;
    return line;
}

// Reports the camera's target point and its targetZoom, each rounded to a whole number.
std::string CameraProbeLine()
{
    return "camera target=" + std::to_string(std::lround(GameCamera.target.X)) + "," +
           std::to_string(std::lround(GameCamera.target.Y)) + " zoom=" + std::to_string(std::lround(GameCamera.targetZoom));
}

std::string ScreenProbeLine()
{
    std::string line = "screen";
    // Projection needs a camera; without one the line is the bare word "screen".
    if (GameCamera.activeCamera == nullptr)
        return line;
    for (const auto& [id, object] : sobs)
    {
        // There is no test against the window's edges, so objects outside the view are listed too,
        // with whatever position the projection returns.
        const irr::core::position2di at = WorldToScreen(irr::core::vector3df(
            static_cast<float>(object->m_x), static_cast<float>(object->m_y), static_cast<float>(object->m_z)));
        line += " " + std::to_string(id) + ":" + std::to_string(at.X) + "," + std::to_string(at.Y);
    }
    return line;
}

void InstallWorldProbeIfAsked()
{
    // Either variable is enough to set the ping probe. The click places are logged from that same
    // probe, so their variable adds lines to a run that has set one of these two.
    if (std::getenv(kWorldProbeVariable) != nullptr || std::getenv(kChatLinesVariable) != nullptr)
        SetPingProbe(LogWorldProbe);
    chat::Chat* model = chat::Chat::Get();
    // The chat model has to exist by the time of this call, otherwise the added lines are not
    // logged.
    if (std::getenv(kChatLinesVariable) != nullptr && model != nullptr)
    {
        // The signal keeps a pointer to the listener, so the listener is static and outlives this
        // function.
        static ChatLineLog log;
        model->line_added.connect(&log, &ChatLineLog::OnLine);
    }
}
