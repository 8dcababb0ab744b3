// The floating item tooltips on the shipped layout, built on the null device: instance names, fades on the
// game clock, content sizing and placement, the mouse and focus reactions through the window's own
// signals, the close button, the release of hidden tooltips nobody holds, and the fade-out of all.
#include "logic/social/item_tooltip_manager.h"

#include "core/process_values.h"
#include "gui/bound_values/bound_values.h"
#include "gui/text/string_table.h"
#include "gui/toolkit/qvgui_factory.h"
#include "gui/toolkit_environment.h"
#include "services/logic_manager.h"
#include "hud/hud_hooks.h"
#include "hud/hud_install.h"
#include "hud/item_tooltip.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using itemtooltip::FloatingItemTooltip;
using itemtooltip::ItemTooltipManager;
using irr::core::recti;

// The shipped dialog list on a 800 x 600 root; the mouse at (400, 300).
class TestTooltipHost final : public itemtooltip::TooltipHost
{
public:
    TestTooltipHost(qvgui::QVGUIFactory& dialogs, irr::gui::IGUIElement* root) : dialogs_(dialogs), root_(root) {}
    void CreateDialog(const std::wstring& text) override { dialogs_.CreateGuiDialog(text.c_str()); }
    void DestroyDialog(const std::wstring& text) override { dialogs_.DestroyGuiDialog(text.c_str()); }
    irr::gui::IGUIElement* FindDialog(const std::string& name, int32_t instance) override
    {
        return dialogs_.GetTopLevelElementForGuiDialog(name, instance);
    }
    itemtooltip::PlacementContext Placement() override
    {
        itemtooltip::PlacementContext context;
        context.root = root_;
        context.mouse = irr::core::position2di(400, 300);
        context.nameOf = [](const irr::gui::IGUIElement& element)
        {
            const auto* toolkit = qvgui::asToolkitElement(const_cast<irr::gui::IGUIElement*>(&element));
            return toolkit ? std::string(toolkit->getIdName().c_str()) : std::string();
        };
        context.dialogNamed = [this](const std::string& name) { return FindDialog(name, 1); };
        return context;
    }

private:
    qvgui::QVGUIFactory& dialogs_;
    irr::gui::IGUIElement* root_;
};

class ItemTooltipManagerTest : public ::testing::Test
{
protected:
    ItemTooltipManagerTest()
    {
        GameClock = 10000;
        qvgui::InstallHud();
        irr::io::IFileSystem* files = gui.device.device->getFileSystem();
        EXPECT_TRUE(files->changeWorkingDirectoryTo(QV_DATA_DIR));
        irr::io::IReadFile* file = files->createAndOpenFile("UI/XML/StringTables/strings_us.xml");
        EXPECT_TRUE(file != nullptr && strings->load(file));
        if (file != nullptr)
            file->drop();
        dialogs.setStringTableSource([this] { return strings; });
        gui.environment->getRootGUIElement()->setRelativePosition(recti(0, 0, 800, 600));
        EXPECT_TRUE(dialogs.loadRoot());
    }
    ~ItemTooltipManagerTest() override
    {
        manager.reset();
        strings->drop();
        GameClock = 0;
    }

    // One frame at the game clock advanced by ms.
    void Frame(int64_t ms = 0)
    {
        GameClock += ms;
        bound::NewFrame.emit();
    }
    irr::gui::IGUIElement* Dialog(int32_t n) { return dialogs.GetTopLevelElementForGuiDialog("itemTooltipDialog*", n); }
    static recti Rect(FloatingItemTooltip& tooltip) { return tooltip.Window()->getRelativePosition(); }
    // Shown at full alpha and unlocked, as a hover tooltip the pointer just left but not yet faded.
    static void Unlock(FloatingItemTooltip& tooltip)
    {
        tooltip.Show(itemtooltip::kFadeNone);
        tooltip.locked = false;
        tooltip.reactions = itemtooltip::kFadingAwayReactions;
    }

    ToolkitEnvironment gui;
    qvgui::StringTable* strings = new qvgui::StringTable();
    qvgui::QVGUIFactory dialogs{*gui.environment, "UI/XML/root.xml"};
    TestTooltipHost host{dialogs, gui.environment->getRootGUIElement()};
    std::unique_ptr<ItemTooltipManager> manager =
        std::make_unique<ItemTooltipManager>(gui.environment->getBindingRegistry(), host);
};

