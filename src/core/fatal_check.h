// The end of the process for a broken built-in table found at start-up: the text goes to the log and the
// standard error stream, then the process aborts, which the crash handler turns into a crash dump.
#pragma once

#include <string>

[[noreturn]] void FatalCheckFailed(const std::string& text);
