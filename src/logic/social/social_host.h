// What the social windows (the prompts, the list choice, the friends and contacts pages, the bottom bar and
// the floating item tooltips) need of the client application: the dialog factory, the GUI's root and
// cursor, the settings, the sound and the key receiver. Tests put doubles here.
#pragma once

#include <IEventReceiver.h>
#include <dimension2d.h>
#include <position2d.h>
#include <rect.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qvgui::quantentry
{
class QVGUIQuantityEntry;
}

class SocialHost
{
public:
    virtual ~SocialHost() = default;

    // The dialog factory's build and destroy texts ("name|instance|parent|parentInstance").
    virtual void CreateDialog(const std::wstring& text) = 0;
    virtual void DestroyDialog(const std::wstring& text) = 0;
    // A string-table text; the id itself without a table.
    virtual std::wstring GetString(const char* id) = 0;
    // Whether the string table exists.
    virtual bool HasStringTable() = 0;

    // The mouse cursor in window pixels, and the GUI root's size.
    virtual irr::core::position2di MousePosition() = 0;
    virtual irr::core::dimension2di RootSize() = 0;

    // The name of the current target when it is a ship a player flies; none otherwise.
    virtual std::optional<std::wstring> TargetPlayerName() = 0;

    // The settings "ignore_invite" and "team_member_status", and the web host ("webserver", else the
    // deployment's own site).
    virtual bool IgnoreInvites() = 0;
    virtual bool TeamMemberStatusLines() = 0;
    virtual std::string WebHost() = 0;
    // Plays a file of the sound folder in the interface category at its default volume.
    virtual void PlaySound(const std::string& file) = 0;

    // The list dialog: the text of its sound table element (none without one), and its choice table made
    // empty with these column titles (nothing without the table).
    virtual std::optional<std::string> ListSoundTable() = 0;
    virtual void SetListColumns(const std::vector<std::string>& titles) = 0;
    // The GUI's exclusive key receiver; null clears it.
    virtual irr::IEventReceiver* KeyReceiver() = 0;
    virtual void SetKeyReceiver(irr::IEventReceiver* receiver) = 0;

    // The contacts dialog: brought to the front (false when it is not built), and the caption of the
    // active tab of its child with that id (none without the child).
    virtual bool RaiseDialog(const char* dialog) = 0;
    virtual std::optional<std::wstring> ActiveTabCaption(const char* dialog, int32_t childId) = 0;

    // The bottom bar ("bottomBar", instance 1), looked up again when the GUI is created and built when the
    // player enters the game (build): its absolute
    // rectangle (none without it), its direct children, a child's new relative rectangle, and the chat
    // tab row's stretch beside it (the chat's own rules decide what it takes).
    struct BarChild
    {
        int32_t type = -1;
        bool visible = false;
        int32_t tabOrder = 0;
        int32_t id = 0;
        int32_t width = 0;
        int32_t height = 0;
    };
    virtual void FindBottomBar(bool build) = 0;
    virtual std::optional<irr::core::recti> BottomBarRect() = 0;
    virtual std::vector<BarChild> BottomBarChildren() = 0;
    virtual void PlaceBottomBarChild(size_t index, const irr::core::recti& rect) = 0;
    virtual void SetChatTabRow(int32_t rightEdge, int32_t barBottom) = 0;

    // Appends the text to the game chat's input line, caret at its end, and opens the input unless the chat
    // has the keyboard focus; false without the chat window.
    virtual bool ShareToChatInput(const std::wstring& text) = 0;

    // The HUD's quantity entry on the upper overlay layer, centred and focused; null without the layer.
    virtual qvgui::quantentry::QVGUIQuantityEntry* OpenQuantityEntry(const std::wstring& prompt, int64_t initial,
                                                                      int64_t minimum, int64_t maximum,
                                                                      const std::wstring& confirm) = 0;
};
