// The list-choice dialog ("genericListDialog"): an intro text above a table of choices with OK and Cancel,
// or up to four buttons carrying the choices when there are four or fewer. A server list (SC_listselection)
// is answered with CSMmadelistselection; a client list (ShowLocalList) answers the asking manager's named
// slot with the choice id. Sounds for showing, hiding and choosing come from the dialog's sound table.
#pragma once

#include "gui/toolkit/window_kit.h"
#include "managers/generic_list_selection_manager.h"

#include <IEventReceiver.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class SocialHost;

class GenericListSelectionManager final : public managers::GenericListSelectionManager
{
public:
    static constexpr const char* kDialog = "genericListDialog";
    static constexpr const char* kTable = "genericListTableChoiceList";
    static constexpr const char* kSoundTable = "genericListsoundInfo";

    // A row of a client list: its choice id and its cells.
    struct LocalRow
    {
        std::string choiceId;
        std::vector<std::string> cells;
    };

    static const qvgui::WindowDeclaration& Window();

    GenericListSelectionManager(qvgui::BindingRegistry& registry, SocialHost& host);
    ~GenericListSelectionManager() override;
    GenericListSelectionManager(const GenericListSelectionManager&) = delete;
    GenericListSelectionManager& operator=(const GenericListSelectionManager&) = delete;

    bool OnListSelection(BufIn& in) override;
    void ShowList() override;
    // Fills the dialog from a window's own question; the choice id reaches the holder's named slot (a
    // wide text). False when the list is an invitation while invitations are ignored.
    bool ShowLocalList(const std::string& intro, const std::string& listKey, const std::vector<std::string>& titles,
                       const std::vector<LocalRow>& rows, qvgui::SlotHolder* holder, const std::string& slotName);

    // Named slots.
    void HideList();
    void ChooseSelection();
    void ChooseListSelection(const irr::core::stringw& row);
    void SetListSelection(const irr::core::stringw& row);
    void ClickButton1() { ClickButton(1); }
    void ClickButton2() { ClickButton(2); }
    void ClickButton3() { ClickButton(3); }
    void ClickButton4() { ClickButton(4); }

    // What Enter does while the dialog is shown.
    void OnEnter();

    const std::string& listKey() const { return listKey_; }
    int32_t listId() const { return listId_; }
    const std::vector<std::string>& choices() const { return choices_; }
    int32_t selectedRow() const { return selectedRow_; }
    bool enterEnabled() const { return enterEnabled_; }

private:
    class EnterCatcher;

    void Reset();
    void ShowButtons();
    void LoadSoundTable();
    void PlaySound(const std::map<std::string, std::string>& sounds);
    void Act(const std::string& choice);
    void ClickButton(int32_t button);

    qvgui::BindingRegistry& registry_;
    SocialHost& host_;
    qvgui::WindowKit kit_;
    sigslot::signal2<const irr::core::stringw&, int32_t> addColumn_;
    std::unique_ptr<EnterCatcher> keyCatcher_;
    int32_t listId_ = 0;
    std::string listKey_;
    std::vector<std::string> choices_;
    std::vector<std::string> cells_;
    std::map<std::string, std::string> showSounds_;
    std::map<std::string, std::string> hideSounds_;
    std::map<std::pair<std::string, std::string>, std::string> actionSounds_;
    bool localList_ = false;
    bound::TextValue selection_;
    int32_t selectedRow_ = 0;
    bool enterEnabled_ = true;
};
