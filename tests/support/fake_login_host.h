// A LoginHost for the login manager's tests: string-table texts as "<id>", an Open that answers from a
// script (and records its arguments), a recorded reset, exit and dialog calls, no sleeping, and a settable
// wall clock; the server status is asked of a web host where nothing listens unless a test sets one.
#pragma once

#include "logic/login/login_host.h"
#include "support/loopback_http_server.h"

#include <atomic>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class FakeLoginHost final : public LoginHost
{
public:
    struct OpenCall
    {
        std::string host;
        int32_t port;
        bool wait;
        std::string login;
        std::string password;
    };

    std::wstring GetString(const char* id) override
    {
        return strings ? strings(id) : L"<" + std::wstring(id, id + std::strlen(id)) + L">";
    }
    void DestroyDialog(const std::wstring& name) override { calls.push_back(L"destroy " + name); }
    bool HideDialog(const std::string& name, int32_t instance) override
    {
        calls.push_back(L"hide " + std::wstring(name.begin(), name.end()) + L"|" + std::to_wstring(instance));
        return dialogBuilt;
    }
    irr::gui::IGUIElement* GuiRoot() override { return guiRoot; }
    Config* GetConfig() override { return config; }
    void ResetToLoginScreen(bool showLogin) override
    {
        calls.push_back(showLogin ? L"reset+login" : L"reset");
        Logout();
    }
    void ShutdownAndExit() override { calls.push_back(L"exit"); }
    bool IsExiting() override { return exiting; }
    void StopPacketReplay() override { calls.push_back(L"stop replay"); }
    void LoadCharacterFiles(const std::string& name) override
    {
        calls.push_back(L"character files " + std::wstring(name.begin(), name.end()));
    }
    void ReopenConnectionLater() override { calls.push_back(L"reopen"); }
    void OpenUrl(const std::string& path) override
    {
        calls.push_back(L"url " + std::wstring(path.begin(), path.end()));
    }

    std::string WebHost() override { return webHost; }

    bool Open(const std::string& host, int32_t port, bool wait, const std::string& login,
              const std::string& password) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        opens.push_back({host, port, wait, login, password});
        bool answer = openAnswers.empty() ? defaultOpenAnswer : openAnswers.front();
        if (!openAnswers.empty())
            openAnswers.pop_front();
        if (answer)
            current_ = {host, port, login, password};
        return answer;
    }
    void Logout() override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++logouts;
    }
    ConnectionValues CurrentConnection() override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return current_;
    }
    std::time_t WallClock() override { return wallClock; }
    void Sleep(std::chrono::milliseconds duration) override
    {
        slept += duration.count();
        if (onSleep)
            onSleep();
    }

    std::vector<OpenCall> Opens()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return opens;
    }

    // Script.
    std::deque<bool> openAnswers;
    bool defaultOpenAnswer = true;
    bool dialogBuilt = true;
    bool exiting = false;
    irr::gui::IGUIElement* guiRoot = nullptr;
    Config* config = nullptr;
    std::time_t wallClock = 0;
    // Where the server status is asked; by default a loopback port where nothing listens.
    std::string webHost = RefusingHost();
    // The string table's texts; without it an id reads "<id>".
    std::function<std::wstring(const char*)> strings;
    // Runs on the attempt's worker at each pause.
    std::function<void()> onSleep;
    // Records.
    std::vector<std::wstring> calls;
    int logouts = 0;
    std::atomic<int64_t> slept{0};

private:
    std::mutex mutex_;
    std::vector<OpenCall> opens;
    ConnectionValues current_;
};
