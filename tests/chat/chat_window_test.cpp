// The chat window element over the real chat model: its tabs at start, the channel filter, the input line
// (colouring, sending, history, Shift+Enter, the 200-character cut), the Closed Tabs list and the kept chat
// height.
#include "chat/chat_window.h"

#include "chat_fixture.h"

#include "gui/input/input_device_manager.h"
#include "gui/toolkit/qvgui_factory.h"
#include "gui/widgets/menus/qvgui_context_menu.h"
#include "gui/widgets/qvgui_beta_list_box.h"
#include "gui/widgets/qvgui_edit_box.h"
#include "hud/chat_tab_frame.h"
#include "rendering/selection/drag_selection.h"
#include "services/logic_manager.h"

#include "gui/widget_fixtures.h"
#include "support/data_string_table.h"

#include <gtest/gtest.h>

using qvgui::beta::chatelement::QVGUIChat;
using qvgui::chatframe::ChatTab;

namespace
{

// The window's texts come from the data's string table through the dialog factory.
qvgui::QVGUIFactory* dialogs = nullptr;

// ChatTest is the first base, so the model exists before the window is built on it. The
// constructor installs process-wide services that the destructor takes away again, which keeps one
// test's window from affecting the next.
class ChatWindowTest : public ChatTest, protected WidgetEnvironment
{
protected:
    ChatWindowTest() : devices_(nullptr)
    {
        // The string table and the dialog files are named by paths relative to the data folder, so
        // the working directory changes before the table is loaded.
        irr::io::IFileSystem* files = toolkit.device.device->getFileSystem();
        EXPECT_TRUE(files->changeWorkingDirectoryTo(QV_DATA_DIR));
        strings_ = LoadDataStringTable(files);
        dialogs_.setStringTableSource([this] { return strings_; });
        dialogs = &dialogs_;
        // The lambda captures nothing and reads the file-level pointer, which is why that pointer
        // is set first and cleared only after the factory is removed in the destructor.
        qvgui::beta::chatelement::SetChatDialogFactory([] { return dialogs; });
        previousLogic_ = LogicManager::SetLogicManager(&logic_);
        input::SetInputDeviceManager(&devices_);
        window = new QVGUIChat(&environment(), environment().getRootGUIElement(), -1,
                               irr::core::recti(10, 300, 490, 580));
        // The parent took its own reference when the element was constructed, so this gives up the
        // creator's one. The raw pointer then stays valid until the environment is cleared.
        window->drop();
        settle();
    }
    ~ChatWindowTest() override
    {
        // The window is destroyed first, while the device manager, the logic manager and the
        // dialog factory it was built with are still in place.
        environment().clear();
        input::SetInputDeviceManager(nullptr);
        LogicManager::SetLogicManager(previousLogic_);
        qvgui::beta::chatelement::SetChatDialogFactory(nullptr);
        dialogs = nullptr;
        if (strings_ != nullptr)
            strings_->drop();
    }

    // Names come in the frame's own order. Tabs that exist but are not shown, such as "whisper*",
    // are left out, so use findTab to check those.
    std::vector<std::string> shownTabs() const
    {
        std::vector<std::string> names;
        for (const ChatTab* tab : window->frame()->tabs())
            if (tab->shown)
                names.emplace_back(tab->name.begin(), tab->name.end());
        return names;
    }
    // The event goes straight to the window's OnEvent rather than through the environment, so
    // neither focus nor mouse position matters.
    void gui(irr::gui::EGUI_EVENT_TYPE type, irr::gui::IGUIElement* caller)
    {
        irr::SEvent event{};
        event.EventType = irr::EET_GUI_EVENT;
        event.GUIEvent.EventType = type;
        event.GUIEvent.Caller = caller;
        window->OnEvent(event);
    }
    // The change event follows the new text by hand, since the window recolours and cuts the line
    // when it handles that event.
    void type(const std::wstring& text)
    {
        window->inputLine()->setText(text.c_str());
        gui(irr::gui::EGET_EDITBOX_CHANGED, window->inputLine());
    }
    // The text passes through the change handling first, as it would when typed, and only then is
    // Enter reported.
    void enter(const std::wstring& text)
    {
        type(text);
        gui(irr::gui::EGET_EDITBOX_ENTER, window->inputLine());
    }
    // The Enter event carries no key state, so a held Shift is put into the device manager
    // instead. It stays down until a call with false.
    void shift(bool down)
    {
        irr::SEvent event{};
        event.EventType = irr::EET_KEY_INPUT_EVENT;
        event.KeyInput.Key = irr::KEY_LSHIFT;
        event.KeyInput.PressedDown = down;
        devices_.OnEvent(event);
    }
    // The frame reports its tab changes when drawn.
    void settle()
    {
        // The frame is drawn before the window, so a tab change it reports has reached the window
        // by the time the window draws itself.
        window->frame()->draw();
        window->draw();
    }
    irr::u32 listed() const { return window->lineList()->getItemCount(); }

