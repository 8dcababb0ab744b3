// The transwarp window: the beacon galaxies the server offers, with their distance in jumps and region, those
// out of the device's reach in grey. A chosen destination is confirmed with Yes before the jump request goes
// out; a destination out of reach or without a route is refused with a warning in the event lines.
#pragma once

#include "gui/toolkit/window_kit.h"
#include "gui/widgets/qvgui_table.h"
#include "managers/transwarp_manager.h"

#include <irrString.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What the window reads of the universe and reaches of the other windows; tests put doubles here.
class TranswarpHost
{
public:
    struct Galaxy
    {
        // False for a galaxy the universe information does not hold.
        bool known = false;
        std::string name;
        std::wstring region;
        // Jumps from the player's galaxy; -1 without a route.
        int32_t jumps = -1;
        bool current = false;
    };

    virtual ~TranswarpHost() = default;
    virtual Galaxy Describe(int32_t galaxyId) = 0;
    virtual void HideWindow() = 0;
    // The galaxy map shows, centres on the galaxy and selects it.
    virtual void ShowOnGalaxyMap(const std::string& galaxyName) = 0;
    // Appends a link to the galaxy to the chat input.
    virtual void InsertChatLink(const std::string& galaxyName) = 0;
    // Whether the server answers a request for the destination list (its feature bit).
    virtual bool ServerSendsDestinationUpdates() = 0;
};

class TranswarpManager final : public managers::TranswarpManager
{
public:
    static constexpr std::string_view kTableValue = "table_destination_all";
    static constexpr uint32_t kReachableColour = 0xFFB7F9FF;
    static constexpr uint32_t kUnreachableColour = 0xFF666666;

    static const qvgui::WindowDeclaration& Window();

    TranswarpManager(qvgui::BindingRegistry& registry, TranswarpHost& host);
    ~TranswarpManager() override;
    TranswarpManager(const TranswarpManager&) = delete;
    TranswarpManager& operator=(const TranswarpManager&) = delete;

    // managers::TranswarpManager
    void SetDestinations(std::vector<int32_t> destinations) override { destinations_ = std::move(destinations); }
    void SetJump(int32_t jumpNumber, int32_t reach) override;
    void UpdateDestinationTable() override;
    std::vector<int32_t> BeaconGalaxies() const override { return destinations_; }
    // The server's hello: asks for the destination list where the server offers it.
    void OnLogicEvent(int32_t event) override;

    int32_t SelectedDestination() const { return selected_; }

    // Named slots.
    void OnClickList(const irr::core::stringw& data);
    void OnDblclkWarp(const irr::core::stringw& data);
    void OnWarp();
    void OnTranswarpCancel();
    void OnRightClickWarp(const irr::core::stringw& data);
    void OnMiddleClickWarp(const irr::core::stringw& data);

private:
    void Warp();

    qvgui::BindingRegistry& registry_;
    TranswarpHost& host_;
    qvgui::WindowKit kit_;
    sigslot::signal1<qvgui::QVGUITable::RowList&> table_;
    std::vector<int32_t> destinations_;
    int32_t selected_ = 0;
    int32_t echoValue_ = 0;
    int32_t maxJumps_ = 0;
};
