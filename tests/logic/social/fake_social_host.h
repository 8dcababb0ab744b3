// A social host that records what the windows ask of the application and answers from its fields.
#pragma once

#include "logic/social/social_host.h"

#include <map>
#include <string>
#include <vector>

// Tests set the public fields to choose the answers and read the others to see what was asked.
// Nothing is reset between calls, so a test that wants only the later requests clears the field
// itself.
class FakeSocialHost final : public SocialHost
{
public:
    // Create, destroy and raise share one list, which lets a test check their order against each
    // other and not just their presence.
    void CreateDialog(const std::wstring& text) override { calls.push_back(L"create " + text); }
    void DestroyDialog(const std::wstring& text) override { calls.push_back(L"destroy " + text); }
    // An unknown id comes back as the id itself, widened character by character, so a missing
    // string shows up by name in a failed comparison. The stringTable flag is not consulted here.
    std::wstring GetString(const char* id) override
    {
        const auto found = strings.find(id);
        return found != strings.end() ? found->second : std::wstring(id, id + std::char_traits<char>::length(id));
    }
    bool HasStringTable() override { return stringTable; }
    irr::core::position2di MousePosition() override { return mouse; }
    irr::core::dimension2di RootSize() override { return root; }
    std::optional<std::wstring> TargetPlayerName() override { return target; }
    bool IgnoreInvites() override { return ignoreInvites; }
    bool TeamMemberStatusLines() override { return teamMemberStatus; }
    std::string WebHost() override { return webHost; }
    void PlaySound(const std::string& file) override { sounds.push_back(file); }
    std::optional<std::string> ListSoundTable() override { return soundTable; }
    void SetListColumns(const std::vector<std::string>& titles) override { columns = titles; }
    irr::IEventReceiver* KeyReceiver() override { return keyReceiver; }
    void SetKeyReceiver(irr::IEventReceiver* receiver) override { keyReceiver = receiver; }
    // The request is logged before the answer, so a raise that fails still appears in calls.
    bool RaiseDialog(const char* dialog) override
    {
        calls.push_back(L"raise " + std::wstring(dialog, dialog + std::char_traits<char>::length(dialog)));
        return contactsBuilt;
    }
    std::optional<std::wstring> ActiveTabCaption(const char*, int32_t) override { return activeTab; }
    // Building is sticky: once asked for, barBuilt stays true and later searches without build
    // succeed too. An unbuilt bar stays unfound when build is false.
    void FindBottomBar(bool build) override
    {
        if (build)
            barBuilt = true;
        barFound = barBuilt;
    }
    // Gives a rectangle only after a successful FindBottomBar, and reads bar afresh each time, so
    // a test can move the bar between frames.
    std::optional<irr::core::recti> BottomBarRect() override
    {
        return barFound ? std::optional<irr::core::recti>(bar) : std::nullopt;
    }
    std::vector<BarChild> BottomBarChildren() override { return barChildren; }
    // Keyed by child index: placing the same child again replaces its rectangle, so the map's size
    // counts children and not calls.
    void PlaceBottomBarChild(size_t index, const irr::core::recti& rect) override { placed[index] = rect; }
    void SetChatTabRow(int32_t rightEdge, int32_t barBottom) override { chatRow = {rightEdge, barBottom}; }
    // Without a chat the input stays untouched. Otherwise texts are appended, so several shares
    // add up in one string.
    bool ShareToChatInput(const std::wstring& text) override
    {
        if (!chatBuilt)
            return false;
        chatInput += text;
        return true;
    }
    // Logs the arguments as one line split by "|" and returns quantityEntry, which is null unless
    // a test sets it. Callers thus meet a prompt that did not open by default.
    qvgui::quantentry::QVGUIQuantityEntry* OpenQuantityEntry(const std::wstring& prompt, int64_t initial, int64_t minimum,
                                                              int64_t maximum, const std::wstring& confirm) override
    {
        quantity.push_back(prompt + L"|" + std::to_wstring(initial) + L"|" + std::to_wstring(minimum) + L"|" +
                           std::to_wstring(maximum) + L"|" + confirm);
        return quantityEntry;
    }

    std::vector<std::wstring> calls;
    std::map<std::string, std::wstring> strings;
    bool stringTable = true;
    irr::core::position2di mouse{0, 0};
    // The prompt placement tests calculate with this size: a 270 wide dialog can start at 1650 at
    // most.
    irr::core::dimension2di root{1920, 1080};
    std::optional<std::wstring> target;
    bool ignoreInvites = false;
    bool teamMemberStatus = true;
    std::string webHost = "www.example.test";
    std::vector<std::string> sounds;
    std::optional<std::string> soundTable;
    std::vector<std::string> columns;
    irr::IEventReceiver* keyReceiver = nullptr;
    bool contactsBuilt = true;
    std::optional<std::wstring> activeTab;
    bool barBuilt = true;
    bool barFound = false;
    irr::core::recti bar{0, 0, 800, 38};
    std::vector<BarChild> barChildren;
    std::map<size_t, irr::core::recti> placed;
    std::pair<int32_t, int32_t> chatRow{0, 0};
    bool chatBuilt = true;
    std::wstring chatInput;
    std::vector<std::wstring> quantity;
    qvgui::quantentry::QVGUIQuantityEntry* quantityEntry = nullptr;
};
