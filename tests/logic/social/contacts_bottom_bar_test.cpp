// The contacts dialog's pages by tab, and the bottom bar's packing, plate toggle and re-layout.
#include "logic/social/bottom_bar_manager.h"
#include "logic/social/contacts_manager.h"

#include "logic/social/fake_social_host.h"
#include "support/window_manager_harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Copies each emitted page name into its own std::wstring, so a test can compare the whole
// sequence after the emitting call has returned.
struct TabProbe : qvgui::SlotHolder
{
    void OnTab(const irr::core::stringw& page) { pages.emplace_back(page.c_str()); }
    std::vector<std::wstring> pages;
};

class ContactsManagerTest : public testing::Test
{
protected:
    // The strings go in before the manager is built, so it can name its tabs at construction.
    // FindSignal gives a base pointer, and the cast yields null both for a missing value and for
    // one of another type. EXPECT is used because gtest's ASSERT macros cannot return from a
    // constructor; the null check then keeps the connect from crashing.
    ContactsManagerTest()
    {
        host.strings = {{"id_contacts_squad_tab", L"Squad"},
                        {"id_contacts_team_tab", L"Team"},
                        {"id_contacts_friends_tab", L"Friends"}};
        manager = std::make_unique<ContactsManager>(registry, host);
        auto* tab = dynamic_cast<bound::TextValue*>(registry.FindSignal({"ContactsDialog", "active_tab_changed"}));
        EXPECT_NE(tab, nullptr);
        if (tab != nullptr)
            tab->connect(&probe, &TabProbe::OnTab);
    }

    // The registry and the host come first because the manager is built from both. Members die in
    // reverse order, so the probe and the manager are gone before the registry is.
    qvgui::BindingRegistry registry;
    FakeSocialHost host;
    std::unique_ptr<ContactsManager> manager;
    TabProbe probe;
};

TEST_F(ContactsManagerTest, RevealShowsTheActiveTabsPage)
{
    host.activeTab = L"Friends";
    SlotDriver slots(registry, *manager);
    ASSERT_TRUE(slots.Fire("ContactsDialogRevealed"));
    // The order is part of the contract: raise the container, destroy the page, then create it.
    // The destroy comes even on the first reveal, when no page has been created yet. The created
    // name carries its parent after "||".
    EXPECT_EQ(host.calls, (std::vector<std::wstring>{L"raise contactsDialog", L"destroy friendsDialog",
                                                     L"create friendsDialog||contactsDialog"}));
    EXPECT_EQ(probe.pages, (std::vector<std::wstring>{L"friendsDialog"}));
    host.calls.clear();
    // Three captions follow but only two creates are expected, so one of them builds no page.
    // Repeating a tab must not leave two copies of its page open, hence a destroy stands before
    // each create.
    ASSERT_TRUE(slots.Text("ContactsDialogActiveTabChanged", L"Team"));
    ASSERT_TRUE(slots.Text("ContactsDialogActiveTabChanged", L"Team"));
    ASSERT_TRUE(slots.Text("ContactsDialogActiveTabChanged", L"team"));
    ASSERT_TRUE(slots.Fire("ContactsDialogHidden"));
    EXPECT_EQ(host.calls, (std::vector<std::wstring>{L"destroy friendsDialog", L"create teamDialog||contactsDialog",
                                                     L"destroy teamDialog", L"create teamDialog||contactsDialog",
                                                     L"destroy teamDialog"}));
    // Hiding destroys the page's dialog but keeps its name.
    EXPECT_EQ(manager->currentPage(), L"teamDialog");
}

TEST_F(ContactsManagerTest, WithoutTableOrTabTheDefaultPageShows)
{
    // Cleared before the second manager is constructed, since the point is a manager that finds no
    // string table at that moment.
    host.stringTable = false;
    ContactsManager bare(registry, host);
    EXPECT_TRUE(bare.tabs().empty());
    host.activeTab.reset();
    // Called directly on the second manager, because the fixture's own manager is bound to the
    // same registry.
    bare.ContactsDialogRevealed();
    EXPECT_EQ(host.calls.back(), L"create squadDialog||contactsDialog");
    // Without the dialog nothing is built.
    host.calls.clear();
    // The fake logs the raise and then answers false, so "raise" is the one call left and neither
    // a destroy nor a create may follow it.
    host.contactsBuilt = false;
    bare.ContactsDialogRevealed();
    EXPECT_EQ(host.calls, (std::vector<std::wstring>{L"raise contactsDialog"}));
}

TEST_F(ContactsManagerTest, AStringTableThatComesAfterTheManagerStillNamesTheTabs)
{
    // The table is missing only while the manager is constructed and is there again before the
    // reveal. If the tab names were read in the constructor alone, "Friends" would match nothing
    // and the default squadDialog would come up instead of friendsDialog.
    host.stringTable = false;
    ContactsManager early(registry, host);
    host.stringTable = true;
    host.activeTab = L"Friends";
    early.ContactsDialogRevealed();
    EXPECT_EQ(host.calls.back(), L"create friendsDialog||contactsDialog");
}

