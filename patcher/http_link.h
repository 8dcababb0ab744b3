// The patch-server exchange as HTTP form requests (LibCurlCommunication's own variant; the updater's link
// is SockCommunication). Task names and parameters travel scrambled, and replies come back scrambled: the
// scrambling only keeps casual eyes off the fields, it protects nothing. docs/protocol.md has the scheme.
#pragma once

#include <cstdint>
#include <string>

namespace refitter
{

// Every "+" becomes ">*<".
std::string encodePlus(const std::string& text);

// The substitution alone: every digit and letter shifted within the 62 of them by the key and a counter
// that moves with each one replaced; undo shifts back.
std::string substituteCharacters(const std::string& text, int32_t serverNumber, bool undo);
// The frame (decimal length, "~", the text, "~") with its digits and letters shifted by a key derived from
// the server's number and a position counter.
std::string scramble(const std::string& text, int32_t serverNumber);
// The inverse; throws "error decrypting the message. code 261", "... 281" or "... 294".
std::string unscramble(const std::string& text, int32_t serverNumber);

// Percent-encodes every byte but letters, digits and "-._~", so that a scrambled field cannot end itself
// early ("&", "=" and "%" pass the scrambling unchanged).
std::string FormEncode(const std::string& text);

// The form body of a task: "task" and its name, and "param" with the parameter when there is one.
std::string TaskForm(const std::string& task, const std::string& param, int32_t serverNumber);

} // namespace refitter
