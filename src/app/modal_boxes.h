// The GUI toolkit's modal message box and text input box. Each shows its box and runs a nested loop of
// frames until the box closes; the message box's buttons are bound to the named slots "MessageBoxOk",
// "MessageBoxCancel", "MessageBoxYes" and "MessageBoxNo" of the holder bound::kGameManager, which set the
// answer. Main thread only.
#pragma once

#include "services/message_box.h"
#include "gui/toolkit/binding_registry.h"

#include <functional>
#include <vector>

namespace qvgui
{
class QVGUIEnvironment;
}

// Runs one frame of the main loop inside a modal box; false when the device has stopped (the window was
// closed), which ends the box without an answer. The main loop sets it; without one, a box runs a
// minimal frame of its own (the device's message pump and the GUI drawn).
using ModalFrameHook = std::function<bool()>;
void SetModalFrameHook(ModalFrameHook hook);

// True while a modal box runs its nested loop: the main loop skips input then.
bool IsModalBoxOpen();

// The holder bound::kGameManager of the binding registry with the message box's answer slots. Each slot
// answers the innermost open box.
class GameManagerSlots : public qvgui::SlotHolder
{
public:
    void MessageBoxOk();
    void MessageBoxCancel();
    void MessageBoxYes();
    void MessageBoxNo();
    // The start-up options screen's start button, after its save.
    void OnDeviceOptionsSet();
};

// Presents message boxes through the GUI environment. Install registers bound::kGameManager with its four
// slots in the environment's registry and becomes the message box presenter; Uninstall (and the destructor)
// undoes both.
class ModalBoxes : public MessageBoxPresenter
{
public:
    ModalBoxes() = default;
    ~ModalBoxes() override;
    ModalBoxes(const ModalBoxes&) = delete;
    ModalBoxes& operator=(const ModalBoxes&) = delete;

    void Install(qvgui::QVGUIEnvironment& environment);
    void Uninstall();

    int32_t Show(const MessageBoxRequest& request) override;
    int32_t ShowTextInput(const TextInputBoxRequest& request, std::wstring& entered) override;

private:
    qvgui::QVGUIEnvironment* environment_ = nullptr;
    GameManagerSlots gameManager_;
    qvgui::BindingRegistration registration_;
    MessageBoxPresenter* previous_ = nullptr;
};
