// The character windows as the client builds them from the dialog list, each driven by its real manager the
// way the server's messages and the tutorial drive it: against their stored pictures.
#include "core/config.h"
#include "core/process_values.h"
#include "core/task_pool.h"
#include "gui/text/string_table.h"
#include "gui/toolkit/qvgui_factory.h"
#include "game/game_status.h"
#include "logic/character/agent_manager.h"
#include "logic/character/black_box_manager.h"
#include "logic/character/char_manager.h"
#include "logic/character/content_guide_manager.h"
#include "logic/character/lockout_manager.h"
#include "hud/hud_install.h"
#include "logic/character/missions_manager.h"
#include "logic/character/mission_context_manager.h"
#include "logic/character/mission_tracker_manager.h"
#include "logic/character/notifications_manager.h"
#include "logic/character/special_indicator_manager.h"
#include "logic/character/story_box_manager.h"
#include "logic/character/tutorial_manager.h"
#include "model/items/skill_sets.h"
#include "services/account_information.h"
#include "services/calendar_clock.h"
#include "services/game_values.h"
#include "services/logic_manager.h"

#include "gui/gui_events.h"
#include "support/fake_character_host.h"
#include "support/platform_doubles.h"
#include "support/scoped_task_manager.h"
#include "support/temp_folder.h"
#include "widget_picture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <type_traits>
#include <string>

