/*
 * Checks the GUI environment that wraps the engine's own one: its root element, named sprite
 * banks, layout and draw passes, element factories, skins, drags and event routing. The fixture
 * gives every test a fresh null device with an environment on top. Tests add elements that count
 * their draws and moves, drive the environment directly and read the counters or the state back.
 * The element tree is the owner of what is added, so the bare pointers the tests keep are good
 * only while the element stays in the tree or something else holds it.
 */
#include "gui/toolkit/qvgui_environment.h"

#include "gui/gui_events.h"
#include "gui/skin/qvgui_image_skin.h"
#include "gui/skin/qvgui_quorvane_skin.h"
#include "gui/skin/qvgui_sprite_bank.h"
#include "support/null_device.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qvgui;
using irr::core::recti;
using irr::gui::IGUIElement;

namespace
{

// Counts its draws and its moves.
class CountingElement : public QVGUIElement
{
public:
    CountingElement(QVGUIEnvironment* environment, IGUIElement* parent, const recti& rect)
        : QVGUIElement(123, environment, parent, -1, rect)
    {
    }
    // Passes nothing on to children, so a child's count rises only when the environment walks the
    // tree itself.
    void draw() override { ++draws; }
    void move(irr::core::position2d<irr::s32> offset) override
    {
        ++moves;
        // The base class still has to do the move; the count is only taken on the way.
        QVGUIElement::move(offset);
    }
    int draws = 0;
    int moves = 0;
};

class EnvironmentTest : public ::testing::Test
{
protected:
    EnvironmentTest() : environment(new QVGUIEnvironment(device.device, device.device->getGUIEnvironment()))
    {
    }
    // Runs before the members are destroyed, so the environment goes while the device it was built
    // on still exists.
    ~EnvironmentTest() override { environment->drop(); }

    // The parent takes its own reference, so dropping the one from new leaves the tree as owner.
    // With no parent given the element lands under the root.
    CountingElement* Add(const recti& rect, IGUIElement* parent = nullptr)
    {
        auto* element = new CountingElement(environment, parent, rect);
        element->drop();
        return element;
    }

