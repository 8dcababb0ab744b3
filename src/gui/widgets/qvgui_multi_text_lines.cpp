/*
 * Keeps two numberings in step: a line's own index, which never changes, and its item index in the
 * list box, which each rebuild assigns anew. New lines go into the store first and then into the
 * list box if their category is shown. Edits go through lineAt to the stored line and on to its
 * item.
 */
#include "gui/widgets/qvgui_multi_text_lines.h"

#include "gui/toolkit/held_reference.h"
#include "gui/widgets/qvgui_beta_list_box.h"

namespace qvgui::beta
{

MultiTextLines::~MultiTextLines()
{
    if (ListBox)
        ListBox->drop();
}

// Only the held reference changes here; the new box receives the stored lines at the next rebuild.
void MultiTextLines::setListBox(QVGUIListBox* listBox)
{
    if (listBox != ListBox)
        replaceHeld(ListBox, listBox);
}

bool MultiTextLines::isShown(const std::string& category) const
{
    const auto found = Categories.find(category);
    return found != Categories.end() && found->second;
}

irr::s32 MultiTextLines::addLine(const std::string& category, const std::vector<QVGUITextToken>& tokens)
{
    Lines.push_back({category, tokens, -1});
    if (Lines.size() > kKeptLines)
    {
        Lines.pop_front();
        ++FirstIndex;
    }
    // A category seen for the first time starts hidden; emplace leaves a known one as it is.
    Categories.emplace(category, false);
    if (ListBox && isShown(category))
        Lines.back().listIndex = ListBox->addTokenItem(Lines.back().tokens, -1, false);
    return static_cast<irr::s32>(FirstIndex + static_cast<std::int64_t>(Lines.size()) - 1);
}

irr::s32 MultiTextLines::addLine(const std::string& category, const irr::core::stringw& text,
                                 irr::video::SColor color)
{
    return addLine(category, {QVGUITextToken(0, text, color)});
}

// With FirstIndex 5, index 5 is position 0 and index 4 gives null because its line was dropped.
// The pointer should not be kept across addLine, which may drop the line.
MultiTextLines::Line* MultiTextLines::lineAt(irr::s32 index)
{
    const std::int64_t position = static_cast<std::int64_t>(index) - FirstIndex;
    if (index < 0 || position < 0 || position >= static_cast<std::int64_t>(Lines.size()))
        return nullptr;
    return &Lines[static_cast<std::size_t>(position)];
}

irr::s32 MultiTextLines::getListIndex(irr::s32 index) const
{
    const Line* line = const_cast<MultiTextLines*>(this)->lineAt(index);
    return line ? line->listIndex : -1;
}

void MultiTextLines::setLine(irr::s32 index, const std::vector<QVGUITextToken>& tokens)
{
    Line* line = lineAt(index);
    if (!line)
        return;
    line->tokens = tokens;
    if (line->listIndex >= 0 && ListBox)
        ListBox->setItemTokens(static_cast<irr::u32>(line->listIndex), line->tokens);
}

void MultiTextLines::setCategoryVisible(const std::string& category, bool visible)
{
    const auto found = Categories.find(category);
    if (found == Categories.end())
    {
        // No rebuild is needed: addLine registers the category of each line, so an unknown
        // category has no lines yet.
        Categories.emplace(category, visible);
        return;
    }
    if (found->second == visible)
        return;
    found->second = visible;
    rebuild();
}

void MultiTextLines::rebuild()
{
    if (!ListBox)
        return;
    ListBox->beginUpdate();
    ListBox->clear();
    std::size_t start = 0;
    if (Lines.size() > kRebuildLines)
    {
        // Counting back from the newest shown line; the oldest kept line is never counted.
        std::size_t shown = 0;
        // With 600 shown lines the count reaches 500 at position 100, so 100 to 599 are listed. If
        // it never gets there, start stays 0.
        for (std::size_t i = Lines.size() - 1; i >= 1; --i)
        {
            if (isShown(Lines[i].category) && ++shown == kRebuildLines)
            {
                start = i;
                break;
            }
        }
    }
    // Clearing the box made the old item indexes stale. Hidden lines and those before start must
    // read -1, or setLine would change another line's item.
    for (Line& line : Lines)
        line.listIndex = -1;
    for (std::size_t i = start; i < Lines.size(); ++i)
        if (isShown(Lines[i].category))
            Lines[i].listIndex = ListBox->addTokenItem(Lines[i].tokens, -1, false);
    ListBox->endUpdate();
}

} // namespace qvgui::beta
