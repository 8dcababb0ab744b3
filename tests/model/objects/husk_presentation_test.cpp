/*
 * What a husk shows around itself is checked here: buff icon rings, the nodes that hold them,
 * fading by detection, team flags and the place of docked ships. Changed buff masks lead to a new
 * ring layout, made at once by OnExtendedFlags(false) or queued by OnExtendedFlags(true) for a
 * task that runs in the pool's Update. FakeWorld stands in for the scene and records nodes and
 * flags, so the tests compare its records after each step. The waiting list, the detail settings
 * and the login state outlive a single object, which is why tests and fixture put them back.
 */
#include "services/game_state.h"
#include "services/game_values.h"
#include "core/task_pool.h"
#include "model/world_fixture.h"
#include "support/log_capture.h"
#include "support/scoped_task_manager.h"

#include <cmath>

namespace
{
using TestHull = Removable<Husk>;
using TestShip = Removable<Spaceship>;
using TestBase = Removable<SpaceBase>;

// The shift is done on a 64-bit one because the buff masks are 64 bits wide; a plain int would
// make shifts of 32 and more undefined. Valid bits are 0 to 63.
constexpr uint64_t Bit(int bit)
{
    return 1ull << bit;
}

// Detail settings and login state are process-wide, so they are saved after the base set-up and
// restored before the base tear-down.
class HuskPresentationTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        savedDetail_ = DetailSettings;
        savedLogin_ = LoginState.load();
        // Slot 17 is the factor that thins buff nodes. Zero means no thinning, so tests start with
        // the full limit of their detail level.
        DetailSettings.factors[17] = 0.0f;
    }
    void TearDown() override
    {
        DetailSettings = savedDetail_;
        LoginState = savedLogin_;
        WorldTest::TearDown();
    }

private:
    DetailSettingsRecord savedDetail_;
    int32_t savedLogin_ = 0;
};

// A hull with a scene graph handle, so that its buff node can be found.
struct GraphHull : TestHull
{
    explicit GraphHull(int32_t id)
    {
        SetId(id);
        m_sceneObjectId = id;
        m_visagePending = false;
    }
    // This body runs before the base destructors, so they no longer find the made-up scene handle.
    ~GraphHull() override { m_sceneObjectId = -1; }
};
} // namespace

TEST_F(HuskPresentationTest, BuffRingsRepeatFewIconsAroundTheRing)
{
    // Icons repeat as often as a whole number of rounds fits into six places: three buffs give 6 /
    // 3 = 2 copies each, four give 6 / 4 = 1 and thus only four icons. The rows also fix the three
    // radii for an object of size 0: 20, 32 and 44.
    struct Case
    {
        const char* name;
        uint64_t first, second;
        size_t icons;
        std::string texture;
        uint32_t argb;
        double radius;
        double startAngle;
    } cases[] = {
        {"one buff: six copies", Bit(0), 0, 6, "UI/Images/Misc/Tiny_Shield.png", 0xFF3287C2, 20, 0},
        {"two buffs: three each", Bit(0) | Bit(1), 0, 6, "UI/Images/Misc/Tiny_Shield.png", 0xFF3287C2, 20, 0},
        {"three buffs: twice each", Bit(0) | Bit(1) | Bit(2), 0, 6, "UI/Images/Misc/Tiny_Shield.png",
         0xFF3287C2, 20, 0},
        {"four buffs: once each", Bit(0) | Bit(1) | Bit(2) | Bit(3), 0, 4, "UI/Images/Misc/Tiny_Shield.png",
         0xFF3287C2, 20, 0},
        {"second-mask bit 27 shows nothing", 0, Bit(27), 0, "", 0, 0, 0},
        {"first-mask bit 27 on the middle ring", Bit(27), 0, 6, "UI/Images/Misc/Tiny_Engine.png", 0xFFFF4C00,
         32, 0},
        {"the outer ring starts at 30 degrees", 0, Bit(5), 6, "UI/Images/Misc/Tiny_Shield.png", 0xFFFF0000,
         44, 0.5235987901687622},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<BuffIconPlacement> icons = LayOutBuffRings(c.first, c.second, 0.0, 0.0);
        ASSERT_EQ(icons.size(), c.icons);
        if (icons.empty())
            continue;
        EXPECT_EQ(icons[0].texture, c.texture);
        EXPECT_EQ(icons[0].argb, c.argb);
        // A full turn, as a float rounds it, divided by the number of icons: six stand 60 degrees
        // apart, four stand 90.
        const double step = 6.2831854820251465 / static_cast<double>(c.icons);
        for (size_t k = 0; k < icons.size(); ++k)
        {
            EXPECT_NEAR(icons[k].x, c.radius * std::cos(c.startAngle + k * step), 1e-4);
            // The sine is negated because y grows downwards, so the ring runs counterclockwise on
            // the screen.
            EXPECT_NEAR(icons[k].y, -c.radius * std::sin(c.startAngle + k * step), 1e-4);
        }
    }
    // Two buffs alternate around the ring.
    const std::vector<BuffIconPlacement> pair = LayOutBuffRings(Bit(0) | Bit(1), 0, 0.0, 0.0);
    for (size_t k = 0; k < pair.size(); ++k)
        EXPECT_EQ(pair[k].texture,
                  k % 2 == 0 ? "UI/Images/Misc/Tiny_Shield.png" : "UI/Images/Misc/Tiny_Energy.png");
    // The rings grow with the object and turn with the phase.
    const std::vector<BuffIconPlacement> turned = LayOutBuffRings(Bit(0), 0, 100.0, 0.5);
    // Size 100 widens the inner ring from 20 to 95, and the first icon sits at the phase of 0.5
    // radians.
    EXPECT_NEAR(turned[0].x, 95 * std::cos(0.5), 1e-4);
}

