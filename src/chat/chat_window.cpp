/*
 * Shows the chat model as a GUI element with channel tabs, a scrolling line list and an input line
 * that opens on demand. The model's signals arrive through Slots and change tabs, lines and the
 * category filter; choices made in the frame go back as FocusChannel and RemoveChannel, with
 * suppress_ breaking the circle. Activate leaves the visible change to the next draw, where layout
 * shows the input, moves the focus and hands over a waiting key. Edits are parsed into parse_, and
 * Enter executes that record and stores the text in a history ring.
 */
#include "chat/chat_window.h"

#include "chat/chat_hooks.h"
#include "gui/input/input_device_manager.h"
#include "gui/toolkit/binding_registry.h"
#include "gui/toolkit/qvgui_element_factory.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/toolkit/qvgui_factory.h"
#include "gui/widgets/menus/qvgui_context_menu.h"
#include "gui/widgets/qvgui_beta_list_box.h"
#include "gui/widgets/qvgui_edit_box.h"
#include "gui/widgets/qvgui_multi_text_lines.h"
#include "gui/widgets/qvgui_scroll_bar.h"
#include "gui/widgets/qvgui_window.h"
#include "hud/chat_tab_frame.h"
#include "rendering/selection/drag_selection.h"
#include "services/logic_manager.h"

#include <glog/logging.h>

#include <IAttributes.h>
#include <IGUIEditBox.h>
#include <IGUIWindow.h>

#include <cwctype>

namespace qvgui::beta::chatelement
{
namespace
{

using chatframe::ChatTab;
using irr::core::recti;

constexpr irr::u32 kInputGrey = 0xFF808080;
constexpr irr::u32 kInputOrange = 0xFFDA5700;
constexpr irr::s32 kWindowMovedEvent = 40;
// Category of lines added without a channel. The constructor makes it visible and the tab filter
// only walks the tabs, so such lines show whichever tab is current.
constexpr const char* kNoChannel = "*";
// Name of a tab that stands for the whispers as a group and is added without a channel of its own.
constexpr const wchar_t* kWhisperCollector = L"whisper*";

// Fixed sort keys of the standard tabs and the tabs shown at start.
constexpr std::pair<const wchar_t*, irr::s32> kStandardKeys[] = {
    {L"Event", -8}, {L"All", -7}, {L"Galaxy", -6}, {L"Trade", -5},
    {L"LFG", -4},   {L"Help", -3}, {L"Team", -2},  {L"Squad", -1}};
constexpr const wchar_t* kShownAtStart[] = {L"All", L"Event", L"Galaxy", L"Trade", L"LFG", L"Help"};

// Makes the category key. Lines and filter settings must go through this same cut to char, or a
// channel's lines would not answer to its tab.
std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

bool Blank(const std::wstring& text)
{
    for (const wchar_t c : text)
        if (!std::iswspace(static_cast<wint_t>(c)))
            return false;
    return true;
}

bool EqualNoCase(const std::wstring& a, const std::wstring& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y)
                                              { return std::towlower(x) == std::towlower(y); });
}

bool ShiftHeld()
{
    const input::InputDeviceManager* devices = input::GetInputDeviceManager();
    return devices != nullptr &&
           (devices->IsKeyDown(irr::KEY_SHIFT) || devices->IsKeyDown(irr::KEY_LSHIFT) ||
            devices->IsKeyDown(irr::KEY_RSHIFT));
}

bool IsInside(const irr::gui::IGUIElement* element, const irr::gui::IGUIElement* ancestor)
{
    for (; element != nullptr; element = element->getParent())
        if (element == ancestor)
            return true;
    return false;
}

QVGUIEnvironment* Toolkit(IElementEnvironment* environment)
{
    return dynamic_cast<QVGUIEnvironment*>(environment);
}

QVGUIFactory* (*dialogFactoryGetter)() = nullptr;

// The window's own texts come from the dialog factory's string table; without one, the id stands.
irr::core::stringw WindowString(const char* id)
{
    QVGUIFactory* factory = dialogFactoryGetter != nullptr ? dialogFactoryGetter() : nullptr;
    return factory != nullptr ? factory->GetString(id) : irr::core::stringw(id);
}

} // namespace

void SetChatDialogFactory(QVGUIFactory* (*dialogFactory)())
{
    dialogFactoryGetter = dialogFactory;
}

QVGUIChat* QVGUIChat::current_ = nullptr;

