/*
 * Adjusts two detail levels, one from the drawn frames and one from the logic frames, by at most
 * one step per measurement. Update takes a baseline of time and counters, waits until the
 * measuring period has passed, turns the counts into rates and passes them to Step, which keeps
 * each level within its limits. The levels and limits live in the shared LagKiller and
 * DetailSettings objects, not in the manager, which holds just the baseline and the folder. The
 * limits and float lists are loaded at construction and written back when the player leaves.
 */
#include "logic/lag_killer/lag_killer_manager.h"

#include "core/file_replace.h"
#include "core/process_values.h"
#include "game/lag_killer.h"
#include "services/client_folders.h"
#include "services/game_values.h"

#include <glog/logging.h>
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace
{

// Rates from 20 to 39 leave the level as it is, so it does not swing around a single threshold.
// For example, level 15 at 10 per second becomes 16 and is clamped back to 15.
int16_t Step(int16_t level, int32_t perSecond, int32_t lowest, int32_t highest)
{
    if (perSecond < LagKillerManager::kRaiseBelowPerSecond)
        ++level;
    else if (perSecond >= LagKillerManager::kLowerFromPerSecond)
        --level;
    const int32_t low = std::clamp<int32_t>(lowest, 0, LagKillerManager::kMaxLevel);
    // The upper limit is clamped against the lower one, because std::clamp needs low <= high. With
    // lowest 5 and highest 2 both become 5, so the lower limit wins.
    const int32_t high = std::clamp<int32_t>(highest, low, LagKillerManager::kMaxLevel);
    return static_cast<int16_t>(std::clamp<int32_t>(level, low, high));
}

// Writes floats so that reading them gives the same value back.
std::string FloatList(const float (&values)[kLagKillerTypes])
{
    std::string text;
    for (int32_t i = 0; i < kLagKillerTypes; ++i)
    {
        char number[32];
        // Nine significant digits are enough to restore any finite 32-bit float exactly: 0.1f is
        // written as 0.100000001.
        std::snprintf(number, sizeof number, "%.9g", static_cast<double>(values[i]));
        text += (i != 0 ? "," : "") + std::string(number);
    }
    return text;
}

bool ReadFloatList(const char* text, float (&values)[kLagKillerTypes])
{
    // Values are collected here first and copied out at the end, so a list that fails halfway
    // leaves the caller's array untouched.
    float read[kLagKillerTypes];
    std::istringstream in(text);
    for (int32_t i = 0; i < kLagKillerTypes; ++i)
    {
        std::string item;
        if (!std::getline(in, item, ','))
            return false;
        char* end = nullptr;
        read[i] = std::strtof(item.c_str(), &end);
        // Rejects an empty item, trailing characters as in "1.5x", and the "inf" and "nan"
        // spellings that strtof accepts.
        if (end == item.c_str() || *end != '\0' || !std::isfinite(read[i]))
            return false;
    }
    std::copy(std::begin(read), std::end(read), std::begin(values));
    return true;
}

} // namespace

LagKillerManager::LagKillerManager(std::string folder) : folder_(std::move(folder))
{
    // LoadConfig is virtual, but during construction the call resolves to this class's version.
    // Its result is ignored because a missing file is a normal start.
    LoadConfig();
}

std::string LagKillerManager::Path() const
{
    // The folder and file name are joined without a separator, so a folder passed in must end with
    // one.
    return (folder_.empty() ? ConfigFolder() : folder_) + kFileName;
}

