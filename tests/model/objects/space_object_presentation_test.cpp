/*
 * Tests what decides whether and how an object is shown: attaching its visage graph within a
 * budget, clipping, the view test, height over bodies, transforms and the name billboard.
 * FakeScene replaces the scene services with static state that its Install resets; the fixture
 * runs Install after the base SetUp and starts a new render frame. Tests then change position,
 * clock or frame counter before asking an object again. A fake visage is taken off its object
 * before the object is destroyed.
 */
#include "core/task_pool.h"
#include "services/game_values.h"
#include "model/objects/clip_task.h"
#include "model/math/random_int_range.h"
#include "model/sob_fixture.h"
#include "support/scoped_task_manager.h"
#include "support/thrown_text.h"

#include <cmath>

namespace
{
// A scene double: graphs are numbered, and the test sees which are in the scene.
struct FakeScene
{
    // Static because the hooks are lambdas without captures; Install must reset these fields, or
    // one test would see another's scene.
    static inline bool budget = true;
    static inline int32_t nextGraph = 1;
    static inline std::map<int32_t, bool> inScene;
    static inline SpaceObject* ship = nullptr;
    static inline ClipView view;

    static void Install()
    {
        budget = true;
        nextGraph = 1;
        inScene.clear();
        ship = nullptr;
        view = ClipView{};
        SobServices& services = GetSobServices();
        services.visageBudget = [](int32_t, bool) { return budget; };
        // A new graph counts as in the scene at once. Numbers start at 1, so none is -1, the value
        // of m_sceneObjectId while nothing is attached.
        services.attachVisageGraph = [](SpaceObject&, int32_t)
        {
            inScene[nextGraph] = true;
            return nextGraph++;
        };
        // A released graph leaves the map, while a hidden one stays in it with false.
        services.releaseGraph = [](int32_t graph) { inScene.erase(graph); };
        services.setGraphInScene = [](int32_t graph, bool shown)
        {
            inScene[graph] = shown;
            return true;
        };
        services.playerShip = [] { return ship; };
        services.clipView = [] { return view; };
    }
};

Visage* FakeVisage()
{
    static int visage;
    return reinterpret_cast<Visage*>(&visage);
}

class PresentationTest : public SobTest
{
protected:
    void SetUp() override
    {
        SobTest::SetUp();
        FakeScene::Install();
        ++RenderFrameCounter;
    }
};
} // namespace

TEST_F(PresentationTest, VisageWaitsForTheBudgetWhileOffScreen)
{
    TestSob ship;
    FakeScene::ship = &ship;
    TestSob object;
    object.SetPosition(100000, 0, 0.0);
    object.m_visage = FakeVisage();
    // Off screen and without budget, the visage stays pending after SobOnAdd. The later
    // UpdatePresentation attaches it once the budget allows, though the object is still far away.
    FakeScene::budget = false;
    object.SobOnAdd();
    EXPECT_TRUE(object.m_visagePending);
    EXPECT_EQ(object.m_sceneObjectId, -1);

    FakeScene::budget = true;
    GameClock += 200;
    object.UpdatePresentation();
    EXPECT_FALSE(object.m_visagePending);
    EXPECT_NE(object.m_sceneObjectId, -1);
    object.m_visage = nullptr;
}

TEST_F(PresentationTest, GraphLeavesTheSceneWhileClipped)
{
    TestSob ship;
    FakeScene::ship = &ship;
    TestSob object;
    object.m_visage = FakeVisage();
    object.m_size = 10;
    object.m_size2 = 10;
    object.SobOnAdd();
    // Kept to show that hiding and showing reuse the same graph: m_graphHidden goes to 1 when it
    // is taken out of the scene and to 2 when it is put back.
    const int32_t graph = object.m_sceneObjectId;
    ASSERT_NE(graph, -1);

    object.SetPosition(100000, 0, 0.0);
    GameClock += 200;
    object.UpdatePresentation();
    EXPECT_EQ(object.m_graphHidden, 1);
    EXPECT_FALSE(FakeScene::inScene[graph]);

    object.SetPosition(0, 0, 0.0);
    GameClock += 200;
    ++RenderFrameCounter;
    object.UpdatePresentation();
    EXPECT_EQ(object.m_graphHidden, 2);
    EXPECT_TRUE(FakeScene::inScene[graph]);
    object.m_visage = nullptr;
}

