// The squad page ("squadDialog" inside the contacts dialog): creating a squad, inviting the target or a
// typed name, the member table with its row menu (whisper, boot, the leader's member action, add friend,
// invite to team), booting, leaving after a confirmation, who may join uninvited, the squad's chat link, its
// damage statistics, and the instance difficulty page. The squad itself is the server's: SC_group and
// SC_groupmember, offered to the listeners, are the only source of its state.
#pragma once

#include "gui/toolkit/window_kit.h"
#include "gui/widgets/qvgui_table.h"
#include "managers/squad_manager.h"
#include "net/listener_registry.h"

#include <cstdint>
#include <optional>
#include <string>

class SocialHost;

class SquadManager final : public managers::SquadManager, public MsgNotifyReq
{
public:
    static constexpr std::string_view kTableValue = "table_all";
    static constexpr uint32_t kRowColour = 0xFFB7F9FF;
    // The dialog's pages.
    static constexpr int32_t kMainPage = 0;
    static constexpr int32_t kCreatePage = 1;
    static constexpr int32_t kConfirmLeavePage = 2;
    static constexpr int32_t kNameEntryPage = 3;
    static constexpr int32_t kDifficultyPage = 4;
    // The row menu's entries.
    static constexpr int32_t kMenuWhisper = 0;
    static constexpr int32_t kMenuBoot = 2;
    static constexpr int32_t kMenuLeaderAction = 4;
    static constexpr int32_t kMenuAddFriend = 6;
    static constexpr int32_t kMenuInviteToTeam = 7;

    static const qvgui::WindowDeclaration& Window();
    static SquadManager* Find() { return LogicManager::Find<SquadManager>(kName); }

    SquadManager(qvgui::BindingRegistry& registry, SocialHost& host);
    ~SquadManager() override;
    SquadManager(const SquadManager&) = delete;
    SquadManager& operator=(const SquadManager&) = delete;

    bool OnMessage(SCmessage& message, BufIn& in) override;
    // The game-state reset at login and logout: out of any squad, page 1; the target, the typed name and
    // whether the open setting is known stay. Emits nothing.
    void ResetSquadState();
    // Sends the boot of that member; false and nothing sent when the id is no member.
    bool BootMember(int32_t memberId) const;

    // Named slots.
    void SquadDialogRevealed();
    void SquadDialogMemberSelected(const irr::core::stringw& data);
    void SquadDialogTableDoubleClickedData(const irr::core::stringw& data);
    void SquadDialogTableRightClickedData(const irr::core::stringw& data);
    void SquadDialogCreateClicked();
    void SquadDialogCancelDiffClicked();
    void SquadDialogConfirmDiffClicked();
    void SquadDialogInviteTargetClicked();
    void SquadDialogInviteOtherClicked();
    void SquadDialogLeaveClicked();
    void SquadDialogDifficultyMenuClicked();
    void SquadDialogBootClicked();
    void SquadDialogConfirmLeaveClicked();
    void SquadDialogBackToMain();
    void SquadDialogConfirmAddClicked();
    void SquadDialogNameEditChanged(const irr::core::stringw& text);
    void SquadDialogTableContextItemSelectedIndex(const irr::core::stringw& entry);
    void SquadDialogTargetChanged();
    void SquadDialogShowSquadDamageClicked();
    void SquadDialogResetSquadDamageClicked();
    void SetSliderInstanceDiff(const irr::core::stringw& position);
    void SetSliderInstanceDiffDefault();
    void SquadDialogCopyLinkClicked();
    void SetSquadOpen(const irr::core::stringw& index);

    int32_t page() const { return page_; }
    int32_t selectedMember() const { return selectedMember_; }
    const std::wstring& typedName() const { return typedName_; }
    const std::wstring& targetName() const { return targetName_; }
    int8_t openSetting() const { return openSetting_; }
    bool openSettingKnown() const { return openSettingKnown_; }
    float pendingDifficulty() const { return pendingDifficulty_; }
    float confirmedDifficulty() const { return confirmedDifficulty_; }

private:
    void ApplyMemberMessage(int32_t memberId, const std::wstring& name);
    bool TakeTargetName();
    void FillSquadTable();
    void UpdateButtons();
    void SendCommand(const std::string& command) const;
    void ShowPage(int32_t page);

    qvgui::BindingRegistry& registry_;
    SocialHost& host_;
    qvgui::WindowKit kit_;
    sigslot::signal1<qvgui::QVGUITable::RowList&> table_;
    int32_t page_ = kCreatePage;
    float pendingDifficulty_ = 1.0f;
    float confirmedDifficulty_ = 1.0f;
    int32_t selectedMember_ = 0;
    std::wstring targetName_;
    std::wstring typedName_;
    std::optional<int32_t> menuMember_;
    int8_t openSetting_ = 0;
    bool openSettingKnown_ = false;
};

// The instance difficulty page's texts: the difficulty with one decimal, and what enemies and loot gain.
std::wstring DifficultyText(float difficulty);
std::wstring DifficultyBonusText(float difficulty);
