// What the chat needs of the layers above it (window managers, the application, the galaxy maps), filled by
// the application at start-up. Each hook may be empty: the chat then skips that step.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ILogicHandler;

namespace chat
{

// One 3D text label attached in the scene: its flags (1, 2, 4) as a number and its text.
struct AttachedTextLabel
{
    int32_t flags = 0;
    std::wstring text;
};

struct ChatHooks
{
    // Plays a sound file of the sound folder once in the effects category at its default volume.
    void (*playSound)(const char* file) = nullptr;
    // The black box window shows the text.
    void (*showBlackBoxText)(const std::string& text) = nullptr;
    // The lag-killer manager writes lagkiller.xml; false without the manager or when it cannot write.
    bool (*saveLagKiller)() = nullptr;
    // The text entry dialog opens with its caption and text; its OK signal goes to the target's named slot.
    void (*openTextEntry)(const std::wstring& caption, const std::wstring& text, ILogicHandler* target,
                          const std::string& slotName, int32_t lines, int32_t width) = nullptr;
    // The video driver resets the 3D device with its current screen size.
    void (*resetVideoDevice)() = nullptr;
    // The video driver reloads every texture from its file.
    void (*reloadAllTextures)() = nullptr;
    // The 3D text labels attached in the scene, in their list order.
    std::vector<AttachedTextLabel> (*attachedTextLabels)() = nullptr;
    // The chat window's frame takes its first two colours (0: unchanged); false without the chat window.
    bool (*setChatFrameColours)(uint32_t first, uint32_t second) = nullptr;
    // The player's galaxy map is shown and centred on the galaxy, selecting it; or shown with the galaxy
    // selected. Nothing without the map.
    void (*centreGalaxyMap)(const std::string& galaxyName) = nullptr;
    void (*selectGalaxyOnMap)(const std::string& galaxyName) = nullptr;
    // The item tooltip shows the item of that name (an item link's left click); nothing without it.
    void (*showItemTooltip)(const std::wstring& itemName) = nullptr;
    // The text is appended to the chat window's input line, which opens unless it has the focus already.
    void (*shareToChatInput)(const std::wstring& text) = nullptr;
};

ChatHooks& GetChatHooks();

} // namespace chat
