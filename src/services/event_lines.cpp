/*
 * Turns formatted messages into finished wide lines and gives them to the installed sink or,
 * without one, to the log. The public functions differ only in how they format; all of them end in
 * Post, which picks the destination. The sink is borrowed, so it must be replaced through
 * SetEventLineSink before it is destroyed.
 */
#include "services/event_lines.h"

#include "core/wide_format.h"
#include "core/wide_text_rules.h"

#include <glog/logging.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace
{
std::atomic<EventLineSink*> eventLineSink{nullptr};

void Post(EventLineKind kind, const std::wstring& line)
{
    if (EventLineSink* sink = eventLineSink.load())
    {
        sink->AddEventLine(kind, line);
        return;
    }
    if (kind == EventLineKind::Warning)
        LOG(WARNING) << "Event: " << NarrowForLog(line);
    else
        LOG(INFO) << "Event: " << NarrowForLog(line);
}

} // namespace

EventLineSink* SetEventLineSink(EventLineSink* sink)
{
    return eventLineSink.exchange(sink);
}

void PostEventMessage(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::wstring line = WideFormatV(format, args);
    va_end(args);
    Post(EventLineKind::Info, line);
}

void PostEventWarning(const wchar_t* format, const char* text)
{
    // The one argument is narrow text: widen it byte by byte and put it where the format says.
    const std::wstring wide = WidenBytes(text != nullptr ? text : "");
    std::wstring line;
    const std::wstring pattern = format != nullptr ? format : L"%hs";
    const size_t at = pattern.find(L"%hs");
    // Without the placeholder the text is dropped; with several, only the first is filled.
    if (at == std::wstring::npos)
        line = pattern;
    else
        line = pattern.substr(0, at) + wide + pattern.substr(at + 3);
    Post(EventLineKind::Warning, line);
}

void PostEventLine(EventLineKind kind, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    // Measuring uses up an argument list, so it gets a copy and args stays fresh for the writing
    // call below.
    va_copy(copy, args);
    const int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(size > 0 ? static_cast<size_t>(size) : 0, '\0');
    if (size > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    Post(kind, WidenBytes(text));
}
