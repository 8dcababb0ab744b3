// Steps of the server messages that belong to subsystems built later (target markers, visage cache and
// skins, tutorial); an empty entry is skipped. The window managers are called through their contracts
// (src/managers).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <functional>
#include <optional>
#include <string>

class BufIn;
class ILogicHandler;
class SpaceObject;
class Visage;
class VisageSkin;
namespace managers
{
class InventoryManager;
}

// How a flat marker from the server is set up (the markers' setup values, in their order), and the object
// it follows (0: it stays where it is put).
struct FlatMarkerLook
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    uint32_t colour = 0;
    // Milliseconds; 0 or less: no limit.
    int32_t lifetime = 0;
    int32_t style = 0;
    float scale = 1.0f;
    float size = 500.0f;
    // Clear: the marker lies turned 90 degrees about the X axis; set: 45 degrees.
    bool tilted = false;
    std::string texture;
    std::string secondTexture;
    int32_t followId = 0;
};

// How a floating text rises over its object.
struct FloatingTextLook
{
    // One of the skin's ten floating-text colours (0 to 9).
    int32_t colourIndex = 0;
    int32_t lifetime = 2000;
    float scale = 1.0f;
    // Above the object, in whole units.
    int32_t heightOffset = 0;
    // 3: rise and fade.
    int32_t style = 3;
    int32_t riseDistance = 200;
};

// A quantity prompt: the amount entered up to the limit (all ones: none), with its unit, its question and
// the text of its confirm button.
struct QuantityPrompt
{
    uint64_t limit = ~uint64_t{0};
    std::wstring unit;
    std::wstring prompt;
    std::wstring confirm;
};

// Tutorial hints that wait for the player's first accepted or first completed mission.
enum class MissionTutorialHint
{
    FirstAccepted,
    FirstCompleted,
};

struct ServerMessageHooks
{
    // The object's target marker, fetched or made, shows the object's state.
    void (*refreshTargetMarker)(SpaceObject& object) = nullptr;
    void (*removeTargetMarker)(int32_t id) = nullptr;

    // The visage cache keeps the visage under its id with a share of its own (the caller keeps its share;
    // the visage factory, reader and shares are GetSobServices()'s).
    void (*registerCachedVisage)(Visage& visage) = nullptr;
    // A new skin of a kind with its name, or null for a kind the skins do not know.
    VisageSkin* (*createVisageSkin)(const std::string& name, int32_t kind) = nullptr;
    // The skin reads its own fields (throwing the reader's texts on a short payload).
    void (*readVisageSkinFields)(VisageSkin& skin, BufIn& in) = nullptr;
    void (*releaseVisageSkin)(VisageSkin* skin) = nullptr;
    // The object takes the skin (null: it loses the one it has) and shows it.
    void (*setVisageSkin)(SpaceObject& object, VisageSkin* skin) = nullptr;

    // A tutorial event from the server: kept per id (values, text, time, count), then the tutorial is
    // weighed again.
    void (*recordTutorialEvent)(int16_t eventId, int32_t valueA, int32_t valueB, const std::string& text) = nullptr;

    // The galaxy map dialog opens and centres on the galaxy of that name.
    void (*showGalaxyOnMap)(const std::string& galaxyName) = nullptr;
    // The star field is made again in the galaxy's colour word.
    void (*rebuildStarField)(uint32_t colour) = nullptr;
    // The galaxy's music (the sound layer's music operations): one track, a random pick of two, or the
    // track chosen for later.
    void (*playMusicTrack)(const std::string& track) = nullptr;
    void (*playRandomMusic)(const std::string& track, const std::string& selection) = nullptr;
    void (*selectMusicTrack)(const std::string& selection) = nullptr;
    // Every floating label over a space object goes.
    void (*removeAllFloaties)() = nullptr;

