// The chat tab frame: the tab model and its replacement rule, the layout and hit test with fixed font and
// sprite sizes, the mouse (select, pin, close, drag, scroll), the colours and the flash.
#include "hud/chat_tab_frame.h"

#include "core/process_values.h"
#include "gui/input/input_device_manager.h"
#include "rendering/cursor.h"
#include "services/logic_manager.h"

#include "gui/widget_fixtures.h"

#include <gtest/gtest.h>

using irr::core::recti;
using irr::video::SColor;
using qvgui::chatframe::ChatTab;
using qvgui::chatframe::QVGUIChatFrame;

namespace
{

// Feeds a chat tab frame made-up mouse and key events and checks its tabs, rectangles, scroll
// offsets and colours. The fixture fixes the clock, font and sprite sizes so that exact numbers
// can be expected, and it installs its own logic and input managers until its destructor runs.
// Tests call layout() after changing tabs and before reading a tab's rectangles, because click
// positions come from them. TabRecorder turns the frame's signals into one log, so their order can
// be compared. The flash test at the end calls a plain function and needs no fixture.
class TabRecorder : public sigslot::has_slots<>
{
public:
    void clicked(ChatTab* tab) { log.push_back("click " + Name(tab)); }
    void rightClicked(ChatTab* tab) { log.push_back("right " + Name(tab)); }
    void closed(ChatTab* tab) { log.push_back("closed " + Name(tab)); }
    void changed() { log.push_back("changed"); }
    // Narrows character by character, which is enough for the ASCII names used here.
    static std::string Name(const ChatTab* tab) { return std::string(tab->name.begin(), tab->name.end()); }
    std::vector<std::string> log;
};

class ChatTabFrameTest : public ::testing::Test, protected WidgetEnvironment
{
protected:
    ChatTabFrameTest() : devices_(nullptr)
    {
        // Time stands still from here on and moves when a test adds to GameClock, so repeats come
        // exactly when asked for.
        GameClock = 10000;
        // Returns the manager that was installed before, which the destructor puts back.
        previousLogic_ = LogicManager::SetLogicManager(&logic_);
        input::SetInputDeviceManager(&devices_);
        frame = new QVGUIChatFrame(&environment(), environment().getRootGUIElement(), recti(100, 300, 500, 400));
        frame->drop();
        // The rectangles expected in the layout test depend on these sizes.
        frame->setSpriteSizes({{8, 8}, {6, 18}, {4, 18}, {10, 10}, {8, 6}, {8, 12}});
        frame->setTabFont(font);
        frame->tabClicked.connect(&recorder, &TabRecorder::clicked);
        frame->tabRightClicked.connect(&recorder, &TabRecorder::rightClicked);
        frame->tabClosed.connect(&recorder, &TabRecorder::closed);
    }
    ~ChatTabFrameTest() override
    {
        // The frame goes first, while the recorder, the input devices and the logic manager it
        // works with still exist. The globals are reset next, since they point at members that die
        // after this body.
        environment().clear();
        input::SetInputDeviceManager(nullptr);
        LogicManager::SetLogicManager(previousLogic_);
        GameClock = 0;
    }

