/*
 * Drives the content guide manager with a fake clock, captured packets and recorded window values,
 * and checks when it asks for the guide list, when the button blinks, what a chosen guide shows,
 * which picture names are taken and which wiki address is opened. The fixture swaps process-wide
 * state (logic manager, calendar clock, login state, feature bits, progress counters) and puts it
 * back in its destructor. Tests feed lists through SetGuides, move time with Frame and press
 * window slots through the driver. They then read the outcome from Requests, the value recorder
 * and the table probe.
 */
#include "logic/character/content_guide_manager.h"

#include "game/game_status.h"
#include "game/player_experience.h"
#include "net/server_globals.h"
#include "services/calendar_clock.h"
#include "services/game_state.h"
#include "support/log_capture.h"
#include "support/packet_capture.h"
#include "support/platform_doubles.h"
#include "support/window_manager_harness.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;

namespace
{

// TestClock is installed as a plain function, so the time it returns has to live outside the
// fixture. The fixture's constructor sets it again, because tests move it.
int64_t now = 0;
int64_t TestClock()
{
    return now;
}

// Keeps the guide table's rows as "data|title|running number" texts, with a "*" on the selected row.
struct TableProbe : qvgui::SlotHolder
{
    // Each emission replaces the remembered rows, so a test sees only the latest table. The key
    // comes from the row's user data, the title from cell 1 and the running number from the sort
    // value of cell 0, giving for example "0|Mining|0*".
    void OnRows(qvgui::QVGUITable::RowList& rows)
    {
        last.clear();
        for (const auto& row : rows)
            last.push_back(std::wstring(row.userData.c_str()) + L"|" + row.cells[1].text.c_str() + L"|" +
                           std::to_wstring(row.cells[0].sortValue) + (row.selected ? L"*" : L""));
    }
    std::vector<std::wstring> last;
};

// The text carries a "%s" on purpose: the expected values hold it unchanged, so a guide text that
// was run through a format call would fail the comparison. A level of -1 stands for no limit
// given.
ContentGuide Guide(const std::string& title, int16_t minLevel = -1, int16_t maxLevel = -1, std::string image = {},
                   std::string secondImage = {}, std::string wikiPage = {})
{
    ContentGuide guide;
    guide.title = title;
    guide.text = title + " %s text";
    guide.minLevel = minLevel;
    guide.maxLevel = maxLevel;
    guide.image = std::move(image);
    guide.secondImage = std::move(secondImage);
    guide.wikiPage = std::move(wikiPage);
    return guide;
}

class ContentGuideTest : public testing::Test
{
protected:
    // Members are initialised in the order they are declared: logic exists before its address is
    // handed out, and the old globals are saved before the body changes them. The manager is built
    // after the logic manager and the clock have been swapped.
    ContentGuideTest()
        : previousLogic(LogicManager::SetLogicManager(&logic)), previousClock(SetCalendarClock(&TestClock)),
          savedLogin(LoginState.load()), savedFeatures(ServerFeaturesHigh.load()),
          savedSkillPoints(PlayerSkillPoints), savedExperience(PlayerExperienceToGo)
    {
        now = 1'800'000'000;
        LoginState = kLoginStateInGame;
        logic.RegisterHandler(ContentGuideManager::kName, &manager);
        // The registry hands out signals under a common base type. The cast gives null both for an
        // unknown name and for a signal with another argument type, so the check below covers
        // either.
        auto* rows = dynamic_cast<sigslot::signal1<qvgui::QVGUITable::RowList&>*>(
            registry.FindSignal({ContentGuideManager::kName, std::string(ContentGuideManager::kTableValue)}));
        // A fatal ASSERT returns from the function and cannot be used in a constructor, hence a
        // plain expectation followed by a null test.
        EXPECT_NE(rows, nullptr);
        if (rows != nullptr)
            rows->connect(&table, &TableProbe::OnRows);
    }
    // The body runs before the members are destroyed, so the previous logic manager is back in
    // place while the fixture's own one still exists.
    ~ContentGuideTest() override
    {
        PlayerExperienceToGo = savedExperience;
        PlayerSkillPoints = savedSkillPoints;
        ServerFeaturesHigh = savedFeatures;
        LoginState = savedLogin;
        SetCalendarClock(previousClock);
        LogicManager::SetLogicManager(previousLogic);
    }

