#include "logic/social/contacts_manager.h"

#include "logic/social/social_host.h"

#include <glog/logging.h>

namespace
{

#define CONTACTS_MANAGER_SLOTS(SLOT)                                                                         \
    SLOT(ContactsDialogRevealed, &ContactsManager::ContactsDialogRevealed)                                   \
    SLOT(ContactsDialogHidden, &ContactsManager::ContactsDialogHidden)                                       \
    SLOT(ContactsDialogActiveTabChanged, &ContactsManager::ContactsDialogActiveTabChanged)
QVGUI_SLOT_TABLE(kContactsSlots, CONTACTS_MANAGER_SLOTS)

constexpr qvgui::WindowDeclaration kContactsWindow{ContactsManager::kName, kContactsSlots, {}};

// The value the layout binds lives under the dialog's name, not the manager's.
const qvgui::SignalKey kActiveTabValue{"ContactsDialog", "active_tab_changed"};

} // namespace

const qvgui::WindowDeclaration& ContactsManager::Window()
{
    return kContactsWindow;
}

ContactsManager::ContactsManager(qvgui::BindingRegistry& registry, SocialHost& host)
    : registry_(registry), host_(host), kit_(registry, kContactsWindow, this)
{
    registry_.AddSignal(kActiveTabValue, &activeTab_);
    FillTabs();
}

void ContactsManager::FillTabs()
{
    // The client makes its managers before its dialogs and their string table: the captions are then
    // read when the dialog is first shown.
    if (!tabs_.empty() || !host_.HasStringTable())
        return;
    tabs_.emplace(host_.GetString("id_contacts_squad_tab"), L"squadDialog");
    tabs_.emplace(host_.GetString("id_contacts_team_tab"), L"teamDialog");
    tabs_.emplace(host_.GetString("id_contacts_friends_tab"), L"friendsDialog");
}

ContactsManager::~ContactsManager()
{
    registry_.RemoveSignal(kActiveTabValue, &activeTab_);
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

void ContactsManager::ShowPage(const std::wstring& page)
{
    host_.DestroyDialog(currentPage_);
    host_.CreateDialog(page + L"||" + L"contactsDialog");
    currentPage_ = page;
    activeTab_.emit(irr::core::stringw(page.c_str()));
}

void ContactsManager::ContactsDialogRevealed()
{
    if (!host_.RaiseDialog(kDialog))
    {
        // The dialog is part of the client's data; without it there is nothing to show a page in.
        LOG(ERROR) << "contacts: the dialog \"" << kDialog << "\" is not built";
        return;
    }
    FillTabs();
    if (const std::optional<std::wstring> caption = host_.ActiveTabCaption(kDialog, kTabControlId))
        if (const auto found = tabs_.find(*caption); found != tabs_.end())
            currentPage_ = found->second;
    ShowPage(currentPage_);
}

void ContactsManager::ContactsDialogHidden()
{
    host_.DestroyDialog(currentPage_);
}

void ContactsManager::ContactsDialogActiveTabChanged(const irr::core::stringw& caption)
{
    FillTabs();
    if (const auto found = tabs_.find(std::wstring(caption.c_str(), caption.size())); found != tabs_.end())
        ShowPage(found->second);
}
