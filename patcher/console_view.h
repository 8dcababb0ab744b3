// The patcher window without a display: log lines (without their colour codes) and every new status as
// "Status: <text>" go to the output; a line on the input (Enter) presses the main button, SIGINT the cancel
// button (a first Ctrl-C cancels a run, the next closes). SIGTERM and SIGHUP end the program: a run going
// is cancelled first. Once the input has ended, the window closes as soon as only a press could change it.
#pragma once

#include "patcher_window.h"

#include <ostream>

namespace refitter
{

class ConsoleView final : public PatcherView
{
public:
    explicit ConsoleView(std::ostream& out) : out_(out) {}

    void render(const ViewState& state) override;
    void appendLog(const std::vector<std::string>& lines) override;
    bool launchWhenComplete() const override { return true; }
    void close() override { closed_ = true; }

    // Runs the window until it closes. The log is open from the start.
    void run(PatcherWindow& window, bool autostart, int input);

private:
    std::ostream& out_;
    std::string status_;
    bool closed_ = false;
};

} // namespace refitter
