// The station windows headless: the real binding registry and logic manager, a docked station with the
// player's ship in it, fake hosts that record what the windows asked of the application, client messages
// captured, message boxes scripted and event lines kept.
#pragma once

#include "core/process_values.h"
#include "game/game_status.h"
#include "logic/station/station_host.h"
#include "model/objects/space_base.h"
#include "model/objects/spaceship.h"
#include "net/framing.h"
#include "services/logic_manager.h"

#include "support/event_line_capture.h"
#include "support/packet_capture.h"
#include "support/registered_objects.h"
#include "support/window_manager_harness.h"
#include "support/wire_bytes.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

// Gives the station tests a docked player without a running client. StationTest installs its own
// LogicManager, creates a base and a ship, docks the ship and sets the clock; its destructor puts
// the shared globals back, since they outlive each test. The fake hosts answer the windows from
// plain fields that a test may change, and note what they were asked. Messages to the server are
// captured as packets, which Sent splits into type and payload for comparison.
class FakeStationHost final : public StationHost
{
public:
    // A page missing from the set counts as not built, which is how tests reach the case of a
    // known tab without a page.
    bool PageExists(const std::string& dialog) override { return pages.count(dialog) != 0; }
    void SetPageVisible(const std::string& dialog, bool visible) override
    {
        // The map keeps only the last state of each page; the list keeps the order and the
        // repeats, such as a page hidden and shown again.
        shown[dialog] = visible;
        calls.push_back(dialog + (visible ? " shown" : " hidden"));
    }
    TabRow SelectFirstTab() override
    {
        ++firstTabSelections;
        return TabRow::kSelected;
    }
    bool StorageWindowExists() override { return storage; }
    void CloseShipInventory() override { ++inventoryClosings; }

    std::set<std::string> pages{"generalDialog", "tradeDialog", "shipsDialog", "constructionDialog"};
    std::map<std::string, bool> shown;
    std::vector<std::string> calls;
    int firstTabSelections = 0;
    int inventoryClosings = 0;
    bool storage = true;
};

class FakeTradeHost final : public TradeHost
{
public:
    bool ShowItemTooltip(int16_t typeId) override
    {
        tooltips.push_back(typeId);
        // The type is noted even when the answer is that no tooltip exists.
        return tooltipsExist;
    }
    void HideItemTooltip() override { ++tooltipHides; }
    // Returns the id itself, widened character by character, so that tests can compare ids without
    // a string table. This holds for plain ASCII ids.
    std::wstring GetString(const std::string& id) override { return std::wstring(id.begin(), id.end()); }
    void CursorPosition(int32_t& x, int32_t& y) override
    {
        x = 120;
        y = 45;
    }
    void AppendToChatInput(const std::wstring& text) override { chat.push_back(text); }
    void OpenVendorDialog() override { ++vendorDialogs; }
    std::string SkillSetName() override { return "Default"; }
    // No render target is offered, so the trade page runs without a ship picture.
    bool CreateShipRenderTarget() override { return false; }

    bool tooltipsExist = true;
    std::vector<int16_t> tooltips;
    int tooltipHides = 0;
    std::vector<std::wstring> chat;
    int vendorDialogs = 0;
};

// One client message: its type and payload.
struct StationMessage
{
    uint8_t type;
    std::vector<uint8_t> payload;
    // The defaulted comparison covers type and payload, so whole message lists can be compared in
    // one EXPECT_EQ.
    bool operator==(const StationMessage&) const = default;
};

// GoogleTest finds this by its name and argument type. The bytes are printed as int, since a
// uint8_t would come out as a character.
inline void PrintTo(const StationMessage& message, std::ostream* out)
{
    *out << "type " << int(message.type) << ":";
    for (const uint8_t byte : message.payload)
        *out << " " << int(byte);
}

class StationTest : public ::testing::Test
{
protected:
    static constexpr int32_t kBaseId = 700;
    static constexpr int32_t kShipId = 500;

    StationTest()
    {
        // The manager that was active before is kept, and the destructor puts it back before this
        // fixture's logic member is gone.
        previousLogic_ = LogicManager::SetLogicManager(&logic);
        InstallGameStatusServices();
        base = AddRegistered<SpaceBase>(kBaseId, 0, 0);
        base->m_name = "Harbor Nine";
        ship = new Spaceship();
        ship->SetId(kShipId);
        ship->m_name = "Wanderer";
        ship->m_cargoCapacity = 100;
        ship->m_shield = 50;
        ship->m_maxShield = 100;
        addSob(ship);
        playerShipId = kShipId;
        ForgetPlayerShip();
        Dock();
        // Well above zero, so that a test can set a DockTime that lies in the past.
        GameClock = 100000;
    }
    ~StationTest() override
    {
        ResetGameStatus();
        ForgetPlayerShip();
        dockedBaseId = 0;
        DockTime = 0;
        PlayerCredits = 0;
        GameClock = 0;
        LogicManager::SetLogicManager(previousLogic_);
    }

    void Dock()
    {
        dockedBaseId = kBaseId;
        // Guarded so that a second call does not add the ship to the base twice.
        if (!base->HasDockedShip(kShipId))
            base->AddDockedShip(ship, true);
        ForgetPlayerShip();
    }
    std::vector<StationMessage> Sent() const
    {
        std::vector<StationMessage> sent;
        const std::vector<std::vector<uint8_t>> packets = capture.Packets();
        // Starts at the mark ClearSent left. Earlier packets stay in the capture and are only
        // skipped.
        for (size_t i = sentBefore_; i < packets.size(); ++i)
        {
            const std::vector<uint8_t>& packet = packets[i];
            // The header gives the type and is then cut off, so a packet with nothing after it
            // yields an empty payload.
            sent.push_back({static_cast<uint8_t>(ReadPacketHeader(packet.data()).type),
                            std::vector<uint8_t>(packet.begin() + kPacketHeaderSize, packet.end())});
        }
        return sent;
    }
    std::vector<uint8_t> SentTypes() const
    {
        std::vector<uint8_t> types;
        for (const StationMessage& message : Sent())
            types.push_back(message.type);
        return types;
    }
    // The messages sent so far are left out of Sent from now on.
    void ClearSent() { sentBefore_ = capture.Packets().size(); }

    LogicManager logic;
    PacketCapture capture;
    ScriptedMessageBoxes boxes;
    EventLineCapture events;
    qvgui::BindingRegistry registry;
    SpaceBase* base = nullptr;
    Spaceship* ship = nullptr;

private:
    LogicManager* previousLogic_ = nullptr;
    // An index into all captured packets, not a count of the messages that Sent returns.
    size_t sentBefore_ = 0;
};
