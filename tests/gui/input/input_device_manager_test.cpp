// The input devices: held states from the window's events, the capture of one input for a rebinding
// (Escape, mouse buttons, a stopped device, joysticks) and the inputs' display names.
#include "gui/input/input_device_manager.h"

#include <gtest/gtest.h>

#include <deque>

namespace
{

// Feeds made-up engine events to an InputDeviceManager and checks what it reports as held,
// captured or named. It keeps two things apart: what is down now, and presses remembered until
// ForgetSeenPresses, so that a short tap is not lost. For a capture the test passes a function
// that plays the device loop: each call is one turn in which events may arrive, and false means
// that the device has stopped.
irr::SEvent Key(int32_t code, bool down)
{
    irr::SEvent event{};
    event.EventType = irr::EET_KEY_INPUT_EVENT;
    event.KeyInput.Key = static_cast<irr::EKEY_CODE>(code);
    event.KeyInput.PressedDown = down;
    return event;
}

// The mask tells which buttons are down after the event, so a release is sent with its own bit
// already cleared.
irr::SEvent Mouse(irr::EMOUSE_INPUT_EVENT kind, int32_t x, int32_t y, irr::u32 buttons)
{
    irr::SEvent event{};
    event.EventType = irr::EET_MOUSE_INPUT_EVENT;
    event.MouseInput.Event = kind;
    event.MouseInput.X = x;
    event.MouseInput.Y = y;
    event.MouseInput.ButtonStates = buttons;
    return event;
}

// A joystick event carries the state of all its buttons at once. A press and its release are
// therefore two events with different masks, such as 0b1000 and then 0 for button 3.
irr::SEvent Joystick(irr::u8 index, irr::u32 buttons, irr::s16 axis1 = 0)
{
    irr::SEvent event{};
    event.EventType = irr::EET_JOYSTICK_INPUT_EVENT;
    event.JoystickEvent.Joystick = index;
    event.JoystickEvent.ButtonStates = buttons;
    event.JoystickEvent.Axis[1] = axis1;
    return event;
}

// A device loop that hands the manager one scripted event per turn and stops when the script ends.
struct ScriptedLoop
{
    // Not owned; the manager must outlive the loop.
    input::InputDeviceManager& manager;
    std::deque<irr::SEvent> events;
    // Combined with each turn's reading, so a single turn with the gate open leaves it false for
    // good.
    bool mouseGateClosedDuringCapture = true;

    std::function<bool()> Run()
    {
        // The function keeps a pointer to this object, which must stay in place until the capture
        // has returned.
        return [this]
        {
            // Read before the check for the end of the script, so that the turn that stops the
            // device counts too.
            mouseGateClosedDuringCapture = mouseGateClosedDuringCapture && !input::MouseInputGate();
            if (events.empty())
                return false;
            manager.OnEvent(events.front());
            events.pop_front();
            return true;
        };
    }
};

} // namespace

TEST(InputDeviceManager, EventsGiveHeldKeysButtonsAxesAndTheMousePosition)
{
    // One name stands for one open joystick, index 0; the indices 3 and 5 used below are not open.
    input::InputDeviceManager manager(nullptr, {"Pad"});
    manager.OnEvent(Key('W', true));
    // A plain move carries the button mask as well: EMBSM_RIGHT makes button 1 held while button 0
    // stays up.
    manager.OnEvent(Mouse(irr::EMIE_MOUSE_MOVED, 40, 30, irr::EMBSM_RIGHT));
    // 0b100 has bit 2 set, so button 2 is held. Axis 1 at -20000 is past half of the 16-bit range,
    // about -16384, so its -1 side is held and its 1 side is not.
    manager.OnEvent(Joystick(0, 0b100, -20000));
    EXPECT_TRUE(manager.IsKeyDown('W'));
    EXPECT_TRUE(manager.IsInputHeld({input::kKeyboard, 0, 'W', 0}));
    EXPECT_EQ(manager.GetMousePosition(), irr::core::position2di(40, 30));
    EXPECT_TRUE(manager.IsInputHeld({input::kMouse, 0, 1, 0}));
    EXPECT_FALSE(manager.IsInputHeld({input::kMouse, 0, 0, 0}));
    EXPECT_TRUE(manager.IsInputHeld({input::kJoystick, 0, 2, 0}));
    EXPECT_TRUE(manager.IsInputHeld({input::kJoystick, 0, 1, -1})) << "axis 1 past half way up";
    EXPECT_FALSE(manager.IsInputHeld({input::kJoystick, 0, 1, 1}));
    // Out of range and unknown devices are never held, and an event of a joystick that is not open is
    // dropped.
    EXPECT_FALSE(manager.IsInputHeld({input::kJoystick, 3, 2, 0}));
    EXPECT_FALSE(manager.IsInputHeld({input::kKeyboard, 0, 9000, 0}));
    EXPECT_FALSE(manager.IsInputHeld({7, 0, 1, 0}));
    manager.OnEvent(Joystick(5, 0xFF));
    manager.OnEvent(Key('W', false));
    // Needed before the check: the press of W would otherwise still count, though the key is up.
    manager.ForgetSeenPresses();
    EXPECT_FALSE(manager.IsKeyDown('W'));
}