    ChatTab* add(const wchar_t* name, bool closable = false, irr::s32 key = 0, bool show = true)
    {
        ChatTab* tab = frame->addTab(name, name, key, true, closable, false, SColor(0));
        // Showing is a step of its own, so a test can have a tab that exists and is pinned but is
        // not shown.
        frame->setTabShown(tab, show);
        return tab;
    }
    std::vector<std::string> order() const
    {
        std::vector<std::string> names;
        for (const ChatTab* tab : frame->tabs())
            names.push_back(TabRecorder::Name(tab));
        return names;
    }
    void mouse(irr::EMOUSE_INPUT_EVENT kind, irr::s32 x, irr::s32 y, float wheel = 0.f)
    {
        irr::SEvent event{};
        event.EventType = irr::EET_MOUSE_INPUT_EVENT;
        event.MouseInput.Event = kind;
        event.MouseInput.X = x;
        event.MouseInput.Y = y;
        event.MouseInput.Wheel = wheel;
        // Goes straight to the frame and skips the environment's search for the element under the
        // pointer, so points below the frame's rectangle reach it too.
        frame->OnEvent(event);
    }
    void key(irr::EKEY_CODE code, bool down)
    {
        irr::SEvent event{};
        event.EventType = irr::EET_KEY_INPUT_EVENT;
        event.KeyInput.Key = code;
        event.KeyInput.PressedDown = down;
        // The mouse events made here carry no Shift flag, so a held Shift must be learned from
        // this key event. The device manager gets it before the frame does.
        devices_.OnEvent(event);
        frame->OnEvent(event);
    }
    void click(irr::s32 x, irr::s32 y)
    {
        mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, x, y);
        mouse(irr::EMIE_LMOUSE_LEFT_UP, x, y);
    }

    LogicManager logic_;
    LogicManager* previousLogic_ = nullptr;
    input::InputDeviceManager devices_;
    QVGUIChatFrame* frame = nullptr;
    TabRecorder recorder;
};

} // namespace

TEST_F(ChatTabFrameTest, AddingUpdatesHidesAndUnpinsAndSortsByKey)
{
    ChatTab* general = add(L"General", false, 2);
    ChatTab* all = add(L"All", false, -7);
    add(L"Trade", false, 2);
    // -7 sorts before 2, and the two tabs with key 2 keep the order in which they were added.
    EXPECT_EQ(order(), (std::vector<std::string>{"All", "General", "Trade"}));
    frame->pinTab(general);
    // No tab was current, so the first one pinned becomes current. The layout's list of pinned
    // names follows at once.
    EXPECT_EQ(frame->currentTab(), general);
    EXPECT_EQ(logic_.GetDialogLayout().pinnedChatTabs, std::vector<std::wstring>{L"General"});

    // The name identifies the tab: the same object comes back with a new caption. It is also
    // hidden and unpinned, which empties the saved list and leaves no current tab.
    ChatTab* again = frame->addTab(L"General", L"Gen", 2, true, false, false, SColor(0));
    EXPECT_EQ(again, general);
    EXPECT_EQ(general->caption, L"Gen");
    EXPECT_FALSE(general->shown);
    EXPECT_FALSE(general->pinned);
    EXPECT_EQ(frame->pinnedCount(), 0);
    EXPECT_TRUE(logic_.GetDialogLayout().pinnedChatTabs.empty());
    EXPECT_EQ(frame->currentTab(), nullptr); // no shown pinned tab to take over

    frame->setTabSortKey(all, 5);
    EXPECT_EQ(order(), (std::vector<std::string>{"General", "Trade", "All"}));
    EXPECT_FALSE(frame->removeTab(nullptr));
}

TEST_F(ChatTabFrameTest, ReplacementIsTheFirstShownPinnedTab)
{
    ChatTab* a = add(L"A");
    ChatTab* b = add(L"B");
    ChatTab* c = add(L"C");
    ChatTab* hidden = add(L"H", false, 0, false);
    // H is pinned before B and C, so a replacement picked by pin order alone would wrongly land on
    // the hidden tab.
    for (ChatTab* tab : {a, hidden, b, c})
        frame->pinTab(tab);
    EXPECT_EQ(frame->currentTab(), a);
    // Writable turning false on the current tab: the first shown pinned tab other than it.
    frame->addTab(L"A", L"A", 0, false, false, false, SColor(0));
    EXPECT_EQ(frame->currentTab(), b);
    frame->removeTab(b);
    EXPECT_EQ(frame->currentTab(), c);
    EXPECT_EQ(recorder.log, std::vector<std::string>{"closed B"});
    // H is now the sole pinned tab. It still counts as pinned but cannot become current while it
    // is hidden.
    frame->unpinTab(c);
    EXPECT_EQ(frame->currentTab(), nullptr); // only the hidden one is pinned
    EXPECT_EQ(frame->pinnedCount(), 1);
}

