/*
 * Checks the key settings page: a slot asks the host for one input, puts it into an edited copy of
 * the controller bindings and shows the changed table again. The copy reaches the global table and
 * the settings file only when ChangeKeyController fires. The fixture therefore fills the global
 * table and loads a config before it constructs the manager, and puts the global table back
 * afterwards. Inputs come from a script in the fake host, and a recording holder notes the emitted
 * texts in order.
 */
#include "logic/keys/keys_manager.h"

#include "core/config.h"
#include "gui/input/input_device_manager.h"
#include "support/fake_keys_host.h"
#include "support/log_capture.h"
#include "support/platform_doubles.h"
#include "support/temp_folder.h"
#include "support/window_manager_harness.h"

#include <tinyxml.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;

namespace
{

// Members are initialised in the order they are declared, and the tests depend on it: config and
// host have to exist before Prepare uses them, and Prepare has to run before the manager is
// constructed. Moving prepared below manager would let the manager copy whatever bindings the
// process held before.
class KeysManagerTest : public testing::Test
{
protected:
    ~KeysManagerTest() override { input::ControllerBindings() = saved; }

    // Before the manager copies the table.
    bool Prepare()
    {
        // The table is global to the process, so it is kept here and written back by the
        // destructor. Without that, the three test actions would leak into later tests.
        saved = input::ControllerBindings();
        // Ids in another order than the display names.
        input::ControllerBindingTable table;
        input::SetActionBinding(table, 0, {input::kKeyboard, 0, 'W', 0}, L"THRUST");
        input::SetActionBinding(table, 1, {input::kKeyboard, 0, 'A', 0}, L"TURN LEFT");
        input::SetActionBinding(table, 3, {input::kKeyboard, 0, 'S', 0}, L"BRAKE");
        input::ControllerBindings() = table;
        config.OpenDocument(path);
        config.Load();
        host.config = &config;
        return true;
    }

    std::vector<std::string> TextNames() const
    {
        return KeysManager::Window().ValueNames(qvgui::ValueKind::Text);
    }
    void Press(int32_t code) { host.Press(code); }