namespace
{

// Drives the character window managers in a real 800 x 480 picture window and compares what is
// drawn with a stored picture. The fixture template opens the device, fills the fake host,
// constructs one manager on the environment's binding registry and then loads the dialog list. A
// test checks that the fixture is ready, feeds the manager its data by direct calls and ends by
// comparing a frame. Part of the input lives in process-wide values such as the game clock, the
// skill sets and the player's figures, so these are set before the step that reads them. Further
// managers are built by a test on the fixture's registry and host.
constexpr irr::u32 kWidth = 800;
constexpr irr::u32 kHeight = 480;

// The picture window with the dialog list loaded after the manager, the client's bold font in the skin's
// slot 9 (the notification box's title and count-down) and the login dialog hidden.
template <class Manager> class CharacterPicture
{
public:
    // Builds in order of dependence: device, environment, strings, dialog factory, host, manager,
    // dialogs. If no device opens, it returns with the other pointers null and loaded_ false, so
    // Ready() fails and the test stops before it touches them.
    CharacterPicture() : device_(OpenPictureWindow(kWidth, kHeight))
    {
        if (device_ == nullptr)
            return;
        gui_ = std::make_unique<PictureGui>(device_);
        UseBuiltInIcons(*gui_, device_);
        // The font belongs to the device's own GUI environment and is handed to the picture
        // environment's skin. The slot is given as a number, hence the cast.
        gui_->environment->getSkin()->setFont(device_->getGUIEnvironment()->getFont("UI/Fonts/default.png"),
                                              static_cast<irr::gui::EGUI_DEFAULT_FONT>(9));
        strings_ = LoadDataStringTable(device_);
        dialogs_ = std::make_unique<qvgui::QVGUIFactory>(*gui_->environment, "UI/XML/root.xml");
        // The lambda reads strings_ through this whenever the factory asks. The host's look-up
        // below goes through the factory in turn, so managers and dialogs draw on one string
        // table.
        dialogs_->setStringTableSource([this] { return strings_; });
        host.dialogs = dialogs_.get();
        host.strings = [this](const char* id) { return std::wstring(dialogs_->GetString(id).c_str()); };
        host.gui = gui_->environment;
        // The settings document lies in the temporary folder, so the test stays apart from a
        // user's own settings. The window rectangle is set after Load, so that it is the drawn
        // size, 800 x 480, that stands.
        config_.OpenDocument(folder_.File("UserConfig.xml"));
        config_.Load();
        config_.SetWindowRect(0, 0, static_cast<int32_t>(kWidth), static_cast<int32_t>(kHeight));
        host.config = &config_;
        // Managers come with two constructor shapes. The branch not taken is discarded at compile
        // time, so a manager that takes the registry alone still compiles. The host's pointers are
        // filled in above this line, because a constructor may already use them.
        if constexpr (std::is_constructible_v<Manager, qvgui::BindingRegistry&, FakeCharacterHost&>)
            manager = std::make_unique<Manager>(gui_->environment->getBindingRegistry(), host);
        else
            manager = std::make_unique<Manager>(gui_->environment->getBindingRegistry());
        // Loaded once the manager exists, so its work on the registry is done before the dialogs
        // are built. The login dialog is used without a null check, so the dialog list must
        // contain connectionDialog.
        loaded_ = dialogs_->loadRoot();
        if (loaded_)
            Dialog("connectionDialog")->setVisible(false);
    }
    // Takes things down in reverse order of use: the manager before the registry's environment,
    // the factory before the environment it refers to and the strings it hands out, the device
    // last. This has to be spelled out: manager is declared ahead of the private members, so
    // default destruction would free it after gui_ and dialogs_. The null checks cover a
    // constructor that returned early.
    ~CharacterPicture()
    {
        manager.reset();
        dialogs_.reset();
        gui_.reset();
        if (strings_ != nullptr)
            strings_->drop();
        if (device_ != nullptr)
            ClosePictureWindow(device_);
    }
    // The string lambdas capture this and the host holds the address of config_. A copy would keep
    // pointing into the first object, and both would close the same device.
    CharacterPicture(const CharacterPicture&) = delete;
    CharacterPicture& operator=(const CharacterPicture&) = delete;

    // Tests assert this before anything else, because the other methods use dialogs_ and gui_
    // without checking them.
    bool Ready() const { return device_ != nullptr && strings_ != nullptr && loaded_; }
    irr::gui::IGUIElement* Dialog(const char* name) { return dialogs_->GetTopLevelElementForGuiDialog(name); }
    // A dialog listed inside another (a page of a window).
    irr::gui::IGUIElement* Page(const char* name) { return dialogs_->findDialog(irr::core::stringw(name)); }
    qvgui::BindingRegistry& Registry() { return gui_->environment->getBindingRegistry(); }
    void Open(const wchar_t* dialog) { dialogs_->CreateGuiDialog(dialog); }
    // Draws a frame without comparing it, for tests whose next step needs widgets that are already
    // laid out.
    void Draw() { gui_->draw(device_->getVideoDriver(), kWidth, kHeight); }
    // Draws twice and compares the second frame, since the first one may still be laying the
    // widgets out.
    void Expect(const char* reference)
    {
        irr::video::IVideoDriver* driver = device_->getVideoDriver();
        gui_->draw(driver, kWidth, kHeight);
        ExpectMatchesReference(driver, gui_->draw(driver, kWidth, kHeight), reference);
    }

    // Public so that a test can change what the manager is told, such as being docked. It is
    // declared before the manager that may hold a reference to it.
    FakeCharacterHost host;
    std::unique_ptr<Manager> manager;

private:
    // A plain pointer, closed by the destructor after everything built on the device is gone.
    irr::IrrlichtDevice* device_;
    std::unique_ptr<PictureGui> gui_;
    // Reference counted: the destructor drops the fixture's reference once the factory can no
    // longer ask for the table.
    qvgui::StringTable* strings_ = nullptr;
    std::unique_ptr<qvgui::QVGUIFactory> dialogs_;
    TempFolder folder_;
    // A fixed desktop and an in-memory credential store stand in for those of the machine. Both
    // must stay declared above config_, whose initializer takes their addresses; that order also
    // keeps them alive until config_ is destroyed.
    FixedDesktop desktop_{platform::ScreenRect{0, 0, 1920, 1040}};
    MemoryCredentialStore credentials_;
    Config config_{ConfigPlatform{&desktop_, &credentials_, std::chrono::milliseconds(0)}};
    bool loaded_ = false;
};

} // namespace

