// The server's prompts with the toolkit's real boxes on the null driver: a text prompt typed into and
// confirmed with Return, one cancelled with Escape, one closed without a button; the modal message's box
// closed with Return. Only a confirmed prompt answers the server.
#include "app/irrlicht_manager.h"
#include "app/modal_boxes.h"
#include "gui/gui_events.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/widgets/qvgui_message_box.h"
#include "gui/widgets/qvgui_window.h"
#include "support/message_harness.h"
#include "support/wire_bytes.h"

#include "null_driver_setup.h"

#include <irrlicht.h>

#include <gtest/gtest.h>

#include <cwctype>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr uint8_t kTextEntry = 42;
constexpr uint8_t kModalMsg = 189;
constexpr uint8_t kMadeTextEntry = 38;

// Dispatching a prompt blocks until its box is gone, so a test queues its input in steps first;
// the frame hook then plays one step per call while the box is up.
class PromptBoxTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(manager.Initialize(NullDriverSetup()));
        SetModalFrameHook(
            [this]
            {
                // The count runs over the whole test, not per box: the 51st hook call fails the
                // test and returns false, which ends the wait instead of hanging.
                if (++frames > 50)
                {
                    ADD_FAILURE() << "the box was not answered";
                    return false;
                }
                if (steps.empty())
                    return true;
                // Moved out before the erase, so the callable outlives its slot in the queue while
                // it runs.
                std::function<bool()> step = std::move(steps.front());
                steps.erase(steps.begin());
                return step();
            });
    }
    // The hook captures this fixture, so it must be gone before the fixture is destroyed.
    void TearDown() override { SetModalFrameHook(nullptr); }

    // The caption of the box in front, empty without one.
    std::wstring FrontCaption()
    {
        const auto& screens = manager.GetGUIEnvironment()->getRootGUIElement()->getChildren();
        // Walks from the last child, the one drawn on top, down to 0; the test before the
        // decrement keeps the unsigned index from wrapping.
        for (irr::u32 index = screens.size(); index-- > 0;)
        {
            const auto& children = screens[index]->getChildren();
            for (irr::u32 child = 0; child < children.size(); ++child)
                if (dynamic_cast<qvgui::QVGUIWindow*>(children[child]) != nullptr)
                    return children[child]->getText();
        }
        // Differs from an empty text, so a box without a caption can be told from no box at all.
        return L"<none>";
    }

    void Press(irr::EKEY_CODE key, wchar_t character = 0)
    {
        for (const bool down : {true, false})
        {
            irr::SEvent event = KeyEvent(key);
            event.KeyInput.Char = character;
            event.KeyInput.PressedDown = down;
            manager.GetIrrlichtDevice()->postEventFromUser(event);
        }
    }
    void Type(const std::wstring& text)
    {
        // Letter key codes equal the upper-case ASCII codes, so 'o' goes out as key 0x4F with the
        // character 'o'. Other characters, punctuation for instance, have no such match.
        for (const wchar_t c : text)
            Press(static_cast<irr::EKEY_CODE>(std::towupper(c)), c);
    }

    std::vector<uint8_t> Answer(const std::string& text)
    {
        std::vector<uint8_t> sent{kMadeTextEntry};
        const std::vector<uint8_t> payload = WireBytes().Str("rename").I32(500).Str(text);
        sent.insert(sent.end(), payload.begin(), payload.end());
        return sent;
    }

    IrrlichtManager manager;
    MessageHarness harness;
    int frames = 0;
    std::vector<std::function<bool()>> steps;
};

const std::vector<uint8_t> kRename = WireBytes().Str("rename").Str("Name your ship").Str("").I32(500);

} // namespace

TEST_F(PromptBoxTest, OnlyATextPromptConfirmedWithReturnAnswersTheServer)
{
    std::wstring caption;
    // The caption is read inside the step because the box no longer exists once Dispatch returns.
    steps.push_back([&] { caption = FrontCaption(); Type(L"Nova"); Press(irr::KEY_RETURN); return true; });
    harness.Dispatch(kTextEntry, kRename);
    EXPECT_EQ(caption, L"Name your ship");
    EXPECT_EQ(harness.Sent(), std::vector<std::vector<uint8_t>>{Answer("Nova")});

    steps.push_back([&] { Type(L"x"); Press(irr::KEY_ESCAPE); return true; });
    harness.Dispatch(kTextEntry, kRename);
    // The device stops with the box up: closed without a button.
    steps.push_back([] { return false; });
    harness.Dispatch(kTextEntry, kRename);
    // Sent() still holds the first prompt's answer, so a size of 1 means the two later prompts
    // added nothing.
    EXPECT_EQ(harness.Sent().size(), 1u) << "a cancelled or closed prompt sends nothing";
    EXPECT_EQ(FrontCaption(), L"<none>");
}

TEST_F(PromptBoxTest, TheModalMessageReturnsOnceItsBoxIsClosed)
{
    bool shown = false;
    steps.push_back(
        [&]
        {
            // Only recorded here and checked after Dispatch, when IsModalBoxOpen() must have
            // turned false again.
            shown = FrontCaption() == L"" && IsModalBoxOpen();
            Press(irr::KEY_RETURN);
            return true;
        });
    harness.Dispatch(kModalMsg, WireBytes().Str("Sector sealed"));
    EXPECT_TRUE(shown);
    EXPECT_FALSE(IsModalBoxOpen());
    EXPECT_TRUE(harness.Log().Containing(" dropped at byte ").empty());
}
