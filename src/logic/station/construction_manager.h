// The station window's Construction page ("constructionDialog"): the blueprints the station offers (with a
// search) and its construction projects. A double-click on a blueprint asks how many to build; a project is
// paused, resumed or cancelled from its buttons; the chosen blueprint or project shows in a floating item
// tooltip beside the station window. Blueprints and projects arrive one message each, so each table is
// rebuilt once per burst, 100 ms of game clock after the burst's first message.
#pragma once

#include "gui/toolkit/window_kit.h"
#include "gui/widgets/qvgui_table.h"
#include "managers/construction_manager.h"
#include "messages/station/station_page_payloads.h"

#include <irrString.h>

class Item;

#include <cstdint>
#include <map>
#include <memory>
#include <string>

// What the page needs of the application; tests put doubles here.
class ConstructionHost
{
public:
    virtual ~ConstructionHost() = default;
    // The dialog factory exists and has built the station window.
    virtual bool StationWindowBuilt() = 0;
    // Shows the item in the page's floating tooltip beside the station window, made on first use. False
    // without the item tooltips.
    virtual bool ShowTooltip(int32_t itemId) = 0;
    // Hides the page's tooltip (kept for later use) when it has one; Release also lets it go.
    virtual void HideTooltip() = 0;
    virtual void ReleaseTooltip() = 0;
};

class ConstructionManager final : public managers::ConstructionManager
{
public:
    static constexpr const char* kDialog = "constructionDialog";
    static constexpr const char* kBlueprintRowsValue = "table_blueprints_all";
    static constexpr const char* kProjectRowsValue = "table_constructprojects_all";
    // Game-clock milliseconds a burst of blueprints or projects waits before its table is rebuilt.
    static constexpr int64_t kRebuildDelayMs = 100;
    // Game-clock milliseconds between two double-clicks that each open the count prompt.
    static constexpr int64_t kDoubleClickGapMs = 1000;
    // Display items (the one blueprint item and one per project shown) are of the blueprint kind and type.
    static constexpr int32_t kItemKind = 5;
    static constexpr int16_t kBlueprintItemType = 49;
    enum OrderCode : uint16_t
    {
        kBuild = 0,
        kCancel = 1,
        kPause = 2,
    };

    static const qvgui::WindowDeclaration& Window();
    // "Construction Speed Bonus: +25%" for a factor of 0.8; empty for a factor of 0 or less.
    static std::wstring SpeedBonusText(double factor);
    // The blueprint's description from the server's materials text and leading text.
    static std::string BlueprintDescription(const BlueprintInfo& blueprint, const std::string& materials,
                                            std::string leading);

    ConstructionManager(qvgui::BindingRegistry& registry, ConstructionHost& host);
    ~ConstructionManager() override;
    ConstructionManager(const ConstructionManager&) = delete;
    ConstructionManager& operator=(const ConstructionManager&) = delete;

    // The server messages.
    void ReadBlueprint(BufIn& in) override;
    void ReadConstruction(BufIn& in) override;
    void ReadConstructionStatus(BufIn& in) override;
    void ReadBonusConstructionSpeed(double factor) override;
    void ShowBlueprintDescription(const std::string& costText, int16_t blueprintId,
                                  const std::string& leadingText) override;
    Item* FindConstructionItem(int32_t itemId) override;
    void SetConstructionItemDescription(int32_t itemId, const std::string& description) override;
    void ShowConstructionDescription() override { UpdateTooltip(); }
    // Leaving the page or the station: the tooltip goes, both tables and the bonus text empty.
    void ResetConstruction() override;
    void ClearBlueprints() override;
    void UpdateBlueprintsList() override;
    void ClearConstructions();
    void UpdateProjectsList();
    // Shows the chosen blueprint or project in the tooltip, or hides it when none is chosen.
    void UpdateTooltip();
    // Runs the tables' rebuilds whose delay has passed (the main-thread queue calls it).
    void RunDueRebuilds();

    const std::map<int16_t, BlueprintInfo>& Blueprints() const { return blueprints_; }
    const std::map<int32_t, ConstructionInfo>& Constructions() const { return constructions_; }
    int16_t ShownBlueprint() const { return shownBlueprint_; }
    int32_t SelectedConstruction() const { return selectedConstruction_; }
    // The item the tooltip shows; none when it shows nothing.
    const Item* ShownItem() const { return shownItem_; }

    // Named slots.
    void RequestConstructionInfo();
    void OnPause();
    void OnCancel();
    void BlueprintsSearchChanged(const irr::core::stringw& text);
    void OnClickConstructBlueprints(const irr::core::stringw& data);
    void OnDblclkConstructBlueprints(const irr::core::stringw& data);
    void OnHoverConstructBlueprints(const irr::core::stringw&) {}
    void OnClickConstruction(const irr::core::stringw& data);
    void OnHoverConstructItems(const irr::core::stringw&) {}
    void ConstructBlueprint(const irr::core::stringw& count);

private:
    // A table's pending rebuild: when it was armed; none while nothing waits.
    struct PendingRebuild
    {
        bool armed = false;
        int64_t since = 0;
    };

    void ScheduleRebuild(PendingRebuild& pending);
    void PostRebuildCheck();
    // Clears the projects table's selection without the click handler taking it for a click.
    void DropProjectSelection();
    void SendOrder(OrderCode code, int32_t id, int32_t count);
    void RemoveProjectItem(int32_t constructionId);

    qvgui::BindingRegistry& registry_;
    ConstructionHost& host_;
    qvgui::WindowKit kit_;
    sigslot::signal1<qvgui::QVGUITable::RowList&> blueprintRows_;
    sigslot::signal1<qvgui::QVGUITable::RowList&> projectRows_;
    // Lets the queued rebuild check find the manager only while it lives.
    std::shared_ptr<ConstructionManager*> self_;
    bool rebuildCheckQueued_ = false;
    PendingRebuild blueprintRebuild_;
    PendingRebuild projectRebuild_;

    std::map<int16_t, BlueprintInfo> blueprints_;
    std::shared_ptr<Item> blueprintItem_;
    std::map<int32_t, ConstructionInfo> constructions_;
    std::map<int32_t, std::shared_ptr<Item>> constructionItems_;
    const Item* shownItem_ = nullptr;
    std::wstring searchText_;
    int16_t shownBlueprint_ = -1;
    int16_t blueprintToBuild_ = -1;
    int32_t selectedConstruction_ = -1;
    bool selecting_ = false;
    // The game clock of the last double-click that opened the count prompt; none yet.
    bool doubleClicked_ = false;
    int64_t lastDoubleClick_ = 0;
};
