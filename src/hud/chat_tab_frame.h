// The strip of channel tabs of the chat window: pinned tabs side by side along the frame's bottom edge (the
// merged view), unpinned ones in rows to their right. The frame keeps the tabs, lays them out, draws them with
// their activity and alert flashes, and handles the mouse on them (select, pin, close, drag, scroll). The
// chat window creates one as its child and listens to its signals. Main thread only.
#pragma once

#include "core/sigslot.h"
#include "gui/toolkit/qvgui_element.h"

#include <SColor.h>
#include <rect.h>

#include <cstdint>
#include <string>
#include <vector>

namespace irr::gui
{
class IGUIFont;
}

namespace qvgui
{
class QVGUISpriteBank;
}

namespace qvgui::chatframe
{

class QVGUIChatFrame;

// Where a tab lies in one strip; moving the record moves every rectangle.
struct TabLayoutRecord
{
    irr::core::recti tab, leftEdge, rightEdge, middle, bottomLine, text, close;
    irr::gui::IGUIFont* font = nullptr;
    void move(irr::s32 dx, irr::s32 dy);
};

class ChatTab
{
public:
    virtual ~ChatTab() = default;

    QVGUIChatFrame* owner = nullptr;
    TabLayoutRecord pinnedRecord;
    TabLayoutRecord unpinnedRecord;
    bool shown = false;
    bool pinned = false;
    bool writable = false;
    bool closable = false;
    bool whisper = false;
    irr::video::SColor colour{0};
    std::wstring name;
    std::wstring caption;
    irr::s32 sortKey = 0;
    // Game times (low 32 bits of the game clock, milliseconds).
    irr::u32 activityTime = 0;
    irr::u32 seenTime = 0;
    irr::u32 alertTime = 0;

    // A line arrived since the tab was last current.
    bool hasNews() const { return static_cast<int32_t>(activityTime - seenTime) >= 0; }
};

// Places the tabs of one strip: in one row (the pinned strip) or in balanced rows (the unpinned strip).
class ChatTabPositioner
{
public:
    explicit ChatTabPositioner(bool rowMode) : rowMode(rowMode) {}
    virtual ~ChatTabPositioner() = default;

    void collect(const std::vector<ChatTab*>& all, bool pinned);
    void move(irr::s32 dx, irr::s32 dy);

    std::vector<ChatTab*> tabs;
    bool rowMode;
    std::vector<irr::core::recti> separators;
    std::vector<irr::core::recti> rowRects;
    std::vector<std::vector<ChatTab*>> rows;
    irr::core::recti area;
    irr::core::recti bounds;
};

// What lies under a point.
enum HitCode : irr::s32
{
    kHitNothing = 0,
    kHitTab = 1,
    kHitClose = 2,
    kHitPinnedLeft = 3,
    kHitPinnedRight = 4,
    kHitUnpinnedLeft = 5,
    kHitUnpinnedRight = 6,
};

struct HitResult
{
    irr::s32 code = kHitNothing;
    ChatTab* tab = nullptr;
};

// The sprite sizes the layout uses (the right-hand pieces have the size of the left ones).
struct ChatSpriteSizes
{
    irr::core::dimension2di corner, chevron, edge, close, arrow, scroll;
};

// The derived colours of the frame.
struct ChatFrameColours
{
    irr::video::SColor frame, unpinnedTab, focusHighlight, activityHighlight;
    irr::video::SColor frameAndFocus, activityDark, activityLight, separator, caption, captionHovered,
        captionDim, unpinnedCurrent, unpinnedActivity, unpinnedActivityFlash, arrowOff, arrowOn, alertFlash,
        background;
};

// x mixed with y by f, per channel, alpha included.
irr::video::SColor MixColour(irr::video::SColor x, irr::video::SColor y, float f);
// Starts at the flash colour at time start and reaches the base colour one second later.
irr::video::SColor FlashColour(irr::u32 now, irr::u32 start, irr::video::SColor base, irr::video::SColor flash);

class QVGUIChatFrame : public QVGUIElement
{
public:
    QVGUIChatFrame(IElementEnvironment* environment, irr::gui::IGUIElement* parent, const irr::core::recti& rect);
    ~QVGUIChatFrame() override;

    sigslot::signal0 tabsChanged;
    sigslot::signal1<ChatTab*> tabClicked;
    sigslot::signal1<ChatTab*> tabRightClicked;
    // The tab still lives during the emission.
    sigslot::signal1<ChatTab*> tabClosed;

    ChatTab* findTab(const std::wstring& name) const;
    ChatTab* addTab(const std::wstring& name, const std::wstring& caption, irr::s32 sortKey, bool writable,
                    bool closable, bool whisper, irr::video::SColor colour);
    bool removeTab(ChatTab* tab);
    void selectTab(ChatTab* tab);
    void pinTab(ChatTab* tab);
    void unpinTab(ChatTab* tab);
    void unpinAll();
    void setTabShown(ChatTab* tab, bool shown);
    void setTabSortKey(ChatTab* tab, irr::s32 key);
    // Mode 2: the chat's layout named the tab row; 1: the bottom bar gives it; 0: neither (yet).
    void setTabLayoutRect(const irr::core::recti& rect, irr::s32 mode);
    irr::s32 layoutMode() const { return layoutMode_; }
    void setBaseColours(irr::video::SColor frame, irr::video::SColor unpinnedTab, irr::video::SColor focus,
                        irr::video::SColor activity);
    void setShade(float shade);
    void setInputActive(bool active) { inputActive_ = active; }

