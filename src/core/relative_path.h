// The rule for a file name that must stay below the folder it is taken relative to.
#pragma once

#include <string_view>

// Not empty, not absolute ("/" or "\" first), no drive or scheme (":"), and no ".." part between "/" or "\".
bool IsPathInsideFolder(std::string_view name);
