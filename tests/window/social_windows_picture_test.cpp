// The social windows as the client builds them from the dialog list, each driven by its real manager: a text
// prompt, the list choice as buttons and as a table, the friends page in the contacts dialog and the bottom
// bar, against their stored pictures.
#include "core/process_values.h"
#include "gui/text/string_table.h"
#include "gui/toolkit/qvgui_factory.h"
#include "logic/social/bottom_bar_manager.h"
#include "logic/social/contacts_manager.h"
#include "logic/social/friends_manager.h"
#include "logic/social/generic_entry_manager.h"
#include "logic/social/generic_list_selection_manager.h"
#include "logic/social/item_tooltip_manager.h"
#include "logic/social/moderator_manager.h"
#include "logic/social/social_host.h"
#include "logic/social/squad_manager.h"
#include "logic/social/team_manager.h"
#include "core/game_terms.h"
#include "core/wide_text_rules.h"
#include "services/calendar_clock.h"
#include "support/scoped_env.h"
#include "gui/widgets/choices/qvgui_check_box.h"
#include "gui/widgets/choices/qvgui_tab_control.h"
#include "gui/widgets/values/qvgui_slider.h"
#include "gui/bound_values/bound_values.h"
#include "hud/hud_hooks.h"
#include "hud/hud_install.h"
#include "model/items/item.h"
#include "messages/social/social_lists.h"
#include "messages/social/team_messages.h"
#include "net/bufio.h"
#include "support/packet_capture.h"
#include "support/wire_bytes.h"

#include "dialogs_picture.h"
#include "widget_picture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

// Each test builds its managers over the binding registry and a host, loads the dialogs, brings in
// data and compares one picture. Data arrives either as wire bytes read by a message object or
// through direct calls and fields on a manager. The managers exist before the dialogs load, so
// their bindings are ready when the widgets appear. Tables are filled before a row is chosen,
// because a row is found by its text. Hooks, clocks and the current logic manager are
// process-wide, and the tests that change them put them back.
constexpr irr::u32 kWidth = DialogsPicture::kWidth;
constexpr irr::u32 kHeight = DialogsPicture::kHeight;

// The search is depth first and tests an element before its children, so the outermost match wins.
// Elements that are not toolkit widgets have no name to compare, but their children are still
// searched. Null means that the name is nowhere below the start.
irr::gui::IGUIElement* FindNamed(irr::gui::IGUIElement* element, const char* name)
{
    if (auto* toolkit = qvgui::asToolkitElement(element); toolkit && toolkit->getIdName() == name)
        return element;
    const auto& children = element->getChildren();
    for (irr::u32 i = 0; i < children.size(); ++i)
        if (irr::gui::IGUIElement* found = FindNamed(children[i], name))
            return found;
    return nullptr;
}

