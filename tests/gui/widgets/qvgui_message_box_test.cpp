/*
 * Drives message boxes with simulated keys and clicks and checks what they report in one ordered
 * log. Box() creates a box under a recording parent, connects the click signals of its buttons to
 * that log and then empties it, so a test sees only what its own input caused. An answer shows up
 * as a "box:<number>" entry from the parent and a "... clicked" entry from the button. The last
 * test needs no widgets: it installs a presenter of its own and reads back the request
 * ShowErrorBox makes.
 */
#include "services/message_box.h"
#include "gui/toolkit/qvgui_attributes.h"
#include "gui/widgets/qvgui_button.h"
#include "gui/widgets/qvgui_message_box.h"
#include "gui/widgets/qvgui_modal_screen.h"
#include "gui/widgets/qvgui_static_text.h"

#include "gui/widget_fixtures.h"

#include <gtest/gtest.h>

using irr::core::recti;
using qvgui::QVGUIMessageBox;

namespace
{

// The prefix is the id name that Box() gives the box, so the two have to change together; the
// number is the event type's enum value.
std::string answer(irr::gui::EGUI_EVENT_TYPE type)
{
    return "box:" + std::to_string(static_cast<int>(type));
}

// Used by the mouse tests, which look for single entries and leave the rest of the log and its
// order open.
bool contains(const std::vector<std::string>& log, const std::string& line)
{
    return std::find(log.begin(), log.end(), line) != log.end();
}

} // namespace

class MessageBoxTest : public ::testing::Test, protected WidgetEnvironment
{
protected:
    MessageBoxTest()
    {
        // The parent takes the root's whole rectangle, which is the area the layout test expects a
        // box to centre itself in.
        parent = new EventRecordingParent(environment(),
                                          environment().getRootGUIElement()->getAbsolutePosition(), log);
        parent->setIdName("parent");
        // Gives up the reference from new; the element tree keeps the parent alive, so the raw
        // pointer stays usable while the parent is in the tree.
        parent->drop();
    }

    // With windowFlags 2 Escape finds no close button to press; the tests that need one pass 3.
    // The box belongs to the element tree and takes itself out of it once answered, so callers
    // stop using the pointer after that.
    QVGUIMessageBox* Box(const wchar_t* text, irr::s32 buttons, irr::s32 windowFlags = 2, bool modal = false)
    {
        QVGUIMessageBox* box = environment().addCustomMessageBox(L"Question", text, modal, buttons, parent,
                                                                 -1, nullptr, windowFlags);
        box->setIdName("box");
        // Buttons that were not asked for come back as null and are skipped. The log entry is
        // built from the button's own id name, for example "OkButton clicked".
        for (qvgui::IQVGUIButton* button :
             {box->getOkButton(), box->getCancelButton(), box->getYesButton(), box->getNoButton()})
            if (button)
                watch(button->button_clicked, std::string(button->getIdName().c_str()) + " clicked");
        // No null check here: the close button object is expected even when windowFlags leaves it
        // unused.
        watch(box->getCloseButton()->button_clicked, "close clicked");
        // Has to come last, so that nothing logged while the box was being created reaches a
        // test's exact comparison.
        log.clear();
        return box;
    }

    EventRecordingParent* parent;
};

TEST_F(MessageBoxTest, ReturnClicksOkOnceOnRelease)
{
    QVGUIMessageBox* box = Box(L"A message wider than the button row", qvgui::EQVMBF_OK);
    key(irr::KEY_RETURN, true);
    EXPECT_TRUE(box->getOkButton()->isPressed());
    // Key down only shows the button as pressed; the answer waits for the key to come up.
    EXPECT_TRUE(log.empty()) << ::testing::PrintToString(log);
    key(irr::KEY_RETURN, false);
    // The exact comparison fixes the order as well: the parent hears the answer event before the
    // button's click signal fires.
    EXPECT_EQ(log, (std::vector<std::string>{answer(irr::gui::EGET_MESSAGEBOX_OK), "OkButton clicked"}));
    EXPECT_TRUE(parent->getChildren().empty());
}

TEST_F(MessageBoxTest, AModalBoxTakesItsScreenAlongWhenAnswered)
{
    QVGUIMessageBox* box = Box(L"Notice", qvgui::EQVMBF_OK, 2, true);
    // A modal box hangs under a modal screen instead of directly under the recording parent.
    ASSERT_EQ(static_cast<irr::s32>(box->getParent()->getType()), qvgui::kModalScreenType);
    EXPECT_EQ(environment().getFocus(), box);
    key(irr::KEY_RETURN, true);
    key(irr::KEY_RETURN, false);
    // No "box:" entry here: with the screen in between, the recording parent logs no answer event,
    // and the click signal alone reports it.
    EXPECT_EQ(log, (std::vector<std::string>{"OkButton clicked"}));
    // An empty list means that neither the box nor its screen stays behind.
    EXPECT_TRUE(parent->getChildren().empty());
}