    input::ControllerBindingTable saved;
    TempFolder folder;
    std::string path = folder.File("UserConfig.xml");
    FixedDesktop desktop{platform::ScreenRect{0, 0, 1920, 1040}};
    MemoryCredentialStore credentials;
    Config config{ConfigPlatform{&desktop, &credentials, std::chrono::milliseconds(0)}};
    FakeKeysHost host;
    // The bool exists only so that Prepare runs as a member initialiser; a constructor body would
    // run too late, after the manager is built.
    bool prepared = Prepare();
    qvgui::BindingRegistry registry;
    KeysManager manager{registry, host};
    RecordingHolder values{registry, KeysManager::kName, TextNames()};
    SlotDriver driver{registry, manager};
};

TEST_F(KeysManagerTest, ListsTheActionsByDisplayNameWithTheirInputs)
{
    EXPECT_TRUE(values.Unbound().empty());
    EXPECT_NE(dynamic_cast<KeysManager::IndexValue*>(
                  registry.FindSignal({KeysManager::kName, std::string(KeysManager::kSelectedValue)})),
              nullptr);
    ASSERT_EQ(KeysManager::Window().slots.size(), 3u);
    // A slot answers false when the signal's kind does not fit: OnCreateKeys takes no value and
    // SetButtonInfo needs a text.
    EXPECT_FALSE(driver.Text("OnCreateKeys", L"x"));
    EXPECT_FALSE(driver.Fire("SetButtonInfo"));

    ASSERT_TRUE(driver.Fire("OnCreateKeys"));
    // The first text alternates action name and input name, the second holds the action names
    // alone, and each entry ends in a bar. The order is by name, so BRAKE comes first although its
    // id, 3, is the highest.
    EXPECT_THAT(values.Log(), ElementsAre(EmittedValue{"table_action_text", L"BRAKE|S|THRUST|W|TURN LEFT|A|"},
                                          EmittedValue{"table_action_data", L"BRAKE|THRUST|TURN LEFT|"}));
}

TEST_F(KeysManagerTest, ACapturedKeyIsBoundInTheCopyAndAnInputUsedElsewhereStaysOnBoth)
{
    // The press is scripted before the slot fires, because SetButtonInfo fetches its input from
    // the host during the call.
    Press('A');
    ASSERT_TRUE(driver.Text("SetButtonInfo", L"BRAKE"));
    EXPECT_EQ(manager.editedBindings.actions.at(3).input, (input::InputRecord{input::kKeyboard, 0, 'A', 0}));
    // TURN LEFT had A from the start and keeps it: binding an input again does not take it from
    // its former action.
    EXPECT_EQ(manager.editedBindings.actions.at(1).input.code, 'A');
    EXPECT_EQ(input::ControllerBindings().actions.at(3).input.code, 'S')
        << "applied only by ChangeKeyController";
    EXPECT_THAT(values.Log(), ElementsAre(EmittedValue{"static_info_text", L"<id_key_wait>"},
                                          EmittedValue{"table_action_text", L"BRAKE|A|THRUST|W|TURN LEFT|A|"},
                                          EmittedValue{"table_action_data", L"BRAKE|THRUST|TURN LEFT|"},
                                          EmittedValue{"static_info_text", L"<id_key_info>"}));
}

TEST_F(KeysManagerTest, EscapeAStoppedDeviceOrAnUnknownActionLeaveTheBindings)
{
    Press(input::InputDeviceManager::kEscape);
    driver.Text("SetButtonInfo", L"THRUST");
    EXPECT_EQ(manager.editedBindings.actions.at(0).input.code, 'W');
    EXPECT_THAT(values.Values("static_info_text"), ElementsAre(L"<id_key_wait>", L"<id_key_info>"));
    // Escape ends the wait without a new table being emitted; only the prompt changes, from
    // waiting back to the general text.
    EXPECT_TRUE(values.Values("table_action_text").empty());

    values.Clear();
    driver.Text("SetButtonInfo", L"THRUST"); // the script is empty: the device stops
    EXPECT_EQ(manager.editedBindings.actions.at(0).input.code, 'W');

    values.Clear();
    // An unknown name has to return before the wait begins, so the host's turn count must not move
    // and not even the waiting prompt may appear.
    const int turns = host.turns;
    driver.Text("SetButtonInfo", L"thrust"); // names match exactly
    EXPECT_TRUE(values.Log().empty());
    EXPECT_EQ(host.turns, turns);
}

TEST_F(KeysManagerTest, AnInputWithoutANameIsBoundButTheTableKeepsTheOldName)
{
    // This code has no name in KeyName, so the table would have no text to show for it. The
    // binding still changes, while keyNames keeps W and the table is not emitted again.
    const int32_t unnamed = 0xFF;
    ASSERT_TRUE(input::KeyName(unnamed).empty());
    Press(unnamed);
    driver.Text("SetButtonInfo", L"THRUST");
    EXPECT_EQ(manager.editedBindings.actions.at(0).input.code, unnamed);
    EXPECT_EQ(manager.keyNames.at(L"THRUST"), L"W");
    EXPECT_TRUE(values.Values("table_action_text").empty());
}

TEST_F(KeysManagerTest, ApplyingReplacesTheTableAndSavesItInTheControllerElement)
{
    Press('Q');
    driver.Text("SetButtonInfo", L"TURN LEFT");
    ASSERT_TRUE(driver.Fire("ChangeKeyController"));
    EXPECT_EQ(input::ControllerBindings().actions.at(1).input.code, 'Q');

    // Reads the file back from disk, so the check covers what was saved and not just the table in
    // memory. Action 0 was not edited and must still be written with its W.
    TiXmlDocument saved(path.c_str());
    ASSERT_TRUE(saved.LoadFile());
    const TiXmlElement* controller = saved.FirstChildElement("config")->FirstChildElement("controller");
    ASSERT_NE(controller, nullptr);
    const input::ControllerBindingTable reread = input::ReadControllerBindings(*controller);
    EXPECT_EQ(reread.actions.at(1).input, (input::InputRecord{input::kKeyboard, 0, 'Q', 0}));
    EXPECT_EQ(reread.actions.at(0).input.code, 'W');
}

TEST(KeysManagerWithoutInput, LogsOnceAndListsNothing)
{
    LogCapture log;
    // A host without devices, settings or strings. The manager must get through construction and
    // each of the calls below with these null pointers, and the table comes out as an empty text.
    struct NoDevices final : KeysHost
    {
        std::wstring GetString(const char*) override { return L""; }
        Config* GetConfig() override { return nullptr; }
        input::InputDeviceManager* InputDevices() override { return nullptr; }
    } host;
    qvgui::BindingRegistry registry;
    KeysManager manager{registry, host};
    EXPECT_EQ(log.Containing("No input device manager present.").size(), 1u);
    EXPECT_TRUE(manager.keyNames.empty());
    RecordingHolder values{registry, KeysManager::kName, {"static_info_text", "table_action_text"}};
    manager.SetButtonInfo(L"THRUST");
    manager.OnCreateKeys();
    EXPECT_THAT(values.Log(), ElementsAre(EmittedValue{"table_action_text", L""}));
    manager.ChangeKeyController(); // no settings: nothing to write
}

} // namespace
