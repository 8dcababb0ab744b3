// Takes the lines of the chat's "Event" channel while it exists (the sink it replaced is back after).
#pragma once

#include "services/event_lines.h"

#include <string>
#include <vector>

class EventLineCapture : public EventLineSink
{
public:
    EventLineCapture() : previous_(SetEventLineSink(this)) {}
    ~EventLineCapture() override { SetEventLineSink(previous_); }
    EventLineCapture(const EventLineCapture&) = delete;
    EventLineCapture& operator=(const EventLineCapture&) = delete;

    void AddEventLine(EventLineKind kind, const std::wstring& line) override
    {
        kinds.push_back(kind);
        lines.push_back(line);
    }
    // The lines narrowed character by character (the texts of tests are ASCII).
    std::vector<std::string> Narrow() const
    {
        std::vector<std::string> narrow;
        for (const std::wstring& line : lines)
            narrow.emplace_back(line.begin(), line.end());
        return narrow;
    }

    std::vector<EventLineKind> kinds;
    std::vector<std::wstring> lines;

private:
    EventLineSink* previous_;
};