// The picture window's dialogs, a cursor at a fixed point and a targeted pilot.
class PictureSocialHost final : public SocialHost
{
public:
    // The factory is held by reference, so the host must go before the dialogs do; the fixture's
    // TearDown sees to that.
    explicit PictureSocialHost(qvgui::QVGUIFactory& dialogs) : dialogs_(dialogs) {}
    void CreateDialog(const std::wstring& text) override { dialogs_.CreateGuiDialog(text.c_str()); }
    void DestroyDialog(const std::wstring& text) override { dialogs_.DestroyGuiDialog(text.c_str()); }
    std::wstring GetString(const char* id) override { return std::wstring(dialogs_.GetString(id).c_str()); }
    bool HasStringTable() override { return true; }
    irr::core::position2di MousePosition() override { return {30, 40}; }
    irr::core::dimension2di RootSize() override { return {kWidth, kHeight}; }
    std::optional<std::wstring> TargetPlayerName() override { return L"Orrin Vale"; }
    bool IgnoreInvites() override { return false; }
    bool TeamMemberStatusLines() override { return false; }
    std::string WebHost() override { return "www.example.test"; }
    void PlaySound(const std::string&) override {}
    std::optional<std::string> ListSoundTable() override { return std::nullopt; }
    void SetListColumns(const std::vector<std::string>& titles) override
    {
        // Without an open list dialog the titles are dropped, so the columns have to be set after
        // the dialog is created.
        irr::gui::IGUIElement* dialog = dialogs_.GetTopLevelElementForGuiDialog(GenericListSelectionManager::kDialog);
        if (dialog == nullptr)
            return;
        const auto& children = dialog->getChildren();
        for (irr::u32 i = 0; i < children.size(); ++i)
            if (auto* table = dynamic_cast<qvgui::IQVGUITable*>(children[i]))
            {
                // The old columns go first, or a second list would add its titles to those of the
                // one before.
                table->clear();
                // Index -1 appends, which keeps the columns in the order of the titles. Each byte
                // is widened on its own, which is enough for the plain ASCII titles used here.
                for (const std::string& title : titles)
                    table->addColumn(std::wstring(title.begin(), title.end()).c_str(), -1);
            }
    }
    irr::IEventReceiver* KeyReceiver() override { return nullptr; }
    void SetKeyReceiver(irr::IEventReceiver*) override {}
    bool RaiseDialog(const char* dialog) override
    {
        // Nothing is moved to the front; the answer just tells whether the dialog exists.
        return dialogs_.GetTopLevelElementForGuiDialog(dialog) != nullptr;
    }
    // The dialog and tab arguments are ignored. A test picks its page by setting activeTab before
    // the dialogs load, so the managers see that page from the start.
    std::optional<std::wstring> ActiveTabCaption(const char*, int32_t) override { return activeTab; }
    void FindBottomBar(bool build) override
    {
        // The bar is created only on request and only when it is absent, so repeated calls do not
        // build a second one. The lookup below runs in either case and leaves null when there is
        // no bar.
        if (build && dialogs_.GetTopLevelElementForGuiDialog("bottomBar") == nullptr)
            dialogs_.CreateGuiDialog(L"bottomBar");
        bar_ = dialogs_.GetTopLevelElementForGuiDialog("bottomBar");
    }
    std::optional<irr::core::recti> BottomBarRect() override
    {
        if (bar_ == nullptr)
            return std::nullopt;
        return bar_->getAbsolutePosition();
    }
    std::vector<BarChild> BottomBarChildren() override
    {
        // Needs a bar found earlier, as bar_ is used without a check. The result keeps the
        // toolkit's child order, because the position in this list is the index that
        // PlaceBottomBarChild takes; the children must not change between the two calls.
        std::vector<BarChild> children;
        const auto& all = bar_->getChildren();
        for (irr::u32 i = 0; i < all.size(); ++i)
            children.push_back({static_cast<int32_t>(all[i]->getType()), all[i]->isVisible(), all[i]->getTabOrder(),
                                all[i]->getID(), all[i]->getAbsolutePosition().getWidth(),
                                all[i]->getAbsolutePosition().getHeight()});
        return children;
    }
    void PlaceBottomBarChild(size_t index, const irr::core::recti& rect) override
    {
        // The rectangle is relative to the bar, while BottomBarRect reports the bar itself in
        // screen coordinates.
        bar_->getChildren()[static_cast<irr::u32>(index)]->setRelativePosition(rect);
    }
    void SetChatTabRow(int32_t, int32_t) override {}
    bool ShareToChatInput(const std::wstring&) override { return false; }
    qvgui::quantentry::QVGUIQuantityEntry* OpenQuantityEntry(const std::wstring&, int64_t, int64_t, int64_t,
                                                              const std::wstring&) override
    {
        return nullptr;
    }

    std::wstring activeTab = L"Friends";

private:
    qvgui::QVGUIFactory& dialogs_;
    irr::gui::IGUIElement* bar_ = nullptr;
};

