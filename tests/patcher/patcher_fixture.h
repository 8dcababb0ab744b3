// Helpers of the updater's tests: a scratch install folder as the current directory, the sink's lines,
// and a fake patch-server link.
#pragma once

#include "communication.h"
#include "patcher_error.h"
#include "patcher_output.h"
#include "support/temp_folder.h"

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Makes a fresh folder the current directory for the life of the object.
class ScratchInstall
{
public:
    ScratchInstall() : previous_(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder_.File(""));
    }
    ~ScratchInstall() { std::filesystem::current_path(previous_); }

    // Writes a file below the folder, creating its parents.
    static void Put(const std::string& path, const std::string& content, mode_t mode = 0644)
    {
        const std::filesystem::path file(path);
        if (file.has_parent_path())
            std::filesystem::create_directories(file.parent_path());
        WriteFile(path, content);
        chmod(path.c_str(), mode);
    }
    static bool Exists(const std::string& path)
    {
        struct stat info;
        return lstat(path.c_str(), &info) == 0;
    }
    static mode_t Mode(const std::string& path)
    {
        struct stat info;
        return stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
    }

private:
    TempFolder folder_;
    std::filesystem::path previous_;
};

// Runs work, which should not open the named pipes at paths. Should it not end within a bound, it is taken
// as blocked on one, and the pipes are then given writers that close at once (each read of them ends) until
// it has ended. True when it was blocked.
inline bool BlockedOnPipes(const std::vector<std::string>& paths, const std::function<void()>& work)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    bool blocked = false;
    std::thread watch(
        [&]
        {
            std::unique_lock<std::mutex> lock(mutex);
            if (changed.wait_for(lock, std::chrono::seconds(10), [&] { return done; }))
                return;
            blocked = true;
            while (!changed.wait_for(lock, std::chrono::milliseconds(10), [&] { return done; }))
            {
                for (const std::string& path : paths)
                {
                    const int writer = open(path.c_str(), O_WRONLY | O_NONBLOCK);
                    if (writer >= 0)
                        close(writer);
                }
            }
        });
    const auto finish = [&]
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        changed.notify_all();
        watch.join();
    };
    try
    {
        work();
    }
    catch (...)
    {
        finish();
        throw;
    }
    finish();
    return blocked;
}

// Every line the sink queued so far, without colour codes.
inline std::vector<std::string> DrainLines(refitter::PatcherOutput& output)
{
    std::vector<std::string> lines;
    while (std::optional<std::string> line = output.popLogLine())
        lines.push_back(refitter::StripColourCodes(*line));
    return lines;
}

inline size_t CountLines(const std::vector<std::string>& lines, const std::string& line)
{
    size_t count = 0;
    for (const std::string& each : lines)
        count += each == line;
    return count;
}

// A patch-server link whose replies and downloads the test scripts.
class FakeLink : public refitter::ICommunication
{
public:
    // The reply to each md5list request (the list as sent); "" by default.
    std::function<std::string(const std::string& list)> answer = [](const std::string&) { return ""; };
    // URL to the bytes its download gives.
    std::map<std::string, std::string> files;
    // Thrown by connect when set.
    std::function<void()> failConnect;

    std::vector<std::string> lists; // every md5list request
    std::vector<std::string> downloads;
    int connects = 0;

    std::string getServerName() override { return "patch.test:30030"; }
    bool connect() override
    {
        ++connects;
        if (failConnect)
            failConnect();
        return true;
    }
    void init() override {}
    bool validate() override { return true; }
    bool authenticate() override { return true; }
    bool isAuthenticated() override { return true; }
    void sendTask(const std::string&, const std::string& param) override
    {
        lists.push_back(param);
        reply_ = answer(param);
    }
    void downloadFile(const std::string& url, const std::string& path, const std::string& name, int,
                      int64_t) override
    {
        downloads.push_back(url);
        output_->onDownloadStarting(url, name);
        WriteFile(path, files.at(url));
        output_->onDownloadFinished(url, name);
    }
    std::string replyText() override { return reply_; }
    void setOutput(refitter::Output* output) override { output_ = output; }
    void setAddress(const std::string&) override {}

private:
    std::string reply_;
    refitter::Output* output_ = nullptr;
};
