// One patch run without the window: the patcher thread runs while the calling thread prints every log
// line (without its colour codes) as it arrives.
#pragma once

#include "patcher.h"

#include <ostream>

namespace refitter
{

// Returns the run's result (PatchResult).
int RunHeadless(Patcher& patcher, PatcherOutput& output, const std::string& exeName, const std::string& address,
                std::ostream& out);

} // namespace refitter