    // The number of guide requests sent since the last call.
    size_t Requests()
    {
        const auto packets = capture.Packets();
        size_t requests = 0;
        // Starts at the first packet not looked at yet. The byte at index 2 tells the message
        // type; other messages are passed over uncounted, but are used up all the same.
        for (size_t at = taken; at < packets.size(); ++at)
            requests += packets[at][2] == 164 ? 1 : 0;
        taken = packets.size();
        return requests;
    }
    // One frame after the clock moved on by that many seconds.
    void Frame(int64_t seconds = 0)
    {
        // The clock moves before the manager runs, so Frame(61) is one call that sees 61 seconds
        // gone by, and Frame() is a further call within the same second.
        now += seconds;
        manager.RequestGuides();
    }

    LogicManager logic;
    LogicManager* previousLogic;
    CalendarClock previousClock;
    int32_t savedLogin;
    uint32_t savedFeatures;
    int32_t savedSkillPoints;
    int32_t savedExperience;
    PacketCapture capture;
    size_t taken = 0;
    // The manager, the recorder and the driver are built from this registry, so it has to be
    // declared before them; it is then also destroyed after them.
    qvgui::BindingRegistry registry;
    ContentGuideManager manager{registry};
    RecordingHolder values{registry, ContentGuideManager::kName, ContentGuideManager::Window().ValueNames()};
    SlotDriver driver{registry, manager};
    TableProbe table;
};

TEST_F(ContentGuideTest, TheListIsAskedForEveryMinuteUntilItComesThenOnProgressAndEveryTwentyMinutes)
{
    EXPECT_TRUE(values.Unbound().empty());
    LoginState = kLoginStateCharacterList;
    Frame();
    EXPECT_EQ(Requests(), 0u); // only in the game
    LoginState = kLoginStateInGame;
    Frame();
    EXPECT_EQ(Requests(), 1u);
    // The limit is exclusive: at exactly 60 seconds nothing is sent, and one second more brings
    // the request.
    Frame(60);
    EXPECT_EQ(Requests(), 0u);
    Frame(1);
    EXPECT_EQ(Requests(), 1u);

    // Once a list has arrived the minute no longer causes a request by itself; it only sets the
    // shortest gap between requests caused by progress.
    manager.SetGuides({{0, Guide("Mining")}});
    Frame(61); // the remembered progress starts unknown: one request for it
    EXPECT_EQ(Requests(), 1u);
    // The change comes 30 seconds after the last request and is held back, not lost: the frame at
    // 30 + 31 = 61 seconds sends the request for it.
    PlayerSkillPoints += 1;
    Frame(30);
    EXPECT_EQ(Requests(), 0u); // not within a minute of the last
    Frame(31);
    EXPECT_EQ(Requests(), 1u);
    Frame(61);
    EXPECT_EQ(Requests(), 0u); // no progress since
    // Experience counts as progress just as skill points do. The last request lies 61 + 1 = 62
    // seconds back by the next frame, so it goes out at once.
    PlayerExperienceToGo -= 100;
    Frame(1);
    EXPECT_EQ(Requests(), 1u);
    // The long wait is exclusive as well: 1200 seconds are not enough, 1201 are.
    Frame(1200);
    EXPECT_EQ(Requests(), 0u);
    Frame(1);
    EXPECT_EQ(Requests(), 1u); // twenty minutes after the last

    // Showing the window asks at once, whatever the schedule; after a return to the login screen the next
    // frame in the game asks again.
    EXPECT_TRUE(driver.Fire("ContentGuideRevealed"));
    EXPECT_EQ(Requests(), 1u);
    manager.ResetToLogin();
    // No time passes here, so the request shows that the reset also dropped the wait since the
    // last one.
    Frame();
    EXPECT_EQ(Requests(), 1u);
}

TEST_F(ContentGuideTest, AChangedListBlinksTheGuideButtonUntilTheWindowIsShown)
{
    // This feature bit decides the value of bottomBar_button_visible: the frames below report true
    // with it set, and false after it is cleared.
    ServerFeaturesHigh = ContentGuideManager::kGuideButtonFeature;
    manager.SetGuides({{0, Guide("Mining")}});
    EXPECT_FALSE(manager.NewGuides()); // the first list is not news
    // An equal list is not news either: the content is compared, so a repeated answer from the
    // server does not start the blinking.
    manager.SetGuides({{0, Guide("Mining")}});
    EXPECT_FALSE(manager.NewGuides());
    manager.SetGuides({{0, Guide("Mining")}, {1, Guide("Raids")}});
    EXPECT_TRUE(manager.NewGuides());

    values.Clear();
    now = 1'800'000'000;
    Frame();
    Frame(); // the same second: no blink step
    Frame(1);
    // Visibility is sent by each of the three frames, but the blink takes one step per second: the
    // first frame enables, the second adds no step, and the third, one second later, disables.
    EXPECT_THAT(values.Log(), ElementsAre(EmittedValue{"enable_button_active", L""},
                                          EmittedValue{"bottomBar_button_visible", L"true"},
                                          EmittedValue{"bottomBar_button_visible", L"true"},
                                          EmittedValue{"disable_button_active", L""},
                                          EmittedValue{"bottomBar_button_visible", L"true"}));
    // Showing the window ends the news. The next frame then puts the button into its inactive
    // state once.
    EXPECT_TRUE(driver.Fire("ContentGuideRevealed"));
    EXPECT_FALSE(manager.NewGuides());
    values.Clear();
    ServerFeaturesHigh = 0;
    Frame(1);
    EXPECT_EQ(values.Values("disable_button_active").size(), 1u);
    EXPECT_EQ(values.Last("bottomBar_button_visible"), L"false");

    // Without this reset the list below, which differs from the last one, would count as news.
    manager.ResetToLogin();
    manager.SetGuides({{0, Guide("Trade")}});
    EXPECT_FALSE(manager.NewGuides()); // the signature was forgotten
}

TEST_F(ContentGuideTest, TheChosenGuideShowsItsTextLevelsAndPictures)
{
    // The four guides cover the display cases: one picture with a full level range, two pictures
    // with a wiki page and an open range, nothing but a title and text, and a wiki page without
    // pictures.
    manager.SetGuides({{0, Guide("Mining", 5, 15, "Guides/mining.png")},
                       {1, Guide("Raids", 5, -1, "Guides/raids.png", "Guides/trade.png", "Raid tactics")},
                       {2, Guide("Trade")},
                       {3, Guide("Exploring", 1, 99, "", "", "Exploring")}});
    // Key 0 is already marked as selected after the first list, without any click in the table.
    EXPECT_THAT(table.last, ElementsAre(L"0|Mining|0*", L"1|Raids|1", L"2|Trade|2", L"3|Exploring|3"));
    EXPECT_EQ(manager.SelectedKey(), 0);

    values.Clear();
    EXPECT_TRUE(driver.Text("OnContentGuideTableSelect", L"0"));
    // The log is compared in full and in order. One picture selects the single view, so no left or
    // right picture is sent, and a guide without a wiki page hides the button.
    EXPECT_THAT(values.Log(), ElementsAre(EmittedValue{"static_display_text", L"Mining %s text"},
                                          EmittedValue{"static_recommendedlevels_text",
                                                       L"Recommended for levels: 5 through 15"},
                                          EmittedValue{"static_doubleguide_visibile", L"false"},
                                          EmittedValue{"static_singleguide_visibile", L"true"},
                                          EmittedValue{"static_centerguide_image", L"UI/Images/Guides/mining.png"},
                                          EmittedValue{"wiki_button_visible", L"false"}));
    values.Clear();
    EXPECT_TRUE(driver.Text("OnContentGuideTableSelect", L"1"));
    // A second picture switches to the double view, and the open upper level (-1) leaves the level
    // text empty although the lower level is 5.
    EXPECT_THAT(values.Log(), ElementsAre(EmittedValue{"static_display_text", L"Raids %s text"},
                                          EmittedValue{"static_recommendedlevels_text", L""},
                                          EmittedValue{"static_doubleguide_visibile", L"true"},
                                          EmittedValue{"static_singleguide_visibile", L"false"},
                                          EmittedValue{"static_leftguide_image", L"UI/Images/Guides/raids.png"},
                                          EmittedValue{"static_rightguide_image", L"UI/Images/Guides/trade.png"},
                                          EmittedValue{"wiki_button_visible", L"true"}));
    // A guide without a picture still uses the single view, filled with the default picture.
    EXPECT_TRUE(driver.Text("OnContentGuideTableSelect", L"2"));
    EXPECT_EQ(values.Last("static_centerguide_image"), L"UI/Images/MissionGivers1.png");
    // The key is read leniently: the leading blank and the trailing letter are ignored, so " 3x"
    // means key 3.
    EXPECT_TRUE(driver.Text("OnContentGuideTableSelect", L" 3x"));
    EXPECT_EQ(values.Last("static_display_text"), L"Exploring %s text");
    EXPECT_EQ(manager.SelectedKey(), 3);

    // A shorter list drops the selection and shows the choice text; an empty one is never passed on, and a
    // key that names no guide shows the same as none.
    values.Clear();
    // Key 3 does not exist in the new list, so the selection becomes -1 and no row carries the
    // mark.
    manager.SetGuides({{0, Guide("Mining")}});
    EXPECT_EQ(manager.SelectedKey(), -1);
    EXPECT_THAT(table.last, ElementsAre(L"0|Mining|0"));
    EXPECT_EQ(values.Last("static_leftguide_image"), L"UI/Images/MissionGivers1.png");
    EXPECT_EQ(values.Last("static_display_text"),
              L"Select a guide on the left to view it's contents. I'll periodically find new guides for you as "
              L"they become relevant.");
    // Twenty digits do not fit into 32 bits. The key stops at INT32_MAX instead of wrapping round
    // to a number that might name a guide.
    EXPECT_TRUE(driver.Text("OnContentGuideTableSelect", L"99999999999999999999"));
    EXPECT_EQ(manager.SelectedKey(), INT32_MAX);
    EXPECT_EQ(values.Last("static_recommendedlevels_text"), L"");
    // This reset empties the guide list, so the window shows the text for having no guides at all
    // instead of the one asking for a choice.
    manager.ResetGameStatus();
    EXPECT_TRUE(driver.Fire("ContentGuideRevealed"));
    EXPECT_EQ(values.Last("static_display_text"),
              L"Somehow, it looks like I don't have any guides for you! Go out and explore the universe! I'll try "
              L"to find more guides for you as they become relevant.");
}

TEST_F(ContentGuideTest, OnlyPicturesInsideTheDataFolderAreShown)
{
    LogCapture log;
    // Two dots are refused only as a whole path part, with either kind of slash, so "a..b.png"
    // stays. A leading slash or backslash, a drive letter and a line break are refused too.
    const std::pair<const char*, bool> cases[] = {
        {"Guides/mining.png", true}, {"a..b.png", true},          {"../secret.png", false},
        {"Guides/../../x.png", false}, {"Guides\\..\\x.png", false}, {"/etc/passwd", false},
        {"\\share\\x.png", false},   {"C:/x.png", false},         {"a\nb.png", false},
    };
    for (const auto& [name, kept] : cases)
        EXPECT_EQ(ContentGuideManager::GuidePicture(name),
                  kept ? "UI/Images/" + std::string(name) : ContentGuideManager::kDefaultPicture)
            << name;
    // Seven of the nine names are refused, and each refusal writes one log entry.
    EXPECT_EQ(log.Containing("is not a name inside the data folder").size(), 7u);

    // Each picture is checked by itself. Both names are refused here, yet the guide keeps its
    // double view, with the default picture on both sides.
    manager.SetGuides({{0, Guide("Mining", -1, -1, "../../etc/x.png", "/tmp/y.png")}});
    EXPECT_TRUE(driver.Text("OnContentGuideTableSelect", L"0"));
    EXPECT_EQ(values.Last("static_leftguide_image"), L"UI/Images/MissionGivers1.png");
    EXPECT_EQ(values.Last("static_rightguide_image"), L"UI/Images/MissionGivers1.png");
}

TEST_F(ContentGuideTest, TheWikiPageOpensOnTheWikiHostWithItsNameEncoded)
{
    RecordingLauncher launcher;
    ScopedActiveLauncher active{launcher};
    EXPECT_TRUE(driver.Fire("OnWikiButton")); // no guide chosen: nothing
    // The page name holds the characters that would otherwise split an address into host, port,
    // query or fragment. Encoded, they stay part of the path: "/" becomes %2F, "@" becomes %40 and
    // "%" itself becomes %25.
    manager.SetGuides({{0, Guide("Raids", -1, -1, "", "", "Raid tactics/@evil.host:80?x=1#y%")}});
    EXPECT_TRUE(driver.Fire("OnWikiButton"));
    EXPECT_THAT(launcher.opened,
                ElementsAre("http://wiki.quorvane.invalid/index.php/"
                            "Raid%20tactics%2F%40evil.host%3A80%3Fx%3D1%23y%25"));
}

} // namespace
