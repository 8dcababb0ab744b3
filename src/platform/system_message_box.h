// The system's own message box, for the time before the client's GUI exists. On Linux there is no
// system box a headless start could rely on (and none that cannot hang it): the caption and the text go
// to standard error and to the log, and the box answers at once.
#pragma once

#include <cstdint>
#include <string>

namespace platform
{

// Caption and text in UTF-8. Answers 0, the answer of the box's one OK button.
int32_t ShowSystemMessageBox(const std::string& caption, const std::string& text);

} // namespace platform