    qvgui::StringTable* strings_ = nullptr;
    qvgui::QVGUIFactory dialogs_{environment(), "UI/XML/root.xml"};
    LogicManager logic_;
    LogicManager* previousLogic_ = nullptr;
    input::InputDeviceManager devices_;
    // Not owned here: the GUI tree holds the reference, and the pointer dangles once the
    // environment is cleared.
    QVGUIChat* window = nullptr;
};

} // namespace

TEST_F(ChatWindowTest, StartsWithTheStandardTabsAndAllCurrent)
{
    // Team, Squad and Moderator have channels in the model but no shown tab at the start. The
    // order here is the order of the tabs, not that in which a test might list the channels.
    EXPECT_EQ(shownTabs(), (std::vector<std::string>{"Event", "All", "Galaxy", "Trade", "LFG", "Help"}));
    ASSERT_NE(window->frame()->currentTab(), nullptr);
    EXPECT_EQ(window->frame()->currentTab()->name, L"All");
    const ChatTab* whispers = window->frame()->findTab(L"whisper*");
    ASSERT_NE(whispers, nullptr);
    EXPECT_EQ(whispers->caption, L"All Whispers");
    EXPECT_EQ(whispers->sortKey, -7);
    EXPECT_FALSE(whispers->shown);
    EXPECT_FALSE(window->isInputActive());
    EXPECT_FALSE(window->inputLine()->isVisible());
}

TEST_F(ChatWindowTest, LinesShowForTheCurrentTabOrEveryPinnedTab)
{
    settle();
    chat_->AddChatLine(L"Trade", irr::video::SColor(0), L"selling");
    chat_->AddChatLine(L"All", irr::video::SColor(0), L"hello");
    chat_->AddChatLine(nullptr, irr::video::SColor(0), L"no channel");
    // Taken as a baseline while All is current, so the last check holds however many lines the
    // window listed before this test added its own.
    const irr::u32 withAll = listed();
    qvgui::chatframe::QVGUIChatFrame* frame = window->frame();
    // Selecting a tab only takes effect for the model once the frame is drawn, so settle must run
    // before the focused channel is read.
    frame->selectTab(frame->findTab(L"Trade"));
    settle();
    EXPECT_EQ(chat_->FocusedChannel()->name, L"Trade");
    EXPECT_EQ(listed(), 2u); // Trade's line and the line without channel
    frame->pinTab(frame->findTab(L"Trade"));
    frame->pinTab(frame->findTab(L"All"));
    frame->selectTab(frame->findTab(L"All"));
    // With both tabs pinned, Trade's line joins those already counted for All. The line without a
    // channel was in the baseline and is not listed a second time, hence exactly one more.
    settle();
    EXPECT_EQ(listed(), withAll + 1); // both pinned channels together
}

TEST_F(ChatWindowTest, InputColouringSendingAndHistory)
{
    window->Activate();
    window->draw();
    EXPECT_TRUE(window->inputLine()->isVisible());
    EXPECT_TRUE(chat_->inputActive);

    // An unknown command gets the same colour as a known one, while a whisper whose quoted name is
    // still open turns grey. Plain words switch the override off, so the colour in that row is not
    // compared.
    const struct
    {
        std::wstring text;
        bool enabled;
        uint32_t colour;
    } colours[] = {{L"/nosuchcommand x", true, 0xFFDA5700}, {L"/help", true, 0xFFDA5700},
                   {L"/w \"Zed", true, 0xFF808080}, {L"plain words", false, 0}};
    for (const auto& test : colours)
    {
        type(test.text);
        EXPECT_EQ(window->inputLine()->isOverrideColorEnabled(), test.enabled);
        if (test.enabled)
        {
            EXPECT_EQ(window->inputLine()->getOverrideColor().color, test.colour);
        }
    }

    // Of 230 characters the first 200 stay. The cut happens on the change event, before anything
    // is sent.
    type(std::wstring(230, L'x'));
    EXPECT_EQ(std::wstring(window->inputLine()->getText()), std::wstring(200, L'x'));

    enter(L"hello there");
    EXPECT_FALSE(window->isInputActive()); // Enter without Shift closes the input
    ASSERT_FALSE(Sent().empty());
    EXPECT_EQ(Sent().back().type, 15);
    // Entry 1 is the newest line. An index past the end gives an empty text, which the check of
    // entry 2 below relies on.
    EXPECT_EQ(window->historyEntry(1), L"hello there");

    window->Activate();
    // Shift is held only around this one Enter, which sends the line yet leaves the input open.
    shift(true);
    enter(L"HELLO THERE"); // the same line again, without regard to case: kept once
    shift(false);
    EXPECT_TRUE(window->isInputActive());
    // The repeat neither replaces the first spelling nor adds an entry.
    EXPECT_EQ(window->historyEntry(1), L"hello there");
    EXPECT_EQ(window->historyEntry(2), L"");
    enter(L"   "); // blank: parsed, not kept
    EXPECT_EQ(window->historyEntry(1), L"hello there");
    EXPECT_EQ(std::wstring(window->inputLine()->getText()), L"");
}

