// The window layout the player left: each dialog's rectangle by dialog name, the chat's line-window
// height and its pinned tabs. Kept in config/dialogs.xml.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct DialogRect
{
    int32_t x1 = -1;
    int32_t y1 = -1;
    int32_t x2 = -1;
    int32_t y2 = -1;

    bool IsStored() const { return !(x1 == -1 && y1 == -1 && x2 == -1 && y2 == -1); }
    bool operator==(const DialogRect&) const = default;
};

struct DialogLayout
{
    static constexpr int32_t kMinimumChatHeight = 120;

    std::map<std::string, DialogRect> dialogs;
    int32_t chatHeight = kMinimumChatHeight;
    std::vector<std::wstring> pinnedChatTabs;

    // Replaces the layout by the file's; false, leaving the layout as it was, when the file is missing or
    // not a layout. Rectangles that are not ordered (left below right, top below bottom) are skipped.
    bool Load(const std::string& path);
    // False when the file could not be written.
    bool Save(const std::string& path) const;
};
