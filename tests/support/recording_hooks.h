// Installs engine hooks that write every marker (narrow or wide) and perspective switch into one
// event log, with profiling on or off as the test says; the do-nothing hooks are back when the
// object goes.
#pragma once

#include <EngineHooks.h>

#include <cwchar>
#include <string>
#include <vector>

struct RecordingHooks
{
    RecordingHooks()
    {
        Active = this;
        irr::hooks::setProfileMarkerHooks(Marker, WideMarker);
        irr::hooks::setProfileEnabledHook(Enabled);
        irr::hooks::setPerspectiveHook(Perspective);
    }
    ~RecordingHooks()
    {
        irr::hooks::setProfileMarkerHooks(nullptr, nullptr);
        irr::hooks::setProfileEnabledHook(nullptr);
        irr::hooks::setPerspectiveHook(nullptr);
        Active = nullptr;
    }
    RecordingHooks(const RecordingHooks&) = delete;
    RecordingHooks& operator=(const RecordingHooks&) = delete;

    // Markers read "label+" at their start and "label-" at their end; the perspective hook logs
    // "persp+" and "persp-".
    std::vector<std::string> Events;
    bool Profiling = false;

    void log(const std::string& event) { Events.push_back(event); }

private:
    static inline RecordingHooks* Active = nullptr;

    static void Marker(const char* label, const bool& start)
    {
        Active->log(std::string(label) + (start ? "+" : "-"));
    }
    // The engine's wide labels are plain ASCII: the mesh and node names the tests give.
    static void WideMarker(const wchar_t* label, const bool& start)
    {
        Active->log(std::string(label, label + std::wcslen(label)) + (start ? "+" : "-"));
    }
    static bool Enabled() { return Active->Profiling; }
    static void Perspective(bool on) { Active->log(on ? "persp+" : "persp-"); }
};