    ChatTab* currentTab() const { return current_; }
    const std::vector<ChatTab*>& tabs() const { return tabs_; }
    irr::s32 pinnedCount() const { return pinnedCount_; }
    bool inputActive() const { return inputActive_; }
    const ChatFrameColours& colours() const { return colours_; }
    float shade() const { return shade_; }
    ChatTab* draggedTab() const { return dragged_; }
    irr::s32 dropIndex() const { return dropIndex_; }
    irr::s32 scrollOffset(bool pinned) const { return pinned ? pinnedScroll_ : unpinnedScroll_; }
    irr::s32 scrollLimit(bool pinned) const { return pinned ? pinnedLimit_ : unpinnedLimit_; }
    // For tests and the benchmark: fixed sprite sizes and font instead of the skin's.
    void setSpriteSizes(const ChatSpriteSizes& sizes) { sizes_ = sizes; layoutDirty_ = true; }
    void setTabFont(irr::gui::IGUIFont* font) { fixedFont_ = font; layoutDirty_ = true; }

    // Layout now (the drawing runs it when needed) and what lies under a point.
    void layout();
    HitResult hitTest(irr::core::position2di point) const;
    // The drag image the cursor draws under the mouse.
    void drawDragImage(irr::s32 x, irr::s32 y);

    bool OnEvent(const irr::SEvent& event) override;
    bool isPointInside(const irr::core::position2di& point) const override;
    void draw() override;

private:
    irr::u32 now();
    void markChanged() { layoutDirty_ = tabsChanged_ = true; }
    void chooseReplacement(ChatTab* left);
    void sortTabs();
    void scroll(irr::s32 code, irr::s32 step);
    void startDrag(ChatTab* tab);
    void endDrag(bool drop);
    void updateDropIndex(irr::core::position2di mouse);
    bool shiftOrControl() const;
    void setMouseCursor(irr::s32 cursor);
    void deriveColours();
    void loadSprites();
    irr::gui::IGUIFont* tabFont() const;
    void measure(ChatTab* tab, bool pinnedStrip) const;
    void rowLayout(ChatTabPositioner& strip) const;
    void rowsLayout(ChatTabPositioner& strip, ChatTab* dropTab) const;
    void reportTabChanges();
    void drawTab(ChatTab* tab, bool pinnedStrip, const irr::core::recti* clip, irr::u32 time);
    void drawSprite(irr::s32 sprite, const irr::core::recti& rect, irr::video::SColor colour,
                    const irr::core::recti* clip = nullptr);
    irr::video::SColor edgeColour(irr::u32 time) const;
    void forgetPinnedName(const std::wstring& name);

    std::vector<ChatTab*> tabs_;
    irr::s32 pinnedCount_ = 0;
    ChatTab* current_ = nullptr;
    bool layoutDirty_ = true;
    bool tabsChanged_ = true;
    HitResult hover_;
    bool pressed_ = false;
    HitResult press_;
    bool pressHandled_ = false;
    irr::core::position2di pressPoint_;
    irr::u32 pressTime_ = 0;
    irr::u32 lastRepeat_ = 0;
    ChatTab* dragged_ = nullptr;
    irr::s32 dropIndex_ = -1;
    irr::s32 pinnedScroll_ = 0, pinnedLimit_ = 0, unpinnedScroll_ = 0, unpinnedLimit_ = 0;
    irr::core::recti tabLayoutRect_;
    irr::s32 layoutMode_ = 0;
    bool inputActive_ = false;
    float shade_ = 1.f;
    ChatFrameColours colours_;
    QVGUISpriteBank* sprites_ = nullptr;
    irr::s32 spriteIndex_[12];
    ChatSpriteSizes sizes_;
    irr::gui::IGUIFont* fixedFont_ = nullptr;
    ChatTabPositioner pinnedStrip_{true};
    ChatTabPositioner unpinnedStrip_{false};
    // Layout results.
    irr::core::recti laidOut_, areaA_, innerA_, areaB_, innerB_;
    irr::core::recti pinnedLeftButton_, pinnedRightButton_, pinnedLeftHit_, pinnedRightHit_;
    irr::core::recti unpinnedLeftButton_, unpinnedRightButton_, unpinnedLeftHit_, unpinnedRightHit_;
    irr::core::recti leftCorner_, rightCorner_, bottomBand_, shadeRect_, fadeRect_, leftBorder_, rightBorder_;
    irr::core::recti leftChevron_, rightChevron_, stripBackground_;
    std::vector<std::pair<irr::core::position2di, irr::core::position2di>> lines_;
    irr::core::recti arrowRect_;
};

} // namespace qvgui::chatframe