TEST_F(ItemTooltipManagerTest, EachTooltipHasItsOwnNumberedWindowAndIsBornHidden)
{
    FloatingItemTooltip* first = manager->CreateTooltip(900, 500, false);
    FloatingItemTooltip* second = manager->CreateTooltip(901, 0, false);
    EXPECT_EQ(first->ElementName(), "itemTooltipDialog1");
    EXPECT_EQ(second->HolderName(), "FloatingItemTooltip2");
    EXPECT_TRUE(gui.environment->getBindingRegistry().HasHolder("FloatingItemTooltip2"));
    ASSERT_EQ(first->Window(), Dialog(1));
    ASSERT_NE(first->ItemView(), nullptr);
    EXPECT_EQ(first->ItemView()->itemId(), 900);
    EXPECT_EQ(first->ItemView()->containerId(), 500);
    EXPECT_FALSE(first->WindowVisible());
    EXPECT_EQ(first->Alpha(), 0.f);
    // The list's reference and the caller's.
    EXPECT_EQ(first->getReferenceCount(), 2);
    EXPECT_EQ(manager->Tooltips().size(), 2u);

    // Released and hidden: the next frame destroys it with its window; its number is never given again.
    manager->Release(first);
    Frame();
    EXPECT_EQ(manager->Tooltips().size(), 1u);
    EXPECT_EQ(Dialog(1), nullptr);
    EXPECT_FALSE(gui.environment->getBindingRegistry().HasHolder("FloatingItemTooltip1"));
    FloatingItemTooltip* third = manager->CreateTooltip(0, 0, false);
    EXPECT_EQ(third->Instance(), 3);
    // A holder keeps a hidden tooltip listed for reuse.
    Frame();
    EXPECT_EQ(manager->Tooltips().size(), 2u);
    manager->Release(second);
    manager->Release(third);
}

TEST_F(ItemTooltipManagerTest, AFadeTakesTheRemainingShareOfItsTime)
{
    struct Case
    {
        int32_t kind;
        float alphaTo;
        int64_t duration;
    };
    // Each started at alpha 0.5.
    const Case cases[] = {{itemtooltip::kFadeIn, 1.f, 50},
                          {itemtooltip::kFadeInQuick, 1.f, 25},
                          {itemtooltip::kFadeOut, 0.f, 50},
                          {itemtooltip::kFadeOutSlow, 0.f, 75}};
    for (const Case& c : cases)
    {
        FloatingItemTooltip* tooltip = manager->CreateTooltip(0, 0, false);
        tooltip->Show(itemtooltip::kFadeIn);
        EXPECT_TRUE(tooltip->WindowVisible());
        EXPECT_EQ(tooltip->FadeDuration(), 100);
        Frame(50);
        ASSERT_FLOAT_EQ(tooltip->Alpha(), 0.5f);
        EXPECT_FLOAT_EQ(tooltip->Window()->getTint().a, 0.5f);
        tooltip->shown = c.alphaTo > 0.5f;
        tooltip->StartFade(c.kind);
        EXPECT_EQ(tooltip->FadeDuration(), c.duration) << c.kind;
        Frame(c.duration / 2);
        EXPECT_NEAR(tooltip->Alpha(), 0.5f + (c.alphaTo - 0.5f) / 2, 0.02f) << c.kind;
        Frame(c.duration);
        EXPECT_FALSE(tooltip->Fading());
        EXPECT_EQ(tooltip->Alpha(), c.alphaTo) << c.kind;
        EXPECT_EQ(tooltip->WindowVisible(), c.alphaTo == 1.f) << c.kind;
        EXPECT_FLOAT_EQ(tooltip->Window()->getTint().a, 1.f);
        manager->Release(tooltip);
    }
    // A fade that starts at its end alpha settles at once.
    FloatingItemTooltip* tooltip = manager->CreateTooltip(0, 0, false);
    tooltip->Show(itemtooltip::kFadeNone);
    tooltip->StartFade(itemtooltip::kFadeIn);
    EXPECT_FALSE(tooltip->Fading());
    EXPECT_EQ(tooltip->Alpha(), 1.f);
    manager->Release(tooltip);
}

TEST_F(ItemTooltipManagerTest, ContentReportsPlaceTheYoungTooltipAndResizeTheOldOneInPlace)
{
    FloatingItemTooltip* young = manager->CreateTooltip(0, 0, false);
    FloatingItemTooltip* old = manager->CreateTooltip(0, 0, false);
    for (FloatingItemTooltip* tooltip : {young, old})
        tooltip->Window()->setRelativePosition(recti(10, 10, 110, 60));
    GameClock += 400;
    // Without directives a placement puts the window at the root's centre.
    young->ResizeToContent({700, 100});
    EXPECT_EQ(Rect(*young), recti(400, 300, 908, 408));
    EXPECT_EQ(young->LastPlaced(), irr::core::position2di(400, 300));
    // The item view fills the window inside its border.
    EXPECT_EQ(young->ItemView()->getRelativePosition(), recti(4, 4, 504, 104));
    GameClock += 200;
    old->ResizeToContent({100, 900});
    EXPECT_EQ(Rect(*old), recti(10, 10, 118, 618));
    EXPECT_EQ(old->LastPlaced(), irr::core::position2di(10, 10));
    // The same report again changes nothing.
    old->Window()->setRelativePosition(recti(20, 20, 40, 40));
    old->ResizeToContent({100, 900});
    EXPECT_EQ(Rect(*old), recti(20, 20, 40, 40));
    manager->Release(young);
    manager->Release(old);
}

