// The line store behind a chat-like token list box: every line added, tagged with a category, and whether
// each category is shown. The list box shows exactly the shown lines in the order they were added; showing
// or hiding a category rebuilds it from the store, limited to the last 500 shown lines. The store keeps the
// newest 10,000 lines; older ones are dropped, and their indexes stay unused.
#pragma once

#include "gui/toolkit/qvgui_text_token.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace qvgui::beta
{

class QVGUIListBox;

class MultiTextLines
{
public:
    static constexpr std::size_t kRebuildLines = 500;
    static constexpr std::size_t kKeptLines = 10000;

    MultiTextLines() = default;
    virtual ~MultiTextLines();
    MultiTextLines(const MultiTextLines&) = delete;
    MultiTextLines& operator=(const MultiTextLines&) = delete;

    void setListBox(QVGUIListBox* listBox);
    // Each answers the new line's index.
    irr::s32 addLine(const std::string& category, const std::vector<QVGUITextToken>& tokens);
    irr::s32 addLine(const std::string& category, const irr::core::stringw& text, irr::video::SColor color);
    // Nothing for an index that names no kept line.
    void setLine(irr::s32 index, const std::vector<QVGUITextToken>& tokens);
    void setCategoryVisible(const std::string& category, bool visible);
    void rebuild();

    // The line's item index in the list box, -1 while it is not shown or not kept.
    irr::s32 getListIndex(irr::s32 index) const;
    std::size_t getKeptLineCount() const { return Lines.size(); }

private:
    struct Line
    {
        std::string category;
        std::vector<QVGUITextToken> tokens;
        irr::s32 listIndex = -1;
    };

    Line* lineAt(irr::s32 index);
    bool isShown(const std::string& category) const;

    std::map<std::string, bool> Categories;
    QVGUIListBox* ListBox = nullptr;
    std::deque<Line> Lines;
    // The index of the first kept line.
    std::int64_t FirstIndex = 0;
};

} // namespace qvgui::beta