TEST_F(PresentationTest, ClipTest)
{
    TestSob ship;
    TestSob object;
    object.m_size = 100;
    object.m_size2 = 100;
    // Without a player ship nothing is clipped; the player's ship never is.
    object.SetPosition(100000, 0, 0.0);
    EXPECT_FALSE(object.IsClipped(false));
    FakeScene::ship = &ship;
    // The ship stays this far out for the cases below, which shows that their limits come from the
    // clip view and not from the ship's position.
    ship.SetPosition(1000000, 0, 0.0);
    EXPECT_FALSE(ship.IsClipped(false));

    // Right edge: 0 + trunc(960 x 1 x 0.5) + 0 + 500 = 980, plus the size.
    struct Case
    {
        int32_t x;
        double z;
        bool clipped;
    };
    // The limit includes the size: 980 + 100 = 1080 is still shown and 1081 is not. At z 5 even
    // 1280 passes, and at z -5 a distance of 100000 does not clip.
    const Case cases[] = {{1080, 0.0, false}, {1081, 0.0, true}, {1280, 5.0, false}, {100000, -5.0, false}};
    for (const Case& c : cases)
    {
        TestSob probe;
        probe.m_size = probe.m_size2 = 100;
        probe.SetPosition(c.x, 0, 0.0);
        probe.m_z = c.z;
        GameClock += 200;
        EXPECT_EQ(probe.IsClipped(false), c.clipped) << c.x;
    }
    // An object wanted on screen is not clipped for targeting.
    object.m_wantedOnScreen = true;
    GameClock += 200;
    EXPECT_FALSE(object.IsClipped(true));
    EXPECT_TRUE(object.IsClipped(false));
}

TEST_F(PresentationTest, OutsideViewTest)
{
    TestSob ship;
    TestSob target;
    FakeScene::ship = &ship;
    static SpaceObject* currentTarget = nullptr;
    currentTarget = &target;
    SobServices& services = GetSobServices();
    services.currentTarget = [] { return currentTarget; };
    // The screen's corner lies at (-1000, -600): mirrored around the ship at (0, 0) the view is 2000 x 1200,
    // a small one, so the margin counts a quarter: 1 keeps 0.75, each side moves in by 250 and 150.
    services.screenToWorldPlane = [](int32_t, int32_t, double& x, double& y)
    {
        x = -1000.0;
        y = -600.0;
        return true;
    };
    struct Case
    {
        int32_t x, y;
        double z;
        float margin;
        bool outside;
    };
    // With margin 1 the limits are 750 + 100 = 850 and 450 + 100 = 550; at z 5 the x limit is 200
    // wider. Margin 0.4 keeps 0.9, so 900 + 100 = 1000 is just inside, while 5 keeps less than
    // nothing and puts even the centre outside. At 0.01 an object at 100000 does not count as
    // outside.
    const Case cases[] = {
        {850, 0, 0.0, 1.0f, false},    {851, 0, 0.0, 1.0f, true},      {-851, 0, 0.0, 1.0f, true},
        {0, 550, 0.0, 1.0f, false},    {0, 551, 0.0, 1.0f, true},      {1050, 0, 5.0, 1.0f, false},
        {1051, 0, 5.0, 1.0f, true},    {100000, 0, -5.0, 1.0f, false}, {100000, 0, 0.0, 0.01f, false},
        {0, 0, 0.0, 5.0f, true},       {1000, 0, 0.0, 0.4f, false},
    };
    for (const Case& c : cases)
    {
        TestSob probe;
        probe.m_size = probe.m_size2 = 100;
        probe.SetPosition(c.x, c.y, 0.0);
        probe.m_z = c.z;
        EXPECT_EQ(probe.IsOutsideView(c.margin), c.outside) << c.x << "," << c.y << " z " << c.z << " m " << c.margin;
    }
    // Neither the player's ship nor the current target is ever outside.
    target.SetPosition(100000, 0, 0.0);
    ship.m_x = 0;
    EXPECT_FALSE(target.IsOutsideView(1.0f));
    EXPECT_FALSE(ship.IsOutsideView(1.0f));
    // currentTarget points to a local that ends with this test, so the hooks installed here are
    // removed.
    services.currentTarget = nullptr;
    services.screenToWorldPlane = nullptr;
}

TEST_F(PresentationTest, ClipTaskOnThePoolOutlivesItsObject)
{
    // Declared before the object, so the pool still exists when the object dies and its queued
    // task is run.
    GenericTaskManager pool(0);
    const ScopedActiveTaskManager installed(pool);
    TestSob ship;
    FakeScene::ship = &ship;
    std::shared_ptr<DoIsClippedTask> task;
    {
        TestSob object;
        object.SetPosition(100000, 0, 0.0);
        object.IsClipped(false); // made and run at once
        GameClock += 200;
        // This second call leaves its task queued, which busy shows, so the object goes out of
        // scope with work outstanding. The pool turns below must then run without reaching it.
        object.IsClipped(false); // posted
        ASSERT_NE(object.ClipTask(), nullptr);
        EXPECT_TRUE(object.ClipTask()->busy);
    }
    // The object died with its task queued: the stages run without it.
    for (int turn = 0; turn < 4; ++turn)
        pool.Update();
}