// The tooltips' dialogs of the picture window, the mouse over the contacts dialog.
class PictureTooltipHost final : public itemtooltip::TooltipHost
{
public:
    // The host keeps both references without owning them, so the factory and the root element must
    // outlive it.
    PictureTooltipHost(qvgui::QVGUIFactory& dialogs, irr::gui::IGUIElement* root) : dialogs_(dialogs), root_(root) {}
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
        context.mouse = irr::core::position2di(120, 120);
        // An element that is not a toolkit widget gets an empty name. The cast is needed because
        // the lookup takes a mutable pointer, although just the name is read here.
        context.nameOf = [](const irr::gui::IGUIElement& element)
        {
            const auto* toolkit = qvgui::asToolkitElement(const_cast<irr::gui::IGUIElement*>(&element));
            return toolkit ? std::string(toolkit->getIdName().c_str()) : std::string();
        };
        // Dialogs are looked up by name as instance 1. The lambda captures this host, so the
        // context must not be kept longer than the host lives.
        context.dialogNamed = [this](const std::string& name) { return FindDialog(name, 1); };
        return context;
    }

private:
    qvgui::QVGUIFactory& dialogs_;
    irr::gui::IGUIElement* root_;
};

// The item the tooltip shows, as the item windows would list it.
bool FindLancet(int32_t itemId, int32_t, Item& item, std::wstring& location)
{
    // For another id the function returns false and leaves both outputs as they were.
    if (itemId != 900)
        return false;
    // Starting from a fresh item clears whatever the caller's object held, so only the fields set
    // below can show in the tooltip.
    item = Item();
    item.m_itemId = 900;
    // The type id is the key of the description that the tooltip test puts in the cache; the two
    // numbers must agree for the text to appear.
    item.m_typeId = 77;
    item.m_name = "Ion Lance";
    item.m_kind = 1;
    item.m_type = 1;
    item.m_qualityTier = 3;
    item.m_techLevel = 12;
    item.m_weight = 2400;
    item.m_size = 3;
    item.m_durability = 45;
    item.m_maxDurability = 60;
    location = L"Wayfarer";
    return true;
}

// The team window's manager and the contacts dialog's, the team manager findable while it lives.
struct TeamTab
{
    // Member order matters here: the packet capture comes first, so it is in place while both
    // managers are built and is still there when they are destroyed. The logic manager comes last
    // of the objects and so goes before the team manager it points to.
    TeamTab(qvgui::BindingRegistry& registry, SocialHost& host) : team(registry, host), contacts(registry, host)
    {
        // Registered under the team manager's own name before this logic manager becomes current,
        // so a lookup by that name finds it at once.
        logic.RegisterHandler(TeamManager::kName, &team);
        previousLogic = LogicManager::SetLogicManager(&logic);
    }
    // The destructor body runs before the members are destroyed, so the process-wide pointer is
    // turned away while the local logic manager is still alive.
    ~TeamTab() { LogicManager::SetLogicManager(previousLogic); }
    // Copying is ruled out because the process-wide pointer refers to the member inside this very
    // object.
    TeamTab(const TeamTab&) = delete;
    TeamTab& operator=(const TeamTab&) = delete;

    // A member of that rank in a level-12 team with some credits and a tithe.
    void JoinStarWardens(int32_t rank)
    {
        // The fields are written straight into the manager without a message, so nothing redraws
        // by itself. The caller opens a page afterwards, as the tests do with OnClickMain or
        // OnClickSkills.
        team.teamId = 31;
        team.teamName = "Star Wardens";
        team.teamRank = rank;
        team.progressA = 1234567;
        team.progressB = 0.125;
        team.teamLevel = 12.25;
    }

    PacketCapture capture;
    TeamManager team;
    ContactsManager contacts;
    LogicManager logic;
    LogicManager* previousLogic = nullptr;
};

class SocialWindowsPicture : public DialogsPicture
{
protected:
    void SetUp() override
    {
        DialogsPicture::SetUp();
        // A failed ASSERT in the base SetUp leaves only that function, so control still arrives
        // here. Without this check the next line could dereference dialogs that were never built.
        if (HasFatalFailure())
            return;
        host = std::make_unique<PictureSocialHost>(*dialogs);
    }
    void TearDown() override
    {
        // The host refers to the factory that the base class owns, so it is released first.
        host.reset();
        DialogsPicture::TearDown();
    }

