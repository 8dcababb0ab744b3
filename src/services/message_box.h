// The modal message box. The client application installs the GUI toolkit's box once the GUI exists;
// before that the platform's system box shows the caption and text and answers OK.
#pragma once

#include <cstdint>
#include <string>

// Button flags (bit set) and answers.
enum : int32_t
{
    kMessageBoxOk = 1,
    kMessageBoxCancel = 2,
    kMessageBoxYes = 4,
    kMessageBoxNo = 8,
};
enum : int32_t
{
    kMessageBoxAnsweredOk = 0,
    kMessageBoxAnsweredCancel = 1,
    kMessageBoxAnsweredYes = 2,
    kMessageBoxAnsweredNo = 3,
    // The box went away without any of its buttons (its close button, or the dialog's loop ended): an
    // answer of its own, so callers that destroy, spend or pay act only on an explicit Yes.
    kMessageBoxClosedWithoutAnswer = 4,
};

// Named fields, so that text and caption cannot be swapped: ShowMessageBox({.text = ..., .caption = ...}).
struct MessageBoxRequest
{
    std::wstring text{};
    std::wstring caption{};
    int32_t buttons = kMessageBoxOk;
    // The icon: a texture file below the data folder; empty, or a file that does not load: none.
    std::string imageFile{};
    // The message box window's flags (bit 1 close button, bit 2 title bar and caption); a box with a caption
    // always gets the title bar that shows it.
    int32_t style = 0;
};

// A modal box with a text field and OK and Cancel buttons.
struct TextInputBoxRequest
{
    std::wstring caption{};
    std::wstring message{};
    std::wstring initialText{};
};

class MessageBoxPresenter
{
public:
    virtual ~MessageBoxPresenter() = default;
    virtual int32_t Show(const MessageBoxRequest& request) = 0;
    // `entered` is written only when the box answers OK.
    virtual int32_t ShowTextInput(const TextInputBoxRequest& request, std::wstring& entered) = 0;
};
// Returns the presenter it replaces; null falls back to the system box.
MessageBoxPresenter* SetMessageBoxPresenter(MessageBoxPresenter* presenter);
// Whether the client's own box is installed (its window exists).
bool HasMessageBoxPresenter();

// Shows a modal box and returns the answer (kMessageBoxAnswered..., or kMessageBoxClosedWithoutAnswer).
int32_t ShowMessageBox(const MessageBoxRequest& request);
// Answers kMessageBoxAnsweredOk with the entered text in `entered`, or Cancel / closed without an answer
// leaving `entered` as it was. Without the GUI there is no text to enter: the system box shows the
// caption and message and the answer is Cancel.
int32_t ShowTextInputBox(const TextInputBoxRequest& request, std::wstring& entered);
