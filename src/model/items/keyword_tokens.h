// The two fixed vocabularies of the shared game model: upper-case keywords and attribute names, each id
// paired with its word, and the reverse arrays that give the word of an id. Built during static
// initialisation; a table that leaves an id without a word ends the process there.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct TokenPair
{
    int32_t id;
    const char* keyword;
};

inline constexpr size_t kKeywordTokenCount = 512;
inline constexpr size_t kAttributeTokenCount = 256;

// Each holds every id once and ends with the pair of an empty keyword and the id count.
extern const std::array<TokenPair, kKeywordTokenCount + 1> KeywordTokenTable;
extern const std::array<TokenPair, kAttributeTokenCount + 1> AttributeTokenTable;

// Indexed by id. Attribute ids 148 and 149 both read "Z".
extern const std::vector<std::string> KeywordTokenNames;
extern const std::vector<std::string> AttributeTokenNames;

// The word of each id from 0 to idCount - 1, from the pairs before the first empty keyword. An id without
// a word, or one out of range, is a fatal start-up error.
std::vector<std::string> BuildTokenNames(std::span<const TokenPair> table, size_t idCount);
