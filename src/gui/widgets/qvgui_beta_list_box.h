// The list of rich, multi-line items: each item is a sequence of text tokens (some of them links with click
// handlers) broken into lines at the list's inner width, with an optional icon. Three selection modes,
// five scroll styles (one keeps a chat-like view at the bottom) and a scroll bar that fades in near the
// pointer. It reports selections to its parent and through six named signals. Its element type is the
// other list box's number, so a layout saved with it loads as the other list box.
#pragma once

#include "gui/toolkit/qvgui_element.h"
#include "gui/toolkit/qvgui_text_token.h"
#include "gui/widgets/qvgui_token_lines.h"
#include "gui/widgets/qvgui_list_keys.h"
#include "gui/widgets/qvgui_widget_signals.h"

#include <IGUIListBox.h>
#include <SColor.h>

#include <cstdint>
#include <vector>

namespace irr::gui
{
class IGUIFont;
class IGUISpriteBank;
} // namespace irr::gui

namespace qvgui
{

class QVGUIEnvironment;
class QVGUIScrollBar;

namespace beta
{

class IQVGUIListBox : public QVGUIElement
{
public:
    using QVGUIElement::QVGUIElement;

    virtual u32 getItemCount() const = 0;
    virtual const wchar_t* getListItem(u32 index) const = 0;
    virtual s32 addItem(const stringw& text, s32 icon) = 0;
    virtual s32 addTextItem(const wchar_t* text, s32 icon) = 0;
    virtual s32 addTokenItem(const std::vector<QVGUITextToken>& tokens, s32 icon, bool useItemColor) = 0;
    virtual s32 addItem(const stringw& text) = 0;
    virtual s32 addTextItem(const wchar_t* text) = 0;
    virtual void setItemTokens(u32 index, const std::vector<QVGUITextToken>& tokens) = 0;
    virtual void removeItem(u32 index) = 0;
    virtual s32 getIcon(u32 index) const = 0;
    virtual void setSpriteBank(irr::gui::IGUISpriteBank* bank) = 0;
    virtual void clear() = 0;
    virtual s32 getSelected() const = 0;
    virtual void setSelected(s32 index) = 0;
    virtual void setScrollStyle(s32 style) = 0;
    virtual s32 getScrollStyle() const = 0;
    virtual void ensureItemVisible(s32 index) = 0;
    virtual void setScrollbarAlwaysVisible(bool on) = 0;
    virtual bool isScrollbarAlwaysVisible() const = 0;
    virtual void setBackgroundColor(const irr::video::SColor& color, bool alsoScrollBar) = 0;
    virtual void clearBackgroundColor(bool alsoScrollBar) = 0;
    virtual bool isDrawBackground() const = 0;
    virtual void setDrawBackground(bool on) = 0;
    virtual bool isDrawBorder() const = 0;
    virtual void setDrawBorder(bool on) = 0;
    virtual void setItemOverrideColor(u32 index, s32 colorKind, const irr::video::SColor& color) = 0;
    virtual void setItemOverrideColor(u32 index, const irr::video::SColor& color) = 0;
    virtual void clearItemOverrideColor(u32 index, s32 colorKind) = 0;
    virtual void clearItemOverrideColor(u32 index) = 0;
    virtual bool hasItemOverrideColor(u32 index, s32 colorKind) const = 0;
    virtual irr::video::SColor getItemOverrideColor(u32 index, s32 colorKind) const = 0;
    virtual irr::video::SColor getItemDefaultColor(s32 colorKind) const = 0;
    virtual void appendItemText(u32 index, const wchar_t* text, s32 icon) = 0;
    virtual s32 insertItem(u32 index, const wchar_t* text, s32 icon) = 0;
    virtual void swapItems(u32 index1, u32 index2) = 0;
    virtual void setWordWrap(bool on) = 0;
    virtual bool isWordWrap() const = 0;
    virtual void setSelectionMode(s32 mode) = 0;
    virtual s32 getSelectionMode() const = 0;
    virtual s32 getMarkedCount() const = 0;
    virtual s32 getNextMarked(s32 after) const = 0;
    virtual void setItemMarked(u32 index, bool marked) = 0;
    virtual bool isItemMarked(u32 index) const = 0;
    virtual void clearMarks() = 0;
    virtual QVGUIScrollBar* getScrollBar() const = 0;
    virtual void showScrollBar(bool /*show*/, bool /*animate*/) {}
    virtual s32 getContentHeight(bool force) = 0;
    virtual s32 getContentWidth(bool force) = 0;
};

class QVGUIListBox : public IQVGUIListBox
{
public:
    static constexpr s32 kType = 110;
    static constexpr s32 kDefaultFadeMs = 220;