TEST_F(ItemTooltipManagerTest, ItIsMovedAwayBeyondTwentyFivePixelsUntilPlacedAgain)
{
    FloatingItemTooltip* tooltip = manager->CreateTooltip(0, 0, false);
    tooltip->Place({100, 50});
    const irr::core::position2di placed = tooltip->LastPlaced();
    tooltip->Window()->setRelativePosition(placed + irr::core::position2di(25, -25));
    EXPECT_FALSE(tooltip->MovedAway());
    tooltip->Window()->setRelativePosition(placed + irr::core::position2di(0, 26));
    EXPECT_TRUE(tooltip->MovedAway());
    tooltip->Window()->setRelativePosition(placed);
    EXPECT_TRUE(tooltip->MovedAway());
    tooltip->focusedSincePlaced = true;
    tooltip->PlaceAtCurrentSize();
    EXPECT_FALSE(tooltip->MovedAway());
    EXPECT_FALSE(tooltip->FocusedSincePlacement());
    manager->Release(tooltip);
}

TEST_F(ItemTooltipManagerTest, TheWindowsSignalsReachTheTooltipsReactions)
{
    auto* tooltip = manager->CreateTooltip(0, 0, false);
    auto* window = static_cast<qvgui::QVGUIElement*>(tooltip->Window());
    Frame();

    // A locked tooltip ignores leaving, hovering and dragging; a focus is still recorded.
    tooltip->Show(itemtooltip::kFadeNone);
    tooltip->reactions = itemtooltip::kFadingAwayReactions;
    window->mouse_left.emit();
    window->mouse_hovered.emit();
    window->move(irr::core::position2di(5, 5));
    Frame();
    window->focused.emit();
    EXPECT_TRUE(tooltip->locked && tooltip->shown && !tooltip->Fading());
    EXPECT_TRUE(tooltip->FocusedSincePlacement());

    // Unlocked with the reactions of one fading away: leaving fades it out over 150 ms x alpha, hovering
    // brings it back quickly, focusing or dragging pins it at full alpha.
    Unlock(*tooltip);
    window->mouse_left.emit();
    EXPECT_FALSE(tooltip->shown);
    EXPECT_EQ(tooltip->FadeDuration(), 150);
    Frame(50);
    window->mouse_hovered.emit();
    EXPECT_TRUE(tooltip->shown && !tooltip->locked);
    EXPECT_EQ(tooltip->FadeDuration(), 50 - static_cast<int64_t>(std::trunc(50 * tooltip->Alpha())));

    Unlock(*tooltip);
    window->focused.emit();
    EXPECT_TRUE(tooltip->locked);
    EXPECT_EQ(tooltip->Alpha(), 1.f);

    Unlock(*tooltip);
    window->move(irr::core::position2di(30, 0));
    Frame();
    EXPECT_TRUE(tooltip->locked);
    EXPECT_TRUE(tooltip->MovedAway());

    // Without reactions a hover does nothing; leaving still fades it out.
    Unlock(*tooltip);
    tooltip->reactions = 0;
    window->mouse_hovered.emit();
    EXPECT_FALSE(tooltip->Fading());
    window->mouse_left.emit();
    EXPECT_TRUE(tooltip->Fading());

    // The close button hides it whatever its state.
    tooltip->Show(itemtooltip::kFadeNone);
    sigslot::_signal_base* clicked =
        gui.environment->getBindingRegistry().FindSignal({"itemTooltipCloseButton1", "button_clicked"});
    ASSERT_NE(clicked, nullptr);
    static_cast<sigslot::signal0*>(clicked)->emit();
    EXPECT_FALSE(tooltip->shown || tooltip->locked);
    EXPECT_EQ(tooltip->reactions, 0u);
    EXPECT_EQ(tooltip->FadeDuration(), 100);
    manager->Release(tooltip);
    // The fade ends hidden on one frame; the next releases it.
    Frame(101);
    EXPECT_FALSE(tooltip->WindowVisible());
    Frame();
    EXPECT_TRUE(manager->Tooltips().empty());
}