    // Must stay declared before environment: members are built in this order, and the
    // environment's initialiser reads the device.
    NullDevice device;
    QVGUIEnvironment* environment;
};

TEST_F(EnvironmentTest, TheRootCoversTheScreenAndNeverTakesTheFocus)
{
    IGUIElement* root = environment->getRootGUIElement();
    EXPECT_EQ(static_cast<irr::s32>(root->getType()), 148);
    const irr::core::dimension2du screen = device.driver()->getScreenSize();
    EXPECT_EQ(root->getAbsolutePosition(), recti(0, 0, screen.Width, screen.Height));
    EXPECT_TRUE(root->isTabGroup());
    EXPECT_FALSE(environment->setFocus(root));

    CountingElement* window = Add(recti(0, 0, 100, 100));
    EXPECT_EQ(window->getParent(), root);
    // An ordinary element is accepted, which shows that the refusal above concerns the root alone.
    // Passing null clears the focus and counts as success too.
    EXPECT_TRUE(environment->setFocus(window));
    EXPECT_TRUE(environment->hasFocus(window));
    EXPECT_TRUE(environment->setFocus(nullptr));
}

TEST_F(EnvironmentTest, ToolkitSpriteBanksAreFoundByTheirNormalisedName)
{
    QVGUISpriteBank* bank = environment->addEmptyToolkitSpriteBank("UI\\Images\\Chat\\Chat.txa");
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(environment->getToolkitSpriteBank("ui/images/chat/chat.txa"), bank);
    // Adding under a name that is already taken hands back the existing bank. Case and the
    // direction of slashes make no difference to the name.
    EXPECT_EQ(environment->addEmptyToolkitSpriteBank("ui/images/chat/chat.txa"), bank);
    EXPECT_EQ(environment->getToolkitSpriteBank(irr::io::path("UI/Images/CHAT\\chat.txa")), bank);
    // Names one character short or one too long must miss, so whole names are compared and not
    // beginnings.
    for (const char* other : {"other", "ui/images/chat/chat.tx", "ui/images/chat/chat.txa2", ""})
        EXPECT_EQ(environment->getToolkitSpriteBank(other), nullptr) << other;
}

TEST_F(EnvironmentTest, ANewScreenSizeLaysEveryElementOutOnce)
{
    CountingElement* window = Add(recti(0, 0, 100, 100));
    CountingElement* inner = Add(recti(10, 10, 20, 20), window);
    environment->drawAll();
    EXPECT_EQ(window->moves, 0);
    EXPECT_EQ(window->draws, 1);
    EXPECT_EQ(inner->draws, 1);

    // The null device's screen keeps its size, so the root is shrunk instead. The next drawAll
    // finds that root and screen differ and lays the tree out again.
    environment->getRootGUIElement()->setRelativePosition(recti(0, 0, 10, 10));
    environment->drawAll();
    EXPECT_EQ(window->moves, 1);
    // One move, not two: the child must not be moved once with its parent and once more for
    // itself.
    EXPECT_EQ(inner->moves, 1);
    environment->drawAll();
    EXPECT_EQ(window->moves, 1);

    window->setVisible(false);
    environment->drawAll();
    // Three passes drew it, and the fourth skipped it because its parent is hidden, although inner
    // itself is still visible.
    EXPECT_EQ(inner->draws, 3);
}

TEST_F(EnvironmentTest, LoadingPassesDrawEachElementOnce)
{
    CountingElement* first = Add(recti(0, 0, 100, 100));
    // Progress 0 starts a new round and draws nothing. Later calls draw only what this round has
    // not drawn yet, so the second call with 0.5 adds nothing.
    environment->drawAllWhileLoading(0.f);
    EXPECT_EQ(first->draws, 0);
    environment->drawAllWhileLoading(0.5f);
    environment->drawAllWhileLoading(0.5f);
    EXPECT_EQ(first->draws, 1);
    // An element that turns up in the middle of a round is still drawn once, without redrawing the
    // older one.
    CountingElement* shown = Add(recti(0, 0, 10, 10));
    environment->drawAllWhileLoading(0.6f);
    EXPECT_EQ(shown->draws, 1);
    EXPECT_EQ(first->draws, 1);
    // Back to 0 forgets what was drawn, so first is drawn a second time.
    environment->drawAllWhileLoading(0.f);
    environment->drawAllWhileLoading(0.5f);
    EXPECT_EQ(first->draws, 2);
}

TEST_F(EnvironmentTest, EngineElementsAndFactoriesWorkUnderTheRoot)
{
    IGUIElement* button = environment->addGUIElement("button");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getParent(), environment->getRootGUIElement());
    EXPECT_EQ(environment->addGUIElement("no such type"), nullptr);
    EXPECT_STREQ(environment->getElementTypeName(irr::gui::EGUIET_BUTTON), "button");
    button->remove();
}

TEST_F(EnvironmentTest, TheProductSkinIsFoundBehindTheImageSkin)
{
    auto* product = new QVGUIQuorvaneSkin(device.driver());
    auto* image = new CImageGUISkin(device.driver(), product, ImageSkinConfig());
    environment->setSkin(image);
    // Only the image skin is set; the product skin is reached through the image skin that wraps
    // it.
    EXPECT_EQ(environment->getSkinOfType(kQuorvaneSkinType), product);
    EXPECT_EQ(environment->getSkinOfType(kImageSkinType), image);
    image->drop();
    product->drop();
}