    // The chat shows or hides its channel of that name (nothing without the chat or the channel).
    void (*showChatChannel)(const std::string& name, bool shown) = nullptr;
    // Back to the login screen after a logout (the client application's ResetToLoginScreen).
    void (*resetToLoginScreen)(bool showLogin) = nullptr;
    // The chat model; each hook does nothing while the chat has no model. A line in a channel in a colour;
    // a channel line from a speaker (a speaker on the ignore list is dropped, a channel not there yet is
    // made with its sound; no colour: the chat's standard line colour); a line in the focused channel
    // (none focused: nothing); whether a player's name is on the ignore list (false without a chat).
    void (*addChatLine)(const std::wstring& channel, uint32_t colour, const std::wstring& text) = nullptr;
    void (*addChannelLine)(const std::wstring& channel, const std::wstring& speaker,
                           std::optional<uint32_t> colour, const std::wstring& text) = nullptr;
    void (*addFocusedChannelLine)(uint32_t colour, const std::wstring& text) = nullptr;
    bool (*isChatIgnored)(const std::wstring& name) = nullptr;
    // The game window asks for the player's attention until it comes to the foreground.
    void (*flashGameWindow)() = nullptr;
    // Plays "sound/" + name once in the effects category (2) at the volume (outside 0..1: the category's
    // own), at the position (x, y, z) when there is one.
    void (*playEffectSound)(const std::string& name, float volume,
                            std::optional<std::array<float, 3>> position) = nullptr;
    // A flat marker from the free list, set up as the look says, active and shown.
    void (*showFlatMarker)(const FlatMarkerLook& look) = nullptr;
    // A floating text from the pool (none: nothing) rises over the object.
    void (*showFloatingText)(SpaceObject& target, const std::wstring& text,
                             const FloatingTextLook& look) = nullptr;
    // An order given to a selected object was answered: its target-marker record takes the feedback byte, the
    // order kind, the destination (x, y and the target object id) and both texts, and shows them.
    void (*updateOrderFeedback)(int32_t id, int8_t feedback, int8_t orderKind, int32_t x, int32_t y,
                                int32_t targetId, const std::string& firstText,
                                const std::string& secondText) = nullptr;
    // An item of a container (a ship, the docked station or the storage locker) changed: the item-changed
    // signal tells the item tooltips, under the signal's lock.
    void (*itemChanged)(int32_t itemId, int32_t containerId) = nullptr;
    // The tab control with the element id inside the built dialog of that name (instance 1): its tab
    // count, or -1 when the dialog or the control is missing.
    int32_t (*dialogTabCount)(const char* dialog, int32_t elementId) = nullptr;
    // Selects the control's tab with that caption, or the one at the index.
    void (*selectDialogTabByCaption)(const char* dialog, int32_t elementId, const wchar_t* caption) = nullptr;
    void (*selectDialogTab)(const char* dialog, int32_t elementId, int32_t index) = nullptr;
    // The hyperspace flash of a jump answered with success. Whether the engine has a scene manager; the
    // post processor's paused flag (no value: there is no post processor); the full-detail node under the
    // scene root (last time, elapsed 0, a box from -1 to 1, never culled), made while a post processor
    // runs; the low-detail node (run time in seconds, reverse flag), made without one. The scene keeps
    // each node until it removes itself.
    bool (*hasSceneManager)() = nullptr;
    std::optional<bool> (*postProcessorPaused)() = nullptr;
    void (*addHyperspaceEffect)(int64_t lastTime) = nullptr;
    void (*addHyperspaceEffectLow)(float runTime, bool reverse) = nullptr;
    // The character sheet's level texts: experience still needed, progress to the next level (a fraction)
    // and the level.
    void (*updateLevelDisplay)(int32_t experienceToGo, double progress, double level) = nullptr;
    // When the tutorial hint shown now is of that kind, it counts as answered (closing it is not "unseen").
    void (*answerMissionHint)(MissionTutorialHint hint) = nullptr;
    // The inventory window of another ship: its dialog built under the instance text and a manager for it
    // showing the ship (null while there are no inventory windows).
    std::unique_ptr<managers::InventoryManager> (*createShipInventoryWindow)(const std::string& instance,
                                                                             int32_t shipId) = nullptr;
    // The HUD's quantity prompt under the GUI's root, centred, shown and in front. When one of its buttons
    // closes it, done is called once (whether the confirm button did, and the amount) and then dropped with
    // the prompt. Empty while there is no GUI: nothing opens.
    void (*openQuantityEntry)(const QuantityPrompt& prompt,
                              std::function<void(bool accepted, uint64_t amount)> done) = nullptr;
    // The built dialog of that name (any instance) is made visible; false when there is no such dialog.
    bool (*showDialog)(const char* dialog) = nullptr;
};
ServerMessageHooks& GetServerMessageHooks();
