/*
 * Shows modal message and text boxes by running frames in a nested loop on the caller's stack
 * until an answer arrives. A button click travels through the binding registry to a
 * GameManagerSlots method, which writes the answer into the last entry of openBoxes; the loop that
 * pushed the entry sees it, drops it and returns the answer. A frame may open a further box, so
 * the entries form a stack shared by the slots and the loops. Install has to come before Show or
 * ShowTextInput, since both use the environment it stores.
 */
#include "app/modal_boxes.h"

#include "app/device_options.h"

#include "core/utf8.h"
#include "gui/toolkit/held_reference.h"
#include "gui/widgets/qvgui_button.h"
#include "gui/widgets/qvgui_edit_box.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/widgets/qvgui_message_box.h"
#include "gui/widgets/qvgui_static_text.h"
#include "gui/widgets/qvgui_window.h"
#include "platform/end_requests.h"
#include "platform/system_message_box.h"

#include <IrrlichtDevice.h>
#include <IVideoDriver.h>
#include <glog/logging.h>

#include <utility>
#include <vector>

namespace
{

// What one open box has been answered; the innermost box is the last.
struct OpenBox
{
    int32_t answer = kMessageBoxClosedWithoutAnswer;
    // The loop tests this mark and not the value of the answer.
    bool answered = false;
};
// One entry for each RunNestedLoop on the call stack, pushed on entry and dropped on exit, so an
// empty vector means that no box is open.
std::vector<OpenBox> openBoxes;

ModalFrameHook& FrameHook()
{
    static ModalFrameHook hook;
    return hook;
}

// A click that arrives with no box open is dropped. A second answer within the same frame replaces
// the first, because the loop looks only between frames.
void Answer(int32_t answer)
{
    if (openBoxes.empty())
        return;
    openBoxes.back().answer = answer;
    openBoxes.back().answered = true;
}

// Without the main loop's frame: the device's message pump and the GUI, so the box can be answered. A
// termination request closes the box as a closed window does.
bool RunOwnFrame(qvgui::QVGUIEnvironment& environment)
{
    irr::IrrlichtDevice* device = environment.getDevice();
    // The termination request is tested before the device is pumped, so no further events are
    // handled once it is set.
    if (!device || platform::TerminationRequested() || !device->run())
        return false;
    // Without a driver nothing is drawn, yet the frame counts as run and the loop goes on pumping
    // messages.
    if (irr::video::IVideoDriver* driver = device->getVideoDriver())
    {
        driver->beginScene(true, true, irr::video::SColor(255, 0, 0, 0));
        environment.drawAll();
        driver->endScene();
    }
    return true;
}

// Runs frames until the box is answered or goes away; the answer, 4 when none. A box still shown when
// the loop ends (the device stopped) is removed.
int32_t RunNestedLoop(qvgui::QVGUIEnvironment& environment, irr::gui::IGUIElement* box)
{
    // A frame may take the box off its parent, and the loop still asks it for getParent
    // afterwards, so a reference is held until the function returns.
    qvgui::HeldReference held(box);
    openBoxes.push_back(OpenBox{});
    // With one box already open, depth is 2 and this loop watches entry 1. The entry is indexed
    // afresh on each turn because a box opened inside a frame pushes onto the vector and may move
    // its storage, which would leave a kept reference dangling.
    const std::size_t depth = openBoxes.size();
    while (!openBoxes[depth - 1].answered && box->getParent())
    {
        // A copy: the frame may set another hook while it runs.
        const ModalFrameHook hook = FrameHook();
        if (!(hook ? hook() : RunOwnFrame(environment)))
            break;
    }
    // Copied out first, since the resize destroys the entry. After it the outer box's entry is the
    // last again and receives the next answers.
    const OpenBox result = openBoxes[depth - 1];
    openBoxes.resize(depth - 1);
    if (box->getParent())
        box->remove();
    return result.answered ? result.answer : kMessageBoxClosedWithoutAnswer;
}

// A null button is skipped, so callers can pass the result of each button getter untested. A
// failed connection is logged and the box is shown all the same.
void BindButton(qvgui::BindingRegistry& registry, qvgui::IQVGUIButton* button, const char* slot)
{
    if (button && !registry.Connect(&button->button_clicked, {bound::kGameManager, slot}))
        LOG(ERROR) << "Could not bind the box's button to " << bound::kGameManager << "::" << slot;
}

// The buttons say what the message box's buttons say.
const wchar_t* SkinText(qvgui::QVGUIEnvironment& environment, irr::gui::EGUI_DEFAULT_TEXT text,
                        const wchar_t* fallback)
{
    irr::gui::IGUISkin* skin = environment.getSkin();
    return skin ? skin->getDefaultText(text) : fallback;
}

// The text input box: a caption, a message line, a text field and OK and Cancel. Return in the field
// clicks OK, Escape clicks Cancel.
class TextInputWindow : public qvgui::QVGUIWindow
{
public:
    static constexpr irr::s32 kWidth = 360;
    static constexpr irr::s32 kHeight = 150;

