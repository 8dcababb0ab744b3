/*
 * Connects the social managers to the running client. ClientSocialHost answers their requests from
 * the dialog factory, the GUI, the configuration, the sound and the chat, looking each of them up
 * at the time of the call and giving a neutral answer when one is absent. The Create functions
 * build the managers, most of them around the one shared host, and hand them to the caller.
 * InstallSocialWindowHooks works the other way round: it lets the game status reset the managers
 * and the game objects ask them about squad and team membership.
 */
#include "logic/social/social_windows.h"

#include "chat/chat_window.h"
#include "core/config.h"
#include "hud/chat_tab_frame.h"
#include "gui/widgets/choices/qvgui_tab_control.h"
#include "game/game_status.h"
#include "gui/input/input_device_manager.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/toolkit/qvgui_factory.h"
#include "gui/widgets/qvgui_table.h"
#include "hud/quantity_entry.h"
#include "logic/social/bottom_bar_manager.h"
#include "logic/social/contacts_manager.h"
#include "logic/social/friends_manager.h"
#include "logic/social/generic_entry_manager.h"
#include "logic/social/generic_list_selection_manager.h"
#include "logic/social/moderator_manager.h"
#include "logic/social/social_host.h"
#include "logic/social/squad_manager.h"
#include "logic/social/team_manager.h"
#include "logic/window_hooks.h"
#include "managers/squad_manager.h"
#include "managers/team_manager.h"
#include "model/objects/sob_services.h"
#include "model/objects/spaceship.h"
#include "sound/sound_controller.h"

namespace
{

// Key events go to the list dialog's Enter catcher first.
constexpr irr::s32 kInterceptKeys = 2;

// Null both without a dialog factory and when the dialog is not built, so callers have one case to
// test.
irr::gui::IGUIElement* FindDialog(const char* dialog, irr::s32 instance = 1)
{
    qvgui::QVGUIFactory* dialogs = WindowDialogFactory();
    return dialogs ? dialogs->GetTopLevelElementForGuiDialog(dialog, instance) : nullptr;
}

// The direct child of the dialog with that name.
irr::gui::IGUIElement* FindChild(irr::gui::IGUIElement& dialog, const char* name)
{
    // Only children that are toolkit elements have a name to compare; others are passed over. The
    // search does not go down into grandchildren, and the first match wins.
    const auto& children = dialog.getChildren();
    for (irr::u32 i = 0; i < children.size(); ++i)
        if (auto* element = dynamic_cast<qvgui::QVGUIElement*>(children[i]);
            element != nullptr && element->getIdName() == name)
            return children[i];
    return nullptr;
}

// Holds no state of its own, which is why one instance can serve several managers and outlast the
// GUI.
class ClientSocialHost final : public SocialHost
{
public:
    void CreateDialog(const std::wstring& text) override
    {
        if (qvgui::QVGUIFactory* dialogs = WindowDialogFactory())
            dialogs->CreateGuiDialog(irr::core::stringw(text.c_str()));
    }
    void DestroyDialog(const std::wstring& text) override
    {
        if (qvgui::QVGUIFactory* dialogs = WindowDialogFactory())
            dialogs->DestroyGuiDialog(irr::core::stringw(text.c_str()));
    }
    std::wstring GetString(const char* id) override { return WindowString(id); }
    // The dialog factory stands in for the table here: once it exists, the string table counts as
    // present.
    bool HasStringTable() override { return WindowDialogFactory() != nullptr; }

    irr::core::position2di MousePosition() override
    {
        const input::InputDeviceManager* devices = WindowInputDevices();
        // Without input devices the cursor is reported at the top left corner, which a caller
        // can't tell from a real position there.
        return devices ? devices->GetMousePosition() : irr::core::position2di(0, 0);
    }
    irr::core::dimension2di RootSize() override
    {
        qvgui::QVGUIEnvironment* gui = WindowGuiEnvironment();
        // An empty size means there is no GUI yet or any more, so a caller that centres or divides
        // by it has to expect zero.
        if (gui == nullptr)
            return {0, 0};
        const irr::core::recti root = gui->getRootGUIElement()->getAbsolutePosition();
        return {root.getWidth(), root.getHeight()};
    }

