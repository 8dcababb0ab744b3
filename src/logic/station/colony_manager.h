// The station window's Colony page ("colonyDialog"): the colony's planet, population, suitability, rations
// and age, whether the station trades with it, and its demand table. The table's menu runs a market check in
// the chat or opens the vendor price dialog for the entry's good; a button turns the colony trading on or off.
#pragma once

#include "gui/toolkit/window_kit.h"
#include "gui/widgets/qvgui_table.h"
#include "managers/colony_manager.h"
#include "messages/station/station_page_payloads.h"

#include <irrString.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the page needs of the application; tests put doubles here.
class ColonyHost
{
public:
    // The control tab's vendible record of a good: its name and its third and second price.
    struct Vendible
    {
        std::string name;
        int64_t price3 = -1;
        int64_t price2 = -1;
    };

    virtual ~ColonyHost() = default;
    // The string table's text of a caption id (the id itself without the table).
    virtual std::wstring GetString(const std::string& id) = 0;
    // The mouse cursor in screen coordinates.
    virtual void CursorPosition(int32_t& x, int32_t& y) = 0;
    // Builds and shows the vendor price dialog.
    virtual void OpenVendorDialog() = 0;
    // The control tab's record of the item type; none without the control tab.
    virtual std::optional<Vendible> FindVendible(int16_t itemType) = 0;
};

class ColonyManager final : public managers::ColonyManager
{
public:
    static constexpr const char* kDialog = "colonyDialog";
    static constexpr const char* kDemandRowsValue = "table_demand_all";
    // The low feature bit under which each demand entry ends with its good's item type.
    static constexpr uint32_t kItemTypeFeature = 0x08000000;
    // The code of CSMchangebase that sets the colony trading.
    static constexpr uint8_t kColonyTradingField = 6;

    static const qvgui::WindowDeclaration& Window();

    ColonyManager(qvgui::BindingRegistry& registry, ColonyHost& host);
    ~ColonyManager() override;
    ColonyManager(const ColonyManager&) = delete;
    ColonyManager& operator=(const ColonyManager&) = delete;

    // The colony status: kept only when read whole.
    void ReadColonyStatus(BufIn& in) override;
    const std::vector<ColonyDemandInfo>& Entries() const { return entries_; }

    // Named slots.
    void RequestColonyInfo();
    void OnColonyTrading();
    void OnColonyRightClick(const irr::core::stringw& data);
    void OnColonyContextMenu(const irr::core::stringw& data);
    void OnColonyTableChanged(const irr::core::stringw& data);

    // Opens the vendor price dialog for the selected entry's good.
    void AddTradeGood();

private:
    const ColonyDemandInfo* SelectedEntry() const;
    void EmitTradingText(bool enabled);

    qvgui::BindingRegistry& registry_;
    ColonyHost& host_;
    qvgui::WindowKit kit_;
    sigslot::signal1<qvgui::QVGUITable::RowList&> demandRows_;
    int32_t selectedEntry_ = -1;
    std::vector<ColonyDemandInfo> entries_;
};
