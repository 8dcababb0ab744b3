// The ship inventory window on the shipped dialogs (null device), with the player's ship registered, the
// game and calendar clocks in the test's hands, client messages captured and message boxes scripted.
#pragma once

#include "core/process_values.h"
#include "game/game_status.h"
#include "gui/text/string_table.h"
#include "gui/toolkit/qvgui_factory.h"
#include "gui/toolkit_environment.h"
#include "logic/inventory/inventory_manager.h"
#include "model/objects/spaceship.h"
#include "net/framing.h"
#include "services/calendar_clock.h"
#include "services/game_values.h"
#include "services/logic_manager.h"

#include "support/fake_inventory_host.h"
#include "support/packet_capture.h"
#include "support/registered_objects.h"
#include "support/window_manager_harness.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

inline int64_t inventoryTestSeconds = 1000;

// One client message: its type and payload.
struct SentMessage
{
    uint8_t type;
    std::vector<uint8_t> payload;
    bool operator==(const SentMessage&) const = default;
};

inline void PrintTo(const SentMessage& message, std::ostream* out)
{
    *out << "type " << int(message.type) << ":";
    for (const uint8_t byte : message.payload)
        *out << " " << int(byte);
}

class InventoryTest : public ::testing::Test
{
protected:
    static constexpr int32_t kShipId = 500;

    void SetUp() override
    {
        irr::io::IFileSystem* files = gui.device.device->getFileSystem();
        ASSERT_TRUE(files->changeWorkingDirectoryTo(QV_DATA_DIR));
        irr::io::IReadFile* file = files->createAndOpenFile("UI/XML/StringTables/strings_us.xml");
        ASSERT_TRUE(file != nullptr && strings->load(file));
        file->drop();
        dialogs.setStringTableSource([this] { return strings; });
        host.dialogs = &dialogs;
        host.gui = gui.environment;
        previousLogic = LogicManager::SetLogicManager(&logic);
        previousClock = SetCalendarClock([] { return inventoryTestSeconds; });
        inventoryTestSeconds = 1000;
        GameClock = 100000;
        WindowInForeground = true;
        // As in the client: a docked station finds its docked ships (the player's among them) in space.
        InstallGameStatusServices();

        playerShipId = kShipId;
        ship = AddRegistered<Spaceship>(kShipId, 0, 0);
        ship->m_name = "Wanderer";
        ship->m_cargoCapacity = 50;
        ForgetPlayerShip();

        window = std::make_unique<InventoryManager>(Registry(), host);
        logic.RegisterHandler(InventoryManager::kName, window.get());
        ASSERT_TRUE(dialogs.loadRoot());
        window->OnLogicEvent(1);
        recorder = std::make_unique<RecordingHolder>(Registry(), InventoryManager::kName,
                                                     InventoryManager::Window().ValueNames());
    }
    void TearDown() override
    {
        recorder.reset();
        window.reset();
        ResetGameStatus();
        ForgetPlayerShip();
        SetCalendarClock(previousClock);
        LogicManager::SetLogicManager(previousLogic);
        strings->drop();
    }

    qvgui::BindingRegistry& Registry() { return gui.environment->getBindingRegistry(); }

    // Adds an item to the player's ship and refills the window.
    Item& AddItem(int32_t id, const std::string& name, int32_t quantity = 1, int32_t kind = 1)
    {
        auto item = std::make_unique<Item>();
        item->m_itemId = id;
        item->m_name = name;
        item->m_quantity = quantity;
        item->m_kind = kind;
        item->m_type = kind;
        Item& added = *item;
        ship->AddItem(std::move(item));
        return added;
    }
    // Loads the ship's items into the window as the main loop would (past the row throttle and through a
    // deferred pass) and selects the ids.
    void Show(const std::wstring& selected = L"")
    {
        GameClock += InventoryManager::kRowBuildIntervalMs;
        InventoryManager::RunDeferredPass();
        window->Refresh();
        window->OnTableChanged(selected.c_str());
    }
    std::vector<SentMessage> Sent() const
    {
        std::vector<SentMessage> sent;
        for (const std::vector<uint8_t>& packet : capture.Packets())
            sent.push_back({ReadPacketHeader(packet.data()).type,
                            std::vector<uint8_t>(packet.begin() + kPacketHeaderSize, packet.end())});
        return sent;
    }

    ToolkitEnvironment gui;
    qvgui::StringTable* strings = new qvgui::StringTable();
    qvgui::QVGUIFactory dialogs{*gui.environment, "UI/XML/root.xml"};
    FakeInventoryHost host;
    LogicManager logic;
    LogicManager* previousLogic = nullptr;
    CalendarClock previousClock = nullptr;
    Spaceship* ship = nullptr;
    std::unique_ptr<InventoryManager> window;
    std::unique_ptr<RecordingHolder> recorder;
    PacketCapture capture;
    ScriptedMessageBoxes boxes;
};
