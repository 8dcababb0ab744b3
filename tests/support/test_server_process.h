// Runs the scripted test server (tests/server) for one scenario as a child process and reads the lines
// it prints: its port first, then the points of its scenario.
#pragma once

#include "support/spawn_arguments.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

class TestServerProcess
{
public:
    explicit TestServerProcess(const std::string& scenario, const std::vector<std::string>& options = {})
    {
        int output[2];
        if (pipe(output) != 0)
            return;
        std::vector<std::string> arguments = {QV_PYTHON, QV_TEST_SERVER, scenario};
        arguments.insert(arguments.end(), options.begin(), options.end());
        std::vector<char*> argv = SpawnArguments(arguments);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, output[0]);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(output[1]);
        lines_ = fdopen(output[0], "r");
        // Unbuffered, so that a line the server wrote is never held here while the pipe looks empty.
        if (lines_ != nullptr)
            setvbuf(lines_, nullptr, _IONBF, 0);
        const std::string first = ReadLine();
        if (first.rfind("port ", 0) == 0)
            port_ = std::stoi(first.substr(5));
    }

    ~TestServerProcess()
    {
        if (pid_ > 0 && !waited_)
        {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (lines_ != nullptr)
            fclose(lines_);
    }

    TestServerProcess(const TestServerProcess&) = delete;
    TestServerProcess& operator=(const TestServerProcess&) = delete;

    int Port() const { return port_; }
    // Sends the server a signal (SIGUSR1 opens a port held with --listen-on-signal).
    void Signal(int number) const { kill(pid_, number); }

    // The next line the server prints (without its end), or "" when it ended. A server that prints nothing
    // for two minutes is waiting for something the client never did: the text returned then says so, and
    // the caller's comparison fails instead of holding the whole test run.
    std::string ReadLine()
    {
        pollfd readable{lines_ != nullptr ? fileno(lines_) : -1, POLLIN, 0};
        if (lines_ != nullptr && poll(&readable, 1, kLineWaitMs) == 0)
            return "(the test server printed no line within " + std::to_string(kLineWaitMs / 1000) + " s)";
        char buffer[256];
        if (lines_ == nullptr || fgets(buffer, sizeof buffer, lines_) == nullptr)
            return "";
        std::string line(buffer);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        return line;
    }

    // The next line if the server starts one within `wait` (for a caller that must go on with its own work
    // in between); "" when it ended.
    std::optional<std::string> ReadLineWithin(std::chrono::milliseconds wait)
    {
        pollfd readable{lines_ != nullptr ? fileno(lines_) : -1, POLLIN, 0};
        if (poll(&readable, 1, static_cast<int>(wait.count())) <= 0)
            return std::nullopt;
        return ReadLine();
    }

    // Waits for the server to finish; its exit code (0 when the scenario passed).
    int Wait()
    {
        int status = 0;
        if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_)
            return -1;
        waited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    static constexpr int kLineWaitMs = 120000;

    pid_t pid_ = -1;
    FILE* lines_ = nullptr;
    int port_ = 0;
    bool waited_ = false;
};
