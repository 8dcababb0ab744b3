// The player trade window ("PVPTradeDialog"): both sides' offers in two tables ("PvpTradeMine" and
// "PvpTradeYours"), their credits and who has accepted. The server runs the trade; the window shows what it
// sends and asks: take items back, set the credits, accept or withdraw acceptance, cancel. The accept button
// stays disabled for two seconds after every change of an offer.
#pragma once

#include "gui/toolkit/window_kit.h"
#include "gui/widgets/qvgui_table.h"
#include "logic/inventory/inventory_host.h"
#include "logic/inventory/row_tooltip.h"
#include "managers/pvp_trade_manager.h"

#include <irrString.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// Carries the answer of one credits prompt to the server.
class PvpCreditsSender
{
public:
    void OnQuantityEntered(bool confirmed, int64_t value);
};

class PvpTradeManager final : public managers::PvpTradeManager
{
public:
    static constexpr const char* kDialog = "PVPTradeDialog";
    static constexpr const char* kMineRows = "table_pvptrade_mine_all";
    static constexpr const char* kYoursRows = "table_pvptrade_yours_all";
    static constexpr int64_t kAcceptDelayMs = 2000;
    static constexpr uint32_t kAcceptedColour = 0x7700FF00;

    static const qvgui::WindowDeclaration& Window();

    PvpTradeManager(qvgui::BindingRegistry& registry, InventoryHost& host);
    ~PvpTradeManager() override;
    PvpTradeManager(const PvpTradeManager&) = delete;
    PvpTradeManager& operator=(const PvpTradeManager&) = delete;

    // The return to the login screen ends any trade.
    void OnLogicEvent(int32_t code) override;

    // The contract of the server messages.
    void SetTradeVisible(bool visible) override;
    void SetPartnerText(const std::wstring& text) override;
    void SetOwnCreditsText(const std::wstring& text) override;
    void SetPartnerCreditsText(const std::wstring& text) override;
    void SetOfferItems(const std::map<int32_t, std::unique_ptr<Item>>& items, bool ownSide) override;
    void ScheduleRefresh() override;
    void ResetTrade() override;
    void ShowConfirmState() override;

    bool IsTradeWindowShown();
    // Enables the accept button once the delay has passed.
    void UpdateAcceptButton();
    bool AcceptLocked() const;
    qvgui::QVGUITable::RowList BuildOfferRows(bool ownSide) const;
    const std::vector<std::unique_ptr<Item>>& Offer(bool ownSide) const { return ownSide ? mine_ : yours_; }
    const std::set<int32_t>& Selection() const { return selection_; }
    bool CreditsPromptOpen() const { return creditsSender_ != nullptr; }

    // Named slots.
    void OnPvpTradeCancel();
    void OnPvpTradeAccept();
    void OnPvpAddCredits();
    void OnPvpTradeCreditsChanged(const irr::core::stringw& text);
    void OnPvpTradeMineSelectChanged(const irr::core::stringw& rows);
    void OnPvpTradeMineLDblClk(const irr::core::stringw& rows);
    void OnPvpTradeMineRClk(const irr::core::stringw& rows);
    void OnPvpTradeItemDragged();
    void PVPTradeManagerTableItemMousePausedData(const irr::core::stringw& key);
    void PVPTradeManagerTableItemHoveredData(const irr::core::stringw& key);
    void PVPTradeManagerHideHoverTooltip() {}

private:
    irr::gui::IGUIElement* Dialog();
    void SelectOwnRows(const irr::core::stringw& rows);
    void WithdrawSelected();
    void PostAcceptCheck();

    InventoryHost& host_;
    qvgui::BindingRegistry& registry_;
    qvgui::WindowKit kit_;
    sigslot::signal1<qvgui::QVGUITable::RowList&> mineRows_;
    sigslot::signal1<qvgui::QVGUITable::RowList&> yoursRows_;
    std::vector<std::unique_ptr<Item>> mine_;
    std::vector<std::unique_ptr<Item>> yours_;
    // Item ids of the own offer.
    std::set<int32_t> selection_;
    int64_t acceptUnlockAt_ = 0;
    std::unique_ptr<PvpCreditsSender> creditsSender_;
    RowTooltip rowTooltip_;
    // Lets posted accept checks find out that the window has gone.
    std::shared_ptr<PvpTradeManager*> self_;
};
