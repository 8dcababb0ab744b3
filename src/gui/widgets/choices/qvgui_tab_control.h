// Tabs and the tab control. A tab is a page that holds the controls of one page of a dialog and can fill
// itself with a colour. The tab control owns a row of headers along its top or bottom edge, shows exactly
// one of its tabs, switches on a header click, scrolls the headers with two small buttons when they do
// not fit, shows a tooltip and an optional icon per header, and reports every header click through its
// selection signals; operations and named slots switch silently.
#pragma once

#include "gui/toolkit/qvgui_element.h"
#include "gui/widgets/qvgui_widget_signals.h"

#include <SColor.h>

#include <vector>

namespace irr::gui
{
class IGUIFont;
}

namespace qvgui
{

class IQVGUIButton;
class QVGUIEnvironment;
class QVGUISpriteBank;

constexpr s32 kTabType = 117;
constexpr s32 kTabControlType = 118;

class IQVGUITab : public QVGUIElement
{
public:
    IQVGUITab(IElementEnvironment* environment, IGUIElement* parent, s32 id,
              const irr::core::recti& rectangle);
    ~IQVGUITab() override;

    virtual s32 getNumber() const = 0;
    virtual void setDrawBackground(bool draw) = 0;
    virtual void setBackgroundColor(irr::video::SColor color) = 0;
    virtual bool isDrawingBackground() const = 0;
    virtual irr::video::SColor getBackgroundColor() const = 0;
    virtual void setTextColor(irr::video::SColor color) = 0;
    virtual irr::video::SColor getTextColor() const = 0;
    virtual void setData(const stringw& data) = 0;
    virtual const stringw& getData() const = 0;

    // True only while all three guard words are intact.
    bool isValid() const override;
    // For tests: overwrites a guard word, as a stray write would.
    void breakGuard(int which, irr::u32 value);

private:
    irr::u32 Guards[3];
};

class QVGUITab : public IQVGUITab
{
public:
    QVGUITab(s32 number, IElementEnvironment* environment, IGUIElement* parent,
             const irr::core::recti& rectangle, s32 id);

    s32 getNumber() const override { return Number; }
    void setDrawBackground(bool draw) override { DrawBackground = draw; }
    void setBackgroundColor(irr::video::SColor color) override { BackColor = color; }
    bool isDrawingBackground() const override { return DrawBackground; }
    irr::video::SColor getBackgroundColor() const override { return BackColor; }
    void setTextColor(irr::video::SColor color) override { TextColor = color; }
    irr::video::SColor getTextColor() const override { return TextColor; }
    void setData(const stringw& data) override { Data = data; }
    const stringw& getData() const override { return Data; }
    void setNumber(s32 number) { Number = number; }
    void setIconIndex(s32 index) { IconIndex = index; }
    s32 getIconIndex() const { return IconIndex; }

    void draw() override;
    void serializeAttributes(irr::io::IAttributes* out,
                             irr::io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(irr::io::IAttributes* in,
                               irr::io::SAttributeReadWriteOptions* options = nullptr) override;

private:
    s32 Number;
    bool DrawBackground = false;
    irr::video::SColor BackColor{0};
    irr::video::SColor TextColor;
    s32 IconIndex = -1;
    stringw Data;
};

class IQVGUITabControl : public QVGUIElement
{
public:
    IQVGUITabControl(IElementEnvironment* environment, IGUIElement* parent, s32 id,
                     const irr::core::recti& rectangle)
        : QVGUIElement(kTabControlType, environment, parent, id, rectangle)
    {
    }

    virtual IQVGUITab* addTab(const stringw& caption, s32 id = -1) = 0;
    virtual s32 getTabCount() const = 0;
    // None when out of range, empty or failing its validity test.
    virtual IQVGUITab* getTab(s32 index) const = 0;
    virtual void removeTab(s32 index) = 0;
    virtual void clear() = 0;
    virtual bool setActiveTab(IGUIElement* tab) = 0;
    virtual bool setActiveTab(s32 index) = 0;
    virtual s32 getActiveTab() const = 0;
    virtual void setTabHeight(s32 height) = 0;
    virtual s32 getTabHeight() const = 0;
    virtual void setTabVerticalAlignment(irr::gui::EGUI_ALIGNMENT alignment) = 0;
    virtual irr::gui::EGUI_ALIGNMENT getTabVerticalAlignment() const = 0;
    virtual void setTabExtraWidth(s32 width) = 0;
    virtual s32 getTabExtraWidth() const = 0;
};

class QVGUITabControl : public IQVGUITabControl
{
public:
    QVGUITabControl(QVGUIEnvironment* environment, IGUIElement* parent, const irr::core::recti& rectangle,
                    bool fillBackground, bool border, s32 id);
    ~QVGUITabControl() override;