TEST_F(PresentationTest, HeightOverBodies)
{
    struct Body : TestSob
    {
        bool InBodyIndex() const override { return true; }
    };
    static std::map<int32_t, SpaceObject*> bodies;
    Body planet;
    planet.m_size = 100;
    planet.m_z = 10.0;
    bodies = {{1, &planet}};
    GetSobServices().bodyIndex = [] { return static_cast<const std::map<int32_t, SpaceObject*>*>(&bodies); };

    TestSob object;
    object.m_size = 20;
    // Straight over the centre: (sin(pi/2) + 1) x 0.5 x (50 + 10) + 10.
    EXPECT_NEAR(object.HeightOverBodies(0, 0, false), 70.0, 1e-4);
    // At the edge (distance = size + half size) nothing.
    EXPECT_EQ(object.HeightOverBodies(110, 0, false), 0.0);
    // Halfway out, at 55 of 110, the sine is 0, so the height is (0 + 1) x 0.5 x 60 + 10 = 40.
    EXPECT_NEAR(object.HeightOverBodies(55, 0, false), 40.0, 1e-4);
    // Smoothed: rises at once, sinks gradually.
    EXPECT_NEAR(object.HeightOverBodies(0, 0, true), 70.0, 1e-4);
    EXPECT_NEAR(object.m_z, 70.0, 1e-4);
    // The height to reach here is 0, but a single smoothed call does not bring m_z all the way
    // down.
    object.HeightOverBodies(200, 0, true);
    EXPECT_GT(object.m_z, 0.0);
}

TEST_F(PresentationTest, SmallTables)
{
    TestSob object;
    object.m_size = 30;
    object.m_size2 = 40;
    // Both start at -1 to show that BillboardOffset writes them; y becomes one more than m_size2.
    float x = -1, y = -1;
    object.BillboardOffset(x, y);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 41.0f);
    EXPECT_EQ(SpaceObject::AuraEffectName(4, true), "DPS");
    EXPECT_EQ(SpaceObject::AuraEffectName(4, false), "Damage");
    EXPECT_EQ(SpaceObject::AuraEffectName(46, false), "No Effect");
    EXPECT_EQ(SpaceObject::AuraEffectName(32, false), "Damage-to-Shield Transference");
    // 45 is a gap between accepted numbers: 46 has a name, so an upper limit alone would not catch
    // it.
    for (int32_t type : {45, 47, -1})
        EXPECT_EQ(ThrownText([&] { SpaceObject::AuraEffectName(type, false); }), "Bad aura affect type")
            << type;
}

TEST_F(PresentationTest, VisageTransformsFollowTheQuality)
{
    static int placed = 0;
    placed = 0;
    GetSobServices().placeVisageGraph = [](SpaceObject&, int32_t, int64_t) { ++placed; };
    // The settings are global, so they are saved here and put back at the end.
    const DetailSettingsRecord saved = DetailSettings;
    DetailSettings.factors[5] = 0.5f;
    TestSob object;
    object.m_visage = FakeVisage();
    object.SobOnAdd();
    // Young objects are placed every frame.
    object.UpdateVisageTransform();
    object.UpdateVisageTransform();
    EXPECT_EQ(placed, 2);
    // Later only when late: 0.5 x 100 ms after the planned time.
    GameClock += 2000;
    object.UpdateVisageTransform();
    EXPECT_EQ(placed, 3);
    // After 40 ms the delay is still under the 50 ms allowed; 20 more make 60, and the graph is
    // placed again.
    GameClock += 40;
    object.UpdateVisageTransform();
    EXPECT_EQ(placed, 3);
    GameClock += 20;
    object.UpdateVisageTransform();
    EXPECT_EQ(placed, 4);
    DetailSettings = saved;
    object.m_visage = nullptr;
}

TEST(RandomIntRange, StaysInItsRange)
{
    EXPECT_EQ(RandomIntRange(7, 7), 7);
    for (int i = 0; i < 200; ++i)
    {
        // The bounds are given in reverse order; results must still lie from 2 to 5.
        const int32_t value = RandomIntRange(5, 2);
        EXPECT_GE(value, 2);
        EXPECT_LE(value, 5);
    }
}

TEST_F(PresentationTest, BackdropBillboardFadesWithDetection)
{
    static SpaceObject* target = nullptr;
    static std::vector<float> shown;
    static int removed = 0;
    shown.clear();
    removed = 0;
    SobServices& services = GetSobServices();
    services.currentTarget = [] { return target; };
    services.playerDetectionFactor = [](const SpaceObject&) { return 0.2f; };
    services.showNameBillboard = [](SpaceObject&, float alpha) -> void*
    {
        shown.push_back(alpha);
        // The address of shown is a marker: NameBillboard has to hand back the very pointer the
        // service returned.
        return &shown;
    };
    services.removeNameBillboard = [](SpaceObject&) { ++removed; };
    TestSob object;
    target = &object;
    EXPECT_EQ(object.NameBillboard(), &shown);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NEAR(shown[0], 0.6f, 1e-6);
    // A regular body that is not the target shows none.
    target = nullptr;
    EXPECT_EQ(object.NameBillboard(), nullptr);
    EXPECT_EQ(removed, 1);
}