TEST_F(ChatWindowTest, ClosedWhisperTabsAreListedOnceAndAtMostTwenty)
{
    qvgui::chatframe::QVGUIChatFrame* frame = window->frame();
    // Closing a tab also removes its private channel from the model. The list puts the newest name
    // first and keeps twenty, so after Pilot0 to Pilot21 the two oldest, Pilot0 and Pilot1, have
    // fallen off the end and Pilot2 is last.
    for (int i = 0; i < 22; ++i)
    {
        const std::wstring name = L"Pilot" + std::to_wstring(i);
        chat_->whisper_opened.emit(chat_->FindOrCreatePrivateChannel(name));
        ASSERT_NE(frame->findTab(name), nullptr);
        frame->removeTab(frame->findTab(name));
        EXPECT_EQ(chat_->FindChannel(name), nullptr);
    }
    ASSERT_EQ(window->closedTabs().size(), 20u);
    EXPECT_EQ(window->closedTabs().front(), L"Pilot21");
    EXPECT_EQ(window->closedTabs().back(), L"Pilot2");
    // The model treats "pilot21" as a separate channel because its names compare exactly, but the
    // closed list does not, and it goes on showing the older spelling.
    chat_->whisper_opened.emit(chat_->FindOrCreatePrivateChannel(L"pilot21"));
    frame->removeTab(frame->findTab(L"pilot21"));
    EXPECT_EQ(window->closedTabs().size(), 20u); // the same name without regard to case
    frame->removeTab(frame->findTab(L"Trade"));
    EXPECT_EQ(window->closedTabs().front(), L"Pilot21"); // not a whisper: not recorded

    // A right click on a tab lists them under the menu's title.
    frame->tabRightClicked.emit(frame->findTab(L"All"));
    qvgui::QVGUIContextMenu* menu = window->closedTabsMenu();
    ASSERT_TRUE(menu->isVisible());
    // Twenty names and two entries ahead of them: the title has index 0 and the first name has
    // index 2.
    ASSERT_EQ(menu->getItemCount(), 22u);
    EXPECT_EQ(std::wstring(menu->getItemText(0)), L"Closed Tabs");
    EXPECT_EQ(std::wstring(menu->getItemText(2)), L"Pilot21");
}

TEST_F(ChatWindowTest, ResizingKeepsTheChatHeightAndDisarmsTheSelectionRectangle)
{
    // Cleared first, so a value found after the draw must have been written by the window when it
    // grew from 280 to 380 pixels.
    logic_.GetDialogLayout().chatHeight = 0;
    window->setRelativePosition(irr::core::recti(10, 200, 490, 580));
    window->draw();
    EXPECT_GE(logic_.GetDialogLayout().chatHeight, 120);

    // The bottom bar's tab row (mode 1) stays through the chat's own layouts.
    window->frame()->setTabLayoutRect(irr::core::recti(10, 579, 700, 600), 1);
    // This second resize makes the window lay itself out again, which must not put the frame back
    // into another mode.
    window->setRelativePosition(irr::core::recti(10, 250, 490, 580));
    window->draw();
    EXPECT_EQ(window->frame()->layoutMode(), 1);

    // The game options' shade reaches the frame.
    static_cast<IChatFrameShade*>(window)->setChatShade(0.25f);
    EXPECT_FLOAT_EQ(window->frame()->shade(), 0.25f);

    // This state is shared by the whole process. Both flags are set first so that finding them
    // false shows that the event cleared them.
    mouse_selection::State& selection = mouse_selection::GetState();
    selection.held = selection.open = true;
    // The caller is the line list's parent element, not the list itself.
    gui(static_cast<irr::gui::EGUI_EVENT_TYPE>(40), window->lineList()->getParent());
    EXPECT_FALSE(selection.held);
    EXPECT_FALSE(selection.open);
}