TEST_F(HuskPresentationTest, RingsAreLaidOutOnlyWhenTheMasksChange)
{
    GraphHull husk(4);
    husk.m_buffMasks[0] = Bit(3);
    husk.OnExtendedFlags(false);
    ASSERT_EQ(FakeWorld::buffNodes.count(4), 1u);
    FakeBuffNode& node = FakeWorld::buffNodes[4];
    EXPECT_TRUE(node.visible);
    EXPECT_EQ(node.icons.size(), 6u);
    EXPECT_EQ(node.clears, 1);

    husk.OnExtendedFlags(false);
    EXPECT_EQ(node.clears, 1) << "unchanged masks do no work";

    // A static can be used by the lambda without a capture.
    static bool hidden;
    hidden = true;
    GetSobServices().interfaceHidden = [] { return hidden; };
    // The mask has to change here, otherwise the call would return early and never lay the ring
    // out under the hidden interface.
    husk.m_buffMasks[1] = Bit(0);
    husk.OnExtendedFlags(false);
    EXPECT_EQ(node.clears, 2);
    EXPECT_TRUE(node.icons.empty()) << "no icons while the interface is hidden";

    // This removes the map entry that node refers to, so node must not be used from here on.
    husk.OnWideIdsCleared();
    EXPECT_EQ(FakeWorld::buffNodes.count(4), 0u);
}

TEST_F(HuskPresentationTest, BuffNodeLimitFollowsTheDetailSettings)
{
    // The detail level gives the base limit, and a factor from 0 up takes its share away: 50 * (1
    // - 0.5) = 25. A negative factor means automatic: in game, the lag level out of 5 times the
    // weight is taken away, so level 2 at weight 0.5 gives 50 * (1 - 0.5 * 2 / 5) = 40. Logged
    // out, lag is ignored.
    struct Case
    {
        const char* name;
        int32_t effectsLevel; // -2: no engine manager
        float factor;
        int32_t loginState;
        int16_t lagLevel;
        float scale;
        int32_t limit;
    } cases[] = {
        {"no manager", -2, 0.0f, 0, 0, 1.0f, 10},
        {"level 0", 0, 0.0f, 0, 0, 1.0f, 10},
        {"level 1", 1, 0.0f, 0, 0, 1.0f, 20},
        {"level 2", 2, 0.0f, 0, 0, 1.0f, 50},
        {"level 7", 7, 0.0f, 0, 0, 1.0f, 100},
        {"a factor thins them", 2, 0.5f, 0, 0, 1.0f, 25},
        {"automatic, logged out", 2, -1.0f, 0, 5, 1.0f, 50},
        {"automatic, lag level 2", 2, -1.0f, kLoginStateInGame, 2, 0.5f, 40},
        {"automatic, lag level 9 counts as 5", 3, -1.0f, kLoginStateInGame, 9, 1.0f, 0},
    };
    static int32_t level;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        level = c.effectsLevel;
        // The plus sign turns the lambda into a function pointer, which gives both branches a
        // common type.
        GetSobServices().effectsDetailLevel = c.effectsLevel == -2 ? nullptr : +[] { return level; };
        DetailSettings.factors[17] = c.factor;
        DetailSettings.weights[17] = c.scale;
        LoginState = c.loginState;
        // The fixture does not save the lag level, so it is put back here. EXPECT_EQ does not
        // leave the function, so a mismatch still reaches the restore.
        const int16_t savedLag = LagKiller.level;
        LagKiller.level = c.lagLevel;
        EXPECT_EQ(BuffNodeLimit(), c.limit);
        LagKiller.level = savedLag;
    }
}