QVGUI_SLOT_CONNECTOR(ChatActivateInput, QVGUIChat, &QVGUIChat::ActivateSlot)

// The listeners of the model and the frame (the element itself derives from the toolkit's slot holder).
struct QVGUIChat::Slots : public sigslot::has_slots<>
{
    explicit Slots(QVGUIChat& chat) : chat(chat) {}
    QVGUIChat& chat;
    void removed(chat::ChatChannel* c) { chat.onChannelRemoved(c); }
    void focused(chat::ChatChannel* c) { chat.onFocusChanged(c); }
    void whisper(chat::ChatChannel* c) { chat.onWhisperOpened(c); }
    void raised(chat::ChatChannel* c) { chat.onChannelRaised(c); }
    void shown(chat::ChatChannel* c) { chat.onChannelShown(c); }
    void hidden(chat::ChatChannel* c) { chat.onChannelHidden(c); }
    void alert(chat::ChatChannel* c) { chat.onChannelAlert(c); }
    void line(chat::ChatChannel* c, const chat::TextTokens& tokens, int& id) { chat.onLineAdded(c, tokens, id); }
    void replaced(int id, const chat::TextTokens& tokens) { chat.onLineReplaced(id, tokens); }
    void activated() { chat.ActivateSlot(); }
    void clicked(ChatTab* tab) { chat.onTabClicked(tab); }
    void rightClicked(ChatTab* tab) { chat.onTabRightClicked(tab); }
    void closed(ChatTab* tab) { chat.onTabClosed(tab); }
    void menuChosen(const irr::core::stringw& index) { chat.chooseClosedTab(index); }
};

QVGUIChat::QVGUIChat(IElementEnvironment* environment, irr::gui::IGUIElement* parent, irr::s32 id, const recti& rect)
    : QVGUIElement(kType, environment, parent, id, rect)
{
    chat_ = chat::Chat::Get();
    // Without a chat the constructor stops here and makes no children; chat_ stays null, and
    // Activate, Deactivate, draw and OnEvent test it.
    if (chat_ == nullptr)
    {
        LOG(ERROR) << "Failed to get chat system!";
        return;
    }
    current_ = this;
    QVGUIEnvironment* toolkit = Toolkit(environment);
    slots_ = std::make_unique<Slots>(*this);
    startHistoryEntry();

    // The children live as long as the element: the parent holds them.
    menu_ = new QVGUIContextMenu(toolkit, this, -1, recti(), true, true);
    menu_->drop();
    menu_->item_selected_index.connect(slots_.get(), &Slots::menuChosen);
    menu_->setVisible(false);

    chat_->channel_removed.connect(slots_.get(), &Slots::removed);
    chat_->focus_changed.connect(slots_.get(), &Slots::focused);
    chat_->whisper_opened.connect(slots_.get(), &Slots::whisper);
    chat_->channel_raised.connect(slots_.get(), &Slots::raised);
    chat_->channel_shown.connect(slots_.get(), &Slots::shown);
    chat_->channel_hidden.connect(slots_.get(), &Slots::hidden);
    chat_->channel_alert.connect(slots_.get(), &Slots::alert);
    chat_->line_added.connect(slots_.get(), &Slots::line);
    chat_->line_replaced.connect(slots_.get(), &Slots::replaced);
    chat_->input_activated.connect(slots_.get(), &Slots::activated);

    frame_ = new chatframe::QVGUIChatFrame(environment, this, recti());
    frame_->drop();
    frame_->tabClicked.connect(slots_.get(), &Slots::clicked);
    frame_->tabRightClicked.connect(slots_.get(), &Slots::rightClicked);
    frame_->tabClosed.connect(slots_.get(), &Slots::closed);
    frame_->setClickThrough(true);

    window_ = dynamic_cast<QVGUIWindow*>(toolkit->addCustomWindow(recti(0, 0, 0, 100), false, L"", 0, this, -1));
    window_->setStayAtBack(true);
    window_->setBorderStyle(1);
    window_->setMovable(false);
    window_->setTopResizable(true);
    window_->setRightResizable(false);
    window_->setBottomResizable(false);
    window_->setLeftResizable(false);
    window_->setClickThrough(true);
    window_->setKeepOnScreen(true);
    window_->setMinSize(irr::core::dimension2du(50, 120));
    window_->setResizeBorderWidth(5);
    window_->setDrawBackground(false);

    lines_ = toolkit->addBetaListBox(recti(), window_, -1);
    lines_->setSubElement(true);
    lines_->setScrollStyle(QVGUIListBox::ScrollChatlike);
    lines_->setSelectionMode(QVGUIListBox::NotSelectable);
    lines_->setBackgroundColor(irr::video::SColor(0x20000000), true);
    lines_->setWordWrap(true);

    input_ = toolkit->addCustomEditBox(L"", recti(), true, false, this, -1);
    input_->setSubElement(true);
    input_->setVisible(false);

    model_ = std::make_unique<MultiTextLines>();
    model_->setListBox(lines_);
    model_->rebuild();
    model_->setCategoryVisible(kNoChannel, true);

    static const NamedSlot kSlots[] = {slotOf<ChatActivateInputC>()};
    toolkit->getBindingRegistry().AddSlots(kSlots);

    // Channels made before this window get their tabs here; for later ones ensureTab adds a tab
    // when it is first needed.
    irr::s32 key = 0;
    for (const auto& [name, channel] : chat_->Channels())
        frame_->addTab(name, name, key++, (channel->flags & 2) != 0, (channel->flags & 4) != 0,
                       (channel->flags & 16) != 0,
                       (channel->flags & 1) != 0 ? irr::video::SColor(0) : channel->colour);
    layout();
    if (Parent != nullptr)
        Parent->bringToFront(this);
    for (const auto& [name, sortKey] : kStandardKeys)
        frame_->setTabSortKey(frame_->findTab(name), sortKey);
    for (const wchar_t* name : kShownAtStart)
        frame_->setTabShown(frame_->findTab(name), true);
    frame_->selectTab(frame_->findTab(L"All"));
    frame_->addTab(kWhisperCollector, WindowString("id_chat_all_whispers").c_str(), -7, false, false, true,
                   irr::video::SColor(chat::kPrivateColour));
}