TEST_F(MessageBoxTest, ReturnStandsForYesWithoutOk)
{
    Box(L"Sell it?", qvgui::EQVMBF_YES | qvgui::EQVMBF_NO);
    key(irr::KEY_RETURN, true);
    key(irr::KEY_RETURN, false);
    EXPECT_EQ(log, (std::vector<std::string>{answer(irr::gui::EGET_MESSAGEBOX_YES), "YesButton clicked"}));
}

TEST_F(MessageBoxTest, KeysAnswerYesAndNo)
{
    struct Case
    {
        irr::EKEY_CODE key;
        irr::gui::EGUI_EVENT_TYPE answer;
        const char* clicked;
    };
    for (const Case& c : {Case{irr::KEY_KEY_Y, irr::gui::EGET_MESSAGEBOX_YES, "YesButton clicked"},
                          Case{irr::KEY_KEY_N, irr::gui::EGET_MESSAGEBOX_NO, "NoButton clicked"}})
    {
        // Each round needs a new box, because the answer removed the last one; Box() also empties
        // the log between rounds.
        Box(L"Sell it?", qvgui::EQVMBF_YES | qvgui::EQVMBF_NO);
        key(c.key, true);
        key(c.key, false);
        EXPECT_EQ(log, (std::vector<std::string>{answer(c.answer), c.clicked}));
        EXPECT_TRUE(parent->getChildren().empty());
    }
}

TEST_F(MessageBoxTest, EscapeUsesTheVisibleCloseButton)
{
    QVGUIMessageBox* box = Box(L"Notice", qvgui::EQVMBF_OK, 3);
    key(irr::KEY_ESCAPE, true);
    EXPECT_TRUE(box->getCloseButton()->isPressed());
    key(irr::KEY_ESCAPE, false);
    // Closing counts as a cancel answer although this box has no Cancel button.
    EXPECT_EQ(log, (std::vector<std::string>{answer(irr::gui::EGET_MESSAGEBOX_CANCEL), "close clicked"}));
}

TEST_F(MessageBoxTest, TheCloseButtonSitsInsideTheSizedBoxAndAnswersWhenClicked)
{
    QVGUIMessageBox* box = Box(L"Notice", qvgui::EQVMBF_OK, 3);
    const recti boxArea = box->getAbsolutePosition();
    const recti closeArea = box->getCloseButton()->getAbsolutePosition();
    // Overlap alone would accept a button hanging over the edge, so its lower right corner must
    // lie inside too. An assertion, because the click below means nothing if the button is
    // misplaced.
    ASSERT_TRUE(boxArea.isRectCollided(closeArea) && boxArea.isPointInside(closeArea.LowerRightCorner))
        << "box " << boxArea.UpperLeftCorner.X << ".." << boxArea.LowerRightCorner.X << ", close button "
        << closeArea.UpperLeftCorner.X << ".." << closeArea.LowerRightCorner.X;
    const irr::core::position2di centre = closeArea.getCenter();
    click(centre.X, centre.Y);
    EXPECT_TRUE(contains(log, answer(irr::gui::EGET_MESSAGEBOX_CANCEL))) << ::testing::PrintToString(log);
    EXPECT_TRUE(contains(log, "close clicked"));
}

TEST_F(MessageBoxTest, EscapeWithoutAnyWayOutDoesNothing)
{
    Box(L"Notice", qvgui::EQVMBF_OK, 2);
    // The second round shows that the first ignored Escape left nothing behind that would make the
    // next one act.
    for (int i = 0; i < 2; ++i)
    {
        key(irr::KEY_ESCAPE, true);
        key(irr::KEY_ESCAPE, false);
    }
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(parent->getChildren().size(), 1u);
}

TEST_F(MessageBoxTest, EscapeWhilePressedCancelsThePress)
{
    // The box has a Cancel button, so the empty log at the end shows that Escape only took back
    // the press and did not answer with Cancel.
    QVGUIMessageBox* box = Box(L"Notice", qvgui::EQVMBF_OK | qvgui::EQVMBF_CANCEL);
    key(irr::KEY_RETURN, true);
    key(irr::KEY_ESCAPE, true);
    EXPECT_FALSE(box->getOkButton()->isPressed());
    // The late release of Return finds nothing pressed and must not answer either.
    key(irr::KEY_RETURN, false);
    EXPECT_TRUE(log.empty());
}

TEST_F(MessageBoxTest, ClickingAnAnswerButtonAnswers)
{
    QVGUIMessageBox* box = Box(L"Sell it?", qvgui::EQVMBF_YES | qvgui::EQVMBF_NO);
    // Copied before the click, since the click removes the box.
    const recti no = box->getNoButton()->getAbsolutePosition();
    click(no.getCenter().X, no.getCenter().Y);
    EXPECT_TRUE(contains(log, answer(irr::gui::EGET_MESSAGEBOX_NO)));
    EXPECT_TRUE(contains(log, "NoButton clicked"));
    EXPECT_FALSE(contains(log, answer(irr::gui::EGET_MESSAGEBOX_YES)));
    EXPECT_TRUE(parent->getChildren().empty());
}

