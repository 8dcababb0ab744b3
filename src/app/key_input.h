// The main loop's input stage: each frame it reads the held state of every bound action from the input
// devices, sets the commands of the windows and the camera, and hands the frame's snapshot to the ship's
// actions (game/ship_actions.h).
#pragma once

#include "gui/input/input_actions.h"

#include <IEventReceiver.h>

#include <array>
#include <cstdint>
#include <string_view>

// The commands of the window and camera keys, true in the frame their key went down (mHIDE_UI: while held).
struct KeyCommandStateRecord
{
    std::array<bool, input::kCommandCount> commands{};
    // False for a name that is not a command.
    bool operator[](std::string_view name) const;
};
extern KeyCommandStateRecord KeyCommandState;
// Whether the previous-modifier key (action 16) is held; refreshed every frame.
extern bool mPREVIOUSMODIFIER;

// Whether the action's input is held (as of the last ProcessKeyActions).
bool IsActionActive(int32_t actionId);
// Whether the hide-interface key hides the interface now: while it is held, or, once the chat's
// HideHuiMethod made it a toggle (HideInterfaceToggles), from one press to the next.
bool InterfaceHiddenByKey();

// The input stage: the actions' held states, the previous modifier and the commands, then the ship's
// actions. Nothing while keys type into a text (KeyActionHooks::typingActive).
void ProcessKeyActions();

namespace irr::gui
{
class IGUIElement;
}

// Whether the element with the keyboard focus takes typed text (an edit box, the quantity entry): the keys
// then type and run no key action.
bool TakesTypedText(const irr::gui::IGUIElement* focus);

namespace bound
{
class ISignalRegistry;
}

// ("GameManager", "chat_key"): Return pressed in the game while no window took it; the chat's layout binds it
// to the chat's input line. The game set-up registers it beside the game's values.
void RegisterChatKey(bound::ISignalRegistry& registry);
// Emits the chat key for such a Return. True when it did.
bool RouteChatKey(const irr::SEvent& event);