QVGUIChat::~QVGUIChat()
{
    slots_.reset(); // disconnects from the model and the frame
    if (current_ == this)
        current_ = nullptr;
    // ChatTearDown may have destroyed the chat already, so chat_ is written only while it is still
    // the process-wide one.
    if (chat_ != nullptr && chat_ == chat::Chat::Get() && inputActive_)
        chat_->inputActive = false;
}

const std::wstring& QVGUIChat::historyEntry(size_t age) const
{
    // Age 0 is the line being typed, 1 the one before it. kHistorySize is added first so that the
    // unsigned sum does not drop below zero: in a ring of 8 with next_ at 0, age 0 gives slot 7.
    // The age must be below kHistorySize.
    return history_[(next_ + kHistorySize - 1 - age) % kHistorySize];
}

// ---- Opening and closing the input.

void QVGUIChat::Activate()
{
    if (chat_ == nullptr)
        return;
    if (!inputActive_)
    {
        // The input box is not shown here; layoutDirty_ makes the next draw run layout, which
        // shows it and moves the focus.
        inputActive_ = true;
        layoutDirty_ = true;
        lines_->fadeScrollBar(true, QVGUIListBox::kDefaultFadeMs, 0);
    }
    chat_->inputActive = inputActive_;
}

void QVGUIChat::Deactivate()
{
    if (chat_ == nullptr)
        return;
    if (inputActive_)
    {
        // Cleared before the focus is removed: removeFocus sends a focus-lost event that comes
        // back to OnEvent, which would otherwise call Deactivate again.
        inputActive_ = false;
        layoutDirty_ = true;
        if (!isPointInside(getElementEnvironment()->getMousePosition()))
            lines_->showScrollBar(false, false);
    }
    if (focusInside())
        getElementEnvironment()->removeFocus(Toolkit(getElementEnvironment())->getFocus());
    chat_->inputActive = inputActive_;
}

void QVGUIChat::setChatShade(float shade)
{
    if (frame_ != nullptr)
        frame_->setShade(shade);
}

bool QVGUIChat::focusInside() const
{
    QVGUIEnvironment* toolkit = Toolkit(getElementEnvironment());
    return toolkit != nullptr && IsInside(toolkit->getFocus(), this);
}

void QVGUIChat::ActivateSlot()
{
    if (!focusInside())
        Activate();
}

void QVGUIChat::shareToInput(const std::wstring& text)
{
    if (input_ == nullptr)
        return;
    std::wstring joined = std::wstring(input_->getText()) + text;
    input_->setText(joined.c_str());
    input_->setCursorPos(static_cast<irr::u32>(joined.size()));
    if (!focusInside())
        Activate();
}

