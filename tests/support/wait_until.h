// Waiting for a condition in a test: checked at once and then every few milliseconds, up to a bound that is
// generous on a loaded machine (the bound only ends a wait that failed). Tests wait for what shows that
// something happened, never for a fixed time.
#pragma once

#include <chrono>
#include <thread>

// Whether the condition held within the bound; it is checked once more at the end.
template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds bound = std::chrono::seconds(20),
               std::chrono::milliseconds poll = std::chrono::milliseconds(2))
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return condition();
        std::this_thread::sleep_for(poll);
    }
    return true;
}