    enum ScrollStyle
    {
        ScrollManual = 0,
        ScrollSelected = 1,
        ScrollAdded = 2,
        ScrollActive = 3,
        ScrollChatlike = 4
    };
    enum SelectionMode
    {
        NotSelectable = 0,
        SingleSelection = 1,
        MultiSelection = 2
    };

    struct OverrideColor
    {
        bool use = false;
        irr::video::SColor color{0};
    };

    struct Item
    {
        std::vector<QVGUITextToken> tokens;
        std::vector<TokenLine> lines;
        s32 icon = -1;
        bool marked = false;
        bool useItemColor = true;
        OverrideColor overrideColors[irr::gui::EGUI_LBC_COUNT];
        // Some line was in view at the last draw (its tokens may be marked visible).
        bool shown = false;
    };

    QVGUIListBox(QVGUIEnvironment* environment, IGUIElement* parent, s32 id,
                 const irr::core::recti& rectangle, bool drawBack, bool drawBorder);
    ~QVGUIListBox() override;

    u32 getItemCount() const override { return static_cast<u32>(Items.size()); }
    const wchar_t* getListItem(u32 index) const override;
    s32 addItem(const stringw& text, s32 icon) override;
    s32 addTextItem(const wchar_t* text, s32 icon) override;
    s32 addTokenItem(const std::vector<QVGUITextToken>& tokens, s32 icon, bool useItemColor) override;
    s32 addItem(const stringw& text) override { return addItem(text, -1); }
    s32 addTextItem(const wchar_t* text) override { return addTextItem(text, -1); }
    void setItemTokens(u32 index, const std::vector<QVGUITextToken>& tokens) override;
    void removeItem(u32 index) override;
    s32 getIcon(u32 index) const override;
    void setSpriteBank(irr::gui::IGUISpriteBank* bank) override;
    void clear() override;
    s32 getSelected() const override { return Selected; }
    void setSelected(s32 index) override;
    void setScrollStyle(s32 style) override { ScrollStyleValue = style; }
    s32 getScrollStyle() const override { return ScrollStyleValue; }
    void ensureItemVisible(s32 index) override;
    void setScrollbarAlwaysVisible(bool on) override;
    bool isScrollbarAlwaysVisible() const override { return ScrollbarAlwaysVisible; }
    void setBackgroundColor(const irr::video::SColor& color, bool alsoScrollBar) override;
    void clearBackgroundColor(bool alsoScrollBar) override;
    bool isDrawBackground() const override { return DrawBack; }
    void setDrawBackground(bool on) override { DrawBack = on; }
    bool isDrawBorder() const override { return DrawBorder; }
    void setDrawBorder(bool on) override { DrawBorder = on; }
    void setItemOverrideColor(u32 index, s32 colorKind, const irr::video::SColor& color) override;
    void setItemOverrideColor(u32 index, const irr::video::SColor& color) override;
    void clearItemOverrideColor(u32 index, s32 colorKind) override;
    void clearItemOverrideColor(u32 index) override;
    bool hasItemOverrideColor(u32 index, s32 colorKind) const override;
    irr::video::SColor getItemOverrideColor(u32 index, s32 colorKind) const override;
    irr::video::SColor getItemDefaultColor(s32 colorKind) const override;
    void appendItemText(u32 index, const wchar_t* text, s32 icon) override;
    s32 insertItem(u32 index, const wchar_t* text, s32 icon) override;
    void swapItems(u32 index1, u32 index2) override;
    void setWordWrap(bool on) override;
    bool isWordWrap() const override { return WordWrap; }
    void setSelectionMode(s32 mode) override;
    s32 getSelectionMode() const override { return SelectionModeValue; }
    s32 getMarkedCount() const override;
    s32 getNextMarked(s32 after) const override;
    void setItemMarked(u32 index, bool marked) override;
    bool isItemMarked(u32 index) const override;
    void clearMarks() override;
    QVGUIScrollBar* getScrollBar() const override { return ScrollBar; }
    void showScrollBar(bool show, bool animate) override;
    s32 getContentHeight(bool force) override;
    s32 getContentWidth(bool force) override;