// ---- Tabs and the channel filter.

ChatTab* QVGUIChat::ensureTab(chat::ChatChannel* channel)
{
    // The window listens to no signal for a newly created channel, so its tab is made the first
    // time it has to be shown.
    if (ChatTab* tab = frame_->findTab(channel->name))
        return tab;
    return frame_->addTab(channel->name, channel->name, 0, (channel->flags & 2) != 0, (channel->flags & 4) != 0,
                          (channel->flags & 16) != 0, channel->colour);
}

void QVGUIChat::refreshFilter()
{
    // A pinned current tab, or none, gives the merged view, where the lines of all pinned tabs
    // appear together; an unpinned one shows its own lines. With All and Trade pinned and All
    // current, both show; with an unpinned Help current, only Help does. Whisper tabs also show
    // while the collector is in view by the same rule.
    ChatTab* current = frame_->currentTab();
    const bool merged = current == nullptr || current->pinned;
    const ChatTab* whispers = frame_->findTab(kWhisperCollector);
    const bool showWhispers = whispers != nullptr && (merged ? whispers->pinned : whispers == current);
    for (const ChatTab* tab : frame_->tabs())
    {
        const bool shown = (merged ? tab->pinned : tab == current) || (tab->whisper && showWhispers);
        model_->setCategoryVisible(Narrow(tab->name), shown);
    }
}

void QVGUIChat::onChannelRemoved(chat::ChatChannel* channel)
{
    // Closing a tab removes its channel, and the model's signal then leads here. While suppress_
    // is set, onTabClosed and the tab-changed case do nothing, so taking the tab away cannot start
    // a second removal.
    if (suppress_ != 0)
        return;
    suppress_ = 1;
    frame_->removeTab(frame_->findTab(channel->name));
    model_->setCategoryVisible(Narrow(channel->name), false);
    --suppress_;
}

void QVGUIChat::onFocusChanged(chat::ChatChannel* channel)
{
    Deactivate();
    if (channel == nullptr)
        return;
    // selectTab may raise a tab-changed event, whose handler would call FocusChannel and lead back
    // here; suppress_ stops that. The handler's refreshFilter is skipped as well, so the channel's
    // lines are made visible directly.
    ++suppress_;
    if (ChatTab* tab = frame_->findTab(channel->name))
        frame_->selectTab(tab);
    model_->setCategoryVisible(Narrow(channel->name), true);
    --suppress_;
}

void QVGUIChat::onWhisperOpened(chat::ChatChannel* channel)
{
    ChatTab* tab = ensureTab(channel);
    frame_->setTabShown(tab, true);
    if ((channel->flags & 2) != 0)
        frame_->selectTab(tab);
    else
        frame_->pinTab(tab);
}

void QVGUIChat::onChannelRaised(chat::ChatChannel* channel)
{
    ChatTab* tab = ensureTab(channel);
    const ChatTab* current = frame_->currentTab();
    // No switch is needed when the channel's tab and the current tab are both pinned, as the
    // merged view already contains its lines; bit 2 in the flags cancels this exception.
    bool select = !((channel->flags & 2) == 0 && tab->pinned && current != nullptr && current->pinned);
    const ChatTab* whispers = frame_->findTab(kWhisperCollector);
    // While the collector is shown and current, a channel with bit 16 does not pull the player
    // away from it; its tab is shown but not selected.
    if ((channel->flags & 16) != 0 && whispers != nullptr && whispers->shown && whispers == current)
        select = false;
    frame_->setTabShown(tab, true);
    if (select)
        frame_->selectTab(tab);
}

void QVGUIChat::onChannelShown(chat::ChatChannel* channel)
{
    frame_->setTabShown(ensureTab(channel), true);
}

void QVGUIChat::onChannelHidden(chat::ChatChannel* channel)
{
    ChatTab* tab = frame_->findTab(channel->name);
    if (tab != nullptr && tab->shown)
        frame_->setTabShown(tab, false);
}

void QVGUIChat::onChannelAlert(chat::ChatChannel* channel)
{
    if (ChatTab* tab = frame_->findTab(channel->name))
        tab->alertTime = getElementEnvironment()->getGameTime();
}