    std::optional<std::wstring> TargetPlayerName() override
    {
        // The cast gives null for no target as well as for a target that is not a ship. The flag
        // then leaves out ships that no player flies.
        const auto* ship = dynamic_cast<const Spaceship*>(GetTargetSob());
        if (ship == nullptr || (ship->m_shipFlags & Spaceship::kPlayersShip) == 0)
            return std::nullopt;
        return WidenBytes(ship->GetName());
    }

    bool IgnoreInvites() override
    {
        const Config* config = GetConfig();
        // Without a configuration the setting counts as off, so invitations are not ignored.
        return config != nullptr && config->Settings().ignoreInvite;
    }
    bool TeamMemberStatusLines() override
    {
        const Config* config = GetConfig();
        // Off without a configuration, as with the invitations.
        return config != nullptr && config->Settings().teamMemberStatus;
    }
    std::string WebHost() override { return GameWebSiteHost(GetConfig()); }
    void PlaySound(const std::string& file) override { PlaySoundFile(kSoundInterface, nullptr, -1.f, false, file); }

    std::optional<std::string> ListSoundTable() override
    {
        irr::gui::IGUIElement* dialog = FindDialog(GenericListSelectionManager::kDialog);
        irr::gui::IGUIElement* table = dialog ? FindChild(*dialog, GenericListSelectionManager::kSoundTable) : nullptr;
        // Covers a dialog that is not built as well as one without this child.
        if (table == nullptr)
            return std::nullopt;
        return NarrowToLowBytes(table->getText());
    }
    void SetListColumns(const std::vector<std::string>& titles) override
    {
        irr::gui::IGUIElement* dialog = FindDialog(GenericListSelectionManager::kDialog);
        // The cast also turns a missing dialog, a missing child or a child of another type into
        // null, so the single test below covers them all.
        auto* table = dynamic_cast<qvgui::IQVGUITable*>(
            dialog ? FindChild(*dialog, GenericListSelectionManager::kTable) : nullptr);
        if (table == nullptr)
            return;
        // Clearing comes first, since columns are appended in the order of the titles and would
        // otherwise join those of the previous list.
        table->clear();
        for (const std::string& title : titles)
            table->addColumn(WidenBytes(title).c_str(), -1);
    }
    irr::IEventReceiver* KeyReceiver() override
    {
        qvgui::QVGUIEnvironment* gui = WindowGuiEnvironment();
        // Null can mean that there is no GUI or that no receiver is set.
        return gui ? gui->getInput().getInputInterceptor() : nullptr;
    }
    void SetKeyReceiver(irr::IEventReceiver* receiver) override
    {
        if (qvgui::QVGUIEnvironment* gui = WindowGuiEnvironment())
            gui->setInputInterceptor(receiver, receiver != nullptr ? kInterceptKeys : 0);
    }

    bool RaiseDialog(const char* dialog) override
    {
        auto* element = dynamic_cast<qvgui::QVGUIElement*>(FindDialog(dialog));
        if (element == nullptr)
            return false;
        element->bringToTop();
        return true;
    }
    std::optional<std::wstring> ActiveTabCaption(const char* dialog, int32_t childId) override
    {
        irr::gui::IGUIElement* element = FindDialog(dialog);
        // The search by id goes through nested children too, unlike FindChild, so the tab control
        // may sit inside another element of the dialog.
        auto* tabs = dynamic_cast<qvgui::IQVGUITabControl*>(element ? element->getElementFromId(childId, true) : nullptr);
        if (tabs == nullptr)
            return std::nullopt;
        const qvgui::IQVGUITab* tab = tabs->getTab(tabs->getActiveTab());
        // With no active tab there is no caption to give, which the caller sees just as it sees a
        // missing control.
        if (tab == nullptr)
            return std::nullopt;
        return std::wstring(tab->getText());
    }

