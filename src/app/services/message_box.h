// The modal message box. Until the client application installs the GUI toolkit's box, the text is
// logged and the box answers OK.
#pragma once

#include <cstdint>
#include <string>

namespace irr::video
{
class ITexture;
}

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

class MessageBoxPresenter
{
public:
    virtual ~MessageBoxPresenter() = default;
    virtual int32_t Show(const std::wstring& text, const std::wstring& caption, int32_t buttons,
                         irr::video::ITexture* image, int32_t style) = 0;
};
// Returns the presenter it replaces; null logs.
MessageBoxPresenter* SetMessageBoxPresenter(MessageBoxPresenter* presenter);

// Shows a modal box and returns the answer (kMessageBoxAnswered...).
int32_t ShowMessageBox(const std::wstring& text, const std::wstring& caption, int32_t buttons = kMessageBoxOk,
                       irr::video::ITexture* image = nullptr, int32_t style = 0);