    // Writes the list message as the wire carries it: the text, the kind and a number, then the
    // two counts, the heading row, the data rows and a closing byte. Fields follow one another
    // without markers, so a row with a missing field would shift the rest.
    static std::vector<uint8_t> ServerList(const std::vector<std::vector<std::string>>& rows,
                                           const std::vector<std::string>& titles)
    {
        WireBytes bytes;
        bytes.Str("Pilot Orrin Vale invites you to join the squad Night Lanterns.").Str("groupinvite").I32(5);
        // The row count includes the heading row, while the column count leaves out each row's
        // leading field. Two answers under one title are sent as 3 rows and 1 column, yet each
        // row, the heading included, holds two strings.
        bytes.I16(static_cast<int16_t>(rows.size() + 1)).I16(static_cast<int16_t>(titles.size())).Str("");
        for (const std::string& title : titles)
            bytes.Str(title);
        for (const auto& row : rows)
            for (const std::string& field : row)
                bytes.Str(field);
        return bytes.U8(1);
    }

    // The contacts dialog on its squad tab, with the squad led by Ann (the player leads) and two pilots.
    void OpenSquadPage(SquadManager& squad)
    {
        host->activeTab = L"Squad";
        ASSERT_TRUE(Load());
        // The second number is 5, which is Ann's id in the member list below and makes her the
        // leader.
        const std::vector<uint8_t> group = WireBytes().I32(12).I32(5).U8(1).U8(1);
        BufIn groupIn(group);
        // Nothing further is called on the message: constructing it both reads the bytes and
        // delivers them. The member messages in the loop work the same way.
        SCMgroup groupMessage(groupIn);
        for (const auto& [id, name] : {std::pair{5, "Ann"}, {7, "bob"}, {9, "Orrin Vale"}})
        {
            const std::vector<uint8_t> member = WireBytes().I32(id).Str(name);
            BufIn memberIn(member);
            SCMgroupmember memberMessage(memberIn);
        }
        irr::gui::IGUIElement* window = dialogs->GetTopLevelElementForGuiDialog(ContactsManager::kDialog);
        ASSERT_NE(window, nullptr);
        window->setRelativePosition(irr::core::position2di(20, 20));
        window->setVisible(true);
        // The tab control is sought by id 100 among all descendants, since it need not be a direct
        // child. Index 1 is the squad page; the team page further down is index 2.
        if (auto* tabs = dynamic_cast<qvgui::IQVGUITabControl*>(window->getElementFromId(100, true)))
            tabs->setActiveTab(1);
        ASSERT_NE(dialogs->findDialog(L"squadDialog"), nullptr);
        // The page is filled before the selection, because the row is then found by the text it
        // shows.
        squad.SquadDialogTargetChanged();
        SelectTableRowShowing(dialogs->findDialog(L"squadDialog"), "table_squad", L"bob");
        // The selection must come back as bob's member id from the wire, 7, and not as his row
        // number.
        ASSERT_EQ(squad.selectedMember(), 7);
    }

    // The contacts dialog shown on its team tab.
    void ShowTeamTab()
    {
        // Called after the team manager has filled a page; this function just places the dialog,
        // shows it and turns to the tab.
        irr::gui::IGUIElement* window = dialogs->GetTopLevelElementForGuiDialog(ContactsManager::kDialog);
        ASSERT_NE(window, nullptr);
        window->setRelativePosition(irr::core::position2di(20, 20));
        window->setVisible(true);
        if (auto* tabs = dynamic_cast<qvgui::IQVGUITabControl*>(window->getElementFromId(100, true)))
            tabs->setActiveTab(2);
        ASSERT_NE(dialogs->findDialog(L"teamDialog"), nullptr);
    }

    std::unique_ptr<PictureSocialHost> host;
};

