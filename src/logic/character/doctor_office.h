// What the station doctors' two windows share (the skill training window's untraining offer and the neural
// replacement window): the last question before the operation, the story's endings, the sound of the
// operation, and the reading of a reset type from a button's text.
#pragma once

#include <cstdint>
#include <string>

namespace doctor
{

// The one sound file of the operation.
inline constexpr const char* kOperationSound = "neuro/invertedscreams.wav";
// The story when the credit check fails.
extern const char* const kCannotAfford;

// Asks the question in a modal Yes/No box; true only for Yes (No and a box closed without a button are no).
bool PlayerConfirms(const std::wstring& question);

// The ending appended after a successful operation: r = the next fast random value modulo 100; from 70 to
// 85 the forms ending, above 85 the vertigo ending, else none.
const char* Epilogue(const char* vertigo, const char* forms);

// The number a button passes as text (empty: 0), reading stops at the first non-digit; a number beyond the
// range of a long reads as its nearest limit. Only the low 8 bits are kept.
uint8_t ResetTypeBits(const std::wstring& text);

} // namespace doctor
