// The chat window of the game screen (element type "chat", dialog "spaceChat"): the channel tabs (the tab
// frame), the lines of the shown channels in a resizable window, and the input line in which the player types
// chat text and commands. It keeps no line itself: it follows the chat model's signals and hands every typed
// line to the model's command line. Main thread only.
#pragma once

#include "chat/chat.h"
#include "chat/chat_command.h"
#include "gui/toolkit/chat_frame_shade.h"
#include "gui/toolkit/qvgui_element.h"

#include <array>
#include <deque>
#include <memory>
#include <string>

namespace irr::gui
{
class IGUIWindow;
}

namespace qvgui
{
class QVGUIFactory;
class QVGUIContextMenu;
class QVGUIEditBox;
class QVGUIWindow;
namespace beta
{
class QVGUIListBox;
class MultiTextLines;
} // namespace beta
namespace chatframe
{
class ChatTab;
class QVGUIChatFrame;
} // namespace chatframe
} // namespace qvgui

namespace qvgui::beta::chatelement
{

// Where the chat window takes its texts from: the client's dialog factory (its string table), given at set-up.
void SetChatDialogFactory(QVGUIFactory* (*dialogFactory)());

class QVGUIChat : public QVGUIElement, public IChatFrameShade
{
public:
    static constexpr irr::s32 kType = 124;
    static constexpr size_t kHistorySize = 256;
    static constexpr size_t kClosedTabsLimit = 20;
    static constexpr size_t kInputLimit = 200;

    QVGUIChat(IElementEnvironment* environment, irr::gui::IGUIElement* parent, irr::s32 id,
              const irr::core::recti& rect);
    ~QVGUIChat() override;

    void Activate();
    void Deactivate();
    // The game options' chat shade goes to the tab frame.
    void setChatShade(float shade) override;
    // The slot "ChatActivateInput": opens the input unless the chat has the keyboard focus already.
    void ActivateSlot();

    // The chat window of the game screen (the last one built), or null.
    static QVGUIChat* Current() { return current_; }

    bool isInputActive() const { return inputActive_; }
    bool tabLayoutGiven() const { return tabLayoutGiven_; }
    chatframe::QVGUIChatFrame* frame() const { return frame_; }
    QVGUIEditBox* inputLine() const { return input_; }
    beta::QVGUIListBox* lineList() const { return lines_; }
    QVGUIContextMenu* closedTabsMenu() const { return menu_; }
    const std::deque<std::wstring>& closedTabs() const { return closedTabs_; }
    // The history entry before next: the one being edited.
    const std::wstring& historyEntry(size_t age) const;
    // Appends the text to the input line and opens it unless the chat has the focus already.
    void shareToInput(const std::wstring& text);

    bool OnEvent(const irr::SEvent& event) override;
    bool isPointInside(const irr::core::position2di& point) const override;
    void draw() override;
    void serializeAttributes(irr::io::IAttributes* out,
                             irr::io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(irr::io::IAttributes* in,
                               irr::io::SAttributeReadWriteOptions* options = nullptr) override;

private:
    struct Slots;

    void layout();
    chatframe::ChatTab* ensureTab(chat::ChatChannel* channel);
    void refreshFilter();
    void colourInput();
    void sendLine();
    void startHistoryEntry();
    void showHistory(size_t index);
    void scrollToEnd();
    bool focusInside() const;
    void openClosedTabsMenu(irr::core::position2di at);
    void chooseClosedTab(const irr::core::stringw& index);

    // Model and frame reactions.
    void onChannelRemoved(chat::ChatChannel* channel);
    void onFocusChanged(chat::ChatChannel* channel);
    void onWhisperOpened(chat::ChatChannel* channel);
    void onChannelRaised(chat::ChatChannel* channel);
    void onChannelShown(chat::ChatChannel* channel);
    void onChannelHidden(chat::ChatChannel* channel);
    void onChannelAlert(chat::ChatChannel* channel);
    void onLineAdded(chat::ChatChannel* channel, const chat::TextTokens& tokens, int& id);
    void onLineReplaced(int id, const chat::TextTokens& tokens);
    void onTabClicked(chatframe::ChatTab* tab);
    void onTabRightClicked(chatframe::ChatTab* tab);
    void onTabClosed(chatframe::ChatTab* tab);

    static QVGUIChat* current_;
    chat::Chat* chat_ = nullptr;
    chatframe::QVGUIChatFrame* frame_ = nullptr;
    std::unique_ptr<beta::MultiTextLines> model_;
    QVGUIWindow* window_ = nullptr;
    beta::QVGUIListBox* lines_ = nullptr;
    QVGUIEditBox* input_ = nullptr;
    QVGUIContextMenu* menu_ = nullptr;
    std::unique_ptr<Slots> slots_;
    chat::ChatCommandLine parse_;
    irr::core::recti laidOut_;
    bool layoutDirty_ = true;
    int suppress_ = 0;
    bool inputActive_ = false;
    bool tabLayoutGiven_ = false;
    std::array<std::wstring, kHistorySize> history_;
    size_t oldest_ = 0, next_ = 0, browsed_ = 0;
    std::deque<std::wstring> closedTabs_;
    bool keyPending_ = false;
    irr::SEvent pendingKey_{};
};

} // namespace qvgui::beta::chatelement

namespace chat
{
// Registers the element type "chat" with the element factory and the chat's hooks that the window fills;
// the dialog factory's accessor gives the window its texts (null: the text ids stand).
void InstallChatWindow(qvgui::QVGUIFactory* (*dialogFactory)() = nullptr);
} // namespace chat