    void FindBottomBar(bool build) override
    {
        qvgui::QVGUIFactory* dialogs = WindowDialogFactory();
        // Builds the bar only when it is not there, so repeated calls don't make a second one.
        // Without build this does nothing, because Bar looks the element up at each use and there
        // is no pointer to renew.
        if (build && dialogs != nullptr && FindDialog("bottomBar") == nullptr)
            dialogs->CreateGuiDialog(L"bottomBar");
    }
    std::optional<irr::core::recti> BottomBarRect() override
    {
        irr::gui::IGUIElement* bar = Bar();
        if (bar == nullptr)
            return std::nullopt;
        return bar->getAbsolutePosition();
    }
    std::vector<BarChild> BottomBarChildren() override
    {
        std::vector<BarChild> children;
        irr::gui::IGUIElement* bar = Bar();
        if (bar == nullptr)
            return children;
        // Hidden children are listed too, because a position in this list is the index
        // PlaceBottomBarChild takes. Leaving some out would make the two disagree.
        const auto& all = bar->getChildren();
        for (irr::u32 i = 0; i < all.size(); ++i)
        {
            irr::gui::IGUIElement* child = all[i];
            BarChild entry;
            entry.type = static_cast<int32_t>(child->getType());
            entry.visible = child->isVisible();
            entry.tabOrder = child->getTabOrder();
            entry.id = child->getID();
            // The size is taken from the absolute rectangle, which is the size on screen after any
            // scaling by percentages.
            entry.width = child->getAbsolutePosition().getWidth();
            entry.height = child->getAbsolutePosition().getHeight();
            children.push_back(entry);
        }
        return children;
    }
    void PlaceBottomBarChild(size_t index, const irr::core::recti& rect) override
    {
        irr::gui::IGUIElement* bar = Bar();
        // The index comes from an earlier BottomBarChildren call, and the bar may have gone or
        // lost children since then.
        if (bar == nullptr || index >= bar->getChildren().size())
            return;
        irr::gui::IGUIElement* child = bar->getChildren()[static_cast<irr::u32>(index)];
        // A toolkit element stops following its percentages, so the packed place stays.
        if (auto* element = dynamic_cast<qvgui::QVGUIElement*>(child))
        {
            element->setPercRect({0.f, 0.f, 0.f, 0.f});
            element->updateAbsolutePosition();
        }
        // Set last, after the update without percentages, so that the update can't replace the new
        // rectangle.
        child->setRelativePosition(rect);
    }
    void SetChatTabRow(int32_t rightEdge, int32_t barBottom) override
    {
        qvgui::beta::chatelement::QVGUIChat* chat = qvgui::beta::chatelement::QVGUIChat::Current();
        // A tab layout given to the chat elsewhere takes precedence over the one derived from the
        // bar.
        if (chat == nullptr || chat->tabLayoutGiven() || chat->frame() == nullptr)
            return;
        const irr::core::recti area = chat->getAbsolutePosition();
        // The row starts at the chat's left edge, one pixel above its bottom. A chat from (0, 400)
        // to (300, 700) with a right edge of 500 and a bar bottom of 730 gives (0, 699) to (500,
        // 730).
        chat->frame()->setTabLayoutRect(
            {area.UpperLeftCorner.X, area.LowerRightCorner.Y - 1, rightEdge, barBottom}, 1);
    }

    bool ShareToChatInput(const std::wstring& text) override
    {
        qvgui::beta::chatelement::QVGUIChat* chat = qvgui::beta::chatelement::QVGUIChat::Current();
        if (chat == nullptr)
            return false;
        chat->shareToInput(text);
        return true;
    }