void QVGUIChat::onLineAdded(chat::ChatChannel* channel, const chat::TextTokens& tokens, int& id)
{
    if (channel != nullptr)
        if (ChatTab* tab = frame_->findTab(channel->name))
            tab->activityTime = getElementEnvironment()->getGameTime();
    // The id goes back to the model by reference, and line_replaced later names the line by it. A
    // channel without a tab still gets its line stored under its category.
    id = model_->addLine(channel != nullptr ? Narrow(channel->name) : kNoChannel, tokens);
}

void QVGUIChat::onLineReplaced(int id, const chat::TextTokens& tokens)
{
    if (id >= 0)
        model_->setLine(id, tokens);
}

void QVGUIChat::onTabClicked(ChatTab* tab)
{
    if (tab != frame_->currentTab())
        return;
    if (inputActive_)
        Deactivate();
    else
        Activate();
}

void QVGUIChat::onTabRightClicked(ChatTab*)
{
    if (!menu_->isVisible())
        openClosedTabsMenu(getElementEnvironment()->getMousePosition());
}

void QVGUIChat::onTabClosed(ChatTab* tab)
{
    if (suppress_ != 0)
        return;
    // Closed whisper tabs are remembered with the latest in front, each name once whatever its
    // case; past kClosedTabsLimit the last one goes. The name is saved before RemoveChannel, which
    // can lead to onChannelRemoved and the end of the tab.
    if (tab->whisper &&
        std::none_of(closedTabs_.begin(), closedTabs_.end(), [&](const std::wstring& n) { return EqualNoCase(n, tab->name); }))
    {
        closedTabs_.push_front(tab->name);
        if (closedTabs_.size() > kClosedTabsLimit)
            closedTabs_.pop_back();
    }
    chat_->RemoveChannel(tab->name);
}

void QVGUIChat::openClosedTabsMenu(irr::core::position2di at)
{
    if (closedTabs_.empty())
        return;
    menu_->removeAllItems();
    // The caption and the separator take rows 0 and 1, so the names start at row 2;
    // chooseClosedTab depends on that.
    menu_->addItem(WindowString("id_chat_closed_tabs").c_str(), -1, false);
    menu_->addSeparator();
    irr::s32 command = 0;
    for (const std::wstring& name : closedTabs_)
        menu_->addItem(name.c_str(), command++, true);
    menu_->setRelativePosition(at - AbsoluteRect.UpperLeftCorner);
    menu_->setVisible(true);
    menu_->bringToTop();
}

void QVGUIChat::chooseClosedTab(const irr::core::stringw& indexText)
{
    wchar_t* end = nullptr;
    // "2" becomes 0, the first name in the list, while rows 0 and 1 become negative and fail the
    // range check. Text without a number leaves end at the start and fails as well.
    const long index = std::wcstol(indexText.c_str(), &end, 10) - 2;
    if (end != indexText.c_str() && index >= 0 && index < static_cast<long>(closedTabs_.size()))
    {
        // Copied because the entry is erased below. The index is used again there, so nothing in
        // between may change closedTabs_.
        const std::wstring name = closedTabs_[static_cast<size_t>(index)];
        if (chat::ChatChannel* channel = chat_->FindChannel(name))
            chat_->channel_shown.emit(channel);
        else
            chat_->ShowChannel(chat_->CreateChannel(name, irr::video::SColor(chat::kPrivateColour),
                                                    chat::kPrivateChannelFlags));
        closedTabs_.erase(closedTabs_.begin() + index);
    }
    menu_->setVisible(false);
    getElementEnvironment()->removeFocus(menu_);
}

// ---- The input line.

void QVGUIChat::colourInput()
{
    // The static string keeps its memory between calls, as this runs on each edit. The parse
    // result stays in parse_, which sendLine executes.
    static std::wstring work = []
    {
        std::wstring reserved;
        reserved.reserve(250);
        return reserved;
    }();
    work.assign(input_->getText());
    if (work.size() > kInputLimit)
    {
        work.resize(kInputLimit);
        input_->setText(work.c_str());
        input_->setCursorPos(static_cast<irr::u32>(kInputLimit));
    }
    const int result = chat_->ParseCommandLine(work, parse_);
    // Grey marks a line that Enter would not run; orange marks a command, an unknown command or an
    // ampersand line; plain text keeps the box's own colour.
    if (result != chat::kChatOk)
    {
        input_->setOverrideColor(irr::video::SColor(kInputGrey));
        input_->enableOverrideColor(true);
    }
    else if (parse_.mode == 2 || parse_.mode == 3 || parse_.mode == 4)
    {
        input_->enableOverrideColor(true);
        input_->setOverrideColor(irr::video::SColor(kInputOrange));
    }
    else
        input_->enableOverrideColor(false);
}