void LagKillerManager::Update(int64_t now, int32_t logicFrames)
{
    // One hold-off time still in the future is enough to stop the measurement. Setting the
    // baseline to -1 makes the first frame afterwards start afresh, so the slow frames of the
    // pause do not count.
    for (int64_t after : LagKiller.measureAfter)
        if (now < after)
        {
            // A hold-off (a login, a galaxy switch, a map pass) restarts the measurement.
            lastMeasure_ = -1;
            return;
        }
    // Also entered when the clock has gone backwards, which would otherwise give a negative
    // elapsed time.
    if (lastMeasure_ < 0 || now < lastMeasure_)
    {
        lastMeasure_ = now;
        lastLogicFrames_ = logicFrames;
        // The count is taken and dropped so that frames drawn before the baseline stay out of the
        // next rate.
        TakeDrawnFrames();
        return;
    }
    const int64_t elapsed = now - lastMeasure_;
    // Returns before the drawn frames are taken, so they keep adding up until the period is over.
    // It also guarantees a divisor of at least 1000 below.
    if (elapsed < kMeasurePeriodMs)
        return;
    // Scaled by the real elapsed time rather than the nominal period: 45 frames in 1500 ms give 30
    // per second, which changes nothing.
    const int32_t fps = static_cast<int32_t>(TakeDrawnFrames() * 1000 / elapsed);
    // Widened to 64 bits before the multiplication, so a large frame difference cannot overflow.
    const int32_t logicRate = static_cast<int32_t>(static_cast<int64_t>(logicFrames - lastLogicFrames_) * 1000 / elapsed);
    lastMeasure_ = now;
    lastLogicFrames_ = logicFrames;
    LagKiller.gpuLevel = Step(LagKiller.gpuLevel, fps, LagKiller.fpsMin, LagKiller.fpsMax);
    LagKiller.cpuLevel = Step(LagKiller.cpuLevel, logicRate, LagKiller.logicMin, LagKiller.logicMax);
    // The overall level follows the worse of the two, while the frame-rate level below follows the
    // drawn frames alone.
    LagKiller.level = std::max(LagKiller.gpuLevel, LagKiller.cpuLevel);
    DetailSettings.frameRateLevel = LagKiller.gpuLevel;
}

bool LagKillerManager::LoadConfig()
{
    TiXmlDocument document(Path().c_str());
    // A file that cannot be loaded is not logged, since that is also the case on a first run.
    if (!document.LoadFile())
        return false;
    const TiXmlElement* root = document.RootElement();
    if (root == nullptr || root->ValueStr() != "Lagkiller")
    {
        LOG(WARNING) << Path() << ": not a lag-killer file; the defaults stay";
        return false;
    }
    const std::pair<const char*, int32_t*> limits[] = {{"lkgl", &LagKiller.fpsMin},
                                                       {"lkgu", &LagKiller.fpsMax},
                                                       {"lkcl", &LagKiller.logicMin},
                                                       {"lkcu", &LagKiller.logicMax}};
    for (const auto& [name, value] : limits)
    {
        // Read into a local first, so a missing or malformed attribute leaves the present limit in
        // place. The range is not checked here; Step clamps the limits whenever it uses them.
        int read = 0;
        if (root->QueryIntAttribute(name, &read) == TIXML_SUCCESS)
            *value = read;
    }
    if (const char* overrides = root->Attribute("LKC"); overrides && !ReadFloatList(overrides, DetailSettings.factors))
        LOG(WARNING) << Path() << ": the LKC list is not " << kLagKillerTypes << " numbers; the overrides stay";
    if (const char* modifiers = root->Attribute("MOD"); modifiers && !ReadFloatList(modifiers, DetailSettings.weights))
        LOG(WARNING) << Path() << ": the MOD list is not " << kLagKillerTypes << " numbers; the modifiers stay";
    return true;
}

bool LagKillerManager::Save() const
{
    TiXmlDocument document;
    TiXmlElement root("Lagkiller");
    root.SetAttribute("lkgl", LagKiller.fpsMin);
    root.SetAttribute("lkgu", LagKiller.fpsMax);
    root.SetAttribute("lkcl", LagKiller.logicMin);
    root.SetAttribute("lkcu", LagKiller.logicMax);
    // LoadConfig does not read this attribute back; the level is worked out again from
    // measurements.
    root.SetAttribute("LK", LagKiller.level);
    root.SetAttribute("LKC", FloatList(DetailSettings.factors).c_str());
    root.SetAttribute("MOD", FloatList(DetailSettings.weights).c_str());
    // TinyXML inserts a copy of the element, so the attributes have to be set before this call.
    document.InsertEndChild(root);
    if (!ReplaceFileWithXml(document, Path()))
    {
        LOG(ERROR) << "Could not write " << Path();
        return false;
    }
    return true;
}

void LagKillerManager::OnLogicEvent(int32_t event)
{
    // Save logs its own failure, so the result is not needed here.
    if (event == kLogicEventBackToLogin || event == kLogicEventExit)
        Save();
}

void UpdateLagKiller()
{
    // Find gives null while the manager is not registered, and the frame then passes without a
    // measurement.
    if (auto* manager = LogicManager::Find<LagKillerManager>(LagKillerManager::kName))
        manager->Update(GameClock, LogicFrameCounter);
}
