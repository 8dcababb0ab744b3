// The controller bindings in the settings: defaults, a round trip through the `controller` element, and
// children that are skipped (and logged) for every way a hand-edited file can be wrong.
#include "gui/input/controller_bindings.h"

#include "gui/input/input_actions.h"

#include "core/config.h"
#include "core/file_replace.h"

#include "support/log_capture.h"
#include "support/platform_doubles.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

namespace
{

// Follows the table of action bindings from its defaults through its XML form to the settings file
// and back. The tests change a table or its text, read it again and compare inputs and display
// names by action id. The last test works on the shared table behind ControllerBindings() and on
// the file-replace observer, so it has to put both back for the tests that run after it.
bool SameTables(const input::ControllerBindingTable& a, const input::ControllerBindingTable& b)
{
    // The loop walks only the first table, so an extra action in the second would go unnoticed
    // without this.
    if (a.actions.size() != b.actions.size())
        return false;
    for (const auto& [id, binding] : a.actions)
    {
        auto other = b.actions.find(id);
        if (other == b.actions.end() || !(other->second.input == binding.input) ||
            other->second.displayName != binding.displayName)
            return false;
    }
    return true;
}

TiXmlElement Parse(const char* text)
{
    TiXmlDocument document;
    document.Parse(text);
    // Returned as a copy with its children, because the document and its nodes go at the end of
    // the function. The text must have a root element, since the pointer is not checked.
    return *document.RootElement();
}

} // namespace

TEST(ControllerBindings, DefaultsFollowTheTutorialsKeys)
{
    const input::ControllerBindingTable table = input::DefaultControllerBindings();
    EXPECT_EQ(table.actions.size(), input::Actions().size());
    // Letter and digit keys use their uppercase ASCII value as code: thrust on 'W' is 87, the
    // number the start-up test looks for in the file.
    const std::pair<int32_t, int32_t> keys[] = {{input::kThrust, 'W'}, {input::kTurnLeft, 'A'},
                                                {input::kTurnRight, 'D'}, {input::kBrake, 'S'},
                                                {input::kBrakeAlt, 0x28}, {input::kFire, 0x20},
                                                {input::kNextWeapon, 'E'}, {input::kDock, 'R'},
                                                {input::kJump, 'F'}, {input::kAutopilot, 'V'},
                                                {input::kNextTarget, 'Z'}, {31, '1'}, {40, '0'}};
    for (const auto& [action, key] : keys)
        EXPECT_EQ(table.actions.at(action).input.code, key) << action;
    EXPECT_EQ(table.actions.at(16).displayName, L"PREVIOUS MODIFIER");
    // Every command of KeyCommandState is an action; hotkeys map both ways.
    for (int32_t command = 0; command < input::kCommandCount; ++command)
        EXPECT_NE(input::FindAction(input::ActionOfCommand(command)), nullptr);
    // Pins the number itself; the loop above only asks that some action exists for each command.
    EXPECT_EQ(input::ActionOfCommand(input::kCommandCount - 1), 54);
    for (int32_t hotkey = 0; hotkey < input::kHotkeyCount; ++hotkey)
        EXPECT_EQ(input::HotkeyOfAction(input::ActionOfHotkey(hotkey)), hotkey);
    // The loop would also pass if both directions were shifted alike, so one id is checked by its
    // number.
    EXPECT_EQ(input::ActionOfHotkey(10), 57);
}

TEST(ControllerBindings, RoundTripThroughTheControllerElement)
{
    input::ControllerBindingTable table = input::DefaultControllerBindings();
    // The record's fields are device, joystick index, code and direction. Direction 0 means a
    // button, -1 or 1 one side of an axis: thrust goes to axis 1 of joystick 2, dock to button 7
    // of joystick 1.
    input::SetActionBinding(table, input::kFire, {input::kMouse, 0, 0, 0}, L"FIRE");
    input::SetActionBinding(table, input::kThrust, {input::kJoystick, 2, 1, -1}, L"THRUST");
    input::SetActionBinding(table, input::kDock, {input::kJoystick, 1, 7, 0}, L"DOCK");
    // Two actions on one key keep both.
    input::SetActionBinding(table, input::kJump, {input::kKeyboard, 0, 'R', 0}, L"JUMP");
    TiXmlElement controller("controller");
    // A child from an earlier write: if it survived, old bindings would stay beside the new ones.
    controller.InsertEndChild(TiXmlElement("stale"));
    input::WriteControllerBindings(controller, table);
    EXPECT_EQ(controller.FirstChildElement("stale"), nullptr) << "the element is rewritten whole";
    // Thrust was given a direction, so it is written as an axis and not as a button.
    const TiXmlElement* axis = controller.FirstChildElement("axis");
    ASSERT_NE(axis, nullptr);
    EXPECT_STREQ(axis->Attribute("action"), "mTHRUST");
    EXPECT_TRUE(SameTables(input::ReadControllerBindings(controller), table));
}