// A bar child 40 wide and 32 high. The defaults describe one that gets packed: visible, type 100,
// and id 0, which puts buttons in the same group.
SocialHost::BarChild Button(int32_t tabOrder, int32_t id = 0, int32_t type = 100, bool visible = true)
{
    return {type, visible, tabOrder, id, 40, 32};
}

TEST(BottomBar, PacksByTabOrderAndGroup)
{
    // The two highest tab orders, 9 and 8, must drop out, one for its type 116 and the other for
    // being invisible. Otherwise they would take the rightmost places.
    const std::vector<SocialHost::BarChild> children = {Button(1), Button(3), Button(2), Button(9, 0, 116),
                                                        Button(8, 0, 100, false)};
    const std::vector<BarPlacement> placed = PackBottomBar(800, children);
    ASSERT_EQ(placed.size(), 3u);
    // The index points into the input list, not the packed order: tab order 3 sits at input
    // position 1 and is placed first. Packing runs from the right with a gap of 4, so in a bar of
    // 800 the right edges are 796, 752 and 708.
    EXPECT_EQ(placed[0].index, 1u);
    EXPECT_EQ(placed[0].rect, irr::core::recti(756, 3, 796, 35));
    EXPECT_EQ(placed[1].rect, irr::core::recti(712, 3, 752, 35));
    EXPECT_EQ(placed[2].index, 0u);
    EXPECT_EQ(placed[2].rect, irr::core::recti(668, 3, 708, 35));
    // The last button has id 5 while its neighbours have 0. The change of id widens the gap by 8,
    // moving the left edge from 668 to 660.
    const std::vector<BarPlacement> grouped = PackBottomBar(800, {Button(1, 5), Button(3), Button(2)});
    EXPECT_EQ(grouped[2].rect, irr::core::recti(660, 3, 700, 35));
}

TEST(BottomBar, LaysOutWhenMovedAfterTheHelloAndOnPlateClicks)
{
    qvgui::BindingRegistry registry;
    FakeSocialHost host;
    // With the bar not built, only a FindBottomBar call that asks for building can make the fake
    // return a rectangle. The first frame therefore has nothing to lay out.
    host.barBuilt = false;
    host.barChildren = {Button(3), Button(2), Button(1)};
    BottomBarManager manager(registry, host);
    RecordingHolder values(registry, managers::BottomBarManager::kName, BottomBarManager::Window().ValueNames());
    SlotDriver slots(registry, manager);
    manager.OnLogicEvent(kLogicEventGuiCreated);
    ASSERT_TRUE(slots.Fire("BottomBarManagerNewFrame"));
    EXPECT_TRUE(host.placed.empty());
    manager.OnHello();
    EXPECT_EQ(host.placed.size(), 3u);
    // The leftmost button starts at 668 and the chat row ends 8 before it, at 660. The second
    // number is the bar's bottom edge.
    EXPECT_EQ(host.chatRow, std::make_pair(660, 38));
    EXPECT_FALSE(manager.dirty());
    // The fake keeps placements by index, so a repeated layout would overwrite equal entries
    // unnoticed. Clearing the map is what makes a second layout visible.
    host.placed.clear();
    ASSERT_TRUE(slots.Fire("BottomBarManagerNewFrame"));
    EXPECT_TRUE(host.placed.empty());
    // Moved by one pixel with the size unchanged: position alone has to trigger a new layout.
    host.bar = {1, 0, 801, 38};
    ASSERT_TRUE(slots.Fire("BottomBarManagerNewFrame"));
    EXPECT_EQ(host.placed.size(), 3u);
    ASSERT_TRUE(slots.Fire("BottomBarManagerGalaxyPlateRightClicked"));
    EXPECT_FALSE(manager.plateShown());
    // Cleared after the click, so the logged hide_galaxy_plate can only come from the frame that
    // follows. The click changes the state and the frame emits it.
    values.Clear();
    ASSERT_TRUE(slots.Fire("BottomBarManagerNewFrame"));
    EXPECT_EQ(values.Log(), (std::vector<EmittedValue>{{"hide_galaxy_plate", L""}}));
    // Nothing to pack: the layout stays due.
    host.barChildren = {Button(1, 0, 116)};
    // The click makes a layout due, but the only child left is of type 116, which is not packed.
    // The flag must stay set so that a later frame tries again.
    ASSERT_TRUE(slots.Fire("BottomBarManagerGalaxyPlateRightClicked"));
    ASSERT_TRUE(slots.Fire("BottomBarManagerNewFrame"));
    EXPECT_TRUE(manager.dirty());
}

} // namespace