TEST(CharacterWindowsPicture, TheNotificationGridWithTheBoxOfAClickedCountDown)
{
    CharacterPicture<NotificationsManager> picture;
    ASSERT_TRUE(picture.Ready());
    // Fixed before the notifications are added, so that times reckoned from the clock come out the
    // same from run to run.
    GameClock = 1'000'000;
    picture.manager->OnLogicEvent(kLogicEventGuiCreated);
    picture.manager->AddNotification(L"Invasion at Kessel Reach", L"Raiders gather near the gate.", 6, 0);
    picture.manager->AddNotification(L"Daily reward", L"Your daily reward waits at any station.", 12, 0);
    picture.manager->AddNotification(L"Palace vote", L"The palace vote closes soon: 100% of the seats are open.",
                                     3, 5'400'000);
    // Called directly in place of the click, with the title and text of the third notification.
    // The text holds a plain "100%", so the picture also shows how a per cent sign comes through.
    picture.manager->ShowMessageBox(L"Palace vote", L"The palace vote closes soon: 100% of the seats are open.",
                                    true, 2);
    // No game loop runs here, so the manager's frame step is called by hand before the picture is
    // taken.
    picture.manager->NotificationsManagerNewFrame();
    picture.Expect("notifications_grid_and_box");
}

TEST(CharacterWindowsPicture, TheTutorialHintWithTheBotSmiling)
{
    CharacterPicture<TutorialManager> picture;
    ASSERT_TRUE(picture.Ready());
    picture.manager->ShowHint(L"Press W to thrust forward and S to brake. Steer with A and D.", "smile");
    picture.Expect("tutorial_hint_window");
}

// The four lines differ in length and the third is the longest, so the window's size depends on
// both the line count and the widest line.
TEST(CharacterWindowsPicture, TheBlackBoxSizedToItsText)
{
    CharacterPicture<BlackBoxManager> picture;
    ASSERT_TRUE(picture.Ready());
    picture.manager->ShowText("Flight recorder 7 of the Karst Wanderer\n"
                              "Day 3: the drive coils hum at 100% and the hull holds.\n"
                              "Day 4: a signal from the dark side of the moon. We go to look.\n"
                              "Day 5: nothing more was written.");
    picture.Expect("black_box_window");
}

// Three pages are needed for a middle one: the box starts on pages[0] and one step forward brings
// it to pages[1], with a page left on either side.
TEST(CharacterWindowsPicture, TheStoryBoxOnItsMiddlePage)
{
    CharacterPicture<StoryBoxManager> picture;
    ASSERT_TRUE(picture.Ready());
    picture.manager->pages = {"The first page.",
                              "Long ago the gates between the stars opened for the first time, and the traders "
                              "were the first to pass. Their routes became the roads of the galaxy.",
                              "The last page."};
    picture.manager->ShowText(picture.manager->pages[0]);
    picture.manager->NextStoryBox();
    picture.manager->SetNextButtonVisible(true);
    picture.Expect("story_box_window");
}

// The arrow's place is worked out from the window size: 800 - 64 = 736 across and 480 - 64 = 416
// down. A change to kWidth or kHeight moves it and needs a new stored picture.
TEST(CharacterWindowsPicture, TheMissionIndicatorPointsDownFromTheWindowCorner)
{
    CharacterPicture<SpecialIndicatorManager> picture;
    ASSERT_TRUE(picture.Ready());
    GameClock = 2'000'000; // the start of a swing: the arrow at its place
    // (-1, -1): 64 pixels in from the lower-right corner of the 800 x 480 window.
    picture.manager->ShowIndicator(-1, -1, L"UI/Images/Misc/missionindicator.png", "");
    picture.Expect("special_mission_indicator");
}