TEST(ControllerBindings, BadChildrenAreSkippedAndLoggedTheRestIsRead)
{
    LogCapture log;
    // The first eleven children are wrong in one way each: an unknown action, device or tag, a
    // missing code, a code past its device's range (key 600, mouse button 3, joystick button 32,
    // axis 6), joystick 16 or -1, or an axis without a direction. One warning is expected for
    // each.
    const TiXmlElement controller = Parse(R"(<controller>
        <button action="mNOSUCH" device="keyboard" code="65"/>
        <button action="mFIRE" device="trackball" code="1"/>
        <button action="mFIRE" device="keyboard" code="600"/>
        <button action="mFIRE" device="mouse" code="3"/>
        <button action="mFIRE" device="keyboard"/>
        <button action="mFIRE" device="joystick" joystick="16" code="1"/>
        <button action="mFIRE" device="joystick" joystick="-1" code="1"/>
        <button action="mFIRE" device="joystick" joystick="0" code="32"/>
        <axis action="mFIRE" joystick="0" code="6" direction="1"/>
        <axis action="mFIRE" joystick="0" code="1" direction="0"/>
        <knob action="mFIRE"/>
        <button action="mDOCK" device="keyboard" code="75"/>
    </controller>)");
    const input::ControllerBindingTable table = input::ReadControllerBindings(controller);
    EXPECT_EQ(log.Warnings().size(), 11u);
    EXPECT_EQ(table.actions.at(input::kFire).input, (input::InputRecord{input::kKeyboard, 0, 0x20, 0}))
        << "the default stays";
    // The good child stands last, so reading must have gone on past the bad ones; its code 75 is
    // 'K'.
    EXPECT_EQ(table.actions.at(input::kDock).input.code, 'K');
}

namespace
{
// At namespace scope, so that the observer lambda needs no capture.
int replacementsDone = 0;
} // namespace

TEST(ControllerBindings, StartUpWritesTheDefaultsOnceThenReadsTheFile)
{
    TempFolder folder;
    const std::string path = folder.File("UserConfig.xml");
    FixedDesktop desktop{platform::ScreenRect{0, 0, 1920, 1040}};
    MemoryCredentialStore credentials;
    // Holds pointers to the two doubles, which are declared before both Config objects and so
    // outlive them.
    const ConfigPlatform platform{&desktop, &credentials, std::chrono::milliseconds(0)};
    {
        Config config(platform);
        ASSERT_EQ(config.OpenDocument(path), Config::OpenResult::Created);
        // Only the bindings' own write, not the settings' when they go.
        replacementsDone = 0;
        SetFileReplaceObserver(
            [](FileReplaceStep step)
            {
                // The rename is what puts the new file in place, so a count of one means one
                // finished write.
                if (step == FileReplaceStep::Renamed)
                    ++replacementsDone;
            });
        input::LoadControllerBindings(config);
        SetFileReplaceObserver(nullptr);
    }
    const std::string written = ReadFile(path);
    EXPECT_EQ(replacementsDone, 1) << "the defaults were not written aside and renamed";
    EXPECT_NE(written.find(R"(<button action="mTHRUST" device="keyboard" code="87" />)"), std::string::npos)
        << written;

    // A binding changed in the file is read back; the rest stay as written.
    std::string edited = written;
    const std::string thrust = R"(action="mTHRUST" device="keyboard" code="87")";
    // Turns key 87 into mouse button 1. The text must be there, as replace() throws when find()
    // gives npos.
    edited.replace(edited.find(thrust), thrust.size(), R"(action="mTHRUST" device="mouse" code="1")");
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // it is opened again.
    std::ofstream(path) << edited;
    Config config(platform);
    ASSERT_EQ(config.OpenDocument(path), Config::OpenResult::Loaded);
    // Emptied first, so that what is checked below comes from the second load and not from the
    // first.
    input::ControllerBindings() = {};
    input::LoadControllerBindings(config);
    EXPECT_EQ(input::ControllerBindings().actions.at(input::kThrust).input, (input::InputRecord{input::kMouse, 0, 1, 0}));
    EXPECT_EQ(input::ControllerBindings().actions.size(), input::Actions().size());
    input::ControllerBindings() = input::DefaultControllerBindings();
}