// The slot at next_ becomes the line being typed and next_ moves on. The slot under next_ stays
// out of use, so a ring of 4 would hold three lines: when next_ wraps from 3 to 0 and meets
// oldest_ at 0, oldest_ moves to 1.
void QVGUIChat::startHistoryEntry()
{
    const size_t remembered = next_;
    next_ = (next_ + 1) % kHistorySize;
    if (next_ == oldest_)
    {
        const size_t old = oldest_;
        oldest_ = (oldest_ + 1) % kHistorySize;
        // A browsing position on the dropped line moves along with oldest_, or the arrow keys
        // would go on from a slot that is no longer part of the history.
        if (browsed_ == old)
            browsed_ = oldest_;
    }
    history_[remembered].clear();
}

void QVGUIChat::showHistory(size_t index)
{
    browsed_ = index;
    input_->setText(history_[index].c_str());
    input_->setCursorPos(static_cast<irr::u32>(history_[index].size()));
}

void QVGUIChat::sendLine()
{
    // Parses once more because the box may have been filled from the history or by shareToInput,
    // leaving parse_ on an older text.
    colourInput();
    chat_->ExecuteCommandLine(parse_);
    const size_t editing = (next_ + kHistorySize - 1) % kHistorySize;
    std::wstring& entry = history_[editing];
    entry = input_->getText();
    const std::wstring& before = history_[(editing + kHistorySize - 1) % kHistorySize];
    // A blank line or a repeat of the line before is cleared, and its slot serves for the next
    // line. With editing at oldest_ there is no earlier line, so the comparison is skipped.
    if (Blank(entry) || (editing != oldest_ && EqualNoCase(entry, before)))
        entry.clear();
    else
        startHistoryEntry();
    showHistory((next_ + kHistorySize - 1) % kHistorySize);
    scrollToEnd();
    if (!ShiftHeld())
        Deactivate();
    input_->setText(L"");
}

void QVGUIChat::scrollToEnd()
{
    if (lines_ != nullptr && lines_->getItemCount() > 0)
        lines_->ensureItemVisible(static_cast<irr::s32>(lines_->getItemCount()) - 1);
}

// ---- Layout and events.

void QVGUIChat::layout()
{
    const irr::s32 W = RelativeRect.getWidth(), H = RelativeRect.getHeight();
    // A top below 10 is taken as not yet placed. At the first layout with a real position the list
    // gets back its saved chatHeight, measured up from its bottom edge; later layouts skip this
    // while laidOut_ stays at 10 or more.
    if (laidOut_.UpperLeftCorner.Y < 10)
    {
        const recti current = AbsoluteRect;
        if (current.UpperLeftCorner.Y >= 10)
            if (LogicManager* logic = LogicManager::GetLogicManager())
            {
                laidOut_ = current;
                recti restored = window_->getRelativePosition();
                restored.LowerRightCorner.Y = H - (inputActive_ ? 34 : 5);
                restored.UpperLeftCorner.Y = restored.LowerRightCorner.Y - logic->GetDialogLayout().chatHeight;
                window_->setRelativePosition(restored);
            }
    }
    laidOut_ = AbsoluteRect;
    // Only the top edge is kept, as it is the one that can be dragged; the others follow the
    // element. With H at 200 the list ends at 195, or at 166 with the input open, 5 above the
    // input's span of 171 to 195.
    const irr::s32 windowTop = window_->getRelativePosition().UpperLeftCorner.Y;
    const recti windowRect(5, windowTop, W - 10, H - (inputActive_ ? 34 : 5));
    // Held at 0 because a negative size would turn into a huge unsigned limit while the element is
    // still tiny.
    window_->setMaxSize(irr::core::dimension2du(static_cast<irr::u32>(std::max(0, W - 15)),
                                                static_cast<irr::u32>(std::max(0, windowRect.LowerRightCorner.Y - 5))));
    const recti inputRect(5, H - 29, W - 5, H - 5);
    const bool wasVisible = input_->isVisible();
    input_->setVisible(inputActive_);
    const recti frameRect(0, windowRect.UpperLeftCorner.Y - 5, W, H);
    // The frame lays out again in the mode it was given (the bottom bar's or the layout's own).
    if (frameRect != frame_->getRelativePosition())
        frame_->setTabLayoutRect(frameRect, frame_->layoutMode());
    frame_->setRelativePosition(frameRect);
    input_->setRelativePosition(inputRect);
    window_->setRelativePosition(windowRect);
    if (windowRect.getHeight() > 10)
        if (LogicManager* logic = LogicManager::GetLogicManager())
            logic->GetDialogLayout().chatHeight = std::max(120, windowRect.getHeight());
    lines_->setRelativePosition(recti(0, 0, W - 15, windowRect.getHeight()));
    lines_->setVisible(true);
    // This also runs when the input has just closed; OnEvent then refuses the focus because
    // inputActive_ is false.
    if (inputActive_ != wasVisible)
    {
        scrollToEnd();
        getElementEnvironment()->setFocus(input_);
        frame_->setInputActive(inputActive_);
    }
    // The key that opened the chat came before the input was visible; it is passed on now so that
    // the first letter is not lost. The flag is cleared first so that the key goes in once, and if
    // the input has closed meanwhile the key is dropped.
    if (keyPending_)
    {
        keyPending_ = false;
        if (inputActive_)
            input_->OnEvent(pendingKey_);
    }
    layoutDirty_ = false;
}