TEST(CharacterWindowsPicture, TheCharacterSheetOnItsAvatarPage)
{
    // The skill sets are shared by the whole process, so a copy is kept and put back at the end
    // for the tests that follow.
    const std::map<std::string, SkillSet> savedSets = SkillSets;
    SkillSet set;
    // The lists below run in parallel and are indexed by skill, so each needs exactly count
    // entries.
    set.count = 4;
    set.names = {"Piloting", "Lasers", "Shields", "Trade"};
    set.descriptions = {"Steers your ship.", "Aims and fires laser weapons.", "Keeps your shields up.",
                        "Better prices at every station."};
    set.maxLevels = {10, 10, 10, 10};
    set.requiredSkills = {-1, -1, -1, -1};
    SkillSets[kDefaultSkillSetName] = set;
    // Pairs of skill index and level: Piloting is at 5 of 10, Lasers at 3 and Trade at 1. Shields,
    // index 2, has no entry, which covers a skill without a stored level.
    skillLevels = {{0, 5}, {1, 3}, {3, 1}};
    PlayerCharacterName = "Vela Orn";
    PlayerCharacterLevel = 12.7;
    PlayerKillCount = 1532;
    Account.spacePoints = 420;
    PlayerDeathDebt = 1.5;
    PlayerSkillPoints = 7;
    {
        // The inner block destroys the manager and its dialogs before the shared values they were
        // built from are reset below.
        CharacterPicture<CharManager> picture;
        ASSERT_TRUE(picture.Ready());
        picture.manager->RefreshAll();
        using managers::OwnershipSlot;
        // The slots are written straight into the manager, and SetOwnershipSlots then brings the
        // page in line with them.
        picture.manager->ownershipSlots = {OwnershipSlot{4, 1}, OwnershipSlot{2, 0}, OwnershipSlot{3, 1},
                                           OwnershipSlot{5, 2}, OwnershipSlot{1, 1}, OwnershipSlot{0, 0},
                                           OwnershipSlot{8, 3}};
        picture.manager->SetOwnershipSlots();
        picture.manager->SetSkillPointDebt(-5);
        picture.manager->ResetToAvatarTab();
        irr::gui::IGUIElement* sheet = picture.Dialog(CharManager::kDialog);
        ASSERT_NE(sheet, nullptr);
        // This test shows the sheet itself. The class skill and missions tests reach their pages
        // through ForceClassSkillTab and ToggleMissions and make no such call.
        sheet->setVisible(true);
        sheet->setRelativePosition(irr::core::position2di(120, 15));
        picture.Expect("character_sheet_avatar");
    }
    skillLevels.clear();
    PlayerDeathDebt = 0;
    SkillSets = savedSets;
}

TEST(CharacterWindowsPicture, TheClassSkillTreeOfAPlayerWithFocusClassAndAnAdvancedSkill)
{
    const std::map<std::string, std::string> names = {{"174", "Combat Zen"}, {"178", "Zerker Zen"}};
    const std::map<std::string, SkillSet> savedSets = SkillSets;
    SkillSet set;
    // Gives the indices 0 to 185, enough to hold the highest skill named in this test, 178.
    set.count = 186;
    for (int32_t skill = 0; skill < set.count; ++skill)
    {
        // The names are keyed by the index as text. Only 174 and 178 are found, and they get their
        // own name and a maximum of 50; skill 27, for example, becomes "Skill 27" with a maximum
        // of 3.
        const auto named = names.find(std::to_string(skill));
        set.names.push_back(named != names.end() ? named->second : "Skill " + std::to_string(skill));
        set.descriptions.push_back("What skill " + std::to_string(skill) + " does.");
        set.maxLevels.push_back(named != names.end() ? 50 : 3);
        set.requiredSkills.push_back(-1);
    }
    SkillSets[kDefaultSkillSetName] = set;
    // Mixes the states a skill can be in: 27 and 107 are full at 3 of 3, 100, 106 and 164 are
    // partly raised, and 174 stands at 3 of 50. The other skills, 178 among them, have no entry.
    skillLevels = {{27, 3}, {100, 2}, {107, 3}, {106, 1}, {164, 1}, {174, 3}};
    ClassSkillPoints = 1;
    NextClassSkillLevel = 0;
    {
        CharacterPicture<CharManager> picture;
        ASSERT_TRUE(picture.Ready());
        irr::gui::IGUIElement* sheet = picture.Dialog(CharManager::kDialog);
        ASSERT_NE(sheet, nullptr);
        picture.manager->ResetToAvatarTab(); // as at login
        picture.manager->ForceClassSkillTab(); // builds the page, which refreshes itself
        // Checked after the tab is forced, because that call is what builds the page.
        ASSERT_NE(picture.Dialog("classSkillsDialog"), nullptr);
        sheet->setRelativePosition(irr::core::position2di(120, 15));
        picture.Expect("character_class_skill_tree");
    }
    skillLevels.clear();
    ClassSkillPoints = 0;
    SkillSets = savedSets;
}

