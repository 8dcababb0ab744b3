// Collects the lines that glog writes while it exists, for tests that check a reported failure.
#pragma once

#include <glog/logging.h>

#include <mutex>
#include <string>
#include <vector>

class LogCapture : public google::LogSink
{
public:
    LogCapture() { google::AddLogSink(this); }
    ~LogCapture() override { google::RemoveLogSink(this); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void send(google::LogSeverity severity, const char*, const char*, int, const struct ::tm*,
              const char* message, size_t length) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back({severity, std::string(message, length)});
    }

    // The messages written at error level, in order.
    std::vector<std::string> Errors() const { return At(google::GLOG_ERROR); }
    std::vector<std::string> Warnings() const { return At(google::GLOG_WARNING); }

    // The messages at any level that contain the text.
    std::vector<std::string> Containing(const std::string& text) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<std::string> found;
        for (const Line& line : lines_)
            if (line.text.find(text) != std::string::npos)
                found.push_back(line.text);
        return found;
    }

private:
    std::vector<std::string> At(google::LogSeverity severity) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<std::string> found;
        for (const Line& line : lines_)
            if (line.severity == severity)
                found.push_back(line.text);
        return found;
    }

    struct Line
    {
        google::LogSeverity severity;
        std::string text;
    };
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
};