TEST_F(ChatTabFrameTest, LayoutAndHitTestCodes)
{
    frame->pinTab(add(L"All"));
    add(L"Trade", true);
    add(L"Help");
    frame->layout();
    const ChatTab* all = frame->findTab(L"All");
    const ChatTab* trade = frame->findTab(L"Trade");
    const ChatTab* help = frame->findTab(L"Help");
    // The strips start at 400, the frame's lower edge. "All" takes 24 pixels of text, 8 for each
    // letter. Though added as not closable, it has a close button while it is pinned.
    EXPECT_EQ(all->pinnedRecord.tab, recti(114, 400, 174, 418));
    EXPECT_EQ(all->pinnedRecord.close, recti(154, 404, 164, 414));
    EXPECT_EQ(all->pinnedRecord.text, recti(124, 403, 148, 415));
    // Trade is 62 wide and Help 54. The difference of 8 is the one extra letter, so a close button
    // adds no width in this strip.
    EXPECT_EQ(trade->unpinnedRecord.tab, recti(188, 401, 250, 419));
    EXPECT_EQ(trade->unpinnedRecord.close, recti(236, 404, 246, 414));
    EXPECT_EQ(help->unpinnedRecord.tab, recti(252, 401, 306, 419));
    EXPECT_EQ(help->unpinnedRecord.close.getWidth(), 0);

    // Code 1 is the tab, 2 its close button and 0 nothing. x = 251 falls in the gap between Trade,
    // which ends at 250, and Help, which starts at 252.
    const struct
    {
        irr::s32 x, y, code;
        const ChatTab* tab;
    } hits[] = {{120, 410, 1, all}, {158, 408, 2, all}, {200, 410, 1, trade}, {240, 408, 2, trade},
                {300, 410, 1, help}, {251, 410, 0, nullptr}, {50, 50, 0, nullptr}};
    for (const auto& hit : hits)
    {
        const qvgui::chatframe::HitResult result = frame->hitTest({hit.x, hit.y});
        EXPECT_EQ(result.code, hit.code) << hit.x << "," << hit.y;
        EXPECT_EQ(result.tab, hit.tab) << hit.x << "," << hit.y;
    }
    // The strips below the frame belong to the frame.
    EXPECT_TRUE(frame->isPointInside({200, 410}));
}

TEST_F(ChatTabFrameTest, ClicksSelectPinCloseAndReport)
{
    ChatTab* all = add(L"All");
    // All becomes current by being pinned, so the first click on Trade below changes the
    // selection.
    frame->pinTab(all);
    ChatTab* trade = add(L"Trade", true);
    ChatTab* fixed = add(L"Help");
    frame->layout();
    click(200, 410); // selects Trade: no click reported
    EXPECT_EQ(frame->currentTab(), trade);
    click(200, 410); // the current tab: reported
    mouse(irr::EMIE_RMOUSE_PRESSED_DOWN, 300, 410);
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"click Trade", "right Help"}));

    key(irr::KEY_LSHIFT, true);
    click(300, 410); // Shift pins an unpinned tab
    EXPECT_TRUE(fixed->pinned);
    // Pinning moved Help to the other strip, so its close button has a place only after a new
    // layout.
    frame->layout();
    click(fixed->pinnedRecord.close.getCenter().X, fixed->pinnedRecord.close.getCenter().Y);
    EXPECT_EQ(frame->pinnedCount(), 0); // Shift on a pinned close button unpins all
    EXPECT_TRUE(logic_.GetDialogLayout().pinnedChatTabs.empty());
    // Shift is let go first, because with it held a click on a tab or a close button means
    // something else.
    key(irr::KEY_LSHIFT, false);

    frame->layout();
    // Copied, because the click removes Trade and its record with it; trade must not be used
    // afterwards.
    const recti close = trade->unpinnedRecord.close;
    click(close.getCenter().X, close.getCenter().Y);
    EXPECT_EQ(frame->findTab(L"Trade"), nullptr);
    frame->layout();
    EXPECT_EQ(fixed->unpinnedRecord.close.getWidth(), 0); // not closable: no close button to press
}