    bool OnEvent(const irr::SEvent& event) override;
    void updateAbsolutePosition() override;
    void draw() override;
    void registerSignals() override;
    void unregisterSignals() override;
    void setText(const stringw& text) override;
    using QVGUIElement::setText;
    void serializeAttributes(irr::io::IAttributes* out,
                             irr::io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(irr::io::IAttributes* in,
                               irr::io::SAttributeReadWriteOptions* options = nullptr) override;
    void setSelectedIndex(const stringw& text) override;
    void setMultiSelectedIndex(const stringw& text) override;
    void beginUpdate() override;
    bool endUpdate() override;

    // The item's tokens and display lines, or null.
    const Item* getItem(u32 index) const { return index < Items.size() ? &Items[index] : nullptr; }
    s32 getItemHeight() const { return ItemHeight; }
    s32 getTotalHeight() const { return TotalHeight; }
    s32 getWrapWidth() const { return WrapWidth; }
    bool getMoveOverSelect() const { return MoveOverSelect; }
    void setMoveOverSelect(bool on) { MoveOverSelect = on; }
    // Fades the scroll bar's tint in or out over the duration (the default for a negative one), starting
    // after the delay; the bar stays visible, only transparent.
    void fadeScrollBar(bool show, s32 durationMs, s32 delayMs);

    // The six named signals.
    TextSignal item_last_selected_text;
    TextSignal item_last_selected_index;
    TextSignal item_selected_text;
    TextSignal item_selected_index;
    TextSignal item_double_clicked_index;
    sigslot::signal0 selection_changed;

protected:
    Item* itemAt(u32 index) { return index < Items.size() ? &Items[index] : nullptr; }
    // Breaks the item's lines for the current wrap width and font.
    void breakLines(Item& item);
    // Widens the icon column for the icon's sprite.
    void widenForIcon(s32 icon);
    // Breaks an item into display lines for the width; answers the widest width measured. Token items
    // break at token starts and blanks the tokens allow.
    virtual u32 breakIntoLines(const Item& item, s32 width, irr::gui::IGUIFont* font,
                               std::vector<TokenLine>& lines) const;

private:
    NamedSignals ownSignals();
    bool validIndex(s32 index) const { return index >= 0 && static_cast<std::size_t>(index) < Items.size(); }
    stringw fullText(const Item& item) const;
    void recalculate(bool force);
    void relayout(s32 width);
    s32 linesHeight(std::size_t items) const;
    s32 emitIndex(TextSignal& signal, s32 index);
    void reportOld(s32 old);
    void reportNew(bool doubleClick);
    void selectNew(s32 y, bool quiet, bool shift, bool control, irr::EMOUSE_INPUT_EVENT event);
    bool onGuiInput(const irr::SEvent::SGUIEvent& gui) override;
    bool onMouseInput(const irr::SEvent::SMouseInput& mouse) override;
    bool onRelease(const irr::SEvent::SMouseInput& mouse);
    bool onKeyInput(const irr::SEvent::SKeyInput& key) override;
    bool typeAhead(wchar_t character);
    bool runLinkHandler(bool left);
    irr::gui::IGUIFont* skinFont() const;

    QVGUIEnvironment* Environment;
    std::vector<Item> Items;
    s32 Selected = -1;
    s32 ItemHeight = 0;
    s32 TotalHeight = 0;
    u32 MaxNaturalWidth = 0;
    s32 WrapWidth = 1000;
    s32 ItemsIconWidth = 0;
    irr::gui::IGUIFont* ListFont = nullptr;
    irr::gui::IGUIFont* WrapFont = nullptr;
    irr::gui::IGUISpriteBank* IconBank = nullptr;
    QVGUIScrollBar* ScrollBar = nullptr;
    bool Selecting = false;
    bool MoveOverSelect = false;
    std::uint64_t SelectTime = 0;
    s32 ScrollStyleValue = ScrollSelected;
    bool ScrollbarAlwaysVisible = false;
    bool MouseDown = false;
    // The last fade started was a fade in.
    bool FadingIn = false;
    // The characters typed for type-ahead search and when the last came, by the game clock.
    TypeAheadPrefix TypeAhead;
    s32 SelectionModeValue = SingleSelection;
    bool WordWrap = false;
    bool DrawBack;
    bool DrawBorder;
    s32 CountAtBeginUpdate = 0;
    bool UseBackgroundColor = false;
    irr::video::SColor BackgroundColor{0};
};

} // namespace beta
} // namespace qvgui