void QVGUIChat::draw()
{
    if (!isVisible())
        return;
    if (chat_ != nullptr && (layoutDirty_ || AbsoluteRect != laidOut_))
        layout();
    QVGUIElement::draw();
}

bool QVGUIChat::isPointInside(const irr::core::position2di& point) const
{
    return AbsoluteRect.isPointInside(point) || (frame_ != nullptr && frame_->isPointInside(point));
}

bool QVGUIChat::OnEvent(const irr::SEvent& event)
{
    if (chat_ == nullptr)
        return QVGUIElement::OnEvent(event);
    QVGUIEnvironment* toolkit = Toolkit(getElementEnvironment());
    if (event.EventType == irr::EET_GUI_EVENT)
    {
        const irr::gui::IGUIElement* caller = event.GUIEvent.Caller;
        switch (static_cast<irr::s32>(event.GUIEvent.EventType))
        {
        case irr::gui::EGET_ELEMENT_FOCUSED:
            if (!IsInside(caller, this))
                break;
            // Returning true makes Irrlicht refuse the focus. A closed chat takes none, and a
            // child other than the input passes it on to the input.
            if (!inputActive_)
                return true;
            if (caller == input_)
            {
                colourInput();
                return false;
            }
            getElementEnvironment()->setFocus(input_);
            return true;
        case irr::gui::EGET_ELEMENT_FOCUS_LOST:
        {
            if (!IsInside(caller, this))
                break;
            const irr::gui::IGUIElement* next = event.GUIEvent.Element;
            // Also a refusal: the focus may not move to another part of the chat, so clicking the
            // line list does not interrupt the typing.
            if (next != nullptr && next != input_ && IsInside(next, this))
                return true;
            if (!IsInside(next, this) && inputActive_)
            {
                Deactivate();
                scrollToEnd();
            }
            return false;
        }
        case irr::gui::EGET_EDITBOX_ENTER:
            if (caller != input_)
                break;
            sendLine();
            return true;
        case irr::gui::EGET_EDITBOX_CHANGED:
            if (caller != input_)
                break;
            colourInput();
            // Only the newest slot follows the typing. Changing a recalled line leaves the stored
            // one as it was; sendLine puts the changed text into the newest slot.
            if (browsed_ == (next_ + kHistorySize - 1) % kHistorySize)
                history_[browsed_] = input_->getText();
            return true;
        case irr::gui::EGET_TAB_CHANGED:
            // Skipped while this class moves tabs itself. The filter is refreshed before the model
            // is told, as a focus change in the model comes back through onFocusChanged.
            if (suppress_ == 0)
            {
                refreshFilter();
                const ChatTab* current = frame_->currentTab();
                chat_->FocusChannel(current != nullptr ? std::wstring_view(current->name) : std::wstring_view());
            }
            break;
        case kWindowMovedEvent:
        {
            // Resizing the chat must not leave the game view's selection rectangle going.
            mouse_selection::State& selection = mouse_selection::GetState();
            selection.held = false;
            selection.open = false;
            layout();
            break;
        }
        default:
            break;
        }
        return QVGUIElement::OnEvent(event);
    }
    // A press outside the chat and its frame takes the focus away, which closes the input through
    // the focus-lost case; the press itself is not consumed here and goes on to the base class.
    if (event.EventType == irr::EET_MOUSE_INPUT_EVENT &&
        (event.MouseInput.Event == irr::EMIE_LMOUSE_PRESSED_DOWN ||
         event.MouseInput.Event == irr::EMIE_RMOUSE_PRESSED_DOWN) &&
        !isPointInside({event.MouseInput.X, event.MouseInput.Y}) && toolkit != nullptr)
        getElementEnvironment()->removeFocus(toolkit->getFocus());
    if (event.EventType == irr::EET_KEY_INPUT_EVENT && event.KeyInput.PressedDown)
    {
        switch (event.KeyInput.Key)
        {
        case irr::KEY_ESCAPE:
            if (toolkit != nullptr)
                getElementEnvironment()->removeFocus(toolkit->getFocus());
            return true;
        case irr::KEY_PRIOR:
        case irr::KEY_NEXT:
            if (QVGUIScrollBar* scroll = lines_->getScrollBar())
            {
                const irr::s32 step = scroll->getLargeStep();
                scroll->setPos(scroll->getPos() + (event.KeyInput.Key == irr::KEY_PRIOR ? -step : step));
            }
            return true;
        case irr::KEY_UP:
            // Browsing stops at the oldest line on one side and at the line being typed, just
            // before next_, on the other.
            if (browsed_ != oldest_)
                showHistory((browsed_ + kHistorySize - 1) % kHistorySize);
            return true;
        case irr::KEY_DOWN:
            if ((browsed_ + 1) % kHistorySize != next_)
                showHistory((browsed_ + 1) % kHistorySize);
            return true;
        case irr::KEY_RETURN:
            Activate();
            return true;
        default:
            // A printable key opens the chat. The input is not ready until layout has run, so the
            // key is kept for it.
            if (event.KeyInput.Char != 0 && std::iswprint(static_cast<wint_t>(event.KeyInput.Char)))
            {
                keyPending_ = true;
                pendingKey_ = event;
                Activate();
                return true;
            }
            break;
        }
    }
    return QVGUIElement::OnEvent(event);
}

