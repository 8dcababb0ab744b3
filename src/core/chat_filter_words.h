// The chat filter's word lists: lower-case words, each list ended by an empty entry.
#pragma once

#include <string_view>

// Censored wherever they appear, also inside longer words: none of them occurs inside an ordinary word.
inline constexpr int kAnywhereProfanityCount = 36;
extern const std::string_view kAnywhereProfanity[kAnywhereProfanityCount + 1];

// Censored only as whole words: inside longer words they are harmless ("class", "scrap", "dickens").
inline constexpr int kWholeWordProfanityCount = 73;
extern const std::string_view kWholeWordProfanity[kWholeWordProfanityCount + 1];
