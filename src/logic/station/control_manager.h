// The station window's Control page ("controlDialog") of a base the player controls: the base's technology
// level, credits, owner, shields, energy, internal space and workforce (texts, tooltips and bar fractions),
// the base log of the server's station stories, the permission combos and team ownership; renaming,
// describing and moving credits between ship and base. Its vendible side ("selectVendibleDialog"): every
// good the base may vend, by kind and name, opening the vendor price dialog, and the import and export of
// the base's vendor settings.
#pragma once

#include "gui/toolkit/window_kit.h"
#include "gui/widgets/qvgui_table.h"
#include "managers/control_manager.h"
#include "net/listener_registry.h"

#include <irrString.h>

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <string_view>

class SpaceBase;

namespace qvgui::quantentry
{
class QVGUIQuantityEntry;
}

// What the page needs of the application; tests put doubles here.
class ControlHost
{
public:
    virtual ~ControlHost() = default;
    // Builds the dialog (instance 1), or shows it when it is built.
    virtual void ShowDialog(const std::string& dialog) = 0;
};

class ControlManager final : public MsgNotifyReq, public managers::ControlManager
{
public:
    static constexpr const char* kDialog = "controlDialog";
    static constexpr const char* kVendibleDialog = "selectVendibleDialog";
    static constexpr std::string_view kVendibleRowsValue = "table_vendibles_all";
    // Stories younger than this many seconds on arrival are recent; at most kRecentStories of them stay.
    static constexpr int32_t kRecentStoryAge = 30;
    static constexpr size_t kRecentStories = 50;
    // Game-clock milliseconds between two base log rebuilds.
    static constexpr int64_t kBaseLogInterval = 1000;
    // Game-clock milliseconds: an asked rebuild of the vendible list waits this long after the last one; the
    // frame carries a held-back one out within the first window or once the wait is over.
    static constexpr int64_t kVendibleRebuildInterval = 10000;
    static constexpr int64_t kVendibleFrameWindow = 2000;
    static constexpr uint32_t kVendibleColour = 0xFFB7F9FF;
    // The high feature bit under which the server sends base owners.
    static constexpr uint32_t kOwnerFeature = 0x00200000;

    // One line of the base log: when it happened (calendar seconds) and the server's text.
    struct StoryEntry
    {
        int64_t time = 0;
        std::string text;
    };

    static const qvgui::WindowDeclaration& Window();

    ControlManager(qvgui::BindingRegistry& registry, ControlHost& host);
    ~ControlManager() override;
    ControlManager(const ControlManager&) = delete;
    ControlManager& operator=(const ControlManager&) = delete;

    // The contract.
    void SetRefreshPending() override { refreshNeeded_ = true; }
    void RequestVendibles() override;
    void ClearVendorLists() override;
    void RefreshShields() override;
    void RefreshJuice() override;
    void ReadStationStory(const std::string& text, int32_t age) override { AddStoryEntry(age, text); }
    const managers::VendibleRecord& Vendible(int16_t id) override;

    // The base log.
    void AddStoryEntry(int32_t age, const std::string& text);
    void RefreshBaseLog();
    const std::list<StoryEntry>& RecentStory() const { return recentStory_; }
    const std::list<StoryEntry>& OlderStory() const { return olderStory_; }

    // The page's refresh, all at once or by part.
    void StationTabRefresh();
    void RefreshCredits();
    void RefreshInternalSpace();

    // The vendible goods: the server's replies, the list's rebuild (held back to one per interval unless
    // forced) and the frame's check that carries a held-back rebuild out.
    bool OnMessage(SCmessage& message, BufIn& in) override;
    bool OnVendibleReply(SCmessage& message, BufIn& in);
    void RebuildVendibleList(bool force);
    void FrameRebuildCheck();
    bool Loading() const { return loading_; }
    bool RebuildPending() const { return rebuildPending_; }
    const std::map<int16_t, managers::VendibleRecord>& Vendibles() const { return vendibles_; }

    // The credits prompts' answers: result 1 confirms.
    void TransferToBase(int32_t result, int64_t amount);
    void TransferFromBase(int32_t result, int64_t amount);

    // Named slots.
    void OnInitProps();
    void RefreshControl();
    void OnSetName();
    void SetName(const irr::core::stringw& text);
    void OnSetDescription();
    void SetDescription(const irr::core::stringw& text);
    void OnXferMoney();
    void XferMoney(qvgui::quantentry::QVGUIQuantityEntry* entry);
    void OnXferFromBase();
    void XferFromBase(qvgui::quantentry::QVGUIQuantityEntry* entry);
    void OnTeamBase();
    void OnSelchangeDockingPrivs(const irr::core::stringw& text);
    void OnSelchangeConstructPrivs(const irr::core::stringw& text);
    void OnSelchangeManagePrivs(const irr::core::stringw& text);
    void OnAddTradeGood();
    void InitSelectVendible();
    void VendibleTabChanged(const irr::core::stringw& text);
    void VendibleSearchChanged(const irr::core::stringw& text);
    void UpdateVendibles();
    void DoubleClickVendibleList(const irr::core::stringw& text);
    void vendibleImportClicked();
    void ImportData(const irr::core::stringw& text);
    void vendibleExportClicked();
    void SelectVendible(const irr::core::stringw&) {}
    void SelectVendibleFinished() {}

private:
    void ChangePermission(const irr::core::stringw& text, uint8_t code, const char* what);
    void StoreVendible(managers::VendibleRecord record);
    void SendVendibleRequests();

    qvgui::BindingRegistry& registry_;
    ControlHost& host_;
    qvgui::WindowKit kit_;
    sigslot::signal1<qvgui::QVGUITable::RowList&> vendibleRows_;

    bool propsInitialised_ = false;
    bool refreshNeeded_ = false;
    std::list<StoryEntry> recentStory_;
    std::list<StoryEntry> olderStory_;
    int64_t lastBaseLogRefresh_ = 0;

    std::map<int16_t, managers::VendibleRecord> vendibles_;
    bool vendiblesChanged_ = false;
    int32_t kindFilter_ = -1;
    int32_t receivedCount_ = 0;
    int32_t expectedCount_ = 0;
    bool loading_ = false;
    std::wstring searchText_;
    int64_t lastVendibleRebuild_ = 0;
    bool rebuildPending_ = false;
};