TEST_F(ChatTabFrameTest, DraggingReordersUnderTenPixelsIsNoDragEscapeCancels)
{
    add(L"A");
    add(L"B");
    ChatTab* c = add(L"C");
    frame->layout();
    const irr::core::position2di start = frame->findTab(L"A")->unpinnedRecord.tab.getCenter();
    mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, start.X, start.Y);
    // Nine pixels from the press is still a click in the making; the tenth starts the drag.
    mouse(irr::EMIE_MOUSE_MOVED, start.X + 9, start.Y);
    EXPECT_EQ(frame->draggedTab(), nullptr);
    mouse(irr::EMIE_MOUSE_MOVED, start.X + 10, start.Y);
    ASSERT_NE(frame->draggedTab(), nullptr);
    EXPECT_EQ(rendering::CursorFollowerContext(), frame);
    EXPECT_EQ(cursors.back(), 7);
    // The right half of C: after it.
    const recti cRect = c->unpinnedRecord.tab;
    mouse(irr::EMIE_MOUSE_MOVED, cRect.LowerRightCorner.X - 2, cRect.getCenter().Y);
    // Counted with A still in the list: A 0, B 1, C 2, so 3 means after C. Once A is taken out it
    // lands third, giving B, C, A.
    EXPECT_EQ(frame->dropIndex(), 3);
    mouse(irr::EMIE_LMOUSE_LEFT_UP, cRect.LowerRightCorner.X - 2, cRect.getCenter().Y);
    EXPECT_EQ(order(), (std::vector<std::string>{"B", "C", "A"}));
    EXPECT_EQ(frame->draggedTab(), nullptr);
    EXPECT_EQ(rendering::CursorFollowerContext(), nullptr);
    EXPECT_TRUE(frame->findTab(L"A")->shown);

    // The drop changed the order, so B's centre must come from a fresh layout.
    frame->layout();
    const irr::core::position2di b = frame->findTab(L"B")->unpinnedRecord.tab.getCenter();
    mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, b.X, b.Y);
    mouse(irr::EMIE_MOUSE_MOVED, b.X + 40, b.Y);
    // The 40 pixel move has already begun a drag. No button release is sent, so Escape alone has
    // to end it and leave the order as it was.
    key(irr::KEY_ESCAPE, true);
    EXPECT_EQ(frame->draggedTab(), nullptr);
    EXPECT_EQ(order(), (std::vector<std::string>{"B", "C", "A"}));
    EXPECT_EQ(rendering::CursorFollowerContext(), nullptr);
}

TEST_F(ChatTabFrameTest, FrameGoneDuringADragTakesItsDragImageAlong)
{
    add(L"A");
    frame->layout();
    const irr::core::position2di a = frame->findTab(L"A")->unpinnedRecord.tab.getCenter();
    mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, a.X, a.Y);
    mouse(irr::EMIE_MOUSE_MOVED, a.X + 20, a.Y);
    // Without this check the final one would pass even if no drag had started.
    ASSERT_EQ(rendering::CursorFollowerContext(), frame);
    // The fixture gave up its reference after construction, so this destroys the frame in the
    // middle of the drag. The cursor must not keep pointing at it.
    frame->remove();
    frame = nullptr;
    EXPECT_EQ(rendering::CursorFollowerContext(), nullptr);
}