// A press and release between two frames counts as held until the frame's key actions have seen it.
TEST(InputDeviceManager, APressReleasedBeforeItWasSeenCountsUntilTheFrameSeesIt)
{
    input::InputDeviceManager manager(nullptr, {});
    manager.OnEvent(Key('Z', true));
    manager.OnEvent(Key('Z', false));
    manager.OnEvent(Mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 1, 1, irr::EMBSM_LEFT));
    manager.OnEvent(Mouse(irr::EMIE_LMOUSE_LEFT_UP, 1, 1, 0));
    // Asking does not use up the press; the same tap answers the next query as well.
    EXPECT_TRUE(manager.IsKeyDown('Z'));
    EXPECT_TRUE(manager.IsInputHeld({input::kKeyboard, 0, 'Z', 0}));
    EXPECT_TRUE(manager.IsInputHeld({input::kMouse, 0, 0, 0}));
    manager.ForgetSeenPresses();
    EXPECT_FALSE(manager.IsKeyDown('Z'));
    EXPECT_FALSE(manager.IsInputHeld({input::kMouse, 0, 0, 0}));
    // A key still held stays held, and the window's repeats of it are no new presses.
    manager.OnEvent(Key('X', true));
    EXPECT_TRUE(manager.WasPressed({input::kKeyboard, 0, 'X', 0}));
    manager.ForgetSeenPresses();
    manager.OnEvent(Key('X', true));
    EXPECT_TRUE(manager.IsKeyDown('X'));
    EXPECT_FALSE(manager.WasPressed({input::kKeyboard, 0, 'X', 0}));
}

TEST(InputDeviceManager, EitherSideOfAModifierHoldsTheModifier)
{
    input::InputDeviceManager manager(nullptr, {});
    manager.OnEvent(Key(irr::KEY_LSHIFT, true));
    manager.OnEvent(Key(irr::KEY_RSHIFT, true));
    EXPECT_TRUE(manager.IsKeyDown(irr::KEY_SHIFT));
    manager.OnEvent(Key(irr::KEY_LSHIFT, false));
    // Drops the remembered presses, so that only the right key, still down, can hold KEY_SHIFT.
    manager.ForgetSeenPresses();
    EXPECT_TRUE(manager.IsKeyDown(irr::KEY_SHIFT)) << "the right one still held";
    // Its press was forgotten above, so the release shows at once.
    manager.OnEvent(Key(irr::KEY_RSHIFT, false));
    EXPECT_FALSE(manager.IsKeyDown(irr::KEY_SHIFT));
    manager.OnEvent(Key(irr::KEY_RCONTROL, true));
    manager.OnEvent(Key(irr::KEY_LMENU, true));
    EXPECT_TRUE(manager.IsKeyDown(irr::KEY_CONTROL));
    EXPECT_TRUE(manager.IsKeyDown(irr::KEY_MENU));
}

TEST(InputDeviceManager, CaptureTakesTheNextPressedKeyOrJoystickButtonOnceReleased)
{
    struct Case
    {
        const char* what;
        std::vector<irr::SEvent> events;
        bool captured;
        input::InputRecord result;
    };
    // The binding in place before the capture; a capture that fails must leave the record as it
    // was.
    const input::InputRecord before{input::kKeyboard, 0, 'R', 0};
    // Each case is a script of events, one per turn. In the first, K goes down in turn one and the
    // capture ends with its release in turn two; in the last, the script ends with K still down,
    // so nothing is taken.
    const std::vector<Case> cases = {
        {"a key", {Key('K', true), Key('K', false)}, true, {input::kKeyboard, 0, 'K', 0}},
        {"mouse buttons are passed over",
         {Mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 1, 1, irr::EMBSM_LEFT), Key('J', true), Key('J', false)},
         true,
         {input::kKeyboard, 0, 'J', 0}},
        {"a joystick button", {Joystick(1, 0b1000), Joystick(1, 0)}, true, {input::kJoystick, 1, 3, 0}},
        {"Escape cancels", {Key(27, true), Key(27, false)}, false, before},
        {"the device stops before a key", {Mouse(irr::EMIE_MOUSE_MOVED, 1, 1, 0)}, false, before},
        {"the device stops before the release", {Key('K', true)}, false, before},
    };
    for (const Case& c : cases)
    {
        // A new manager for each case, because some scripts end with a key still down that would
        // count as held in the next.
        input::InputDeviceManager manager(nullptr, {"Pad A", "Pad B"});
        input::SetInputDeviceManager(&manager);
        ScriptedLoop loop{manager, {c.events.begin(), c.events.end()}};
        input::InputRecord record = before;
        EXPECT_EQ(manager.CaptureInput(record, loop.Run()), c.captured) << c.what;
        EXPECT_EQ(record, c.result) << c.what;
        EXPECT_TRUE(loop.mouseGateClosedDuringCapture) << c.what;
        EXPECT_TRUE(input::MouseInputGate()) << "open again after the capture: " << c.what;
        // Taken back before the local manager goes, or the registered pointer would dangle.
        input::SetInputDeviceManager(nullptr);
    }
}