    TextInputWindow(qvgui::QVGUIEnvironment& environment, irr::gui::IGUIElement* parent,
                    const irr::core::recti& rectangle, const TextInputBoxRequest& request)
        : QVGUIWindow(&environment, parent, -1, rectangle, qvgui::EQVWF_CLOSE_BUTTON | qvgui::EQVWF_TITLE_BAR)
    {
        setText(request.caption.c_str());
        // With a width of 360 the right edge is 348, so OK spans 178 to 258 and Cancel 268 to 348,
        // leaving 10 pixels between them.
        const irr::s32 right = kWidth - 12;
        environment.addCustomStaticText(request.message.c_str(), {12, 30, right, 50}, false, true, this);
        Field =
            environment.addCustomEditBox(request.initialText.c_str(), {12, 56, right, 80}, true, false, this);
        Ok = environment.addCustomButton({right - 170, 100, right - 90, 126}, this, -1,
                                         SkinText(environment, irr::gui::EGDT_MSG_BOX_OK, L"OK"));
        Ok->setName("OkButton");
        Cancel = environment.addCustomButton({right - 80, 100, right, 126}, this, -1,
                                             SkinText(environment, irr::gui::EGDT_MSG_BOX_CANCEL, L"Cancel"));
        Cancel->setName("CancelButton");
    }

    bool OnEvent(const irr::SEvent& event) override
    {
        // Triggering the button sends Return along the same bound slot as a mouse click, so the
        // answer is set in one place only. The Caller test keeps other edit boxes from confirming
        // this window.
        if (event.EventType == irr::EET_GUI_EVENT &&
            event.GUIEvent.EventType == irr::gui::EGET_EDITBOX_ENTER && event.GUIEvent.Caller == Field)
        {
            Ok->trigger();
            return true;
        }
        // Acts when the key is released; the press goes on to the base window's handling.
        if (event.EventType == irr::EET_KEY_INPUT_EVENT && event.KeyInput.Key == irr::KEY_ESCAPE &&
            !event.KeyInput.PressedDown)
        {
            Cancel->trigger();
            return true;
        }
        return QVGUIWindow::OnEvent(event);
    }

    // Created as children of this window, so these plain pointers are to be used only while the
    // window itself is held.
    qvgui::QVGUIEditBox* Field;
    qvgui::IQVGUIButton* Ok;
    qvgui::IQVGUIButton* Cancel;
};

} // namespace

// An empty hook brings back the box's own minimal frame. A hook set while a frame runs takes
// effect at the next turn of the nested loop, which calls a copy.
void SetModalFrameHook(ModalFrameHook hook)
{
    FrameHook() = std::move(hook);
}

bool IsModalBoxOpen()
{
    return !openBoxes.empty();
}

void GameManagerSlots::MessageBoxOk()
{
    Answer(kMessageBoxAnsweredOk);
}

void GameManagerSlots::MessageBoxCancel()
{
    Answer(kMessageBoxAnsweredCancel);
}

void GameManagerSlots::MessageBoxYes()
{
    Answer(kMessageBoxAnsweredYes);
}

void GameManagerSlots::MessageBoxNo()
{
    Answer(kMessageBoxAnsweredNo);
}

// The leading :: picks the free function; without it the method would call itself without end.
void GameManagerSlots::OnDeviceOptionsSet()
{
    ::OnDeviceOptionsSet();
}

namespace
{
// Each connector supplies the type with a trailing C that the table below lists. The slot names
// have to agree with the strings given to BindButton, or the buttons would find no slot.
QVGUI_SLOT_CONNECTOR(MessageBoxOk, GameManagerSlots, &GameManagerSlots::MessageBoxOk)
QVGUI_SLOT_CONNECTOR(MessageBoxCancel, GameManagerSlots, &GameManagerSlots::MessageBoxCancel)
QVGUI_SLOT_CONNECTOR(MessageBoxYes, GameManagerSlots, &GameManagerSlots::MessageBoxYes)
QVGUI_SLOT_CONNECTOR(MessageBoxNo, GameManagerSlots, &GameManagerSlots::MessageBoxNo)
QVGUI_SLOT_CONNECTOR(OnDeviceOptionsSet, GameManagerSlots, &GameManagerSlots::OnDeviceOptionsSet)

constexpr qvgui::NamedSlot kAnswerSlots[] = {
    qvgui::slotOf<MessageBoxOkC>(),
    qvgui::slotOf<MessageBoxCancelC>(),
    qvgui::slotOf<MessageBoxYesC>(),
    qvgui::slotOf<MessageBoxNoC>(),
    qvgui::slotOf<OnDeviceOptionsSetC>(),
};
} // namespace

