#include "game/tutorial/tutorial.h"

#include "core/config.h"
#include "core/process_values.h"
#include "game/game_status.h"
#include "game/tutorial/tutorial_events.h"
#include "services/client_folders.h"

#include <glog/logging.h>
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

std::map<std::string, std::unique_ptr<tutorial::Event>> TutorialEvents;
std::map<int16_t, tutorial::Occurrence> TutorialOccurrences;
tutorial::Event* CurrentTutorialEvent = nullptr;
int64_t LastTutorialChange = 0;
uint8_t ThrustUsed = 0;
uint8_t TurnUsed = 0;
uint8_t FireUsed = 0;
uint8_t BrakeUsed = 0;
uint8_t ItemSold = 0;
int64_t ActivityTime = 0;

namespace
{

// A sticky hint the player does not answer goes after this long.
constexpr int64_t kStickyLimitSeconds = 75;
// The tutorial file is the user's: a larger or deeper one is not read.
constexpr std::streamsize kMaxFileBytes = 1 << 20;
constexpr int kMaxNesting = 16;

int64_t (*wallClock)() = nullptr;

TutorialWidget* Widget()
{
    const auto widget = GetTutorialHooks().widget;
    return widget != nullptr ? widget() : nullptr;
}

void HideWidget()
{
    if (TutorialWidget* widget = Widget())
        widget->SetVisible(false);
}

// Chooses the most urgent event that applies, shows it and gives back what the others captured.
void ChooseEvent(int64_t now)
{
    std::vector<std::pair<int32_t, tutorial::Event*>> candidates;
    tutorial::BeginConditionPass();
    for (const auto& [id, event] : TutorialEvents)
    {
        if (event->m_count >= event->m_maxCount)
            continue;
        if (event->m_lastFire != 0 && now - event->m_lastFire < event->m_refireSeconds)
            continue;
        if (now - LastTutorialChange < event->m_gapSeconds || !event->PrerequisitesMet())
            continue;
        if (const int32_t priority = event->Condition(); priority >= 1)
            candidates.emplace_back(priority, event.get());
    }
    tutorial::EndConditionPass();
    // Stable: among equal priorities the lowest id stays first.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    if (candidates.empty())
        return;
    CurrentTutorialEvent = candidates.front().second;
    CurrentTutorialEvent->Fire();
    LastTutorialChange = now;
    for (size_t i = 1; i < candidates.size(); ++i)
        candidates[i].second->Release();
}

// The tutorial file's "instances": a decimal within 32 bits, else 0.
int32_t Instances(const char* text)
{
    if (text == nullptr || *text == '\0')
        return 0;
    const char* p = text;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    if (*p == '\0')
        return 0;
    int64_t value = 0;
    for (; *p != '\0'; ++p)
    {
        if (*p < '0' || *p > '9')
            return 0;
        value = value * 10 + (*p - '0');
        if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1)
            return 0;
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min())
        return 0;
    return static_cast<int32_t>(value);
}

// The deepest element nesting of an XML text (comments, declarations and quoted values skipped), so that
// the parser never recurses deeper than kMaxNesting.
int Nesting(const std::string& xml)
{
    int depth = 0;
    int deepest = 0;
    size_t i = 0;
    while ((i = xml.find('<', i)) != std::string::npos)
    {
        if (xml.compare(i, 4, "<!--") == 0)
        {
            const size_t end = xml.find("-->", i + 4);
            i = end == std::string::npos ? xml.size() : end + 3;
            continue;
        }
        const bool closing = i + 1 < xml.size() && xml[i + 1] == '/';
        const bool special = i + 1 < xml.size() && (xml[i + 1] == '!' || xml[i + 1] == '?');
        char quote = 0;
        size_t j = i + 1;
        for (; j < xml.size(); ++j)
        {
            if (quote != 0)
                quote = xml[j] == quote ? 0 : quote;
            else if (xml[j] == '"' || xml[j] == '\'')
                quote = xml[j];
            else if (xml[j] == '>')
                break;
        }
        const bool selfClosing = j < xml.size() && xml[j - 1] == '/';
        if (closing)
            --depth;
        else if (!special && !selfClosing)
            deepest = std::max(deepest, ++depth);
        i = j;
    }
    return deepest;
}

} // namespace

namespace tutorial
{
int64_t WallSeconds()
{
    return wallClock != nullptr ? wallClock() : static_cast<int64_t>(std::time(nullptr));
}
} // namespace tutorial

TutorialHooks& GetTutorialHooks()
{
    static TutorialHooks hooks;
    return hooks;
}

void RegisterTutorialEvent(std::unique_ptr<tutorial::Event> event)
{
    std::unique_ptr<tutorial::Event>& slot = TutorialEvents[event->m_eventId];
    if (slot.get() == CurrentTutorialEvent)
        CurrentTutorialEvent = nullptr;
    slot = std::move(event);
}

