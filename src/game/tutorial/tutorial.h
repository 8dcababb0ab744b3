// The tutorial: its events by id, the occurrences they listen to, and the per-frame step that shows the
// most urgent hint that applies. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace tutorial
{
class Event;

// A game occurrence as the notification hints read it (the server's event message, firing, the super item).
struct Occurrence
{
    int16_t code = 0;
    int32_t value = 0;
    int32_t secondValue = 0;
    std::string text;
    // 0 when first recorded, one more at every later occurrence.
    int32_t count = 0;
    // Wall-clock seconds of the last occurrence.
    int64_t time = 0;
    // The character level (whole levels) at the last occurrence.
    int32_t level = 0;
};

// Occurrence codes the client records itself.
inline constexpr int16_t kFireWeaponCode = 2;
inline constexpr int16_t kSuperItemCode = 11;
// The item whose use the client records (code 11).
inline constexpr const char* kSuperItemName = "Mini Mass Driver Device";
} // namespace tutorial

// The HUD's box that points at an object in space.
class TutorialWidget
{
public:
    virtual ~TutorialWidget() = default;
    // Places the box beside the screen point.
    virtual void PointAt(int32_t x, int32_t y) = 0;
    virtual void Layout() = 0;
    virtual void SetVisible(bool visible) = 0;
    // Brings the box and its parents to the front.
    virtual void BringToFront() = 0;
};

// Steps that belong to later subsystems; an empty entry is skipped.
struct TutorialHooks
{
    // The hint dialog shows the text with the bot picture of the mood ("basic", "smile", "surprise", "sad").
    void (*showHint)(const std::wstring& text, const std::string& mood) = nullptr;
    // The hint dialog's visibility value goes false.
    void (*hideHint)() = nullptr;
    // The status of the first mission of that name (4: none of that name); false without the missions window.
    bool (*missionStatus)(const std::string& name, int32_t& status) = nullptr;
    // The HUD's tutorial box, registered by the box when it is made; null while there is none.
    TutorialWidget* (*widget)() = nullptr;
    // A point of the world on the screen, in pixels; false without a camera.
    bool (*worldToScreen)(float x, float y, float z, int32_t& screenX, int32_t& screenY) = nullptr;
    // Plays a file of the sound folder in the tutorial's category at its volume.
    void (*playSound)(const std::string& file) = nullptr;
    // Loads the bot pictures into the "tutorial_icons" sprite bank and the pointer boxes into the textures.
    void (*loadImages)() = nullptr;
};
TutorialHooks& GetTutorialHooks();

// The events by id (byte order), owning them.
extern std::map<std::string, std::unique_ptr<tutorial::Event>> TutorialEvents;
extern std::map<int16_t, tutorial::Occurrence> TutorialOccurrences;
extern tutorial::Event* CurrentTutorialEvent;
// Wall-clock seconds of the last time a hint was shown or taken away.
extern int64_t LastTutorialChange;
// What the player has done, set by the ship-control actions.
extern uint8_t ThrustUsed;
extern uint8_t TurnUsed;
extern uint8_t FireUsed;
extern uint8_t BrakeUsed;
// Set when a sell message goes out; the first-sale hint takes it.
extern uint8_t ItemSold;
// The game clock of the player's last input in space (ship-control keys, clicks in space); 0: none yet.
extern int64_t ActivityTime;

// Makes every event, presets the counts from config/tutorial.xml and clears the action flags.
void SetupTutorialEvents();
// Replaces an event of the same id.
void RegisterTutorialEvent(std::unique_ptr<tutorial::Event> event);
tutorial::Event* FindTutorialEvent(const std::string& id);
// Registers the events the client shows, in their order (SetupTutorialEvents runs it).
void CreateTutorialEvents();
// Sets the counts from the tutorial file's text; a text that does not parse changes nothing.
void PresetTutorialCounts(const std::string& xml);
// The per-frame step: chooses, keeps or takes away the shown hint.
void UpdateTutorial();
void RecordTutorialEvent(int16_t code, int32_t value, int32_t secondValue, const std::string& text);
// The options window's reset: every event as if never shown, and no hint current.
void ResetTutorial();
// Player input in space: the recent-activity hints may apply.
void MarkTutorialActivity();
// The mission messages: the shown hint of that kind counts as answered.
void AnswerAcceptedMissionHint();
void AnswerCompletedMissionHint();

// Tests: a wall clock of their own (null: the system's), and the start state of every tutorial value.
void SetTutorialWallClock(int64_t (*clock)());
void ClearTutorialForTests();