void QVGUIChat::serializeAttributes(irr::io::IAttributes* out, irr::io::SAttributeReadWriteOptions* options) const
{
    QVGUIElement::serializeAttributes(out, options);
    if (out != nullptr && frame_ != nullptr)
        out->addRect("TabLayoutRect", frame_->getRelativePosition());
}

void QVGUIChat::deserializeAttributes(irr::io::IAttributes* in, irr::io::SAttributeReadWriteOptions* options)
{
    QVGUIElement::deserializeAttributes(in, options);
    if (in != nullptr && frame_ != nullptr && in->existsAttribute("TabLayoutRect"))
    {
        tabLayoutGiven_ = true;
        frame_->setTabLayoutRect(in->getAttributeAsRect("TabLayoutRect"), 2);
    }
}

} // namespace qvgui::beta::chatelement

namespace chat
{
namespace
{

using qvgui::beta::chatelement::QVGUIChat;

irr::gui::IGUIElement* BuildChatWindow(qvgui::QVGUIEnvironment& environment, irr::gui::IGUIElement* parent)
{
    auto* element = new QVGUIChat(&environment, parent, -1, irr::core::recti(0, 0, 400, 200));
    // The parent's reference keeps the element alive once the creator's is dropped, so the
    // returned pointer is not the caller's to drop.
    element->drop();
    return element;
}

QVGUIChat* FindChatWindow()
{
    return QVGUIChat::Current();
}

} // namespace

void InstallChatWindow(qvgui::QVGUIFactory* (*dialogFactory)())
{
    qvgui::beta::chatelement::SetChatDialogFactory(dialogFactory);
    qvgui::SetElementBuilder("chat", &BuildChatWindow);
    // Both hooks look the window up at each call, so they can be set before one exists and stay
    // valid after it is gone: sharing then does nothing, and the colour hook returns false.
    GetChatHooks().shareToChatInput = [](const std::wstring& text)
    {
        if (QVGUIChat* window = FindChatWindow())
            window->shareToInput(text);
    };
    GetChatHooks().setChatFrameColours = [](uint32_t first, uint32_t second)
    {
        QVGUIChat* window = FindChatWindow();
        if (window == nullptr)
            return false;
        window->frame()->setBaseColours(irr::video::SColor(first), irr::video::SColor(second),
                                        irr::video::SColor(0), irr::video::SColor(0));
        return true;
    };
}

} // namespace chat
