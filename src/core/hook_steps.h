// A composite hook: one call of a lower layer that several higher subsystems each add a step to. The hook
// states the names of its steps and their running order where it is declared; each subsystem fills its
// own step by name at set-up (never from a static initializer), and a call runs the filled steps in the
// stated order, skipping the empty ones. Plain function pointers, as every hook: a table holding one is
// still copied whole to save and restore it. Main thread only.
#pragma once

#include <glog/logging.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

template <class... Args> class HookSteps
{
public:
    using Step = void (*)(Args...);

    // The step names in running order.
    HookSteps(std::initializer_list<const char*> order)
    {
        for (const char* name : order)
            steps_.push_back({name, nullptr});
    }

    // Fills (or, with null, empties) the named step. A name the hook does not state is refused with a log
    // line naming the stated steps: false, nothing stored.
    bool Set(std::string_view name, Step step)
    {
        for (Entry& entry : steps_)
            if (name == entry.name)
            {
                entry.step = step;
                return true;
            }
        std::string stated;
        for (const Entry& entry : steps_)
            stated += std::string(stated.empty() ? "" : ", ") + entry.name;
        LOG(ERROR) << "A hook has no step \"" << name << "\"; its steps are: " << stated;
        return false;
    }

    // Runs the filled steps in the stated order.
    void operator()(Args... args) const
    {
        for (const Entry& entry : steps_)
            if (entry.step != nullptr)
                entry.step(args...);
    }

    // The step names in order, and whether each is filled.
    std::vector<std::pair<std::string, bool>> Steps() const
    {
        std::vector<std::pair<std::string, bool>> steps;
        for (const Entry& entry : steps_)
            steps.emplace_back(entry.name, entry.step != nullptr);
        return steps;
    }

private:
    struct Entry
    {
        const char* name;
        Step step;
    };
    std::vector<Entry> steps_;
};
