#include "platform/system_message_box.h"

#include <glog/logging.h>

#include <cstdio>

namespace platform
{

int32_t ShowSystemMessageBox(const std::string& caption, const std::string& text)
{
    // One write, so that lines of other threads do not come between caption and text.
    const std::string shown = caption + ": " + text + "\n";
    std::fputs(shown.c_str(), stderr);
    std::fflush(stderr);
    LOG(WARNING) << "Message box \"" << caption << "\": " << text;
    return 0;
}

} // namespace platform