TEST(CharacterWindowsPicture, TheMissionsPageWithAChosenMissionAndItsGiver)
{
    CharacterPicture<CharManager> picture;
    ASSERT_TRUE(picture.Ready());
    // Works on the same registry and host as the sheet's manager. Being declared after the
    // picture, it is destroyed first, while the registry still exists.
    MissionsManager missions(picture.Registry(), picture.host);
    // Makes a list entry with no more than a name as text; the long texts arrive later with the
    // details.
    const auto listed = [](int16_t id, uint8_t status, const char* name, int16_t type, uint8_t flags)
    {
        MissionInfo mission;
        mission.id = id;
        mission.status = status;
        mission.type = type;
        mission.flags = flags;
        mission.texts[kMissionName] = name;
        return mission;
    };
    // The map key repeats the mission's own id, and the two must agree. The entries cover
    // complete, in progress and available, and the fourth is in progress but flagged inactive.
    missions.SetMissionList({{1, listed(1, kMissionComplete, "First Flight", 0, 0)},
                             {2, listed(2, kMissionInProgress, "Ore for Kessel", 2, 0)},
                             {3, listed(3, kMissionAvailable, "Pirate Nest", 4, 0)},
                             {4, listed(4, kMissionInProgress, "Lost Beacon", 1, kMissionFlagInactive)}});
    picture.manager->ResetToAvatarTab();
    picture.manager->ToggleMissions(); // builds the missions page, which fills itself
    ASSERT_NE(picture.Dialog(MissionsManager::kDialog), nullptr);
    missions.OnMissionViewerTableSelect(L"2"); // as the table's click: the caption
    missions.SelectMission(2);                  // and the row's mark
    missions.Update();
    // A second, fuller record for the chosen mission. It carries id 2 again, so that it belongs to
    // the selected row.
    MissionInfo details = listed(2, kMissionInProgress, "Ore for Kessel", 2, 0);
    details.giverPortrait = 5;
    details.texts[kMissionSummary] = "Bring 20 ore to the Kessel station.";
    // The %rewards marker is passed on as it stands; the test replaces nothing in it.
    details.texts[kMissionDescription] = "The smelters stand still. Mine ore in the belt and bring it to us.%rewards";
    details.texts[kMissionObjectives] = "Ore delivered: 12 of 20";
    missions.SetMissionDetails(details);
    irr::gui::IGUIElement* sheet = picture.Dialog(CharManager::kDialog);
    ASSERT_NE(sheet, nullptr);
    sheet->setRelativePosition(irr::core::position2di(120, 15));
    picture.Expect("character_missions_page");
}