TEST_F(SocialWindowsPicture, ATextPromptAtTheCursor)
{
    GenericEntryManager manager(Registry(), *host);
    ASSERT_TRUE(Load());
    manager.OpenEntry(L"Name your new team:", L"Star Wardens", nullptr, "", 1, 270);
    // The prompt is looked up by its name, asterisk included, and as instance 101.
    ASSERT_NE(dialogs->GetTopLevelElementForGuiDialog("GenericEntryDialog*", 101), nullptr);
    Expect("social_text_prompt");
}

TEST_F(SocialWindowsPicture, AListChoiceAsButtons)
{
    GenericListSelectionManager manager(Registry(), *host);
    ASSERT_TRUE(Load());
    // Two rows under a single title give the button form; the table test sends five rows under two
    // titles in the same format.
    const std::vector<uint8_t> list = ServerList({{"yes", "Yes"}, {"no", "No"}}, {"Answer"});
    BufIn in(list);
    // Reading and showing are separate steps: the message must be taken in completely before
    // ShowList has anything to build from.
    ASSERT_TRUE(manager.OnListSelection(in));
    manager.ShowList();
    Expect("social_list_buttons");
}

TEST_F(SocialWindowsPicture, AListChoiceAsATable)
{
    GenericListSelectionManager manager(Registry(), *host);
    ASSERT_TRUE(Load());
    const std::vector<uint8_t> list = ServerList({{"1", "Speed Demon", "12"},
                                                  {"2", "Seer", "30"},
                                                  {"3", "Gunner", "7"},
                                                  {"4", "Engineer", "45"},
                                                  {"5", "Ranger", "19"}},
                                                 {"Class", "Pilots"});
    BufIn in(list);
    ASSERT_TRUE(manager.OnListSelection(in));
    manager.ShowList();
    Expect("social_list_table");
}

TEST_F(SocialWindowsPicture, TheFriendsPageInTheContactsDialog)
{
    // Declared before the managers, so packets they send at any point of their life end up in the
    // capture.
    PacketCapture capture;
    FriendsManager friends(Registry(), *host);
    ContactsManager contacts(Registry(), *host);
    ASSERT_TRUE(Load());
    // After the leading byte and the count of 4, each friend is a name, an online byte and a
    // status text. The four cover both online states, each with and without a text. The count must
    // match the friends written, as nothing else marks the end.
    const std::vector<uint8_t> payload = WireBytes()
                                             .U8(1)
                                             .I32(4)
                                             .Str("Bob")
                                             .U8(1)
                                             .Str("")
                                             .Str("carol")
                                             .U8(0)
                                             .Str("Away")
                                             .Str("Mark")
                                             .U8(1)
                                             .Str("Mining in Kessel Reach")
                                             .Str("Dave")
                                             .U8(0)
                                             .Str("");
    BufIn in(payload);
    SCMfriends message(in);
    irr::gui::IGUIElement* window = dialogs->GetTopLevelElementForGuiDialog(ContactsManager::kDialog);
    ASSERT_NE(window, nullptr);
    window->setRelativePosition(irr::core::position2di(20, 20));
    window->setVisible(true);
    ASSERT_NE(dialogs->findDialog(L"friendsDialog"), nullptr);
    friends.FriendsDialogTargetChanged();
    // Carol is offline and has a status text, so the selected row shows both at once.
    SelectTableRowShowing(dialogs->findDialog(L"friendsDialog"), "table_friends", L"carol");
    Expect("social_friends_page");
}

