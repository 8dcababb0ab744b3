/*
 * Hands a message box to the installed presenter, or without one logs it and answers OK. The
 * presenter isn't owned, so whoever installs it must keep it alive while a Show may still run.
 */
#include "app/services/message_box.h"

#include "app/services/wide_text.h"

#include <glog/logging.h>

#include <atomic>

namespace
{
std::atomic<MessageBoxPresenter*> messageBoxPresenter{nullptr};

} // namespace

MessageBoxPresenter* SetMessageBoxPresenter(MessageBoxPresenter* presenter)
{
    return messageBoxPresenter.exchange(presenter);
}

int32_t ShowMessageBox(const std::wstring& text, const std::wstring& caption, int32_t buttons,
                       irr::video::ITexture* image, int32_t style)
{
    // Loaded once, so the pointer tested is the one called.
    if (MessageBoxPresenter* presenter = messageBoxPresenter.load())
        return presenter->Show(text, caption, buttons, image, style);
    LOG(WARNING) << "Message box \"" << NarrowForLog(caption) << "\": " << NarrowForLog(text);
    return kMessageBoxAnsweredOk;
}
