// The contacts dialog ("contactsDialog"): a frame whose tab control (child 100) switches between three page
// dialogs built inside it, the friends, squad and team pages. Only the page of the active tab exists; each
// page's own manager does the rest.
#pragma once

#include "gui/toolkit/window_kit.h"
#include "services/logic_manager.h"

#include <map>
#include <string>

class SocialHost;

class ContactsManager final : public ILogicHandler
{
public:
    static constexpr const char* kName = "ContactsManager";
    static constexpr const char* kDialog = "contactsDialog";
    static constexpr int32_t kTabControlId = 100;
    // The page shown before any tab has been chosen.
    static constexpr const wchar_t* kDefaultPage = L"squadDialog";

    static const qvgui::WindowDeclaration& Window();

    ContactsManager(qvgui::BindingRegistry& registry, SocialHost& host);
    ~ContactsManager() override;
    ContactsManager(const ContactsManager&) = delete;
    ContactsManager& operator=(const ContactsManager&) = delete;

    // Named slots.
    void ContactsDialogRevealed();
    void ContactsDialogHidden();
    void ContactsDialogActiveTabChanged(const irr::core::stringw& caption);

    void ShowPage(const std::wstring& page);

    const std::wstring& currentPage() const { return currentPage_; }
    const std::map<std::wstring, std::wstring>& tabs() const { return tabs_; }

private:
    // Reads the tab captions once the string table exists.
    void FillTabs();

    qvgui::BindingRegistry& registry_;
    SocialHost& host_;
    qvgui::WindowKit kit_;
    bound::TextValue activeTab_;
    // Tab caption (the string table's text) to page dialog.
    std::map<std::wstring, std::wstring> tabs_;
    std::wstring currentPage_ = kDefaultPage;
};