TEST_F(HuskPresentationTest, DeferredNodesWaitAndAreMadeOnePerRun)
{
    GenericTaskManager pool(0);
    const ScopedActiveTaskManager installed(pool);
    GraphHull a(1), b(2);
    // The task knows waiting hulls by id and looks them up in the registry when it runs.
    FakeWorld::registry = {{1, &a}, {2, &b}};
    a.m_buffMasks[0] = b.m_buffMasks[0] = Bit(0);
    a.OnExtendedFlags(true);
    b.OnExtendedFlags(true);
    EXPECT_EQ(PendingBuffNodes().size(), 2u);
    EXPECT_EQ(FakeWorld::madeBuffNodes, 0);

    pool.Update();
    EXPECT_EQ(FakeWorld::madeBuffNodes, 0) << "not before 500 ms";
    GameClock += 500;
    pool.Update();
    EXPECT_EQ(FakeWorld::madeBuffNodes, 1) << "one per run, lowest id first";
    EXPECT_EQ(FakeWorld::buffNodes.count(1), 1u);
    // The clock has not moved since the last run: the 500 ms count from the request, not from one
    // node to the next.
    pool.Update();
    EXPECT_EQ(FakeWorld::madeBuffNodes, 2);
    EXPECT_TRUE(PendingBuffNodes().empty());
    pool.Update();

    // At the limit a changed ring gives its node up and waits again.
    GetSobServices().effectsDetailLevel = [] { return 0; }; // limit 10
    // 10 * (1 - 0.9) leaves room for one node. Hull a gives its own up, but b still holds one, so
    // a has to wait.
    DetailSettings.factors[17] = 0.9f;                      // limit 1
    a.m_buffMasks[0] = Bit(1);
    a.OnExtendedFlags(true);
    EXPECT_EQ(FakeWorld::buffNodes.count(1), 0u);
    EXPECT_EQ(PendingBuffNodes().count(1), 1u);
    GameClock += 500;
    pool.Update();
    EXPECT_EQ(PendingBuffNodes().count(1), 1u) << "still one node too many";
    // Dropping b's node makes room, and a's waiting time is already over, so the next run serves
    // it without another clock step.
    b.OnWideIdsCleared();
    pool.Update();
    EXPECT_TRUE(PendingBuffNodes().empty());
    EXPECT_EQ(FakeWorld::buffNodes.count(1), 1u);

    // A registry entry under another id is reported and left waiting.
    DetailSettings.factors[17] = 0.0f;
    LogCapture log;
    GraphHull stranger(9);
    FakeWorld::registry = {{3, &stranger}};
    GraphHull c(3);
    c.m_buffMasks[0] = Bit(0);
    c.OnExtendedFlags(true);
    GameClock += 500;
    pool.Update();
    EXPECT_EQ(log.Errors(),
              std::vector<std::string>{"Sob found in the list didnt match its id for delayed create buff"});
    EXPECT_EQ(PendingBuffNodes().count(3), 1u);
    FakeWorld::registry.clear();
    {
        GraphHull gone(8);
        gone.OnExtendedFlags(true);
        EXPECT_EQ(PendingBuffNodes().count(8), 1u);
    }
    EXPECT_EQ(PendingBuffNodes().count(8), 0u) << "a destroyed hull stops waiting";
    c.OnWideIdsCleared();
    pool.Update();
    // The list and its task are process-wide: nothing is left for the next test.
    EXPECT_TRUE(PendingBuffNodes().empty());
}