// The registry and the presenter setting both refer to this object, so they are undone before its
// members go away. With nothing installed this does nothing.
ModalBoxes::~ModalBoxes()
{
    Uninstall();
}

void ModalBoxes::Install(qvgui::QVGUIEnvironment& environment)
{
    // Undoing an earlier Install first keeps previous_ from becoming this very object, which a
    // later Uninstall would then put back as the presenter.
    Uninstall();
    environment_ = &environment;
    registration_ = qvgui::BindingRegistration(environment.getBindingRegistry(), kAnswerSlots,
                                               bound::kGameManager, &gameManager_);
    if (!registration_.holderStored())
        LOG(ERROR) << "Another holder is registered as " << bound::kGameManager
                   << ": the message boxes cannot answer";
    previous_ = SetMessageBoxPresenter(this);
}

void ModalBoxes::Uninstall()
{
    // A set environment_ is the mark of being installed, so a repeated call ends here and leaves
    // the current presenter alone.
    if (!environment_)
        return;
    registration_.clear();
    // Puts back whatever presenter Install found, so nested installations have to be undone in
    // reverse order.
    SetMessageBoxPresenter(previous_);
    previous_ = nullptr;
    environment_ = nullptr;
}

int32_t ModalBoxes::Show(const MessageBoxRequest& request)
{
    // A box with a caption shows it: the window draws its caption only in a title bar.
    const irr::s32 windowFlags =
        request.caption.empty() ? request.style : request.style | qvgui::EQVWF_TITLE_BAR;
    // The image is optional: with no file name or no driver the box is made without one.
    irr::video::IVideoDriver* driver = environment_->getVideoDriver();
    irr::video::ITexture* image = request.imageFile.empty() || driver == nullptr
                                      ? nullptr
                                      : driver->getTexture(request.imageFile.c_str());
    qvgui::QVGUIMessageBox* box =
        environment_->addCustomMessageBox(request.caption.c_str(), request.text.c_str(), true,
                                          request.buttons, nullptr, -1, image, windowFlags);
    if (!box)
    {
        // No skin to size a box with: the caller still gets its text shown.
        platform::ShowSystemMessageBox(WideToUtf8(request.caption), WideToUtf8(request.text));
        return kMessageBoxAnsweredOk;
    }
    // The buttons are bound before the loop starts, because the loop's frames are what deliver the
    // clicks.
    qvgui::BindingRegistry& registry = environment_->getBindingRegistry();
    BindButton(registry, box->getOkButton(), "MessageBoxOk");
    BindButton(registry, box->getCancelButton(), "MessageBoxCancel");
    BindButton(registry, box->getYesButton(), "MessageBoxYes");
    BindButton(registry, box->getNoButton(), "MessageBoxNo");
    return RunNestedLoop(*environment_, box);
}

int32_t ModalBoxes::ShowTextInput(const TextInputBoxRequest& request, std::wstring& entered)
{
    irr::gui::IGUIElement* root = environment_->getRootGUIElement();
    const irr::core::recti screen = root->getAbsolutePosition();
    // Centres the window: on a root element of 1024 by 768, left is (1024 - 360) / 2 = 332 and top
    // is (768 - 150) / 2 = 309.
    const irr::s32 left = (screen.getWidth() - TextInputWindow::kWidth) / 2;
    const irr::s32 top = (screen.getHeight() - TextInputWindow::kHeight) / 2;
    irr::gui::IGUIElement* modal = environment_->addModalScreen(root);
    // The loop removes the window; held here, it keeps its field to be read afterwards.
    const qvgui::EngineRef<TextInputWindow> window(new TextInputWindow(
        *environment_, modal, {left, top, left + TextInputWindow::kWidth, top + TextInputWindow::kHeight},
        request));
    // With the focus on the field the user can type at once, and Return reaches the window as the
    // field's own event.
    environment_->setFocus(window->Field);
    qvgui::BindingRegistry& registry = environment_->getBindingRegistry();
    BindButton(registry, window->Ok, "MessageBoxOk");
    BindButton(registry, window->Cancel, "MessageBoxCancel");
    const int32_t answer = RunNestedLoop(*environment_, window.get());
    // On Cancel or a box closed without an answer, entered keeps the caller's value.
    if (answer == kMessageBoxAnsweredOk)
        entered = window->Field->getText();
    return answer;
}