    IQVGUITab* addTab(const stringw& caption, s32 id = -1) override;
    s32 getTabCount() const override { return static_cast<s32>(Tabs.size()); }
    IQVGUITab* getTab(s32 index) const override;
    void removeTab(s32 index) override;
    void clear() override;
    bool setActiveTab(IGUIElement* tab) override;
    bool setActiveTab(s32 index) override;
    s32 getActiveTab() const override { return ActiveTab; }
    void setTabHeight(s32 height) override;
    s32 getTabHeight() const override { return TabHeight; }
    void setTabVerticalAlignment(irr::gui::EGUI_ALIGNMENT alignment) override;
    irr::gui::EGUI_ALIGNMENT getTabVerticalAlignment() const override { return VerticalAlignment; }
    void setTabExtraWidth(s32 width) override;
    s32 getTabExtraWidth() const override { return TabExtraWidth; }

    // Inserts an existing tab at its number (a number of -1: at the end).
    void addTab(QVGUITab* tab);
    IQVGUITab* addIconTab(s32 iconIndex, s32 id = -1);
    // The first tab whose caption equals the text; nothing when none does.
    void setActiveTabByCaption(const stringw& caption);
    void setIconBank(const stringc& name);
    // Rebuilds the tabs from "|"-separated icon indexes.
    void setIcons(const stringw& icons);
    // The "|"-separated tooltips to the tabs in order, as far as both go.
    void setTooltips(const stringw& tooltips);

    bool OnEvent(const irr::SEvent& event) override;
    void draw() override;
    void updateAbsolutePosition() override;
    void removeChild(IGUIElement* child) override;
    using QVGUIElement::setText;
    // Rebuilds the tabs from "|"-separated captions.
    void setText(const stringw& captions) override;
    void setText(const wchar_t* text) override { setText(stringw(text ? text : L"")); }
    void setUserData(const stringw& data) override;
    // The text as a decimal index.
    void setValue(const stringw& index) override;
    void registerSignals() override;
    void unregisterSignals() override;
    void serializeAttributes(irr::io::IAttributes* out,
                             irr::io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(irr::io::IAttributes* in,
                               irr::io::SAttributeReadWriteOptions* options = nullptr) override;

    IQVGUIButton* getUpButton() const { return UpButton; }
    IQVGUIButton* getDownButton() const { return DownButton; }
    s32 getCurrentScrollTabIndex() const { return CurrentScrollTabIndex; }
    bool isScrollControl() const { return ScrollControl; }
    // The width of the header of the tab at the index (caption, extra width, icon).
    s32 headerWidth(s32 index) const;

    TextSignal item_last_selected_text;
    TextSignal item_last_selected_index;
    TextSignal item_last_selected_data;
    TextSignal item_selected_text;
    TextSignal item_selected_index;
    TextSignal item_selected_data;
    sigslot::signal0 selection_changed;

private:
    NamedSignals ownSignals();
    irr::gui::IGUIFont* captionFont() const;
    // Whether the headers from the start overflow the row (minus the buttons' room with buttons).
    bool needsScrolling(s32 start, bool withButtons) const;
    irr::core::recti pageRect() const;
    QVGUITab* makeTab(const stringw& caption, s32 iconIndex, s32 id);
    // Releases a listed tab: one the control made itself leaves its children, one a layout placed is hidden.
    void releaseTab(QVGUITab* tab);
    void releaseTabs();
    void rebuild(const std::vector<stringw>& pieces, bool icons);
    void updateScrollButtons();
    void layoutScrollButtons();
    // Top and bottom of the header band.
    s32 bandTop() const;
    s32 bandBottom() const;
    // The index of the header at x, or -1.
    s32 headerAt(s32 x) const;
    void emitSelection(bool last, s32 index);
    void onHeaderClick(irr::core::position2di point);
    void onMouseMove(irr::core::position2di point);
    void drawIcon(QVGUITab* tab, const irr::core::recti& frame);
    void drawHeader(QVGUITab* tab, const irr::core::recti& frame, bool active, irr::gui::IGUIFont* font,
                    stringw caption);

    QVGUIEnvironment* Environment;
    std::vector<QVGUITab*> Tabs;
    // The tabs this control made itself (from captions or icons), which leave it when they are released.
    std::vector<QVGUITab*> OwnTabs;
    s32 ActiveTab = -1;
    bool Border;
    bool FillBackground;
    bool ScrollControl = false;
    bool Layered = false;
    bool ScrollToActive = false;
    irr::core::recti LastDrawRect;
    s32 TabHeight = 0;
    irr::gui::EGUI_ALIGNMENT VerticalAlignment = irr::gui::EGUIA_UPPERLEFT;
    IQVGUIButton* UpButton = nullptr;
    IQVGUIButton* DownButton = nullptr;
    s32 ScrollButtonsWidth = 0;
    s32 CurrentScrollTabIndex = 0;
    s32 TabExtraWidth = 20;
    stringc IconBankName;
    QVGUISpriteBank* IconBank = nullptr;
};

QVGUI_SLOT_CONNECTOR(setActiveTab, QVGUITabControl, &QVGUITabControl::setActiveTabByCaption, const stringw&)
QVGUI_SLOT_CONNECTOR(setIcons, QVGUITabControl, &QVGUITabControl::setIcons, const stringw&)
QVGUI_SLOT_CONNECTOR(setTooltips, QVGUITabControl, &QVGUITabControl::setTooltips, const stringw&)

} // namespace qvgui