    qvgui::quantentry::QVGUIQuantityEntry* OpenQuantityEntry(const std::wstring& prompt, int64_t initial,
                                                              int64_t minimum, int64_t maximum,
                                                              const std::wstring& confirm) override
    {
        qvgui::QVGUIEnvironment* gui = WindowGuiEnvironment();
        irr::gui::IGUIElement* layer = FindDialog("upperOverlayLayer");
        // The entry needs both the environment that makes it and the layer that holds it. The
        // caller gets null if either is absent and must be ready for that.
        if (gui == nullptr || layer == nullptr)
            return nullptr;
        // The argument order differs from this method's own: the three numbers come before the
        // texts, and the prompt and confirm texts follow the fixed "items".
        return qvgui::quantentry::OpenQuantityEntry(*gui, layer, initial, minimum, maximum, L"items", prompt.c_str(),
                                                    confirm.c_str(), {});
    }

private:
    // Looked up each time: this host lives to the end of the process, past the GUI, so it holds no element.
    static irr::gui::IGUIElement* Bar() { return FindDialog("bottomBar"); }
};

ClientSocialHost& Host()
{
    // Built on first use and kept to the end of the process, so the reference each manager holds
    // stays valid for that manager's whole life.
    static ClientSocialHost host;
    return host;
}

} // namespace

std::unique_ptr<ILogicHandler> CreateGenericEntryManager(qvgui::BindingRegistry& registry)
{
    // The caller owns the manager, while the host is only lent to it. The same holds for the
    // factories below that pass Host().
    return std::make_unique<GenericEntryManager>(registry, Host());
}

std::unique_ptr<ILogicHandler> CreateGenericListSelectionManager(qvgui::BindingRegistry& registry)
{
    return std::make_unique<GenericListSelectionManager>(registry, Host());
}

std::unique_ptr<ILogicHandler> CreateFriendsManager(qvgui::BindingRegistry& registry)
{
    return std::make_unique<FriendsManager>(registry, Host());
}

std::unique_ptr<ILogicHandler> CreateContactsManager(qvgui::BindingRegistry& registry)
{
    return std::make_unique<ContactsManager>(registry, Host());
}

std::unique_ptr<ILogicHandler> CreateBottomBarManager(qvgui::BindingRegistry& registry)
{
    return std::make_unique<BottomBarManager>(registry, Host());
}

std::unique_ptr<ILogicHandler> CreateSquadManager(qvgui::BindingRegistry& registry)
{
    return std::make_unique<SquadManager>(registry, Host());
}

std::unique_ptr<ILogicHandler> CreateTeamManager(qvgui::BindingRegistry& registry)
{
    return std::make_unique<TeamManager>(registry, Host());
}

std::unique_ptr<ILogicHandler> CreateModeratorManager(qvgui::BindingRegistry& registry)
{
    // This manager takes no host: it works through its window bindings, network messages and the
    // message box.
    return std::make_unique<ModeratorManager>(registry);
}

void InstallSocialWindowHooks()
{
    // The game status's reset at login and logout: no friends, squad or team until the server says so.
    GetGameStatusHooks().resetBeforePlayer.Set("windows", []
    {
        // Each manager is looked up when the reset runs, not when the hook is installed, so the
        // hook may be set before they exist and skips those that are absent.
        if (auto* friends = FriendsManager::Find())
            friends->ClearFriends();
        if (auto* squad = SquadManager::Find())
            squad->ResetSquadState();
        if (auto* team = TeamManager::Find())
            team->Reset();
    });
    // These callbacks let game objects ask about membership without knowing the window classes.
    // They capture nothing and so can't be left holding a manager that has been destroyed.
    SobServices& services = GetSobServices();
    services.isSquadMember = [](int32_t characterId)
    {
        const managers::SquadManager* squad = managers::SquadManager::Find();
        // Without a squad manager nobody counts as a member, the same answer as for an id the
        // squad doesn't contain.
        return squad != nullptr && squad->FindMember(characterId) != nullptr;
    };
    services.isTeamMember = [](int32_t characterId)
    {
        const managers::TeamManager* team = managers::TeamManager::Find();
        // A missing team manager likewise answers no.
        return team != nullptr && team->IsTeamMember(characterId);
    };
}
