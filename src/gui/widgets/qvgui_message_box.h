// A window with a caption, a word-wrapped message, an optional icon and up to four answer buttons (OK,
// Cancel, Yes, No). It sizes and centres itself from its content, answers Return, Y, N and Escape,
// reports the answer to its parent and removes itself.
#pragma once

#include "gui/widgets/qvgui_window.h"

namespace qvgui
{

class QVGUIEnvironment;
class QVGUIImage;
class QVGUIStaticText;

// Bits of a message box's button flags.
enum EQVGUI_MESSAGE_BOX_FLAG
{
    EQVMBF_OK = 1,
    EQVMBF_CANCEL = 2,
    EQVMBF_YES = 4,
    EQVMBF_NO = 8
};

class QVGUIMessageBox : public QVGUIWindow
{
public:
    QVGUIMessageBox(QVGUIEnvironment* environment, const wchar_t* caption, const wchar_t* text,
                    s32 buttonFlags, IGUIElement* parent, s32 id, const irr::core::rect<s32>& rectangle,
                    irr::video::ITexture* icon, s32 windowFlags);
    ~QVGUIMessageBox() override;

    void setOkText(const stringw& text);
    void setCancelText(const stringw& text);

    bool OnEvent(const irr::SEvent& event) override;
    void serializeAttributes(irr::io::IAttributes* out,
                             irr::io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(irr::io::IAttributes* in,
                               irr::io::SAttributeReadWriteOptions* options = nullptr) override;

    IQVGUIButton* getOkButton() const { return OkButton; }
    IQVGUIButton* getCancelButton() const { return CancelButton; }
    IQVGUIButton* getYesButton() const { return YesButton; }
    IQVGUIButton* getNoButton() const { return NoButton; }
    QVGUIStaticText* getMessageTextElement() const { return MessageTextElement; }
    QVGUIImage* getIcon() const { return Icon; }
    s32 getButtonFlags() const { return ButtonFlags; }
    void setCustomSize(bool use, s32 width, s32 height);

private:
    // Sizes and centres the box and places text, icon and buttons.
    void refreshControls();
    // Creates, moves or removes one answer button; the next button's left edge.
    void placeButton(IQVGUIButton*& button, s32 flag, const char* name, irr::gui::EGUI_DEFAULT_TEXT caption,
                     irr::core::rect<s32>& area, s32 step);
    // Sends the answer to the parent, emits the button's click and removes the box.
    bool answer(irr::gui::EGUI_EVENT_TYPE answerEvent, IQVGUIButton* button);
    bool onKey(const irr::SEvent::SKeyInput& key);

    QVGUIEnvironment* Toolkit;
    IQVGUIButton* OkButton = nullptr;
    IQVGUIButton* CancelButton = nullptr;
    IQVGUIButton* YesButton = nullptr;
    IQVGUIButton* NoButton = nullptr;
    QVGUIStaticText* MessageTextElement = nullptr;
    s32 ButtonFlags;
    stringw MessageText;
    bool Pressed = false;
    QVGUIImage* Icon = nullptr;
    irr::video::ITexture* IconTexture = nullptr;
    bool UseCustomSize = false;
    s32 CustomWidth = 0;
    s32 CustomHeight = 0;
};

// Reports an error in the blocking message dialog: caption "Quorvane Error", OK only, a title bar without
// close button. The dialog's answer.
s32 ShowErrorBox(const stringw& message);

} // namespace qvgui