// The remembered cast follows every way the skin changes, and a skin given up through the environment is
// held by nothing more than before.
TEST_F(EnvironmentTest, TheToolkitSkinFollowsEverySkinChange)
{
    auto* product = new QVGUIQuorvaneSkin(device.driver());
    auto* image = new CImageGUISkin(device.driver(), product, ImageSkinConfig());
    irr::gui::IGUISkin* engineSkin = environment->createSkin(irr::gui::EGST_WINDOWS_CLASSIC);
    irr::gui::IGUIEnvironment* engine = environment->getEngineEnvironment();
    struct Step
    {
        const char* what;
        irr::gui::IGUISkin* skin;
        // Set directly on the wrapped engine environment, so the outer environment is not told of
        // the change.
        bool throughEngine;
    };
    // Neighbouring steps differ in skin, so an answer left over from the step before would show.
    // The image skin comes last because the reference counts below start from it being set.
    const Step steps[] = {
        {"image skin", image, false},
        {"engine skin", engineSkin, false},
        {"product skin, set on the engine", product, true},
        {"image skin again", image, false},
        {"engine skin, set on the engine", engineSkin, true},
        {"product skin", product, false},
        {"no skin", nullptr, false},
        {"image skin last", image, false},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        if (step.throughEngine)
            engine->setSkin(step.skin);
        else
            environment->setSkin(step.skin);
        // Asked twice: the second answer comes from what the first remembered.
        for (int round = 0; round < 2; ++round)
            for (const irr::s32 type : {kImageSkinType, kQuorvaneSkinType})
                EXPECT_EQ(environment->getToolkitSkinOfType(type),
                          dynamic_cast<IQVGUISkin*>(environment->getSkinOfType(type)))
                    << "type " << type << ", round " << round;
    }
    // Given up through the environment, the image skin is held by the test alone and the product skin by
    // the test and the image skin.
    environment->setSkin(engineSkin);
    EXPECT_EQ(image->getReferenceCount(), 1);
    EXPECT_EQ(product->getReferenceCount(), 2);
    engineSkin->drop();
    image->drop();
    product->drop();
}

TEST_F(EnvironmentTest, ADestroyedDraggedElementEndsTheDrag)
{
    CountingElement* item = Add(recti(0, 0, 40, 40));
    item->setDraggable(true);
    const auto mouse = [&](irr::EMOUSE_INPUT_EVENT kind, irr::s32 x, irr::s32 y)
    { environment->postEventFromUser(MouseEvent(kind, x, y)); };
    mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 10, 10);
    // Moving 20 pixels with the button held turns the press into a drag. The assertion stops the
    // test here if no drag is running.
    mouse(irr::EMIE_MOUSE_MOVED, 30, 10);
    ASSERT_EQ(environment->getDragState(), 2);
    // Hover and focus hold it; once they let go, removing it destroys it.
    environment->getInput().releaseFocusAndHover();
    item->remove();
    EXPECT_EQ(environment->getDragState(), 0);
    // Nothing is expected of this release except that it gets through with the dragged element
    // already gone.
    mouse(irr::EMIE_LMOUSE_LEFT_UP, 30, 10);
}

TEST_F(EnvironmentTest, TheUserReceiverGetsWhatReachesTheRoot)
{
    struct Receiver : irr::IEventReceiver
    {
        bool OnEvent(const irr::SEvent&) override
        {
            ++calls;
            // Claims the event, which is the answer the root is expected to pass back below.
            return true;
        }
        int calls = 0;
    } receiver;
    environment->setUserEventReceiver(&receiver);
    CountingElement* button = Add(recti(0, 0, 10, 10));
    IGUIElement* root = environment->getRootGUIElement();
    irr::SEvent clicked;
    clicked.EventType = irr::EET_GUI_EVENT;
    clicked.GUIEvent.Caller = button;
    clicked.GUIEvent.Element = nullptr;
    clicked.GUIEvent.EventType = irr::gui::EGET_BUTTON_CLICKED;
    EXPECT_TRUE(root->OnEvent(clicked));
    EXPECT_EQ(receiver.calls, 1);
    // Input and the root's own GUI events stay with the root.
    root->OnEvent(MouseEvent(irr::EMIE_MOUSE_MOVED, 1, 1));
    // Same event as before, but now sent by the root itself, so the receiver's count must stay at
    // 1.
    clicked.GUIEvent.Caller = root;
    root->OnEvent(clicked);
    EXPECT_EQ(receiver.calls, 1);
    // The receiver lives on this test's stack while the environment lasts until the fixture ends,
    // so it has to be taken out here.
    environment->setUserEventReceiver(nullptr);
}

TEST_F(EnvironmentTest, TheForwarderHandsEventsToTheEnvironment)
{
    CountingElement* window = Add(recti(0, 0, 100, 100));
    QVGUIEnvironmentEventForwarder forwarder(environment);
    forwarder.OnEvent(MouseEvent(irr::EMIE_LMOUSE_PRESSED_DOWN, 50, 50));
    EXPECT_EQ(environment->getFocus(), window);

    // The key is sent while window has the focus; false tells the caller that it was not used up.
    const irr::SEvent key = KeyEvent(irr::KEY_KEY_A);
    EXPECT_FALSE(forwarder.OnEvent(key));
}

} // namespace
