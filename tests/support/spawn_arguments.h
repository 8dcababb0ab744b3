// The null-ended array of string pointers that posix_spawn takes for its arguments and environment.
#pragma once

#include <string>
#include <vector>

// Points into the strings, which must outlive the array.
inline std::vector<char*> SpawnArguments(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& text : strings)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}