TEST_F(SocialWindowsPicture, AFloatingItemTooltipBesideTheContactsDialog)
{
    qvgui::InstallHud();
    qvgui::GetHudHooks().findListedItem = &FindLancet;
    // Key 77 is the type id that FindLancet gives its item, which is how the tooltip gets from the
    // item to this description.
    ItemDescriptionCache::Get(77) = {"Energy Weapon", "A beam of charged ions that strips shields."};
    GameClock = 50000;
    PictureTooltipHost tooltipHost(*dialogs, gui->environment->getRootGUIElement());
    itemtooltip::ItemTooltipManager tooltips(Registry(), tooltipHost);
    ContactsManager contacts(Registry(), *host);
    ASSERT_TRUE(Load());
    irr::gui::IGUIElement* window = dialogs->GetTopLevelElementForGuiDialog(ContactsManager::kDialog);
    ASSERT_NE(window, nullptr);
    window->setRelativePosition(irr::core::position2di(20, 20));
    window->setVisible(true);

    // As an item window shows item information: beside its window, inside the screen.
    itemtooltip::FloatingItemTooltip* tooltip = tooltips.CreateTooltip(900, 500, false);
    // The directives have to be in place before PlaceAtCurrentSize, which picks the position from
    // them. This one offers places along the contacts window's edges, and the next weighs against
    // leaving the screen.
    tooltip->AddDirective(itemtooltip::AddEdgeRects(window, 4));
    tooltip->AddDirective(itemtooltip::AvoidNotWithin(), 1.0);
    tooltip->PlaceAtCurrentSize();
    // Shown without a fade, so the picture does not depend on how far an animation has come.
    tooltip->Show(itemtooltip::kFadeNone);
    // The item view rebuilds on the frames and the window follows its content.
    for (int frame = 0; frame < 6; ++frame)
        bound::NewFrame.emit();
    // Read after the frames, since the window may have changed size with its content. The two
    // checks state the placement rule itself, so they hold even if the stored picture is replaced.
    const irr::core::recti placed = tooltip->Window()->getAbsolutePosition();
    EXPECT_FALSE(placed.isRectCollided(window->getAbsolutePosition()));
    // The sizes are unsigned and the corners signed; the casts keep the comparison signed, so a
    // negative corner is not turned into a huge number.
    EXPECT_TRUE(placed.UpperLeftCorner.X >= 0 && placed.UpperLeftCorner.Y >= 0 &&
                placed.LowerRightCorner.X <= static_cast<irr::s32>(kWidth) &&
                placed.LowerRightCorner.Y <= static_cast<irr::s32>(kHeight));
    Expect("social_item_tooltip");
    tooltips.Release(tooltip);
    // The hook is cleared after the last frame and after the tooltip's release, since a rebuild
    // may still ask it for the item.
    qvgui::GetHudHooks().findListedItem = nullptr;
    ItemDescriptionCache::Clear();
    GameClock = 0;
}

TEST_F(SocialWindowsPicture, TheSquadPageInTheContactsDialog)
{
    PacketCapture capture;
    SquadManager squad(Registry(), *host);
    ContactsManager contacts(Registry(), *host);
    OpenSquadPage(squad);
    Expect("social_squad_page");
}

TEST_F(SocialWindowsPicture, TheSquadInstanceDifficultyPage)
{
    PacketCapture capture;
    SquadManager squad(Registry(), *host);
    ContactsManager contacts(Registry(), *host);
    OpenSquadPage(squad);
    // The difficulty page is opened before the slider is sought. The search goes by name through
    // the whole squad dialog, because the slider may sit several levels down.
    squad.SquadDialogDifficultyMenuClicked();
    // The player drags the slider to position 5 (difficulty 1.5).
    auto* slider = dynamic_cast<qvgui::QVGUISlider*>(FindNamed(dialogs->findDialog(L"squadDialog"),
                                                               "slider_squad_difficulty"));
    ASSERT_NE(slider, nullptr);
    slider->setValue(5, true);
    Expect("social_squad_difficulty");
}