// A right click on the missions table opens the menu at the pointer for the chosen, active mission.
TEST(CharacterWindowsPicture, TheMissionMenuOverAnActiveMission)
{
    CharacterPicture<CharManager> picture;
    ASSERT_TRUE(picture.Ready());
    MissionsManager missions(picture.Registry(), picture.host);
    MissionContextManager menu(picture.Registry(), picture.host);
    MissionInfo mission;
    mission.id = 2;
    mission.status = kMissionInProgress;
    mission.type = 2;
    mission.texts[kMissionName] = "Ore for Kessel";
    // The list gets a copy that holds only the name. The portrait and summary added to mission
    // further down reach the manager through SetMissionDetails alone.
    missions.SetMissionList({{2, mission}});
    picture.manager->ResetToAvatarTab();
    picture.manager->ToggleMissions();
    missions.OnMissionViewerTableSelect(L"2");
    missions.SelectMission(2);
    missions.Update();
    mission.giverPortrait = 5;
    mission.texts[kMissionSummary] = "Bring 20 ore to the Kessel station.";
    missions.SetMissionDetails(mission);
    irr::gui::IGUIElement* sheet = picture.Dialog(CharManager::kDialog);
    ASSERT_NE(sheet, nullptr);
    sheet->setRelativePosition(irr::core::position2di(120, 15));
    // One frame lays the sheet out at its new position before the pointer is moved over it.
    picture.Draw();
    // Puts the pointer where the menu is to open. With the sheet at (120, 15), this is 210 pixels
    // across and 135 down inside it.
    picture.host.gui->postEventFromUser(MouseEvent(irr::EMIE_MOUSE_MOVED, 330, 150));
    LogicManager logic;
    // The missions manager and the menu are not connected directly: the menu is registered under
    // its name with a logic manager, which is made the current one before the right click.
    logic.RegisterHandler(MissionContextManager::kName, &menu);
    LogicManager* previousLogic = LogicManager::SetLogicManager(&logic);
    missions.OnMissionViewerTableSelectRButtonDown(L"2");
    picture.Expect("character_mission_menu");
    // Must happen before the function ends, because logic is a local and the global pointer would
    // otherwise outlive it.
    LogicManager::SetLogicManager(previousLogic);
}

// The tracker's grid is a HUD composite: its builder comes with the HUD, and it builds its buttons through the
// main-thread queue, as in the client.
TEST(CharacterWindowsPicture, TheTrackerWithAnExpandedAndACompletedMission)
{
    // Comes before the fixture, whose constructor loads the dialogs and needs the HUD's builders
    // by then.
    qvgui::InstallHud();
    GenericTaskManager pool(0);
    // The queue is made current before the fixture exists and is destroyed after it, so tasks
    // posted while building or drawing have somewhere to go.
    ScopedActiveTaskManager activePool(pool);
    CharacterPicture<MissionsManager> picture;
    ASSERT_TRUE(picture.Ready());
    MissionTrackerManager tracker(picture.Registry(), picture.host, nullptr);
    MissionInfo ore;
    ore.id = 2;
    ore.status = kMissionInProgress;
    ore.texts[kMissionName] = "Ore for Kessel";
    ore.texts[kMissionSummary] = "Bring 20 ore to the Kessel station.";
    // Only this mission has objectives; the completed one below has a name and a summary, so the
    // two entries differ in content as well as in status.
    ore.texts[kMissionObjectives] = "Ore delivered: 12 of 20";
    MissionInfo nest;
    nest.id = 3;
    nest.status = kMissionComplete;
    nest.texts[kMissionName] = "Pirate Nest";
    nest.texts[kMissionSummary] = "Destroy the pirate outpost.";
    tracker.TrackMission(ore);
    tracker.TrackMission(nest);
    tracker.UpdateMissionTracker(); // the frame step shows the panel with its two entries
    irr::gui::IGUIElement* panel = picture.Dialog(MissionTrackerManager::kDialog);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isVisible());
    panel->setRelativePosition(irr::core::position2di(264, 40));
    // The first frame posts the grid's first build, the count's rebuild is posted already: both run before
    // the next.
    picture.Draw();
    // Nothing else empties the queue in a test. Without this call the posted builds would not run
    // and the grid would lack its buttons.
    pool.RunMainThreadTasks(GenericTaskManager::kMaxMainThreadTasksPerTurn);
    // A rebuilt button takes its tag's entry with it; the tracker's next frame registers its entries again.
    tracker.UpdateMissionTracker();
    picture.Draw();
    picture.Expect("mission_tracker");
}

