// Profiler steps of the GUI's drawing, marked by scope.
#pragma once

#include "core/profiler.h"

namespace qvgui
{

// Marks a profiler step for the lifetime of the object; a null label marks nothing.
class ProfiledStep
{
public:
    explicit ProfiledStep(const char* label) : Label(label)
    {
        if (Label)
            profiler::Mark(Label, true);
    }
    ~ProfiledStep()
    {
        if (Label)
            profiler::Mark(Label, false);
    }
    ProfiledStep(const ProfiledStep&) = delete;
    ProfiledStep& operator=(const ProfiledStep&) = delete;

private:
    const char* Label;
};

// Steps that follow one another: each begins where the one before ends; the last ends with the object.
// Nothing is marked while the profiler was off when the object was made.
class ProfiledSteps
{
public:
    ProfiledSteps() : Enabled(profiler::IsEnabled()) {}
    ~ProfiledSteps() { end(); }
    ProfiledSteps(const ProfiledSteps&) = delete;
    ProfiledSteps& operator=(const ProfiledSteps&) = delete;

    void next(const char* label)
    {
        end();
        if (!Enabled)
            return;
        profiler::Mark(label, true);
        Open = label;
    }
    void end()
    {
        if (Open)
            profiler::Mark(Open, false);
        Open = nullptr;
    }

private:
    bool Enabled;
    const char* Open = nullptr;
};

} // namespace qvgui
