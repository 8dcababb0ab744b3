// The text (std::string) a call throws, or "" when it throws none: the protocol's readers report
// malformed input that way.
#pragma once

#include <functional>
#include <string>

inline std::string ThrownText(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const std::string& text)
    {
        return text;
    }
    return "";
}