TEST(CharacterWindowsPicture, TheMissionGiverOfferingAMissionAtAStation)
{
    CharacterPicture<AgentManager> picture;
    ASSERT_TRUE(picture.Ready());
    // Set before the mission is shown, so that the manager finds the player at a station when it
    // opens the window.
    picture.host.docked = true;
    MissionInfo offer;
    offer.id = 7;
    offer.status = kMissionAvailable;
    offer.giverPortrait = 2;
    offer.texts[kMissionName] = "Pirate Nest";
    offer.texts[kMissionGiverName] = "Ona Vell";
    offer.texts[kMissionSummary] = "Destroy the pirate outpost near the Kessel belt.";
    offer.texts[kMissionDescription] =
        "Raiders have built a nest in the belt and our haulers pay for it every day. Clear them out.%rewards";
    picture.manager->ShowMission(offer);
    picture.Expect("mission_giver_window");
}

TEST(CharacterWindowsPicture, TheLockoutsWithTheirCountdowns)
{
    // Stops the calendar at one moment, the same value that stamps the entries below. No time has
    // passed since they were stamped, so the countdowns do not depend on when the test runs.
    const CalendarClock previous = SetCalendarClock([] { return int64_t{1'800'000'000}; });
    {
        // Scoped so that the window is gone before the previous clock is put back.
        CharacterPicture<LockoutManager> picture;
        ASSERT_TRUE(picture.Ready());
        picture.manager->dailyReset = {5400, 1'800'000'000};
        // Three days and two hours, 266400 seconds; the daily reset above is 5400 seconds, an hour
        // and a half.
        picture.manager->weeklyReset = {3 * 86400 + 7200, 1'800'000'000};
        // The times left are one hour, one day and 30 seconds below zero, the last covering a
        // lockout that has already run out.
        picture.manager->lockouts = {{"Pirate Nest", 3600, 1'800'000'000, false},
                                     {"Kessel Reach", 86400, 1'800'000'000, true},
                                     {"Ore for Kessel", -30, 1'800'000'000, false}};
        picture.Open(L"lockoutDialog"); // asks for the list and shows what it holds
        ASSERT_NE(picture.Dialog("lockoutDialog"), nullptr);
        picture.Expect("lockouts_window");
    }
    SetCalendarClock(previous);
}

TEST(CharacterWindowsPicture, TheGuidesWithATwoPictureGuideChosen)
{
    CharacterPicture<ContentGuideManager> picture;
    ASSERT_TRUE(picture.Ready());
    ContentGuide mining;
    mining.title = "Mining the belts";
    mining.text = "Fit a mining laser and a scoop, then fly to an asteroid belt.";
    mining.minLevel = 1;
    mining.maxLevel = 10;
    mining.image = "Guides/mining.png";
    // Starts as a copy, and the fields set on the first guide are all replaced below. The second
    // picture and the wiki page are set on this guide alone.
    ContentGuide raids = mining;
    raids.title = "Raiding pirate nests";
    raids.text = "Pirate nests hide behind the belts of the outer systems. Bring friends: the nest's guns hit "
                 "hard, and its drones come back until the nest falls.";
    raids.minLevel = 20;
    raids.maxLevel = 45;
    raids.image = "Guides/raids.png";
    raids.secondImage = "Guides/trade.png";
    raids.wikiPage = "Pirate nests";
    picture.manager->SetGuides({{0, mining}, {1, raids}});
    picture.Dialog("contentGuideDialog")->setVisible(true);
    // The row is chosen by the guide's title, once the dialog is visible and the table has been
    // filled.
    SelectTableRowShowing(picture.Dialog("contentGuideDialog"), "table_guides", L"Raiding pirate nests", 1);
    picture.Expect("content_guides_window");
}