TEST_F(MessageBoxTest, LaysOutTextAndButtonsAndCentresItself)
{
    // The skin: buttons 60 x 20, gap 16, title 18; the font 8 x 12 per character.
    QVGUIMessageBox* narrow = Box(L"Hi", qvgui::EQVMBF_OK);
    EXPECT_EQ(narrow->getOkButton()->getRelativePosition().UpperLeftCorner.X, 16);
    EXPECT_EQ(narrow->getOkButton()->getText(), std::wstring(L"OK"));
    narrow->remove();

    QVGUIMessageBox* wide =
        Box(L"A message wider than the button row", qvgui::EQVMBF_OK | qvgui::EQVMBF_CANCEL);
    // These rectangles are relative to the box, so the margins can be compared: in a box 300 wide,
    // the 136-pixel row (60 + 16 + 60) runs from 82 to 218, and 82 + 218 = 300.
    const recti box = wide->getRelativePosition();
    const recti ok = wide->getOkButton()->getRelativePosition();
    const recti cancel = wide->getCancelButton()->getRelativePosition();
    EXPECT_EQ(cancel.UpperLeftCorner.X - ok.UpperLeftCorner.X, 60 + 16);
    // The button row is centred under the content.
    EXPECT_EQ(ok.UpperLeftCorner.X + cancel.LowerRightCorner.X, box.getWidth());
    const recti screen = parent->getAbsolutePosition();
    EXPECT_EQ(box.UpperLeftCorner.X, (screen.getWidth() - box.getWidth()) / 2);
    EXPECT_EQ(box.UpperLeftCorner.Y, (screen.getHeight() - box.getHeight()) / 2);
    EXPECT_EQ(wide->getBorderStyle(), 2);
    EXPECT_TRUE(wide->isMovable());
    // The maximize button still exists as an object but is not part of the element tree.
    EXPECT_EQ(wide->getMaximizeButton()->getParent(), nullptr);

    // A custom size replaces the one worked out from the text and buttons.
    wide->setCustomSize(true, 250, 90);
    EXPECT_EQ(wide->getRelativePosition().getSize(), irr::core::dimension2di(250, 90));
}

TEST_F(MessageBoxTest, AttributesSurviveSaveAndLoad)
{
    QVGUIMessageBox* box = Box(L"Sell it?", qvgui::EQVMBF_YES | qvgui::EQVMBF_NO);
    box->setCustomSize(true, 200, 100);
    auto* attributes = new qvgui::QVGUIAttributes();
    box->serializeAttributes(attributes);
    // Created by type name, the box starts with no flags and therefore no buttons; loading the
    // attributes has to build them.
    auto* loaded = static_cast<QVGUIMessageBox*>(environment().addGUIElement("customMessageBox", parent));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getButtonFlags(), 0);
    loaded->deserializeAttributes(attributes);
    attributes->drop();
    EXPECT_EQ(loaded->getButtonFlags(), qvgui::EQVMBF_YES | qvgui::EQVMBF_NO);
    EXPECT_NE(loaded->getYesButton(), nullptr);
    EXPECT_EQ(loaded->getOkButton(), nullptr);
    EXPECT_EQ(loaded->getMessageTextElement()->getText(), std::wstring(L"Sell it?"));
    EXPECT_EQ(loaded->getRelativePosition().getSize(), irr::core::dimension2di(200, 100));
}

TEST(ErrorBox, AsksTheBlockingDialogForAnOkOnlyBox)
{
    struct Presenter : MessageBoxPresenter
    {
        int32_t Show(const MessageBoxRequest& request) override
        {
            // Joins the whole request into one string, so a single comparison covers caption,
            // text, buttons and style.
            shown = request.caption + L"/" + request.text + L"/" + std::to_wstring(request.buttons) + L"/" +
                    std::to_wstring(request.style);
            return kMessageBoxClosedWithoutAnswer;
        }
        int32_t ShowTextInput(const TextInputBoxRequest&, std::wstring&) override
        {
            return kMessageBoxClosedWithoutAnswer;
        }
        std::wstring shown;
    } presenter;
    // The presenter is a local object, so the previous one must be put back before the test
    // returns, or the global pointer would dangle.
    MessageBoxPresenter* before = SetMessageBoxPresenter(&presenter);
    EXPECT_EQ(qvgui::ShowErrorBox(L"No room in the hold."), kMessageBoxClosedWithoutAnswer);
    SetMessageBoxPresenter(before);
    EXPECT_EQ(presenter.shown, L"Quorvane Error/No room in the hold./1/2");
}
