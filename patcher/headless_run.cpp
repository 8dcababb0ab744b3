/*
 * Runs the patcher on a worker thread while the calling thread waits on the sink's event and
 * copies queued log lines to the stream, then returns the reported result.
 */
#include "headless_run.h"

#include <atomic>
#include <poll.h>
#include <thread>

namespace refitter
{

int RunHeadless(Patcher& patcher, PatcherOutput& output, const std::string& exeName, const std::string& address,
                std::ostream& out)
{
    output.resetForRun();
    std::atomic<bool> finished{false};
    std::thread worker(
        [&]
        {
            patcherThreadMain(patcher, output, exeName, address);
            finished = true;
        });
    const auto drain = [&]
    {
        output.lock();
        while (std::optional<std::string> line = output.popLogLine())
            out << StripColourCodes(*line) << '\n';
        out.flush();
        output.resetEvent();
        output.unlock();
    };
    while (!finished)
    {
        pollfd event{output.eventDescriptor(), POLLIN, 0};
        // The 100 ms limit lets the loop notice finished even when no event comes.
        poll(&event, 1, 100);
        drain();
    }
    worker.join();
    // Takes the lines logged after the loop's last drain.
    drain();
    return output.progress().result;
}

} // namespace refitter