// The contacts dialog on its team tab: the team's header and its members, online and offline.
TEST_F(SocialWindowsPicture, TheTeamPageInTheContactsDialog)
{
    // Numbers and dates are formatted under a fixed locale, so the picture does not vary with the
    // machine's settings.
    ScopedEnv locale("LC_ALL", "C");
    const CalendarClock previous = SetCalendarClock([] { return int64_t{1'800'000'000}; });
    TeamTab tab(Registry(), *host);
    TeamManager& team = tab.team;
    host->activeTab = L"Team";
    ASSERT_TRUE(Load());
    tab.JoinStarWardens(2);
    // The three members cover an online player, an offline one with -1 for the time last seen, and
    // an offline one with a real time.
    team.OnMemberStatus(4, "Berserk", 1, -1, 40, 1, "Berserker Class");
    team.OnMemberStatus(9, "Oberon", 5, -1, 12, 0, "No Class");
    // Three hours are 10,800 seconds, so Carl was last seen at 1,799,989,200 against the fixed
    // clock of 1,800,000,000. With the system clock his entry would change from run to run.
    team.OnMemberStatus(6, "Carl", 6, 1'800'000'000 - 3 * 3600, 8, 0, "Seer Class");
    team.OnTeamMembersShowOfflineChanged(L"true");
    team.OnClickMain();
    ShowTeamTab();
    auto* showOffline = dynamic_cast<qvgui::IQVGUICheckBox*>(FindNamed(dialogs->findDialog(L"teamDialog"),
                                                                       "check_team_show_offline"));
    ASSERT_NE(showOffline, nullptr);
    // The manager's filter was set by its handler above, and the check box is a separate widget
    // state, so it is ticked here to agree. The page is then filled once more with both in place.
    showOffline->setChecked(true);
    team.OnClickMain();
    Expect("social_team_page");
    SetCalendarClock(previous);
}

// The team's skills page: the header, the points to spend and every team skill, one of them chosen.
TEST_F(SocialWindowsPicture, TheTeamSkillsPageWithAChosenSkill)
{
    ScopedEnv locale("LC_ALL", "C");
    // The table must be filled before the skills page lists it and before the chosen skill's name
    // is read from it below.
    InitTeamSkillTable();
    TeamTab tab(Registry(), *host);
    TeamManager& team = tab.team;
    host->activeTab = L"Team";
    ASSERT_TRUE(Load());
    tab.JoinStarWardens(1);
    team.progressD = 3;
    // The levels repeat as 0, 1, 2, 3, so the page shows untrained and trained skills side by
    // side; the skill chosen below, index 2, has level 2.
    for (size_t index = 0; index < TeamManager::kTeamSkillCount; ++index)
        team.teamSkillLevels[index] = static_cast<int16_t>(index % 4);
    team.OnClickSkills();
    ShowTeamTab();
    // The name is taken from the table by index, so the row that is clicked and the index 2
    // expected afterwards stay tied together even if the skill is renamed.
    const std::wstring chosen = WidenBytes(TeamSkillTable[2].displayName);
    SelectTableRowShowing(dialogs->findDialog(L"teamDialog"), "table_team_skills", chosen.c_str());
    ASSERT_EQ(team.selectedSkill(), 2);
    Expect("social_team_skills");
}

// The join page of a player without a team: the recruiting teams, one asked to join and chosen.
TEST_F(SocialWindowsPicture, TheRecruitingTeamsWithAPendingRequestChosen)
{
    TeamTab tab(Registry(), *host);
    TeamManager& team = tab.team;
    host->activeTab = L"Team";
    ASSERT_TRUE(Load());
    // The leading 1 marks the team already asked to join. After it come the id, the name, the
    // lowest and highest level and the wanted classes; Drift Union leaves its class list empty.
    team.recruitTeams = {{0, 41, "Star Wardens", 10, 60, {1, 2, 6}},
                         {1, 42, "Night Lanterns", 25, 99, {7}},
                         {0, 43, "Drift Union", 1, 30, {}}};
    team.OnJoinTeam();
    ShowTeamTab();
    // The pending mark is part of the row's text, so the plain team name would not match.
    SelectTableRowShowing(dialogs->findDialog(L"teamDialog"), "table_team_recruitment_teams",
                          L"Night Lanterns[Pending Request]");
    Expect("social_team_recruiting_teams");
}

// The moderation window of a moderator who may ban: two players, Ann muted and selected.
TEST_F(SocialWindowsPicture, TheModerationWindow)
{
    PacketCapture capture;
    ModeratorManager moderator(Registry());
    ASSERT_TRUE(Load());
    // Both buttons are switched on before the window opens, so it appears with the full set of a
    // moderator's rights.
    moderator.SetBanButtonVisible(true);
    moderator.SetModButtonVisible(true);
    // Opening the window asks for the list; the server's answer fills it.
    irr::gui::IGUIElement* window = dialogs->GetTopLevelElementForGuiDialog(ModeratorManager::kDialog);
    ASSERT_NE(window, nullptr);
    window->setRelativePosition(irr::core::position2di(40, 40));
    window->setVisible(true);
    // Exactly one packet is expected: none would mean that showing the window asked for nothing,
    // two that it asked twice.
    ASSERT_EQ(capture.Packets().size(), 1u);
    // Records differ in length: bob's ends after the byte 0, while Ann's 1 is followed by a reason
    // and a number. A reader that took the two extra fields for both would run out of step.
    const std::vector<uint8_t> list = WireBytes().I32(2).Str("bob").U8(0).Str("Ann").U8(1).Str("spam").I32(600);
    BufIn in(list);
    SCMmoderatorplayerlist message(in);
    // Both names must have been read before a row is chosen by its text.
    ASSERT_EQ(moderator.playerNames().size(), 2u);
    SelectTableRowShowing(window, "table_loggedplayers", L"Ann");
    Expect("social_moderation");
}

// The team's recruitment dialog with its notice: levels and three wanted classes, Seer selected.
TEST_F(SocialWindowsPicture, TheTeamRecruitmentNotice)
{
    PacketCapture capture;
    TeamManager team(Registry(), *host);
    LogicManager logic;
    // The same arrangement as in TeamTab, but without the contacts dialog, which this window does
    // not need.
    logic.RegisterHandler(TeamManager::kName, &team);
    LogicManager* previousLogic = LogicManager::SetLogicManager(&logic);
    ASSERT_TRUE(Load());
    irr::gui::IGUIElement* window = dialogs->GetTopLevelElementForGuiDialog("teamRecruitmentDialog");
    ASSERT_NE(window, nullptr);
    window->setRelativePosition(irr::core::position2di(40, 40));
    team.OnMenuTeamControl(L"4");
    // After the first byte come the levels 10 and 60, then the number of classes and that many
    // class ids: 3, followed by 1, 2 and 6.
    const std::vector<uint8_t> state = WireBytes().U8(0).I32(10).I32(60).U32(3).I32(1).I32(2).I32(6);
    BufIn in(state);
    SCMTeamRecruitmentRecruitState message(in);
    // For this message the test calls Action as a separate step after the constructor has read the
    // bytes.
    message.Action();
    team.OnTeamRecruitmentClassSelect(L"2");
    // Filled again after the selection, so the class list in the picture reflects the chosen
    // entry.
    team.FillRecruitClasses();
    Expect("social_team_recruitment");
    // The local logic manager is still alive at this point; it is destroyed when the test returns
    // and must no longer be current by then.
    LogicManager::SetLogicManager(previousLogic);
}

TEST_F(SocialWindowsPicture, TheBottomBarPacked)
{
    BottomBarManager manager(Registry(), *host);
    ASSERT_TRUE(Load());
    // The greeting comes before the lookup, because the host creates a missing bar only when the
    // manager asks it to build one.
    manager.OnHello();
    irr::gui::IGUIElement* bar = dialogs->GetTopLevelElementForGuiDialog("bottomBar");
    ASSERT_NE(bar, nullptr);
    // The bar is given its size, 800 by 40, and made visible before the manager's frame, as
    // packing works from the bar's rectangle and from its children's sizes and visibility.
    bar->setRelativePosition(irr::core::recti(0, 520, 800, 560));
    bar->setVisible(true);
    manager.BottomBarManagerNewFrame();
    Expect("social_bottom_bar");
}

} // namespace
