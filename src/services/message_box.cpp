#include "services/message_box.h"

#include "core/utf8.h"
#include "platform/system_message_box.h"

#include <atomic>

namespace
{
std::atomic<MessageBoxPresenter*> messageBoxPresenter{nullptr};

} // namespace

MessageBoxPresenter* SetMessageBoxPresenter(MessageBoxPresenter* presenter)
{
    return messageBoxPresenter.exchange(presenter);
}

bool HasMessageBoxPresenter()
{
    return messageBoxPresenter.load() != nullptr;
}

int32_t ShowMessageBox(const MessageBoxRequest& request)
{
    if (MessageBoxPresenter* presenter = messageBoxPresenter.load())
        return presenter->Show(request);
    // The system box has only its OK button, whatever the caller asked for.
    platform::ShowSystemMessageBox(WideToUtf8(request.caption), WideToUtf8(request.text));
    return kMessageBoxAnsweredOk;
}

int32_t ShowTextInputBox(const TextInputBoxRequest& request, std::wstring& entered)
{
    if (MessageBoxPresenter* presenter = messageBoxPresenter.load())
        return presenter->ShowTextInput(request, entered);
    // Nothing can be typed into the system box: the caller must not take the initial text as entered.
    platform::ShowSystemMessageBox(WideToUtf8(request.caption), WideToUtf8(request.message));
    return kMessageBoxAnsweredCancel;
}