tutorial::Event* FindTutorialEvent(const std::string& id)
{
    const auto found = TutorialEvents.find(id);
    return found != TutorialEvents.end() ? found->second.get() : nullptr;
}

void PresetTutorialCounts(const std::string& xml)
{
    if (Nesting(xml) > kMaxNesting)
    {
        LOG(WARNING) << "tutorial.xml nests too deep; its counts are not read.";
        return;
    }
    TiXmlDocument document;
    document.Parse(xml.c_str());
    if (document.Error())
        return;
    const TiXmlElement* events = document.FirstChildElement("events");
    if (events == nullptr)
        return;
    for (const TiXmlElement* entry = events->FirstChildElement(); entry != nullptr;
         entry = entry->NextSiblingElement())
    {
        const char* name = entry->Attribute("name");
        if (name == nullptr)
            continue;
        if (tutorial::Event* event = FindTutorialEvent(name))
            event->m_count = Instances(entry->Attribute("instances"));
    }
}

void SetupTutorialEvents()
{
    BrakeUsed = 0;
    FireUsed = 0;
    TurnUsed = 0;
    ThrustUsed = 0;
    if (const auto load = GetTutorialHooks().loadImages)
        load();
    CreateTutorialEvents();
    std::ifstream file(ConfigFolder() + "tutorial.xml", std::ios::binary);
    if (!file)
        return;
    std::string xml;
    xml.resize(static_cast<size_t>(kMaxFileBytes) + 1);
    file.read(xml.data(), kMaxFileBytes + 1);
    if (file.gcount() > kMaxFileBytes)
    {
        LOG(WARNING) << "tutorial.xml is larger than " << kMaxFileBytes << " bytes; its counts are not read.";
        return;
    }
    xml.resize(static_cast<size_t>(file.gcount()));
    PresetTutorialCounts(xml);
}

void UpdateTutorial()
{
    const int64_t now = tutorial::WallSeconds();
    const Config* config = GetConfig();
    if (config != nullptr && config->Settings().tutorial == 0)
    {
        HideWidget();
        return;
    }
    if (GetPlayerShip() == nullptr && dockedBaseId == 0)
        return;
    if (CurrentTutorialEvent == nullptr)
        ChooseEvent(now);
    if (tutorial::Event* event = CurrentTutorialEvent)
    {
        event->Update();
        const int64_t elapsed = now - event->m_lastFire;
        if (elapsed <= event->m_displaySeconds || (event->m_sticky == 1 && elapsed <= kStickyLimitSeconds))
        {
            event->Point();
            if (TutorialWidget* widget = Widget())
            {
                widget->SetVisible(true);
                widget->BringToFront();
            }
            return;
        }
        // A sticky hint the player never answered does not count as shown.
        if (event->m_sticky == 1)
            --event->m_count;
        event->Release();
        CurrentTutorialEvent = nullptr;
        LastTutorialChange = now;
    }
    if (const auto hide = GetTutorialHooks().hideHint)
        hide();
    HideWidget();
}

void RecordTutorialEvent(int16_t code, int32_t value, int32_t secondValue, const std::string& text)
{
    const int64_t now = tutorial::WallSeconds();
    const auto [found, created] = TutorialOccurrences.try_emplace(code);
    tutorial::Occurrence& record = found->second;
    if (created)
        record.code = code;
    else
        ++record.count;
    record.value = value;
    record.secondValue = secondValue;
    record.text = text;
    record.time = now;
    record.level = tutorial::CharacterLevel();
    UpdateTutorial();
}

void ResetTutorial()
{
    for (const auto& [id, event] : TutorialEvents)
    {
        event->m_lastFire = 0;
        event->m_sticky = 0;
        event->m_count = 0;
    }
    ThrustUsed = 0;
    TurnUsed = 0;
    FireUsed = 0;
    BrakeUsed = 0;
    CurrentTutorialEvent = nullptr;
}

void MarkTutorialActivity()
{
    ActivityTime = GameClock;
}

void AnswerAcceptedMissionHint()
{
    if (dynamic_cast<tutorial::FirstAcceptedMissionEvent*>(CurrentTutorialEvent) != nullptr)
        CurrentTutorialEvent->m_sticky = 0;
}

void AnswerCompletedMissionHint()
{
    if (dynamic_cast<tutorial::FirstCompletedMissionEvent*>(CurrentTutorialEvent) != nullptr)
        CurrentTutorialEvent->m_sticky = 0;
}

void SetTutorialWallClock(int64_t (*clock)())
{
    wallClock = clock;
}

void ClearTutorialForTests()
{
    CurrentTutorialEvent = nullptr;
    TutorialEvents.clear();
    TutorialOccurrences.clear();
    LastTutorialChange = 0;
    ThrustUsed = TurnUsed = FireUsed = BrakeUsed = 0;
    ItemSold = 0;
    WeaponSafetyLock = 1;
    ActivityTime = 0;
}
