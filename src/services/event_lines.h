// Lines for the chat's "Event" channel. Until the chat exists (or while it has no model) they go to
// the log; the chat installs a sink that takes them instead.
#pragma once

#include <cstdint>
#include <string>

enum class EventLineKind : int32_t
{
    Info = 0,
    Warning = 1,
    Notice = 2,
};

// Takes a finished line; colour and channel are the sink's business.
class EventLineSink
{
public:
    virtual ~EventLineSink() = default;
    virtual void AddEventLine(EventLineKind kind, const std::wstring& line) = 0;
};
// Returns the sink it replaces; null sends lines to the log.
EventLineSink* SetEventLineSink(EventLineSink* sink);

// A grey line from a wide printf-style format (core/wide_format.h: "%s" wide, "%hs" narrow).
void PostEventMessage(const wchar_t* format, ...);
// A red line: the narrow text put into the wide format (callers pass L"%hs").
void PostEventWarning(const wchar_t* format, const char* text);
// A line of the given kind (1 is a warning) from a narrow printf-style format.
void PostEventLine(EventLineKind kind, const char* format, ...) __attribute__((format(printf, 2, 3)));
