#include "game/lag_killer.h"

#include "core/file_replace.h"
#include "core/process_values.h"
#include "services/client_folders.h"
#include "services/game_state.h"
#include "services/game_values.h"

#include <glog/logging.h>
#include <tinyxml.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace
{

std::atomic<int32_t> drawnFrames{0};

enum class LevelKind
{
    Gpu,
    Cpu,
};

struct TypeRange
{
    int16_t from;
    int16_t to;
    LevelKind kind;
};

// The level range over which each type's reduction rises; 99 to 100: only an override sets it.
constexpr TypeRange kRanges[kLagKillerTypes] = {
    {1, 15, LevelKind::Gpu},  {0, 5, LevelKind::Gpu},    {5, 15, LevelKind::Gpu},  {10, 15, LevelKind::Gpu},
    {1, 15, LevelKind::Cpu},  {1, 5, LevelKind::Cpu},    {5, 15, LevelKind::Cpu},  {10, 15, LevelKind::Cpu},
    {4, 7, LevelKind::Cpu},   {1, 15, LevelKind::Cpu},   {4, 7, LevelKind::Gpu},   {1, 6, LevelKind::Gpu},
    {1, 5, LevelKind::Gpu},   {5, 10, LevelKind::Gpu},   {1, 6, LevelKind::Gpu},   {0, 6, LevelKind::Gpu},
    {1, 10, LevelKind::Gpu},  {1, 5, LevelKind::Gpu},    {3, 12, LevelKind::Gpu},  {99, 100, LevelKind::Gpu},
    {1, 4, LevelKind::Gpu},   {5, 15, LevelKind::Gpu},   {99, 100, LevelKind::Gpu}, {99, 100, LevelKind::Gpu},
    {99, 100, LevelKind::Gpu}, {99, 100, LevelKind::Gpu}, {99, 100, LevelKind::Gpu},
};

int16_t Step(int16_t level, int32_t perSecond, int32_t lowest, int32_t highest)
{
    if (perSecond < LagKillerManager::kRaiseBelowPerSecond)
        ++level;
    else if (perSecond >= LagKillerManager::kLowerFromPerSecond)
        --level;
    const int32_t low = std::clamp<int32_t>(lowest, 0, LagKillerManager::kMaxLevel);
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
        std::snprintf(number, sizeof number, "%.9g", static_cast<double>(values[i]));
        text += (i != 0 ? "," : "") + std::string(number);
    }
    return text;
}

bool ReadFloatList(const char* text, float (&values)[kLagKillerTypes])
{
    float read[kLagKillerTypes];
    std::istringstream in(text);
    for (int32_t i = 0; i < kLagKillerTypes; ++i)
    {
        std::string item;
        if (!std::getline(in, item, ','))
            return false;
        char* end = nullptr;
        read[i] = std::strtof(item.c_str(), &end);
        if (end == item.c_str() || *end != '\0' || !std::isfinite(read[i]))
            return false;
    }
    std::copy(std::begin(read), std::end(read), std::begin(values));
    return true;
}

} // namespace

int32_t LagKillerTypeIndex(std::string_view name)
{
    for (int32_t i = 0; i < kLagKillerTypes; ++i)
        if (name == kLagKillerTypeNames[i])
            return i;
    return -1;
}

void SetLagKillerOverride(int32_t type, float value)
{
    if (type >= 0 && type < kLagKillerTypes)
        DetailSettings.factors[type] = value;
}

float LagKillerReduction(int32_t type)
{
    if (type < 0 || type >= kLagKillerTypes)
        return 0.0f;
    if (DetailSettings.factors[type] >= 0.0f)
        return DetailSettings.factors[type];
    if (LoginState.load() != kLoginStateInGame)
        return 0.0f;
    const TypeRange& range = kRanges[type];
    const float m = DetailSettings.weights[type];
    const int32_t level = range.kind == LevelKind::Gpu ? LagKiller.gpuLevel : LagKiller.cpuLevel;
    const int32_t e = range.from + static_cast<int32_t>(std::trunc((m - 1.0f) * range.from));
    if (level <= e)
        return 0.0f;
    if (level < range.to)
        return m * static_cast<float>(level - e) / static_cast<float>(range.to - e);
    return m;
}

void MeasureRenderFps(bool drawn)
{
    if (drawn)
        drawnFrames.fetch_add(1, std::memory_order_relaxed);
}

LagKillerManager::LagKillerManager(std::string folder) : folder_(std::move(folder))
{
    LoadConfig();
}

std::string LagKillerManager::Path() const
{
    return (folder_.empty() ? ConfigFolder() : folder_) + kFileName;
}

void LagKillerManager::Update(int64_t now, int32_t logicFrames)
{
    for (int64_t after : LagKiller.measureAfter)
        if (now < after)
        {
            // A hold-off (a login, a galaxy switch, a map pass) restarts the measurement.
            lastMeasure_ = -1;
            return;
        }
    if (lastMeasure_ < 0 || now < lastMeasure_)
    {
        lastMeasure_ = now;
        lastLogicFrames_ = logicFrames;
        drawnFrames.store(0);
        return;
    }
    const int64_t elapsed = now - lastMeasure_;
    if (elapsed < kMeasurePeriodMs)
        return;
    const int32_t fps = static_cast<int32_t>(drawnFrames.exchange(0) * 1000 / elapsed);
    const int32_t logicRate = static_cast<int32_t>(static_cast<int64_t>(logicFrames - lastLogicFrames_) * 1000 / elapsed);
    lastMeasure_ = now;
    lastLogicFrames_ = logicFrames;
    LagKiller.gpuLevel = Step(LagKiller.gpuLevel, fps, LagKiller.fpsMin, LagKiller.fpsMax);
    LagKiller.cpuLevel = Step(LagKiller.cpuLevel, logicRate, LagKiller.logicMin, LagKiller.logicMax);
    LagKiller.level = std::max(LagKiller.gpuLevel, LagKiller.cpuLevel);
    DetailSettings.frameRateLevel = LagKiller.gpuLevel;
}

bool LagKillerManager::LoadConfig()
{
    TiXmlDocument document(Path().c_str());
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
    root.SetAttribute("LK", LagKiller.level);
    root.SetAttribute("LKC", FloatList(DetailSettings.factors).c_str());
    root.SetAttribute("MOD", FloatList(DetailSettings.weights).c_str());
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
    if (event == kLogicEventBackToLogin || event == kLogicEventExit)
        Save();
}

void UpdateLagKiller()
{
    if (auto* manager = LogicManager::Find<LagKillerManager>(LagKillerManager::kName))
        manager->Update(GameClock, LogicFrameCounter);
}