TEST_F(ChatTabFrameTest, ScrollButtonsStepThenRepeatAndTheWheelScrolls)
{
    for (int i = 0; i < 12; ++i)
        frame->pinTab(add((L"T" + std::to_wstring(i)).c_str()));
    frame->layout();
    const irr::s32 limit = frame->scrollLimit(true);
    ASSERT_GT(limit, 100);
    // One wheel step moves 20, as the last check shows, so 40 steps ask for 800 and stop at the
    // limit.
    for (int i = 0; i < 40; ++i)
        mouse(irr::EMIE_MOUSE_WHEEL, 300, 405, 1.f);
    EXPECT_EQ(frame->scrollOffset(true), limit);

    mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 110, 410); // the pinned strip's left button
    // The press itself scrolls 20 at once; the repeats that follow while the button is held start
    // with a step of 5.
    EXPECT_EQ(frame->scrollOffset(true), limit - 20);
    // One short of the 50 that a repeat needs, so this draw must not scroll.
    GameClock += 49;
    frame->draw();
    EXPECT_EQ(frame->scrollOffset(true), limit - 20); // not yet
    std::vector<irr::s32> offsets;
    // The cap of 200 ends the test even if scrolling stalls. The last offset must be exactly 0,
    // not below it.
    while (frame->scrollOffset(true) > 0 && offsets.size() < 200)
    {
        GameClock += 50;
        frame->draw();
        offsets.push_back(frame->scrollOffset(true));
    }
    EXPECT_EQ(offsets.front(), limit - 25);
    EXPECT_EQ(offsets.back(), 0);
    mouse(irr::EMIE_LMOUSE_LEFT_UP, 110, 410);
    // The button is released and the offset is 0, so the 20 comes from the wheel alone.
    mouse(irr::EMIE_MOUSE_WHEEL, 300, 405, 1.f);
    EXPECT_EQ(frame->scrollOffset(true), 20);
}

TEST_F(ChatTabFrameTest, ColoursComeFromTheBaseColoursAndTheShade)
{
    const SColor unpinned = frame->colours().unpinnedTab;
    frame->setBaseColours(SColor(0xFF6080A0), SColor(0), SColor(0xFFFFFFFF), SColor(0xFFDA5700));
    // A reference, so the checks after each setShade see the new colours.
    const qvgui::chatframe::ChatFrameColours& c = frame->colours();
    EXPECT_EQ(c.frame.color, 0xFF6080A0u);
    EXPECT_EQ(c.unpinnedTab, unpinned); // 0 keeps the colour
    // Halfway from the frame colour to white: (0x60 + 0xFF) / 2 is 175, or 0xAF. The separator is
    // the frame colour at four fifths: 96 * 0.8 gives 76, or 0x4C.
    EXPECT_EQ(c.frameAndFocus.color, 0xFFAFBFCFu);
    EXPECT_EQ(c.separator.color, 0xFF4C6680u);
    EXPECT_EQ(c.captionDim.getAlpha(), 128u);
    EXPECT_EQ(c.alertFlash.color, 0xFFB20000u);
    // Shade is held to at most 1, where the background is black with alpha 0xD0.
    frame->setShade(2.f);
    EXPECT_EQ(frame->shade(), 1.f);
    EXPECT_EQ(c.background.color, 0xD0000000u);
    frame->setShade(0.f);
    // At shade 0 the background is three tenths of the frame colour, rounded down: 96 gives 28, or
    // 0x1C. Its alpha falls to 16.
    EXPECT_EQ(c.background.color, SColor(16, 0x1C, 0x26, 0x30).color);
}

TEST(ChatTabFlash, StartsAtTheFlashColourAndReachesTheBaseInOneSecond)
{
    // Halfway through the second, three quarters of the flash remain: 255 * 0.75 gives 191, or
    // 0xBF, so the fade starts slowly and speeds up. A start time later than the current time
    // gives the base colour and not a full flash.
    const SColor base(0xFF000000), flash(0xFFFFFFFF);
    EXPECT_EQ(qvgui::chatframe::FlashColour(5000, 5000, base, flash).color, 0xFFFFFFFFu);
    EXPECT_EQ(qvgui::chatframe::FlashColour(5500, 5000, base, flash).color, 0xFFBFBFBFu);
    EXPECT_EQ(qvgui::chatframe::FlashColour(6000, 5000, base, flash).color, 0xFF000000u);
    EXPECT_EQ(qvgui::chatframe::FlashColour(4000, 5000, base, flash).color, 0xFF000000u); // a time in the future
}
