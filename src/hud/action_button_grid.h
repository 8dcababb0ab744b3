// A grid of action buttons (the quick-key bar). The layout's action-button children serve only as style
// templates: the first build captures their attributes, removes them and creates ElementCount buttons
// styled like the first, tagged from BaseActionTag. For the base tag "item" each button takes the lowest
// item number no other item button uses, and an item action interface for that quick key is registered.
#pragma once

#include "gui/widgets/panes/qvgui_element_grid.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qvgui
{

class QVGUIActionButton;
class QVGUIAttributes;

constexpr s32 kActionButtonGridType = 140;

class QVGUIActionButtonGrid : public QVGUIElementGrid
{
public:
    // More buttons than this are refused: a bar of that size no longer fits any screen.
    static constexpr u32 kMaxElementCount = 100;

    QVGUIActionButtonGrid(IElementEnvironment* environment, IGUIElement* parent, const irr::core::recti& rectangle);
    ~QVGUIActionButtonGrid() override;

    // Draws nothing until the first build (posted by the first draw) has run.
    void draw() override;
    void serializeAttributes(irr::io::IAttributes* out,
                             irr::io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(irr::io::IAttributes* in,
                               irr::io::SAttributeReadWriteOptions* options = nullptr) override;

    // Named slots. A count that is no whole number from 0 to 100 is refused with a log line; otherwise the
    // rebuild is posted to the main-thread queue (nothing without a task pool).
    void setElementCount(const stringw& count);
    void setBaseActionTag(const stringw& tag) { BaseActionTag = irr::core::stringc(tag.c_str()); }
    // Style numbers separated by "|" (an empty item reads 0), one per button in order; buttons beyond the
    // list take style 0, a number beyond the styles leaves its button as it was.
    void setActionButtonStyles(const stringw& styles);

    u32 getElementCount() const { return ElementCount; }
    const irr::core::stringc& getBaseActionTag() const { return BaseActionTag; }
    bool isBuilt() const { return FirstBuildDone; }
    std::size_t styleCount() const { return Styles.size(); }
    // The grid's buttons in child order.
    std::vector<QVGUIActionButton*> buttons() const;
    // Captures the templates when no style is held, then removes or creates buttons to match ElementCount.
    void rebuild();

    // The text's count, or none when it is no whole number from 0 to kMaxElementCount.
    static std::optional<u32> ParseElementCount(const std::wstring& text);

private:
    void firstBuild();
    void removeButton(QVGUIActionButton* button);
    void createButton(u32 position);

    std::vector<QVGUIAttributes*> Styles;
    irr::core::stringc BaseActionTag;
    u32 ElementCount = 0;
    bool FirstBuildQueued = false;
    bool FirstBuildDone = false;
    // Posted work holds a weak pointer to it and does nothing once the grid is gone.
    std::shared_ptr<char> Alive = std::make_shared<char>(0);
};

QVGUI_SLOT_CONNECTOR(setElementCount, QVGUIActionButtonGrid, &QVGUIActionButtonGrid::setElementCount, const stringw&)
QVGUI_SLOT_CONNECTOR(setBaseActionTag, QVGUIActionButtonGrid, &QVGUIActionButtonGrid::setBaseActionTag, const stringw&)
QVGUI_SLOT_CONNECTOR(setActionButtonStyles, QVGUIActionButtonGrid, &QVGUIActionButtonGrid::setActionButtonStyles,
                     const stringw&)

} // namespace qvgui