TEST(InputDeviceManager, AKeyHeldWhenTheCaptureStartsIsNotTaken)
{
    input::InputDeviceManager manager(nullptr);
    manager.OnEvent(Key('W', true));
    // W is released while E is down. That release must not end the capture, which goes on until E
    // itself is released.
    ScriptedLoop loop{manager, {Key('E', true), Key('W', false), Key('E', false)}};
    input::InputRecord record;
    ASSERT_TRUE(manager.CaptureInput(record, loop.Run()));
    EXPECT_EQ(record.code, 'E');
}

TEST(InputDeviceManager, AKeyTappedWithinOneTurnOfASlowDeviceLoopIsTaken)
{
    input::InputDeviceManager manager(nullptr);
    // Pressed before the capture and seen by no key action yet: not the capture's.
    manager.OnEvent(Key('W', true));
    manager.OnEvent(Key('W', false));
    int turns = 0;
    const auto run = [&]
    {
        // The press and its release arrive together, as after a frame that took longer than the tap.
        if (++turns == 1)
        {
            manager.OnEvent(Key('Q', true));
            manager.OnEvent(Key('Q', false));
        }
        // Turn five returns false, so a capture that misses the tap fails instead of looping for
        // ever.
        return turns < 5;
    };
    input::InputRecord record;
    ASSERT_TRUE(manager.CaptureInput(record, run));
    EXPECT_EQ(record, (input::InputRecord{input::kKeyboard, 0, 'Q', 0}));
}

TEST(InputDeviceManager, BindingNames)
{
    input::InputDeviceManager manager(nullptr, {"Pad"});
    struct Case
    {
        input::InputRecord input;
        bool named;
        std::wstring name;
    };
    // Joysticks, buttons and axes count from 0 in the record but from 1 in the name: joystick 0,
    // code 4 is "Joystick 1 Button 5", and code 1 with direction -1 is "Joystick 1 Axis 2-". A key
    // without a name, mouse button 3, a joystick that is not open and an unknown device give
    // false.
    const Case cases[] = {
        {{input::kKeyboard, 0, 'W', 0}, true, L"W"},
        {{input::kKeyboard, 0, '0', 0}, true, L"0"},
        {{input::kKeyboard, 0, 0x20, 0}, true, L"Space"},
        {{input::kKeyboard, 0, 0x28, 0}, true, L"Down"},
        {{input::kKeyboard, 0, 0x7B, 0}, true, L"F12"},
        {{input::kKeyboard, 0, 0x62, 0}, true, L"Num 2"},
        {{input::kKeyboard, 0, 0, 0}, false, L""},
        {{input::kKeyboard, 0, 0xE9, 0}, false, L""},
        {{input::kMouse, 0, 2, 0}, true, L"Middle Mouse Button"},
        {{input::kMouse, 0, 3, 0}, false, L""},
        {{input::kJoystick, 0, 4, 0}, true, L"Joystick 1 Button 5"},
        {{input::kJoystick, 0, 1, -1}, true, L"Joystick 1 Axis 2-"},
        {{input::kJoystick, 1, 4, 0}, false, L""},
        {{9, 0, 4, 0}, false, L""},
    };
    for (const Case& c : cases)
    {
        std::wstring name;
        EXPECT_EQ(manager.GetBindingName(c.input, name), c.named) << c.input.code;
        if (c.named)
        {
            // Compared only on success; what a failed call leaves in the string is not laid down
            // here.
            EXPECT_EQ(name, c.name);
        }
    }
}