TEST_F(HuskPresentationTest, BuffNodeFadesWithThePlayersDetection)
{
    TestShip ship;
    ship.SetId(1);
    ship.m_radarRange = 10.0;
    FakeWorld::playerShip = &ship;
    GraphHull husk(2);
    // At 750 the fade is (1000 - 750) / 500 = 0.5, and at 999 it is 1 / 500 = 0.002, too faint to
    // stay visible.
    husk.m_signature = 1.0; // detection range 100: seen up to 1000, clearly up to 500
    husk.m_buffMasks[0] = Bit(0);
    husk.OnExtendedFlags(false);
    FakeBuffNode& node = FakeWorld::buffNodes[2];
    // The order of the rows matters: the unfriendly husk is hidden without a new fade, so it keeps
    // the 0.002 of the row before.
    struct Case
    {
        const char* name;
        bool friendly;
        int32_t x;
        bool visible;
        float fade;
    } cases[] = {
        {"close", true, 400, true, 1.0f},
        {"three quarters of the reach", true, 750, true, 0.5f},
        {"at the edge", true, 999, false, 0.002f},
        {"not friendly", false, 400, false, 0.002f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FakeWorld::friendly = c.friendly;
        husk.SetPosition(c.x, 0, 0.0);
        GameClock += 100;
        ++RenderFrameCounter;
        husk.UpdatePresentation();
        EXPECT_EQ(node.visible, c.visible);
        EXPECT_NEAR(node.fade, c.fade, 1e-3);
    }
}

TEST_F(HuskPresentationTest, TeamFlagFollowsTheFlagFields)
{
    {
        TestHull husk;
        husk.SetId(6);
        husk.SobOnAdd();
        EXPECT_EQ(FakeWorld::flagsRemoved, std::vector<int32_t>{6}) << "no flag";
        husk.m_flagKind = Husk::kPredefinedFlag;
        husk.m_flagIndex = 3;
        husk.UpdatePresentation();
        EXPECT_EQ(FakeWorld::flagsAttached, std::vector<int32_t>{6});
        husk.m_flagIndex = -1;
        // A kind below 0x80 is a custom flag and counts even with the index at -1.
        husk.m_flagKind = 0x10;
        husk.UpdateTeamFlag();
        EXPECT_EQ(FakeWorld::flagsAttached.size(), 2u) << "a custom flag";
        // Cleared so that the only removal left to see is the one made by the destructor.
        FakeWorld::flagsRemoved.clear();
    }
    EXPECT_EQ(FakeWorld::flagsRemoved, std::vector<int32_t>{6}) << "the flag goes with the husk";
}

TEST_F(HuskPresentationTest, ShipsOfThePlayersInTheDockedBaseStayThere)
{
    TestShip player, parked;
    player.SetId(1);
    parked.SetId(2);
    // Same owner, listed in the docked base: the parked ship takes over the base's position and
    // velocity, and the call ends before it touches the flag.
    player.m_ownerId = parked.m_ownerId = 40;
    TestBase base;
    base.SetPosition(300, 400, 0.0);
    base.m_vx = 0.5;
    base.m_dockedShips = {2};
    FakeWorld::playerShip = &player;
    FakeWorld::dockedBase = &base;
    FakeWorld::registry = {{2, &parked}};
    parked.m_vz = 1.0;
    parked.VisageChanged(true, true);
    EXPECT_EQ(parked.m_ix, 300);
    EXPECT_EQ(parked.m_vx, 0.5);
    EXPECT_EQ(parked.m_vz, 0.0);
    EXPECT_TRUE(FakeWorld::flagsRemoved.empty()) << "nothing more happens";

    FakeWorld::dockedBase = nullptr;
    // Without a docked base, false as the second argument only marks the refresh as pending. The
    // call with true clears the mark and goes on to the flag, hence a single removal.
    parked.VisageChanged(true, false);
    EXPECT_TRUE(parked.m_visageRefreshPending);
    parked.VisageChanged(true, true);
    EXPECT_FALSE(parked.m_visageRefreshPending);
    EXPECT_EQ(FakeWorld::flagsRemoved, std::vector<int32_t>{2});
}
