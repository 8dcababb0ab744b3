// Synthetic input events for GUI tests.
#pragma once

#include <IEventReceiver.h>

// Builds engine events by value for tests to pass to a receiver. EventType tells the receiver
// which member of the event's union to read, so each function sets it together with that member.
inline irr::SEvent MouseEvent(irr::EMOUSE_INPUT_EVENT kind, irr::s32 x, irr::s32 y)
{
    irr::SEvent event;
    event.EventType = irr::EET_MOUSE_INPUT_EVENT;
    event.MouseInput.Event = kind;
    event.MouseInput.X = x;
    event.MouseInput.Y = y;
    event.MouseInput.Wheel = 0;
    // No button counts as held, even for a press kind.
    event.MouseInput.ButtonStates = 0;
    event.MouseInput.Shift = false;
    event.MouseInput.Control = false;
    return event;
}

inline irr::SEvent KeyEvent(irr::EKEY_CODE key, bool shift = false, bool control = false)
{
    irr::SEvent event;
    event.EventType = irr::EET_KEY_INPUT_EVENT;
    event.KeyInput.Key = key;
    // A press; for a release the test clears this on the result.
    event.KeyInput.PressedDown = true;
    event.KeyInput.Shift = shift;
    event.KeyInput.Control = control;
    // No character comes with the key, so typed text needs Char set afterwards.
    event.KeyInput.Char = 0;
    return event;
}

// A GUI event of the type from the caller, about the element.
inline irr::SEvent GuiEvent(irr::gui::EGUI_EVENT_TYPE type, irr::gui::IGUIElement* caller,
                            irr::gui::IGUIElement* element = nullptr)
{
    irr::SEvent event;
    event.EventType = irr::EET_GUI_EVENT;
    event.GUIEvent.EventType = type;
    event.GUIEvent.Caller = caller;
    event.GUIEvent.Element = element;
    return event;
}