TEST_F(ItemTooltipManagerTest, DefaultPlacementPutsATooltipBesideTheLastAndFadesItIn)
{
    FloatingItemTooltip* first = manager->CreateTooltip(1, 0, true);
    EXPECT_TRUE(first->shown && first->locked && first->Fading());
    EXPECT_EQ(first->FadeDuration(), 100);
    // Alone: at the root's centre at the default size.
    EXPECT_EQ(Rect(*first), recti(400, 300, 656, 484));
    FloatingItemTooltip* second = manager->CreateTooltip(2, 0, true);
    const recti a = Rect(*first);
    const recti b = Rect(*second);
    EXPECT_FALSE(a.isRectCollided(b)) << b.UpperLeftCorner.X << "," << b.UpperLeftCorner.Y;
    EXPECT_TRUE(b.UpperLeftCorner.X == a.LowerRightCorner.X + 4 || b.LowerRightCorner.X == a.UpperLeftCorner.X - 4 ||
                b.UpperLeftCorner.Y == a.LowerRightCorner.Y + 4 || b.LowerRightCorner.Y == a.UpperLeftCorner.Y - 4);
    EXPECT_TRUE(recti(0, 0, 800, 600).isRectCollided(b));
    manager->Release(first);
    manager->Release(second);
}

TEST_F(ItemTooltipManagerTest, FadeOutAllKeepsOnlyTheTooltipsKeptOpen)
{
    FloatingItemTooltip* kept = manager->CreateTooltip(1, 0, true);
    FloatingItemTooltip* held = manager->CreateTooltip(2, 0, true);
    FloatingItemTooltip* loose = manager->CreateTooltip(3, 0, true);
    kept->SetKeptOpen(true);
    manager->Release(kept);
    manager->Release(loose);
    Frame(100);
    manager->FadeOutAll();
    EXPECT_TRUE(kept->WindowVisible());
    EXPECT_FALSE(held->WindowVisible());
    EXPECT_EQ(held->reactions, itemtooltip::kFadingAwayReactions);
    EXPECT_FALSE(Dialog(3)->isVisible());
    Frame();
    // The loose one goes; the held one waits hidden for its holder.
    ASSERT_EQ(manager->Tooltips().size(), 2u);
    EXPECT_EQ(manager->Tooltips()[0], kept);
    EXPECT_EQ(manager->Tooltips()[1], held);
    EXPECT_EQ(Dialog(3), nullptr);
    manager->Release(held);
}

TEST_F(ItemTooltipManagerTest, TheActionBarSharesOneTooltipAndButtonsOffTheBarHaveTheirOwn)
{
    LogicManager logic;
    LogicManager* previous = LogicManager::SetLogicManager(&logic);
    logic.RegisterHandler(ItemTooltipManager::kName, manager.get());
    InstallItemTooltipHooks();
    const qvgui::HudHooks& hooks = qvgui::GetHudHooks();

    hooks.showItemTooltip(3, 900, 500, true);
    ASSERT_EQ(manager->Tooltips().size(), 1u);
    FloatingItemTooltip* bar = manager->Tooltips()[0];
    EXPECT_TRUE(bar->shown && bar->locked && bar->Fading());
    EXPECT_EQ(bar->ItemView()->itemId(), 900);
    EXPECT_EQ(bar->ItemView()->containerId(), 500);
    // Hovering another bar button refreshes the shown tooltip; leaving lets it fade away catchable.
    hooks.showItemTooltip(5, 901, 500, false);
    EXPECT_EQ(manager->Tooltips().size(), 1u);
    EXPECT_EQ(bar->ItemView()->itemId(), 901);
    hooks.hideItemTooltip(5);
    EXPECT_FALSE(bar->shown);
    EXPECT_EQ(bar->reactions, itemtooltip::kFadingAwayReactions);

    hooks.showItemTooltip(-2, 902, 500, true);
    ASSERT_EQ(manager->Tooltips().size(), 2u);
    EXPECT_EQ(manager->Tooltips()[1]->ItemView()->itemId(), 902);

    // A bar tooltip the player clicked into is left to the player: the next hover makes a new one.
    bar->FloatingItemTooltipFocused();
    hooks.showItemTooltip(3, 900, 500, true);
    ASSERT_EQ(manager->Tooltips().size(), 3u);
    EXPECT_EQ(bar->getReferenceCount(), 1);

    qvgui::GetHudHooks().showItemTooltip = nullptr;
    qvgui::GetHudHooks().hideItemTooltip = nullptr;
    logic.UnregisterHandler(ItemTooltipManager::kName, manager.get());
    LogicManager::SetLogicManager(previous);
}

TEST_F(ItemTooltipManagerTest, ATooltipHeldPastItsManagerIsLeftAlone)
{
    FloatingItemTooltip* held = manager->CreateTooltip(1, 0, false);
    manager.reset();
    EXPECT_EQ(Dialog(1), nullptr);
    EXPECT_FALSE(gui.environment->getBindingRegistry().HasHolder("FloatingItemTooltip1"));
    Frame();
    held->Show(itemtooltip::kFadeIn);
    EXPECT_FALSE(held->WindowVisible());
    held->drop();
}

} // namespace
