// The profiler's labels of a message's reader or action, one numbered step after the other.
#pragma once

#include "core/profiler.h"

#include <string>

// One profiled step at a time: starting a step ends the previous one of the same scope; the last ends with
// the scope.
class ProfiledSteps
{
public:
    explicit ProfiledSteps(const char* scope) : scope_(scope) {}
    ~ProfiledSteps()
    {
        if (!current_.empty())
            profiler::Mark(current_, false);
    }
    ProfiledSteps(const ProfiledSteps&) = delete;
    ProfiledSteps& operator=(const ProfiledSteps&) = delete;

    void Step(const char* step)
    {
        if (!profiler::IsEnabled())
            return;
        if (!current_.empty())
            profiler::Mark(current_, false);
        current_ = std::string(scope_) + step;
        profiler::Mark(current_, true);
    }

private:
    const char* scope_;
    std::string current_;
};
